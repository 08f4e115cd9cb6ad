#pragma once
// The gateway's commands by name. Adding a command is one `add` line in GameServer's list.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "plat/Value.h"

namespace gameserver {

// What a command answers: {stat "ok", data} or {stat "error", error}. `raw`, for test hooks only,
// is sent as the body just as it stands, in place of an encoded reply.
struct CommandReply {
  bool ok = true;
  plat::Value data;
  std::string error;
  std::optional<std::string> raw;

  static CommandReply Ok(plat::Value data) {
    CommandReply reply;
    reply.data = std::move(data);
    return reply;
  }
  static CommandReply Error(std::string text) {
    CommandReply reply;
    reply.ok = false;
    reply.error = std::move(text);
    return reply;
  }
};

// Thrown inside a command for a request it cannot serve; the text becomes the error reply.
class CommandFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One request as a command sees it. The command runs with the server's lock held.
class CommandCall {
 public:
  CommandCall(const plat::Value& request, std::optional<int64_t> accountId,
              std::unique_lock<std::mutex>* serverLock = nullptr)
      : request_(request), accountId_(accountId), serverLock_(serverLock) {}

  const plat::Value& request() const { return request_; }
  // The signed-in account; always set for commands that need a session.
  std::optional<int64_t> accountId() const { return accountId_; }
  // The text under `key`; throws CommandFailure when missing, not a text, or longer than maxBytes.
  std::string text(const char* key, size_t maxBytes = 1024) const;
  // As text(), but an absent key gives an empty text.
  std::string textOrEmpty(const char* key, size_t maxBytes = 1024) const;

  // Runs `work` with the server's lock released and takes it again afterwards, so slow work that
  // touches nothing shared (password hashing) runs in parallel with other requests. What the
  // command read before may have changed when this returns.
  template <class Work>
  auto withoutLock(Work&& work) {
    if (!serverLock_) return work();
    serverLock_->unlock();
    Relock relock{*serverLock_};
    return work();
  }

 private:
  struct Relock {
    std::unique_lock<std::mutex>& lock;
    ~Relock() { lock.lock(); }
  };
  const plat::Value& request_;
  std::optional<int64_t> accountId_;
  std::unique_lock<std::mutex>* serverLock_;
};

class CommandTable {
 public:
  enum class Access { Anyone, Session };
  using Handler = std::function<CommandReply(CommandCall&)>;
  struct Entry {
    Access access;
    Handler handler;
  };

  void add(const std::string& name, Access access, Handler handler);
  const Entry* find(const std::string& name) const;
  size_t size() const { return entries_.size(); }

 private:
  std::map<std::string, Entry> entries_;
};

}  // namespace gameserver
