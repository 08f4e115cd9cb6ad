#pragma once
// A background worker: a program that runs on a thread of its own with a loop of its own. The
// owner sets named shared values (plain values, shared byte blocks, step words, channels), then
// starts it; the program reads them through the Worker it is given. terminate() stops the
// program cooperatively and joins: when it returns, nothing of the worker runs any more and no
// message from it is delivered later.
//
// Terminating a worker that is blocked in its own work (a lockstep loop on a step word) works
// because terminate() first removes every shared value (so a lookup answers none), interrupts
// every shared step word and closes every shared channel, then quits the worker's loop.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plat/loop/Channel.h"
#include "plat/loop/Loop.h"
#include "plat/loop/Shared.h"
#include "plat/loop/SharedBytes.h"
#include "plat/loop/StepWord.h"
#include "plat/loop/WorkerClasses.h"

namespace plat {

class Worker {
 public:
  // Runs once on the worker thread, before the worker's loop; it sets up listeners and timers on
  // worker.loop() and returns. An exception ends the worker (it is logged, not rethrown).
  using Program = std::function<void(Worker& worker)>;
  enum class State { New, Running, Terminated };

  explicit Worker(Program program);
  ~Worker();  // terminates
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Either thread, any time (values are normally all set before start()).
  void setShared(const std::string& name, Shared value);
  Shared getShared(const std::string& name) const;  // none when missing

  void start();      // once; later calls do nothing
  void terminate();  // from the owning thread; safe to call again and before start()
  State state() const { return state_.load(std::memory_order_acquire); }
  bool stopRequested() const { return stop_.load(std::memory_order_acquire); }

  // The worker's loop; only valid on the worker thread while the program runs.
  Loop& loop();
  // Worker thread only: runs fn after the loop has ended, while it still exists (the program
  // releases what it made on this thread). Several run in the order they were given.
  void atEnd(std::function<void()> fn);

  // The worker whose thread this is (null on any other thread): classes created by name find
  // their shared values through it.
  static Worker* Current();

  // The text of the exception that ended the program, empty when none (read after terminate()).
  std::string failure() const;

 private:
  void threadMain();
  void releaseShared();

  Program program_;
  std::atomic<State> state_{State::New};
  std::atomic<bool> stop_{false};
  std::thread thread_;

  mutable std::mutex mutex_;
  std::map<std::string, Shared> shared_;
  Loop* loop_ = nullptr;  // under mutex_; set while the worker thread runs its loop
  std::string failure_;   // under mutex_
  std::vector<std::function<void()>> atEnd_;  // worker thread only
};

}  // namespace plat
