#pragma once
// Races as a player runs them, for the whole-game suites: the launcher's game program against
// the real local game server, logged in, a race started through the server client, raced on the
// real worker by a scripted driver (or left to the test's own presses), its end checked.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AccountRequests.h"
#include "GameProgramRun.h"
#include "IH.h"
#include "KE.h"
#include "RaceBot.h"
#include "TapLabel.h"
#include "cmp/cps/Form.h"
#include "cmp/scr/Interface.h"
#include "game/ShipBlock.h"
#include "game/WorldBuilder.h"
#include "game/WorldManager.h"
#include "plat/display/Stage.h"
#include "plat/loop/SharedBytes.h"
#include "plat/loop/StepWord.h"
#include "plat/loop/Worker.h"
#include "sys/IM.h"
#include "sys/SC.h"
#include "sys/UD.h"

namespace racerun {

inline plat::Value Rec(std::initializer_list<std::pair<const char*, plat::Value>> entries) {
  plat::Value r = plat::Value::NewRecord();
  for (const auto& [k, v] : entries) r.set(k, v);
  return r;
}

class RaceRun : protected GameProgramRun {
 protected:
  void WaitForShell() {
    ASSERT_TRUE(RunUntil([&] { return shell().Failed() || shell().GetIsReady(); }))
        << "the shell did not start";
    ASSERT_FALSE(shell().Failed()) << shell().GetFailure();
  }

  // The race goes before the program it lives in.
  void QuitRace() {
    if (race) race->removeFromParent();
    race.reset();
    Quit();
  }

  struct Outcome {
    bool settled = false;
    plat::Value data;
    std::string error;
  };
  // One command through the game's server client, waited for in real time.
  Outcome Send(plat::Value request) {
    auto o = std::make_shared<Outcome>();
    KE::SVC->Request(
        nullptr, "",
        [o](const plat::Value& d, const plat::Value&) { o->settled = true, o->data = d; },
        [o](const std::string& e, const plat::Value&) { o->settled = true, o->error = e; },
        true, std::move(request));
    for (int i = 0; i < 2000 && !o->settled; ++i) {
      http->waitForActivity(10);
      loop.runPending();
    }
    EXPECT_TRUE(o->settled) << "no answer from the game server";
    return *o;
  }

  void SignIn(const std::string& email, const std::string& name) {
    ASSERT_EQ(Send(CreateAccountRequest(email, name, "hover2026")).data.textOr(""), "done");
    KE::UDH->Login(email, UD::EncryptPassword("hover2026"));
    ASSERT_TRUE(RunUntil([] { return KE::UDH->GetLoginStatus() != "LoggingIn"; }, 10000));
    ASSERT_EQ(KE::UDH->GetLoginStatus(), "LoggedIn");
  }

  // The first open race of the running season.
  std::string OpenRace() {
    Outcome seasons = Send(Rec({{"command", "Game.GetRaceSeasons"}}));
    std::string season;
    for (const plat::Value& s : seasons.data.get("seasons").list()->items)
      if (s.get("isactive").boolOr(false)) season = s.get("itemid").textOr("");
    Outcome races = Send(Rec({{"command", "Game.GetSeasonRaces"}, {"seasonid", season}}));
    EXPECT_TRUE(races.error.empty()) << races.error;
    return races.data.get("races").list()->items.at(0).get("itemid").textOr("");
  }

  // Starts the race as the race list does: the race node on the interface layer, Init 50 ms
  // after construction. A race that ended leaves the layer when the next one starts.
  void StartRace(const std::string& raceid) {
    Outcome start = Send(Rec({{"command", "Game.StartRace"}, {"raceid", raceid}}));
    ASSERT_TRUE(start.error.empty()) << start.error;
    ASSERT_TRUE(start.data.get("isready").boolOr(false));
    startData = start.data;
    if (race) race->removeFromParent();
    shutDown = false;
    results = plat::Value();
    // What the race list does around a race: the shell's own screen hides while the race
    // shows, and comes back over a hidden 3D layer when it ends.
    race = std::make_shared<WorldManager>(
        raceid, start.data,
        [this] {
          ready = true;
          shell().ShowInterface(false);
        },
        [this](const plat::Value& r) {
          shutDown = true, results = r;
          shell().HideGfx3D(true);
          shell().ShowInterface(true);
        });
    KE::ITM->GetIntCnt()->addChild(race);
    loop.setTimeout(50, [r = race] { r->Init(); });
    ASSERT_TRUE(RunUntil([&] { return race->GetIsLoaded() || shutDown; }, 30000))
        << "the race did not load";
    ASSERT_FALSE(shutDown) << "the race was refused";
    std::vector<Vector3D> centres;
    for (const TrackPoint& p : race->GetWorld()->Points().Points)
      centres.push_back({p.roadintmat[12], p.roadintmat[13], p.roadintmat[14]});
    bot = std::make_unique<racebot::RaceBot>(std::move(centres));
    blocks.clear();
    for (const char* name : {"SharedWorldData", "SharedShipData", "SharedRecording",
                             "SharedCtrlData", "SharedGhostData", "SharedGhosts", "SharedBuses"})
      blocks.push_back(KE::ITM->GetSharedByteArray(WorldManager::kWorkerId, name).bytes());
    word = KE::ITM->GetSharedByteArray(WorldManager::kWorkerId, "StepCheck").stepWord();
    shipBlock = blocks[1];
    ASSERT_TRUE(word);
  }

  // The step in flight is done: the frame that follows takes it.
  void AwaitStep() { word->waitWhile(WorldManager::kStepGo); }

  // One frame with the driver at the controls. The driver reads the worker's own ship block once
  // the step in flight is done and presses before the next "go", so every step answers the one
  // before it whatever the threads' timing (a player's presses land a frame or two late, which
  // would make the run depend on the machine's load).
  void DriveFrame(bool driving) {
    AwaitStep();
    racebot::Controls c;
    if (driving && !race->GetIsShutDown()) {
      ShipBlock ship;
      if (shipBlock->size() >= ShipBlock::kSize) ship.Read(*shipBlock);
      if (ship.RaceStat == WorldManager::kRacing)
        c = bot->Drive(ship.ShipTrans, ship.ShipVel, ship.CurSection);
    }
    race->GetSharedCtrlData()->writeInt32(0, c.DPad);
    race->GetSharedCtrlData()->writeInt32(4, c.TPad);
    Frame(0);  // nothing is awaited from the server during a race
  }

  // Frames until the race shuts down; "Ok" on the out-of-time box.
  void Race(bool driving, int maxFrames = 40000) {
    for (int i = 0; i < maxFrames && !shutDown; ++i) {
      DriveFrame(driving);
      if (race->GetShipData().RaceStat == WorldManager::kOutOfTime &&
          race->GetIntCtx()->GetAcknowledge()) {
        Save("race-failed.png");
        PressOk();
      }
    }
    ASSERT_TRUE(shutDown) << "the race did not end";
  }

  // What a player's tap on "Ok" of the race's acknowledge box does.
  void PressOk() {
    EXPECT_TRUE(TapLabel(*stage, *race->GetIntCtx()->GetAcknowledge()->GetButton("men"), "Ok"));
  }

  // The finished race's run, saved as the race's end screen sends it; the server's answer.
  Outcome SaveRun() {
    plat::Value save = Rec({{"command", "Game.SaveRace"}});
    for (const char* key : {"raceid", "racetime", "bestlap", "recdata", "valkey", "vdatenc"})
      save.set(key, results.get(key));
    return Send(save);
  }

  // After any end: no worker thread, no shared block with anything in it.
  void ExpectReleased() {
    EXPECT_EQ(race->GetWorker(), nullptr);
    EXPECT_TRUE(KE::ITM->GetSharedByteArray(WorldManager::kWorkerId, "StepCheck").isNone());
    EXPECT_EQ(word->load(), 0) << "the step word is cleared with the blocks";
    EXPECT_EQ(race->GetWorld(), nullptr);
    for (const auto& b : blocks) EXPECT_TRUE(!b || b->empty());
  }

  void Save(const std::string& name) {
    stage->draw();
    stage->saveScreenshot((out / name).string());
  }

  std::shared_ptr<WorldManager> race;
  std::unique_ptr<racebot::RaceBot> bot;
  std::vector<std::shared_ptr<plat::SharedBytes>> blocks;
  std::shared_ptr<plat::StepWord> word;
  std::shared_ptr<plat::SharedBytes> shipBlock;
  plat::Value startData;
  bool ready = false;
  bool shutDown = false;
  plat::Value results;
};

}  // namespace racerun
