#include "app/LaunchOptions.h"

#include <charconv>
#include <stdexcept>

namespace {

int Whole(const std::string& flag, const std::string& text, int min, int max) {
  int v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || p != end || v < min || v > max)
    throw std::invalid_argument(flag + " needs a whole number from " + std::to_string(min) +
                                " to " + std::to_string(max) + ", not \"" + text + "\"");
  return v;
}

}  // namespace

std::string LaunchOptions::DefaultServer() {
  return "http://127.0.0.1:" + std::to_string(kDefaultServerPort);
}

std::string LaunchOptions::Usage() {
  return "usage: hoverracer [options]\n"
         "  --server URL       game server base address (default " +
         DefaultServer() + ")\n"
         "  --touch            touch controls (the mouse acts as a finger)\n"
         "  --headless         no window (offscreen video, surfaceless GL)\n"
         "  --size WxH         stage size in pixels (default 1280x720)\n"
         "  --frames N         run N frames on the virtual clock, then end\n"
         "  --screenshot PATH  write the last frame as a PNG\n";
}

LaunchOptions LaunchOptions::Parse(const std::vector<std::string>& args) {
  LaunchOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      return args[++i];
    };
    if (a == "--server") {
      o.server = value();
      while (!o.server.empty() && o.server.back() == '/') o.server.pop_back();
      if (o.server.empty()) throw std::invalid_argument("--server needs an address");
    } else if (a == "--touch") {
      o.holderType = "Android";
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--size") {
      const std::string& s = value();
      const size_t x = s.find('x');
      if (x == std::string::npos) throw std::invalid_argument("--size needs WxH, not \"" + s + "\"");
      o.width = Whole("--size", s.substr(0, x), 1, 16384);
      o.height = Whole("--size", s.substr(x + 1), 1, 16384);
    } else if (a == "--frames") {
      o.frames = Whole("--frames", value(), 0, 1000000);
    } else if (a == "--screenshot") {
      o.screenshot = value();
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else {
      throw std::invalid_argument("unknown argument \"" + a + "\"");
    }
  }
  return o;
}
