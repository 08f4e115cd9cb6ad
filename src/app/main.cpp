// The desktop launcher: opens the stage (a window, or offscreen), creates the game program and
// places its start object on the stage. Scripted runs (--frames) use the virtual clock, so the
// same frames come out on every machine.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GameProgram.h"
#include "app/LaunchOptions.h"
#include "KH.h"
#include "plat/Log.h"
#include "plat/loop/Loop.h"
#include "plat/display/Stage.h"
#include "plat/net/Http.h"
#include "sys/IM.h"
#include "sys/SC.h"

namespace {

// A scripted run counts its frames from a settled start-up: the decoding that the start-up
// waits for runs on other threads, so the virtual clock waits for its answers instead of racing
// ahead of them.
void SettleStartup(plat::Loop& loop) {
  constexpr double kPatienceMs = 30000;
  IM& im = *KE::ITM;
  while (!im.ThemeReady() && im.StartupFailure().empty()) {
    if (!loop.waitForPost(kPatienceMs)) {
      plat::LogError("app", "start-up: no answer from the asset decoding after " +
                                std::to_string(static_cast<int>(kPatienceMs / 1000)) + " s");
      return;
    }
    loop.runPending();
  }
  plat::LogInfo("app", im.ThemeReady() ? "start-up: ready" : "start-up: stopped");
}

// The pictures the shell decodes on other threads are waited for before each frame, so a
// scripted run reaches the same screen after the same number of frames on any machine.
void RunScriptedFrames(plat::Loop& loop, int frames) {
  for (int i = 0; i < frames; ++i) {
    KH::WaitForImageDecodes();
    loop.runPending();
    loop.runFrames(1);
  }
}

// Without a display SDL falls back on its offscreen driver: a windowed game would then run on for
// ever with nothing to see and nothing to quit it with. So a windowed start needs a display named
// in the environment (checked before SDL starts) that SDL could open (checked after).
const char kNoDisplay[] =
    "no display to open a window on (check DISPLAY or WAYLAND_DISPLAY); use --headless to run "
    "without a window, or start the game under xvfb-run";

bool IsSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

void RequireDisplayNamed(const LaunchOptions& o) {
  if (!o.headless && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("SDL_VIDEODRIVER"))
    throw std::runtime_error(kNoDisplay);
}

void RequireWindowDriver(const LaunchOptions& o, const plat::Stage& stage) {
  const std::string& driver = stage.videoDriver();
  if (!o.headless && (driver == "offscreen" || driver == "dummy"))
    throw std::runtime_error(kNoDisplay);
}

int Run(const LaunchOptions& o) {
  RequireDisplayNamed(o);
  plat::Loop loop(o.frames >= 0 ? plat::Loop::Clock::Virtual : plat::Loop::Clock::Real);
  plat::StageOptions so;
  so.headless = o.headless;
  so.width = o.width;
  so.height = o.height;
  so.title = "Hover Racer";
  std::unique_ptr<plat::Stage> stage = plat::Stage::Create(so);
  RequireWindowDriver(o, *stage);
  stage->attach(loop);
  // The loop's wait is a poll on the server client's sockets, with SDL's events taken in around
  // it: a reply is handled the moment it arrives instead of after a hop through a watcher
  // thread. Input that comes during the wait is handled when it ends, at the latest on the next
  // frame, before that frame is drawn.
  plat::CurlHttp http(loop);
  http.pumpLoop([&stage] { stage->pumpEvents(0); });

  KE::Settings settings;
  settings.server = o.server;
  settings.holderType = o.holderType;
  // Declared after the stage and the client, so it goes first however the run ends.
  GameProgram program(loop, *stage, settings);
  KE::SVC->SetHttp(&http);

  if (o.frames >= 0) {
    SettleStartup(loop);
    RunScriptedFrames(loop, o.frames);
  } else {
    loop.run();
  }
  if (!o.screenshot.empty()) {
    stage->saveScreenshot(o.screenshot);
    plat::LogInfo("app", "screenshot: " + o.screenshot);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  LaunchOptions options;
  try {
    options = LaunchOptions::Parse(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "hoverracer: %s\n%s", e.what(), LaunchOptions::Usage().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(LaunchOptions::Usage().c_str(), stdout);
    return 0;
  }
  plat::Log::Instance().setLevel(options.logLevel);
  try {
    return Run(options);
  } catch (const std::exception& e) {
    plat::LogError("hoverracer", e.what());
    return 1;
  }
}
