#include "GameServer.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "GameCommands.h"
#include "codec/RecordCodec.h"

namespace gameserver {

using Access = CommandTable::Access;

namespace {

// Nearly every request inflates to a few hundred bytes. A value tree can take some 75 times the
// bytes it was decoded from, so every worker may hold one decoded from this much; a body that does
// not decode within it gets one more try with the full limit, in the one large-request lane.
constexpr size_t kSmallDecodedBytes = size_t{64} << 10;

unsigned SlotCount(unsigned configured) {
  if (configured > 0) return configured;
  return std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
}

// One of the server's request slots, held for a scope.
class SlotHold {
 public:
  explicit SlotHold(std::counting_semaphore<>& slots) : slots_(slots) { slots_.acquire(); }
  ~SlotHold() { slots_.release(); }
  SlotHold(const SlotHold&) = delete;
  SlotHold& operator=(const SlotHold&) = delete;

 private:
  std::counting_semaphore<>& slots_;
};

// glibc keeps freed memory in its arenas; without this the server would keep the peak of every
// large request it once served (main() makes the arenas ones this can empty).
void ReturnFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

// Stricter than plat::Ecma's UTF-8 reading, which keeps encoded surrogates (script strings may
// hold lone ones and must round-trip): what the server echoes must be valid UTF-8 for any reader.
// The code point of the well-formed UTF-8 sequence at the start of `text` and its length; length 0
// when the bytes there are not one (a stray or missing continuation byte, an overlong form, a
// surrogate or a value past U+10FFFF).
std::pair<char32_t, size_t> NextCodePoint(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  size_t length = 0;
  char32_t code = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, smallest = 0x10000;
  } else {
    return {0, 0};
  }
  if (text.size() < length) return {0, 0};
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    code = (code << 6) | (next & 0x3F);
  }
  if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0, 0};
  return {code, length};
}

bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

}  // namespace

GameServer::GameServer(ServerConfig config)
    : config_(std::move(config)),
      requestSlots_(SlotCount(config_.parallelRequests)),
      db_(config_.databasePath),
      accounts_(*this),
      logs_(*this) {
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
  // Held by its commands' entries, so it lives as long as the table.
  auto games = std::make_shared<GameCommands>(*this);
  auto bindGames = [games](auto method) {
    return [games, method](CommandCall& call) { return ((*games).*method)(call); };
  };
  table_.add("Game.GetRaceSeasons", Access::Session, bindGames(&GameCommands::getRaceSeasons));
  table_.add("Game.GetSeasonRaces", Access::Session, bindGames(&GameCommands::getSeasonRaces));
  table_.add("Game.StartRace", Access::Session, bindGames(&GameCommands::startRace));
  table_.add("Game.SaveRace", Access::Session, bindGames(&GameCommands::saveRace));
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
  std::string why;
  const size_t small = std::min(kSmallDecodedBytes, config_.maxDecodedBytes);
  {
    SlotHold slot(requestSlots_);
    if (std::optional<plat::Value> request = decode(body, small, why)) return serve(*request);
  }
  // Outside the slots, so requests queued for the lane never keep small ones waiting.
  std::optional<std::string> reply;
  if (small < config_.maxDecodedBytes) {
    std::lock_guard<std::mutex> lane(largeRequests_);
    if (std::optional<plat::Value> request = decode(body, config_.maxDecodedBytes, why))
      reply = serve(*request);
    // Here the request and its value tree are gone; only the lane's own peak is left to give back.
    ReturnFreedMemory();
  }
  if (reply) return *reply;
  log("rejected a request that is not a record: " + Printable(why), plat::LogLevel::Warning);
  return EncodeReply(CommandReply::Error("Request is not a valid record"));
}

// Only zlib: the gateway never takes the .lzma form, so no request body reaches the LZMA decoder
// (whose dictionary size comes from the data). The one LZMA block inside a request, a saved run's
// recording, has its size and dictionary checked before it is decoded (RunCheck).
std::optional<plat::Value> GameServer::decode(std::string_view body, size_t maxDecoded,
                                              std::string& why) {
  try {
    return RecordCodec::Decode(
        plat::Bytes(reinterpret_cast<const uint8_t*>(body.data()), body.size()), "zlib",
        maxDecoded);
  } catch (const std::exception& e) {
    why = e.what();
    return std::nullopt;
  }
}

std::string GameServer::serve(const plat::Value& request) {
  std::unique_lock<std::mutex> lock(mutex_);
  CommandReply reply = dispatch(request, lock);
  lock.unlock();
  if (reply.raw) return *reply.raw;
  return EncodeReply(reply);
}

CommandReply GameServer::dispatch(const plat::Value& request, std::unique_lock<std::mutex>& lock) {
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
    CommandCall call(request, account, &lock);
    return entry->handler(call);
  } catch (const CommandFailure& e) {
    log(name + ": " + e.what());
    return CommandReply::Error(e.what());
  } catch (const std::exception& e) {
    log(name + " failed: " + Printable(e.what()), plat::LogLevel::Error);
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

void GameServer::log(const std::string& line, plat::LogLevel level) const {
  if (config_.log) {
    std::lock_guard<std::mutex> lock(logMutex_);
    config_.log(plat::Log::Instance().masked(line));
    return;
  }
  plat::Log::Instance().write(level, "server", line);
}

std::string GameServer::openSession(int64_t accountId) {
  int64_t now = nowMs();
  db_.dropExpiredSessions(now);
  std::string key = ServerCrypto::NewSessionKey();
  plat::Log::Instance().keepSecret(key);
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
  size_t at = 0;
  while (at < text.size()) {
    auto [code, length] = NextCodePoint(text.substr(at));
    std::string_view piece = length == 0 ? "\xEF\xBF\xBD" : text.substr(at, length);
    if (length > 0 && IsControl(code)) piece = "?";
    if (out.size() + piece.size() > max) break;
    out += piece;
    at += std::max<size_t>(length, 1);
  }
  if (at < text.size()) out += "...";
  return out;
}

}  // namespace gameserver
