#pragma once
// The local game server's core: decodes a gateway request, checks its session when the command
// needs one, runs the command and encodes the ServerReply. The HTTP side is GatewayHttp; this class
// is what tests drive in-process. Commands run one at a time under one lock, except the slow
// password hashing, which they run with the lock released (CommandCall::withoutLock). What
// requests take in memory is bounded: at most parallelRequests of them are decoded (to 64 KiB)
// or served at once, and one more that needs the full decoded size.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <string_view>

#include "AccountCommands.h"
#include "CommandTable.h"
#include "LogCommands.h"
#include "ServerCrypto.h"
#include "ServerDatabase.h"
#include "plat/Log.h"

namespace gameserver {

struct ServerConfig {
  std::string databasePath = "gameserver.sqlite";
  ServerCrypto::HashCost hashCost = ServerCrypto::HashCost::Interactive;
  // The client renews its key after 60 whole minutes; the server keeps it a little longer so a
  // request sent just before the renewal still counts.
  int64_t sessionMinutes = 75;
  int64_t resetCodeMinutes = 30;
  // Registers the commands that only end-to-end tests use.
  bool testHooks = false;
  // The compressed body, and the record it inflates to: far above any real request, far below
  // what would hurt when every worker holds one.
  size_t maxRequestBytes = size_t{4} << 20;
  size_t maxDecodedBytes = size_t{4} << 20;
  // Requests decoded or served at once (each interactive hash takes 64 MiB); 0: one per core, at
  // most 8.
  unsigned parallelRequests = 0;
  // Milliseconds of wall-clock time (sessions outlive a restart); empty: the system clock.
  std::function<int64_t()> clockMs;
  // Where log lines go; empty: the log (plat/Log.h), facility "server".
  std::function<void(const std::string&)> log;
};

class GameServer {
 public:
  explicit GameServer(ServerConfig config);

  // One gateway exchange: the request body in, the reply body out. Never throws.
  std::string handleGateway(std::string_view body);
  static std::string EncodeReply(const CommandReply& reply);

  // For the commands.
  int64_t nowMs() const;
  void log(const std::string& line, plat::LogLevel level = plat::LogLevel::Info) const;
  ServerDatabase& database() { return db_; }
  const ServerConfig& config() const { return config_; }
  // The command table, for registering commands from outside (tests); GameServer's own list is
  // registered by the constructor.
  CommandTable& commands() { return table_; }
  // Issues a new session key for the account and keeps only its hash.
  std::string openSession(int64_t accountId);
  // The account of a live session key; none for "0", unknown or expired keys.
  std::optional<int64_t> sessionAccount(const plat::Value& sessionKey);
  // The text as valid UTF-8, safe for one log line or reply: control characters become '?',
  // bytes that are not UTF-8 become U+FFFD, and it is cut at a character boundary to at most
  // `max` bytes, with "..." added when cut.
  static std::string Printable(std::string_view text, size_t max = 200);

 private:
  void registerCommands();
  // The request, or none with the reason in `why`.
  static std::optional<plat::Value> decode(std::string_view body, size_t maxDecoded,
                                           std::string& why);
  std::string serve(const plat::Value& request);
  CommandReply dispatch(const plat::Value& request, std::unique_lock<std::mutex>& lock);

  ServerConfig config_;
  std::mutex mutex_;
  mutable std::mutex logMutex_;
  std::counting_semaphore<> requestSlots_;
  // Requests that may inflate to the full limit are decoded and served one at a time.
  std::mutex largeRequests_;
  ServerDatabase db_;
  CommandTable table_;
  AccountCommands accounts_;
  LogCommands logs_;
};

}  // namespace gameserver
