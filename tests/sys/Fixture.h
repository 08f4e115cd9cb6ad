#pragma once
// A game program on a headless stage with the virtual clock, for the start-up tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GameHandler.h"
#include "KE.h"
#include "plat/loop/Loop.h"
#include "plat/display/Stage.h"
#include "plat/store/SecretStore.h"
#include "plat/store/Store.h"
#include "sys/IM.h"

// Ascent + descent of 1.25 px per font pixel: TXS for h pixels is floor(h / 1.25).
inline double FakeMeasure(const plat::FontSpec& f) { return f.size * 1.25; }

struct GameProgram {
  plat::Loop loop{plat::Loop::Clock::Virtual};
  std::unique_ptr<plat::Stage> stage;
  std::unique_ptr<KE> start;

  GameProgram(int w, int h, std::shared_ptr<GameHandler> handler = nullptr, int screenW = 1920,
              int screenH = 1080) {
    plat::StageOptions o;
    o.headless = true;
    o.width = w;
    o.height = h;
    o.screenWidth = screenW;
    o.screenHeight = screenH;
    stage = plat::Stage::Create(o);
    stage->attach(loop);
    KE::CreateGameProgram(loop, std::move(handler));
    KE::ITM->SetFontMeasure(FakeMeasure);
    KE::ITM->SetLocalStore(std::make_unique<plat::Store>(StorePath()), nullptr);
  }
  // One store file per test; programs made in the same test share it, like two starts.
  static std::string StorePath() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    return (std::filesystem::path(KE_BINARY_DIR) / "sys_stores" / (name + ".sqlite")).string();
  }
  static void RemoveStore() {
    std::filesystem::remove(StorePath());
    std::filesystem::remove(StorePath() + "-wal");
    std::filesystem::remove(StorePath() + "-shm");
  }
  // Places the start object on the stage: runs the start-up.
  void Start(const std::string& holder = "Android", const std::string& server = "http://x") {
    KE::Settings s;
    s.server = server;
    s.holderType = holder;
    start = std::make_unique<KE>(true, s);
    stage->root()->addChild(start->node());
  }
  ~GameProgram() {
    start.reset();
    KE::ReleaseProgram();
    stage->detach();
  }
  IM& im() { return *KE::ITM; }
  double dat(const char* key) { return KE::DAT.get(key).numberOr(-1); }
};
