#pragma once
// The HTTP side of the local game server: POST /KGW with a record body in, the encoded reply out.

#include <cstddef>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace gameserver {

class GameServer;

struct GatewayOptions {
  // Test hook: every gateway reply waits this long, to let clients show their busy state.
  int replyDelayMs = 0;
  size_t maxRequestBytes = 1024 * 1024;
};

class GatewayHttp {
 public:
  GatewayHttp(GameServer& server, GatewayOptions options);
  ~GatewayHttp();
  GatewayHttp(const GatewayHttp&) = delete;
  GatewayHttp& operator=(const GatewayHttp&) = delete;

  // Binds the address; port 0 takes a free one. Returns the bound port; throws std::runtime_error.
  int bind(const std::string& host, int port);
  // Serves until stop(); returns false when serving failed.
  bool run();
  // Safe from any thread.
  void stop();

 private:
  GameServer& server_;
  GatewayOptions options_;
  std::unique_ptr<httplib::Server> http_;
};

}  // namespace gameserver
