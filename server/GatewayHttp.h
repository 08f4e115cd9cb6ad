#pragma once
// The HTTP side of the local game server: POST /KGW with a record body in, the encoded reply out.

#include <chrono>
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
  // The body as it arrives, after any Content-Encoding the HTTP layer undoes.
  size_t maxRequestBytes = size_t{4} << 20;
  // Connections served at once. A connection holds its thread while it sends its request, so a
  // few stalled ones leave the others free; the rest wait for a thread.
  size_t connectionThreads = 64;
  // A connection that sends or takes nothing for this long is dropped, and a whole body must
  // arrive within bodyTime, so a stalled or trickling client frees its thread soon.
  std::chrono::seconds ioTimeout{2};
  std::chrono::seconds bodyTime{10};
};

class GatewayHttp {
 public:
  GatewayHttp(GameServer& server, GatewayOptions options);
  ~GatewayHttp();
  GatewayHttp(const GatewayHttp&) = delete;
  GatewayHttp& operator=(const GatewayHttp&) = delete;

  // Binds the address, port 0 taking a free one, and returns the bound port. Throws
  // std::runtime_error saying why, e.g. "port 8642 is in use": the port is never shared with
  // another server.
  int bind(const std::string& host, int port);
  // Serves until stop(); returns false when serving failed.
  bool run();
  // Safe from any thread.
  void stop();

 private:
  void route();

  GameServer& server_;
  GatewayOptions options_;
  std::unique_ptr<httplib::Server> http_;
  int listenSocket_ = -1;  // the socket last made for bind(); the bound one once it succeeded
};

}  // namespace gameserver
