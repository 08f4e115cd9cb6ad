/*
 * Turns the argument list into a LaunchOptions value in one pass from left to right. A flag sets
 * its field directly or takes the next argument as its value, and numbers and the server address
 * are checked as they are read. The first bad argument therefore ends the parse with
 * std::invalid_argument, and the caller prints the message and the usage text.
 */
#include "app/LaunchOptions.h"

#include <charconv>
#include <optional>
#include <stdexcept>

#include "plat/net/Http.h"

namespace {

int Whole(const std::string& flag, const std::string& text, int min, int max) {
  int v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // Each test catches a different mistake: `ec` is set for text without a leading number and for
  // one too big for an int, and `p != end` refuses trailing characters, as in "12px".
  if (ec != std::errc() || p != end || v < min || v > max)
    throw std::invalid_argument(flag + " needs a whole number from " + std::to_string(min) +
                                " to " + std::to_string(max) + ", not \"" + text + "\"");
  return v;
}

// The server address is checked here, where a mistake can still be told on the command line,
// rather than by the first exchange that the client would refuse. Paths are appended to it, so
// it cannot carry a query or a fragment.
std::string ServerAddress(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  // An argument of slashes alone is empty by now and ends here too.
  if (text.empty()) throw std::invalid_argument("--server needs an address");
  const std::optional<plat::HttpAddress> a = plat::HttpAddress::Parse(text);
  if (!a)
    throw std::invalid_argument("--server needs an http:// or https:// address such as " +
                                LaunchOptions::DefaultServer() + ", not \"" + text + "\"");
  if (a->rest.find_first_of("?#") != std::string::npos)
    throw std::invalid_argument("--server is a base address without \"?\" or \"#\", not \"" +
                                text + "\"");
  if (!a->isAllowed())
    throw std::invalid_argument("--server \"" + text +
                                "\": plain http is only for a server on this machine "
                                "(localhost, 127.x.x.x, ::1); a remote server needs https");
  return text;
}

}  // namespace

std::string LaunchOptions::DefaultServer() {
  return "http://127.0.0.1:" + std::to_string(kDefaultServerPort);
}

std::string LaunchOptions::Usage() {
  // Only the server address follows its default; the size and log level are typed into the text
  // and have to be changed along with the header.
  return "usage: hoverracer [options]\n"
         "  --server URL       game server base address (default " +
         DefaultServer() + ";\n"
         "                     plain http only on this machine, https elsewhere)\n"
         "  --touch            touch controls (the mouse acts as a finger)\n"
         "  --headless         no window (offscreen video, surfaceless GL)\n"
         "  --size WxH         stage size in pixels (default 1280x720)\n"
         "  --frames N         run N frames on the virtual clock, then end\n"
         "  --screenshot PATH  write the last frame as a PNG\n"
         "  --log-level LEVEL  error, warning, info or debug: the least grave lines written to\n"
         "                     stderr (default info)\n"
         "  --help             this text\n"
         "F11 toggles full screen (not with --touch). To quit, close the window or press\n"
         "Ctrl-C in the terminal.\n";
}

LaunchOptions LaunchOptions::Parse(const std::vector<std::string>& args) {
  LaunchOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves `i` onto the value, so the loop's own step then passes it. The value is not compared
    // with the flags: "--screenshot --headless" stores "--headless" as the path.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      return args[++i];
    };
    if (a == "--server") {
      o.server = ServerAddress(value());
    } else if (a == "--touch") {
      o.holderType = "Android";
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--size") {
      const std::string& s = value();
      // Splits at the first "x": "1280x720" gives 1280 and 720, while "12x7x2" leaves "7x2", which
      // Whole refuses.
      const size_t x = s.find('x');
      if (x == std::string::npos) throw std::invalid_argument("--size needs WxH, not \"" + s + "\"");
      o.width = Whole("--size", s.substr(0, x), 1, 16384);
      o.height = Whole("--size", s.substr(x + 1), 1, 16384);
    } else if (a == "--frames") {
      // 0 is a scripted run without frames, unlike the default -1, which selects the real clock.
      o.frames = Whole("--frames", value(), 0, 1000000);
    } else if (a == "--screenshot") {
      o.screenshot = value();
    } else if (a == "--log-level") {
      o.logLevel = plat::LogLevelOption(a, value());
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on, so a bad argument after --help still throws.
      o.help = true;
    } else {
      throw std::invalid_argument("unknown argument \"" + a + "\"");
    }
  }
  return o;
}
