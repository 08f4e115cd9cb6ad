// The race manager's frames: each frame in which the worker is done takes that step's ship block,
// camera, ghosts and buses and sends the next "go"; a frame in which the worker is still busy
// does nothing; a menu or box pauses the countdown and the race but not a race that is over.
// Also the layout at the stage's size and the lost GPU context.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "WorldManagerFixture.h"
#include "cmp/scr/FormMenu.h"

namespace {

using racetest::FakeStep;
using racetest::Step;

class RaceFrames : public racetest::RaceProgram {};

// Two whole entries of 16 bytes (an int32 kind and three float32 coordinates) and five stray
// bytes, 37 in all: a reader must stop after the second entry. The coordinates are exact in
// float32, so they can be compared without a tolerance.
std::vector<uint8_t> GhostEntries() {
  plat::Bytes b;
  b.writeInt32(1);
  for (double v : {10.5, -20.0, 30.25}) b.writeFloat32(v);
  b.writeInt32(0);
  for (double v : {-1.0, 2.0, 3.0}) b.writeFloat32(v);
  for (int i = 0; i < 5; ++i) b.writeInt8(9);  // a partial entry
  return b.vector();
}

// An entry is 6 bytes: type, lane and a float32 position. Two entries and one stray byte make 13.
std::vector<uint8_t> BusEntries() {
  plat::Bytes b;
  b.writeInt8(3);
  b.writeInt8(4);
  b.writeFloat32(1234.5);
  b.writeInt8(1);
  b.writeInt8(2);
  b.writeFloat32(-0.5);
  b.writeInt8(7);  // a partial entry
  return b.vector();
}

TEST_F(RaceFrames, AFrameTakesTheStepsShipBlockCameraGhostsAndBuses) {
  race->steps = {Step(1), FakeStep{racetest::Block(2, 40, 30), {}, GhostEntries(), BusEntries()},
                 Step(2, 50)};
  Start();
  // Hiding the layer and emptying the log first makes the checks below see what the frame did, not
  // what starting the race did.
  host->manager->Hide(true);
  host->backgrounds.clear();
  Frame();
  EXPECT_EQ(wm->GetShipData().RaceStat, 1);
  EXPECT_TRUE(host->layer.visible()) << "the 3D layer shows";
  EXPECT_EQ(host->backgrounds, std::vector<bool>{false}) << "the 2D background is hidden";
  Frame();

  const ShipBlock expected = racetest::Block(2, 40, 30);
  const ShipBlock& got = wm->GetShipData();
  EXPECT_EQ(got.ShipTrans, expected.ShipTrans);
  EXPECT_EQ(got.CamMat, expected.CamMat);
  EXPECT_EQ(got.ShipPos, expected.ShipPos);
  EXPECT_EQ(got.RaceTime, 40);
  EXPECT_EQ(got.BestLapTime, 30);
  EXPECT_EQ(got.CurSection, expected.CurSection);

  // The camera of that step, with the race's lens, at the stage's size.
  plat::RecordingGpuLayer other(loop);
  Gfx3DManager reference(other, [] {});
  reference.Scale(kStageW, kStageH);
  reference.SetCamMat(expected.CamMat, 70, 100, 1500000, "V");
  EXPECT_EQ(host->manager->CamMat, reference.CamMat);

  const std::vector<WorldManager::VisibleGhost>& ghosts = wm->GetVisibleGhosts();
  ASSERT_EQ(ghosts.size(), 2u) << "whole entries only";
  EXPECT_EQ(ghosts[0].kind, 1);
  EXPECT_EQ(ghosts[0].pos, (Vector3D{10.5, -20, 30.25}));
  EXPECT_EQ(ghosts[1].kind, 0);
  EXPECT_EQ(ghosts[1].pos, (Vector3D{-1, 2, 3}));
  const std::vector<WorldManager::VisibleBus>& buses = wm->GetVisibleBuses();
  ASSERT_EQ(buses.size(), 2u);
  EXPECT_EQ(buses[0].type, 3);
  EXPECT_EQ(buses[0].lane, 4);
  EXPECT_EQ(buses[0].pos, 1234.5);
  EXPECT_EQ(buses[1].pos, -0.5);

  Frame();
  EXPECT_EQ(wm->GetShipData().RaceTime, 50);
  EXPECT_TRUE(wm->GetVisibleGhosts().empty()) << "a step without ghosts in view shows none";
  EXPECT_TRUE(wm->GetVisibleBuses().empty());
}

// The worker holds inside step 2 after writing its ship block: frames meanwhile take nothing,
// and once it answers, exactly that step is taken.
TEST_F(RaceFrames, AFrameWhileTheWorkerIsStillSteppingTakesNothing) {
  race->steps = {Step(1), Step(2, 3), Step(2, 9), Step(2, 12)};
  race->holdAt = 2;
  Init();
  auto gate = plat::StepWord::Make(0);
  KE::ITM->CreateSharedByteArray(WorldManager::kWorkerId, "TestGate", gate);
  AwaitStart();
  Frames(2);
  ASSERT_EQ(wm->GetShipData().RaceTime, 3);
  ShipBlock seen;
  // Seeing RaceTime 9 proves that the worker is inside the held step. Without this wait the frames
  // below could run before there was anything new to take by mistake.
  while (seen.RaceTime != 9) {
    std::this_thread::yield();
    if (blocks["SharedShipData"]->size() >= ShipBlock::kSize) seen.Read(*blocks["SharedShipData"]);
  }
  const size_t backgrounds = host->backgrounds.size();
  // Frame() would hang here: it waits for the step word, which stays at "go" until the gate opens.
  loop.runFrames(5);
  EXPECT_EQ(wm->GetShipData().RaceTime, 3) << "nothing is read while the step is under way";
  EXPECT_EQ(host->backgrounds.size(), backgrounds) << "nor is anything else of the frame done";
  EXPECT_EQ(word->load(), WorldManager::kStepGo);

  gate->store(1);
  Frame();
  EXPECT_EQ(wm->GetShipData().RaceTime, 9);
  Frame();
  EXPECT_EQ(wm->GetShipData().RaceTime, 12);
  word->waitWhile(WorldManager::kStepGo);
  // The start sends one "go" and the four frames that took a step (times 0, 3, 9 and 12) send one
  // each: 1 + 4 = 5. The fifth step repeats the last script entry.
  EXPECT_EQ(race->taken, 5) << "one step for each go: the first and one per step taken";
}

struct PauseCase {
  int32_t stat;
  bool menu;  // a menu instead of a message box
  bool paused;
};
// GoogleTest finds this by the type's namespace and uses it to name the parameter when a case
// fails.
void PrintTo(const PauseCase& c, std::ostream* os) {
  *os << "state " << c.stat << (c.menu ? " menu" : " box");
}

class RacePause : public racetest::RaceProgram,
                  public ::testing::WithParamInterface<PauseCase> {};

TEST_P(RacePause, AMenuOrBoxStopsTheStepsOnlyBeforeTheRaceIsOver) {
  const PauseCase c = GetParam();
  // One entry repeats for good, so the race stays in the state under test however many steps run.
  race->steps = {Step(c.stat, 1)};
  Start();
  Frames(2);
  if (c.menu) {
    IntCtx().AddFormMenu("Paused", nullptr, std::string("Resume"));
    IntCtx().Update();
  } else {
    IntCtx().DisplayMessage("A word");
  }
  Frame();  // takes the step under way and decides
  word->waitWhile(WorldManager::kStepGo);
  const int taken = race->taken;
  Frames(3);
  word->waitWhile(WorldManager::kStepGo);
  EXPECT_EQ(wm->GetIsPaused(), c.paused);
  EXPECT_EQ(race->taken, c.paused ? taken : taken + 3);
  EXPECT_EQ(wm->GetShipData().RaceStat, c.stat);

  if (!c.paused) return;
  // Closing it lets the race go on.
  if (c.menu) IntCtx().RemoveMenu();
  else IntCtx().RemoveMessage();
  // One frame without the box is enough to send the next "go", so the count goes from 3 to 4.
  Frame();
  word->waitWhile(WorldManager::kStepGo);
  EXPECT_FALSE(wm->GetIsPaused());
  EXPECT_EQ(race->taken, taken + 1);
}

INSTANTIATE_TEST_SUITE_P(States, RacePause,
                         ::testing::Values(PauseCase{1, false, true}, PauseCase{2, false, true},
                                           PauseCase{2, true, true}, PauseCase{3, false, false},
                                           PauseCase{4, false, false}, PauseCase{4, true, false}),
                         [](const ::testing::TestParamInfo<PauseCase>& info) {
                           // GoogleTest needs unique names of letters, digits and underscores; the
                           // suffix keeps State2Box and State2Menu apart.
                           return "State" + std::to_string(info.param.stat) +
                                  (info.param.menu ? "Menu" : "Box");
                         });

class RaceLayout : public racetest::RaceProgram {};

TEST_F(RaceLayout, TheRaceTakesTheStageAndCentresItsBoxes) {
  race->steps = {Step(1)};
  Init();
  EXPECT_EQ(wm->CW, kStageW);
  EXPECT_EQ(wm->CH, kStageH);
  EXPECT_EQ(host->manager->CW, 0) << "the 3D view is sized once the race shows";
  AwaitStart();
  EXPECT_EQ(host->manager->CW, kStageW);
  EXPECT_EQ(host->manager->CH, kStageH);
  EXPECT_EQ(IntCtx().GetSize().W, kStageW);
  EXPECT_EQ(IntCtx().x(), 0);
  EXPECT_EQ(IntCtx().y(), 0);

  IntCtx().DisplayMessage("Centred");
  const int32_t w = IntCtx().GetSize().W, h = IntCtx().GetSize().H;
  EXPECT_EQ(w, IntCtx().GetOptimalWidth());
  EXPECT_LT(h, kStageH);
  // The halves are taken as doubles and the result is cut to a whole number: a box 301 wide on the
  // 800 stage would start at 400 - 150.5 = 249.5, so at 249.
  EXPECT_EQ(IntCtx().x(), int32_t(kStageW / 2.0 - w / 2.0));
  EXPECT_EQ(IntCtx().y(), int32_t(kStageH / 2.0 - h / 2.0));

  // The box is still open, so the resize has to centre it anew; once it is removed, the interface
  // must take the new full width, not the old one.
  stage->injectResize(640, 400);
  EXPECT_EQ(wm->CW, 640);
  EXPECT_EQ(wm->CH, 400);
  EXPECT_EQ(host->manager->CW, 640);
  EXPECT_EQ(IntCtx().x(), int32_t(320 - IntCtx().GetSize().W / 2.0));

  IntCtx().RemoveMessage();
  EXPECT_EQ(IntCtx().GetSize().W, 640);
  EXPECT_EQ(IntCtx().x(), 0);
}

TEST_F(RaceLayout, ALostGpuContextEndsTheApplicationOnOk) {
  race->steps = {Step(1), Step(2, 3)};
  Start();
  Frames(2);
  // The loss alone must only bring up the box: the exit request is checked both before and after
  // Ok.
  host->layer.simulateLoss();
  loop.runPending();
  EXPECT_EQ(Acknowledged(), WorldManager::LostContextText);
  EXPECT_FALSE(stage->exitRequested());
  PressOk();
  EXPECT_TRUE(stage->exitRequested());
}

}  // namespace
