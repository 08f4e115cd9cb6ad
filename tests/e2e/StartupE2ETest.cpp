#include <gtest/gtest.h>
#include <cairo.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/LaunchOptions.h"

extern char** environ;

namespace {

struct Outcome {
  int status = -1;
  std::string log;
};

// Starts the game binary with an argument vector (no shell), its error output in a file, and
// the test's environment less the variables named in `unset`, plus the "NAME=value" in `set`.
Outcome Launch(std::vector<std::string> args, const std::string& logPath,
               const std::vector<std::string>& unset = {},
               const std::vector<std::string>& set = {}) {
  args.insert(args.begin(), HOVERRACER_BIN);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // The game keeps its store under XDG_DATA_HOME: a folder of the test's own, never the user's.
  std::vector<std::string> env;
  auto dropped = [&unset](const std::string& entry) {
    if (entry.rfind("XDG_DATA_HOME=", 0) == 0) return true;
    for (const std::string& name : unset)
      if (entry.rfind(name + "=", 0) == 0) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!dropped(*e)) env.emplace_back(*e);
  env.insert(env.end(), set.begin(), set.end());
  env.push_back("XDG_DATA_HOME=" + (std::filesystem::path(KE_BINARY_DIR) / "e2e_startup" / "data").string());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  Outcome r;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    waitpid(pid, &r.status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(logPath);
  std::stringstream ss;
  ss << in.rdbuf();
  r.log = ss.str();
  return r;
}

struct Png {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // 0xAARRGGBB as Cairo stores it
};

Png ReadPng(const std::string& path) {
  Png p;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    p.w = cairo_image_surface_get_width(s);
    p.h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x)
        p.px.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x]);
  }
  cairo_surface_destroy(s);
  return p;
}

class StartupE2E : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::path(KE_BINARY_DIR) / "e2e_startup";
  void SetUp() override { std::filesystem::create_directories(dir); }
};

struct HolderCase {
  const char* name;
  std::vector<std::string> extra;
};

// A started game goes through its start-up to the login menu over the menu background, for both
// holder types; a scripted run waits for the shell's decodes, so the frames are the same on any
// machine.
TEST_F(StartupE2E, HeadlessStartReachesTheLoginMenuForBothHolderTypes) {
  const HolderCase cases[] = {{"desktop", {}}, {"touch", {"--touch"}}};
  for (const HolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string png = (dir / (std::string(c.name) + ".png")).string();
    std::filesystem::remove(png);
    std::vector<std::string> args = {"--headless", "--size", "640x400", "--frames", "400",
                                     "--screenshot", png};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    Outcome r = Launch(args, (dir / (std::string(c.name) + ".log")).string());
    ASSERT_TRUE(WIFEXITED(r.status)) << r.log;
    ASSERT_EQ(WEXITSTATUS(r.status), 0) << r.log;
    EXPECT_NE(r.log.find("video driver offscreen"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("start-up: ready"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("shell ready: the login menu opens"), std::string::npos) << r.log;
    Png p = ReadPng(png);
    ASSERT_EQ(p.w, 640);
    ASSERT_EQ(p.h, 400);
    size_t notBlack = 0;
    for (uint32_t c32 : p.px) notBlack += (c32 & 0xFFFFFFu) != 0;
    EXPECT_GT(notBlack, p.px.size() / 2) << "the background covers the stage";
  }
}

// The game's log lines carry their time, level and facility; --log-level leaves out the lines
// less grave than it names.
TEST_F(StartupE2E, LogLevelChoosesTheLinesWritten) {
  const std::regex ready(R"((^|\n)\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )"
                         R"(info  app: start-up: ready\n)");
  const std::regex infoLine(R"((^|\n)[-0-9]+ [:.0-9]+ info  )");
  struct Case {
    const char* level;
    bool infoShown;
  };
  const Case cases[] = {{nullptr, true}, {"debug", true}, {"info", true}, {"warning", false},
                        {"error", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level ? c.level : "default");
    std::vector<std::string> args = {"--headless", "--size", "64x48", "--frames", "1"};
    if (c.level) args.insert(args.end(), {"--log-level", c.level});
    Outcome r = Launch(args, (dir / "level.log").string());
    ASSERT_TRUE(WIFEXITED(r.status)) << r.log;
    ASSERT_EQ(WEXITSTATUS(r.status), 0) << r.log;
    EXPECT_EQ(std::regex_search(r.log, ready), c.infoShown) << r.log;
    EXPECT_EQ(std::regex_search(r.log, infoLine), c.infoShown) << r.log;
  }
}

struct BadArgs {
  std::vector<std::string> args;
  const char* message;
};

TEST_F(StartupE2E, BadArgumentsAreRefusedWithAReason) {
  const BadArgs cases[] = {
      {{"--size", "320"}, "--size needs WxH"},
      {{"--size", "0x10"}, "--size needs a whole number"},
      {{"--frames", "-1"}, "--frames needs a whole number"},
      {{"--frames"}, "--frames needs a value"},
      {{"--wat"}, "unknown argument"},
      {{"--log-level", "loud"}, "--log-level needs error, warning, info or debug, not \"loud\""},
      {{"--log-level"}, "--log-level needs a value"},
      // Headless and bounded, so that an address let through ends the run instead of playing.
      {{"--headless", "--frames", "1", "--server", "games.example.org"},
       "--server needs an http:// or https:// address"},
      {{"--headless", "--frames", "1", "--server", "http://games.example.org"},
       "a remote server needs https"},
  };
  for (const BadArgs& c : cases) {
    Outcome r = Launch(c.args, (dir / "bad.log").string());
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 2);
    EXPECT_NE(r.log.find(c.message), std::string::npos) << r.log;
  }
}

// The sanitizer options of this test, with `extra` after them.
std::string AsanOptions(const std::string& extra) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (asan ? asan : "") + extra;
}

struct DisplayCase {
  const char* name;
  std::vector<std::string> set;
};

// Without a display SDL would fall back on its offscreen driver, and a game without --frames
// would then run for ever with no window: it refuses instead and says what to do. So it does
// when a display is named but cannot be reached.
TEST_F(StartupE2E, WithoutADisplayAWindowedStartIsRefused) {
  const DisplayCase cases[] = {
      {"none named", {AsanOptions("")}},
      // SDL keeps what its x11 driver opened (a D-Bus connection among it) until SDL_Quit, which
      // a failed start never reaches: no leak checks there.
      {"unreachable", {"DISPLAY=:250", AsanOptions(":detect_leaks=0")}},
  };
  for (const DisplayCase& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = Launch({"--size", "64x48", "--frames", "3"}, (dir / "nodisplay.log").string(),
                       {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "ASAN_OPTIONS"},
                       c.set);
    ASSERT_TRUE(WIFEXITED(r.status)) << r.log;
    EXPECT_EQ(WEXITSTATUS(r.status), 1) << r.log;
    EXPECT_NE(r.log.find("no display"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("--headless"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("xvfb-run"), std::string::npos) << r.log;
  }
}

struct RunTimeError {
  const char* name;
  std::string screenshot;
};

// An error after the program has started (here the screenshot at the end) is reported and ends
// the run with exit 1, the program's handles released in order like in a good run.
TEST_F(StartupE2E, ARunTimeErrorEndsTheRunCleanly) {
  const RunTimeError cases[] = {
      {"missing folder", (dir / "no-such-folder" / "shot.png").string()},
      {"a folder", dir.string()},
  };
  for (const RunTimeError& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = Launch({"--headless", "--size", "64x48", "--frames", "3", "--screenshot",
                        c.screenshot},
                       (dir / "runtime-error.log").string());
    ASSERT_TRUE(WIFEXITED(r.status)) << "ended by signal " << WTERMSIG(r.status) << "\n" << r.log;
    EXPECT_EQ(WEXITSTATUS(r.status), 1) << r.log;
    EXPECT_NE(r.log.find("hoverracer: screenshot: cannot write " + c.screenshot),
              std::string::npos)
        << r.log;
  }
}

TEST(LaunchOptions, DefaultsAndFlags) {
  LaunchOptions d = LaunchOptions::Parse({});
  EXPECT_EQ(d.server, "http://127.0.0.1:8642");
  EXPECT_EQ(d.holderType, "Desktop");
  EXPECT_FALSE(d.headless);
  LaunchOptions o = LaunchOptions::Parse(
      {"--server", "http://127.0.0.1:9/", "--touch", "--headless", "--size", "640x480"});
  EXPECT_EQ(o.server, "http://127.0.0.1:9");  // no trailing "/"
  EXPECT_EQ(o.holderType, "Android");
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.width, 640);
  EXPECT_EQ(o.height, 480);
}

struct ServerCase {
  const char* given;
  const char* accepted;  // the address kept, or null when refused
  const char* message;   // part of the refusal
};

// The server address is checked on the command line: an address the client would refuse later
// (not http(s), plain http off the loopback) or one that paths cannot be appended to is an error
// there.
TEST(LaunchOptions, ServerAddressIsCheckedAtStart) {
  const ServerCase cases[] = {
      {"http://127.0.0.1:8642/", "http://127.0.0.1:8642", nullptr},
      {"http://localhost:9000", "http://localhost:9000", nullptr},
      {"http://127.8.9.10:1", "http://127.8.9.10:1", nullptr},
      {"http://[::1]:8642", "http://[::1]:8642", nullptr},
      {"https://games.example.org", "https://games.example.org", nullptr},
      {"https://203.0.113.7:8443/hover//", "https://203.0.113.7:8443/hover", nullptr},
      {"", nullptr, "--server needs an address"},
      {"///", nullptr, "--server needs an address"},
      {"127.0.0.1:8642", nullptr, "needs an http:// or https:// address"},
      {"games.example.org", nullptr, "needs an http:// or https:// address"},
      {"ftp://127.0.0.1", nullptr, "needs an http:// or https:// address"},
      {"file:///tmp/x", nullptr, "needs an http:// or https:// address"},
      {"http://user:pw@127.0.0.1", nullptr, "needs an http:// or https:// address"},
      {"http://127.0.0.1:99999", nullptr, "needs an http:// or https:// address"},
      {"http://127.0.0.1:", nullptr, "needs an http:// or https:// address"},
      {"http://127.0.0.1 :8642", nullptr, "needs an http:// or https:// address"},
      {"http://", nullptr, "needs an http:// or https:// address"},
      {"http://games.example.org", nullptr, "a remote server needs https"},
      {"http://192.168.1.20:8642", nullptr, "a remote server needs https"},
      {"http://128.0.0.1", nullptr, "a remote server needs https"},
      {"http://127.0.0.1.example.org", nullptr, "a remote server needs https"},
      {"http://localhost.example.org", nullptr, "a remote server needs https"},
      {"http://127.0.0.1:8642/?x=1", nullptr, "without \"?\" or \"#\""},
      {"https://games.example.org/#top", nullptr, "without \"?\" or \"#\""},
  };
  for (const ServerCase& c : cases) {
    SCOPED_TRACE(c.given);
    if (c.accepted) {
      EXPECT_EQ(LaunchOptions::Parse({"--server", c.given}).server, c.accepted);
      continue;
    }
    try {
      LaunchOptions::Parse({"--server", c.given});
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
