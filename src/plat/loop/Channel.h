#pragma once
// A one-way message channel between two threads. Messages sent before anyone listens wait in
// order; a listener gets each message on its own loop (the receiving thread), never on the
// sender's thread. close() drops queued and in-flight messages: after it returns on the
// receiving thread, its listener is not called again.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "plat/loop/Shared.h"

namespace plat {

class Loop;

class Channel : public std::enable_shared_from_this<Channel> {
 public:
  using Listener = std::function<void(const Shared& message)>;

  static std::shared_ptr<Channel> Make() { return std::make_shared<Channel>(); }

  // Any thread. Answers false (and drops the message) once the channel is closed.
  bool send(Shared message);
  // The receiving thread: messages are delivered through loop.post(). One listener at a time;
  // listening again replaces it.
  void listen(Loop& loop, Listener fn);
  void unlisten();
  // Forgets the listener when it runs on `loop` (a worker's loop that is about to end).
  void detachLoop(const Loop& loop);
  void close();
  bool closed() const;
  size_t queued() const;

 private:
  void scheduleLocked();  // under mutex_
  void deliver();         // on the receiver's loop

  mutable std::mutex mutex_;
  std::deque<Shared> queue_;
  Listener listener_;
  Loop* loop_ = nullptr;
  bool scheduled_ = false;  // a delivery is posted and has not run yet
  bool closed_ = false;
};

}  // namespace plat
