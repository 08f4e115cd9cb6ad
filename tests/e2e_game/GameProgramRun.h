#pragma once
// The launcher's game program against the real local game server on 127.0.0.1, on a headless
// stage with the virtual clock, its store in a folder of the test's own: what the whole-game
// suites share. Screenshots go to test-output/e2e_game/<folder>/.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameServerProcess.h"
#include "IH.h"
#include "KE.h"
#include "KH.h"
#include "TempFolder.h"
#include "app/GameProgram.h"
#include "plat/display/Stage.h"
#include "plat/loop/Loop.h"
#include "plat/net/Http.h"
#include "sys/SC.h"

class GameProgramRun {
 protected:
  // Starts the game server; false (with a failure) when it does not come up.
  bool StartServer(const std::string& outFolder) {
    server = std::make_unique<GameServerProcess>(std::vector<std::string>{
        "--port", "0", "--db", folder.file("game.sqlite"), "--fast-hash"});
    EXPECT_FALSE(server->base().empty()) << "the game server did not start";
    // The game keeps its store under XDG_DATA_HOME: the test's folder, never the user's.
    ::setenv("XDG_DATA_HOME", folder.file("data").c_str(), 1);
    out = std::filesystem::path(KE_BINARY_DIR) / "test-output" / "e2e_game" / outFolder;
    std::filesystem::create_directories(out);
    return !server->base().empty();
  }

  // What the launcher does, with the virtual clock of a scripted run.
  void Launch(int w, int h, const std::string& holder) {
    plat::StageOptions o;
    o.headless = true;
    o.width = w;
    o.height = h;
    LaunchOn(o, holder);
  }
  // As Launch, on a stage of the caller's options (a window, for one).
  void LaunchOn(const plat::StageOptions& options, const std::string& holder) {
    stage = plat::Stage::Create(options);
    stage->attach(loop);
    http = std::make_unique<plat::CurlHttp>(loop);
    KE::Settings s;
    s.server = server->base();
    s.holderType = holder;
    program = std::make_unique<GameProgram>(loop, *stage, s);
    KE::SVC->SetHttp(http.get());
  }
  void Quit() {
    program.reset();
    http.reset();
    if (stage) stage->detach();
    stage.reset();
  }

  IH& shell() { return static_cast<IH&>(*KE::ITH); }

  // One frame of the game: what other threads delivered (decoded pictures, server replies),
  // then 16 ms of the virtual clock with its timers and its frame.
  void Frame(int waitMs = 2) {
    if (KH::PendingImageDecodes() > 0) KH::WaitForImageDecodes();
    http->waitForActivity(waitMs);
    loop.runPending();
    loop.advance(16);
  }
  // Frames until `done`, at most `ms` of the game's time.
  bool RunUntil(const std::function<bool()>& done, double ms = 60000) {
    for (double t = 0; t < ms && !done(); t += 16) Frame();
    return done();
  }
  void RunFor(double ms) {
    for (double t = 0; t < ms; t += 16) Frame();
  }

  TempFolder folder;
  std::unique_ptr<GameServerProcess> server;
  std::filesystem::path out;
  plat::Loop loop{plat::Loop::Clock::Virtual};
  std::unique_ptr<plat::Stage> stage;
  std::unique_ptr<plat::CurlHttp> http;
  std::unique_ptr<GameProgram> program;
};
