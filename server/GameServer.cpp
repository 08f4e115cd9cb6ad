#include "GameServer.h"

#include <chrono>
#include <cstdio>

#include "codec/RecordCodec.h"

namespace gameserver {

using Access = CommandTable::Access;

GameServer::GameServer(ServerConfig config)
    : config_(std::move(config)), db_(config_.databasePath), accounts_(*this), logs_(*this) {
  ServerCrypto::Init();
  registerCommands();
}

// The whole command table. A new command is one line here.
void GameServer::registerCommands() {
  auto bind = [](auto* object, auto method) {
    return [object, method](CommandCall& call) { return (object->*method)(call); };
  };
  table_.add("Account.Login", Access::Anyone, bind(&accounts_, &AccountCommands::login));
  table_.add("Account.ReloadSession", Access::Anyone,
             bind(&accounts_, &AccountCommands::reloadSession));
  table_.add("Account.CreateAccount", Access::Anyone,
             bind(&accounts_, &AccountCommands::createAccount));
  table_.add("Account.RetrievePassword", Access::Anyone,
             bind(&accounts_, &AccountCommands::retrievePassword));
  table_.add("Account.ResetPassword", Access::Anyone,
             bind(&accounts_, &AccountCommands::resetPassword));
  // "App Launch" is sent before anyone logs in, so a log line needs no session.
  table_.add("Game.SendLog", Access::Anyone, bind(&logs_, &LogCommands::sendLog));
  if (config_.testHooks) {
    table_.add("Test.Garbage", Access::Anyone, [](CommandCall&) {
      CommandReply reply;
      reply.raw = "this reply is not a record";
      return reply;
    });
  }
}

std::string GameServer::handleGateway(std::string_view body) {
  if (body.size() > config_.maxRequestBytes)
    return EncodeReply(CommandReply::Error("Request too large"));
  plat::Value request;
  try {
    request =
        RecordCodec::Decode(plat::Bytes(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
  } catch (const std::exception& e) {
    log(std::string("rejected a request that is not a record: ") + Printable(e.what()));
    return EncodeReply(CommandReply::Error("Request is not a valid record"));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  CommandReply reply = dispatch(request);
  if (reply.raw) return *reply.raw;
  return EncodeReply(reply);
}

CommandReply GameServer::dispatch(const plat::Value& request) {
  plat::Value command = request.get("command");
  if (!request.isRecord() || !command.isText())
    return CommandReply::Error("Request has no command");
  const std::string name = command.text();
  const CommandTable::Entry* entry = table_.find(name);
  if (!entry) {
    log("unknown command " + Printable(name, 80));
    return CommandReply::Error("Unknown command: " + Printable(name, 80));
  }
  try {
    std::optional<int64_t> account = sessionAccount(request.get("sessionkey"));
    if (entry->access == Access::Session && !account) {
      log(name + ": no live session");
      return CommandReply::Error("Session expired, please log in again");
    }
    CommandCall call(request, account);
    return entry->handler(call);
  } catch (const CommandFailure& e) {
    log(name + ": " + e.what());
    return CommandReply::Error(e.what());
  } catch (const std::exception& e) {
    log(name + " failed: " + Printable(e.what()));
    return CommandReply::Error("Server error");
  }
}

std::string GameServer::EncodeReply(const CommandReply& reply) {
  plat::Value record = plat::Value::NewRecord();
  if (reply.ok) {
    record.set("stat", "ok");
    record.set("data", reply.data.isAbsent() ? plat::Value(nullptr) : reply.data);
  } else {
    record.set("stat", "error");
    record.set("error", reply.error);
  }
  plat::BytesRef bytes = RecordCodec::Encode(record);
  return std::string(bytes->view());
}

int64_t GameServer::nowMs() const {
  if (config_.clockMs) return config_.clockMs();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void GameServer::log(const std::string& line) const {
  if (config_.log) {
    config_.log(line);
    return;
  }
  std::printf("gameserver: %s\n", line.c_str());
  std::fflush(stdout);
}

std::string GameServer::openSession(int64_t accountId) {
  int64_t now = nowMs();
  db_.dropExpiredSessions(now);
  std::string key = ServerCrypto::NewSessionKey();
  db_.addSession(ServerCrypto::LookupHash(key), accountId,
                 now + config_.sessionMinutes * 60 * 1000);
  return key;
}

std::optional<int64_t> GameServer::sessionAccount(const plat::Value& sessionKey) {
  if (!sessionKey.isText() || sessionKey.text().empty() || sessionKey.text() == "0" ||
      sessionKey.text().size() > 256) {
    return std::nullopt;
  }
  return db_.sessionAccount(ServerCrypto::LookupHash(sessionKey.text()), nowMs());
}

std::string GameServer::Printable(std::string_view text, size_t max) {
  std::string out;
  for (char c : text.substr(0, max)) {
    unsigned char u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u == 0x7f) ? '?' : c;
  }
  if (text.size() > max) out += "...";
  return out;
}

}  // namespace gameserver
