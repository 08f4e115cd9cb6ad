// The local game server: serves the gateway on loopback until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <exception>
#include <thread>

#include "GameServer.h"
#include "GatewayHttp.h"
#include "ServerOptions.h"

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
  // Signals are taken by one thread with sigwait, so stopping never runs inside a signal handler;
  // the mask is set before any other thread starts, so they all inherit it.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  try {
    GameServer server(options.server);
    GatewayHttp gateway(server, options.gateway);
    int port = gateway.bind(options.host, options.port);
    std::thread watcher([&] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      gateway.stop();
    });
    watcher.detach();
    std::printf("gameserver: listening on http://%s:%d\n", options.host.c_str(), port);
    std::fflush(stdout);
    bool served = gateway.run();
    std::printf("gameserver: stopped\n");
    std::fflush(stdout);
    return served ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gameserver: %s\n", e.what());
    return 1;
  }
}
