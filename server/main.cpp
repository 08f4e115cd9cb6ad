// The local game server: serves the gateway on loopback until SIGINT or SIGTERM.
#include <malloc.h>
#include <signal.h>

#include <cstdio>
#include <exception>

#include "GameServer.h"
#include "GatewayHttp.h"
#include "ServerOptions.h"
#include "StopSignalWatcher.h"
#include "plat/Log.h"

int main(int argc, char** argv) {
  using namespace gameserver;
  ServerOptions options;
  try {
    options = ServerOptions::Parse(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gameserver: %s\n%s", e.what(), ServerOptions::Usage().c_str());
    return 2;
  }
  if (options.help) {
    std::printf("%s", ServerOptions::Usage().c_str());
    return 0;
  }
#ifdef __GLIBC__
  // Memory a large request took must go back to the system once it is served. Every large block
  // (a request's inflated form, a password hash's 64 MiB) gets a mapping of its own, unmapped when
  // freed; by default glibc raises this threshold after the first such free. And all threads share
  // one arena, the only one whose top malloc_trim can give back: a value tree of small blocks,
  // freed in a per-thread arena, would stay there.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_ARENA_MAX, 1);
#endif
  // The stop signals reach only the watcher: the mask is set before any other thread starts, so
  // they all inherit it.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // The server's log is its standard output, where the reset codes that stand in for mail appear.
  plat::Log::Instance().setOutput(stdout);
  plat::Log::Instance().setLevel(options.logLevel);
  try {
    GameServer server(options.server);
    GatewayHttp gateway(server, options.gateway);
    int port = gateway.bind(options.host, options.port);
    // Declared after the gateway, so it is joined before the gateway is destroyed.
    StopSignalWatcher watcher(stopSignals, [&gateway] { gateway.stop(); });
    std::printf("gameserver: listening on %s\n", options.url(port).c_str());
    std::fflush(stdout);
    bool served = gateway.run();
    std::printf("gameserver: stopped\n");
    std::fflush(stdout);
    return served ? 0 : 1;
  } catch (const std::exception& e) {
    plat::LogError("gameserver", e.what());
    return 1;
  }
}
