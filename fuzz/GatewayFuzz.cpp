// The game server's gateway under hostile requests. The first byte picks the path: 0 sends the
// rest as the body just as it is; otherwise it picks a command and the rest, split at zero bytes,
// fills that command's keys with texts, so the commands themselves meet odd values. Every request
// must be answered with a decodable reply whose stat is "ok" or "error".

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "GameServer.h"
#include "codec/RecordCodec.h"

namespace {

struct Command {
  const char* name;
  std::vector<const char*> keys;
};

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"Account.CreateAccount", {"email", "screenname", "password"}},
      {"Account.Login", {"email", "password", "sessionkey"}},
      {"Account.ReloadSession", {"email", "password"}},
      {"Account.RetrievePassword", {"email"}},
      {"Account.ResetPassword", {"username", "resetcode", "newpassword"}},
      {"Game.SendLog", {"logdata", "sessionkey"}},
  };
  return commands;
}

gameserver::GameServer& Server() {
  static std::unique_ptr<gameserver::GameServer> server = [] {
    gameserver::ServerConfig config;
    config.databasePath = ":memory:";
    config.hashCost = gameserver::ServerCrypto::HashCost::Fast;
    config.log = [](const std::string&) {};
    return std::make_unique<gameserver::GameServer>(config);
  }();
  return *server;
}

std::string StructuredBody(const uint8_t* data, size_t size) {
  const Command& command = Commands()[data[0] % Commands().size()];
  plat::Value request = plat::Value::NewRecord();
  request.set("command", command.name);
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t start = 0;
  for (const char* key : command.keys) {
    if (start > rest.size()) break;
    size_t end = rest.find('\0', start);
    if (end == std::string::npos) end = rest.size();
    request.set(key, rest.substr(start, end - start));
    start = end + 1;
  }
  return std::string(RecordCodec::Encode(request)->view());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string body = data[0] == 0 ? std::string(reinterpret_cast<const char*>(data + 1), size - 1)
                                  : StructuredBody(data, size);
  std::string reply = Server().handleGateway(body);
  plat::Value decoded =
      RecordCodec::Decode(plat::Bytes(reinterpret_cast<const uint8_t*>(reply.data()), reply.size()));
  std::string stat = decoded.get("stat").textOr("");
  if (stat != "ok" && stat != "error") std::abort();
  return 0;
}
