#pragma once
// The desktop launcher's command line.

#include <string>

#include <vector>

#include "plat/LocalServerPort.h"
#include "plat/Log.h"

struct LaunchOptions {
  // The local game server (server/) listens here unless told otherwise.
  static constexpr int kDefaultServerPort = plat::kLocalServerPort;
  static std::string DefaultServer();

  std::string server = DefaultServer();
  std::string holderType = "Desktop";  // keyboard; "--touch" gives "Android" (touch, mouse as finger)
  bool headless = false;
  int width = 1280;
  int height = 720;
  int frames = -1;          // >= 0: run that many frames on the virtual clock, then end
  std::string screenshot;   // written after the last frame
  plat::LogLevel logLevel = plat::LogLevel::Info;
  bool help = false;

  // Throws std::invalid_argument with a message naming the bad argument.
  static LaunchOptions Parse(const std::vector<std::string>& args);
  static std::string Usage();
};
