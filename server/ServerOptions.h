#pragma once
// The command line of `gameserver`.

#include <optional>
#include <string>
#include <vector>

#include "GameServer.h"
#include "GatewayHttp.h"
#include "plat/LocalServerPort.h"
#include "plat/Log.h"

namespace gameserver {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = plat::kLocalServerPort;
  bool allowRemote = false;
  bool help = false;
  plat::LogLevel logLevel = plat::LogLevel::Info;
  ServerConfig server;
  GatewayOptions gateway;

  // Parses the arguments after the program name; throws std::invalid_argument with a clear text.
  static ServerOptions Parse(const std::vector<std::string>& args);
  static std::string Usage();
  // A literal loopback address (127.0.0.0/8 or ::1) or "localhost".
  static bool IsLoopback(const std::string& host);
  // The server's base address on `port`, an IPv6 host in brackets: "http://[::1]:8642".
  std::string url(int port) const;
};

}  // namespace gameserver
