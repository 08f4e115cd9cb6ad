// A race from start to end on the main thread against a scripted worker on its own thread: the
// link set up in order, the world handed over, a completed race's results, a failed one's box,
// an abandoned race, and a shutdown that ends the worker in the middle of a step. Every end
// leaves nothing behind: no worker, empty blocks, no meshes.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "WorldManagerFixture.h"
#include "codec/RecordCodec.h"
#include "game/WorldData.h"

namespace {

using racetest::FakeStep;
using racetest::Rec;
using racetest::Step;

std::vector<uint8_t> CompressedRun(int steps) {
  plat::Bytes raw;
  for (int i = 0; i < steps; ++i) raw.writeInt8(i % 9 == 0 ? 1 : 0);
  return RecordCodec::CompressBytes(raw, "lzma");
}

plat::Value OtherGhost() {
  plat::Bytes raw;
  raw.writeInt8(0);
  raw.writeInt8(1);
  return Rec({{"accountid", "7"},
              {"screenname", "Bob"},
              {"besttime", 9000},
              {"rank", 1},
              {"recdata", plat::Bytes::Make(RecordCodec::CompressBytes(raw, "lzma"))}});
}

class RaceLink : public racetest::RaceProgram {};

TEST_F(RaceLink, InitSharesTheBlocksHandsOverTheWorldAndAsksTheWorkerFiftyMsLater) {
  race->steps = {Step(1)};
  Init(RaceData(kValKey, Rec({}), Track(1000)));
  IM& im = *KE::ITM;
  for (const char* name : {"WorkerIntData", "StepCheck", "SharedWorldData", "SharedShipData",
                           "SharedRecording", "SharedCtrlData", "SharedGhostData", "SharedGhosts",
                           "SharedBuses", "MainToWrkMesDat", "WkrToMainMesDat",
                           "WorkerToMainChannel", "MainToWorkerChannel"})
    EXPECT_FALSE(im.GetSharedByteArray(WorldManager::kWorkerId, name).isNone()) << name;
  ASSERT_TRUE(word);
  EXPECT_TRUE(im.GetSharedByteArray(WorldManager::kWorkerId, "WorkerToMainChannel").channel());
  EXPECT_TRUE(im.GetSharedByteArray(WorldManager::kWorkerId, "MainToWorkerChannel").channel());

  // The controls start released.
  EXPECT_EQ(blocks["SharedCtrlData"], wm->GetSharedCtrlData());
  EXPECT_EQ(blocks["SharedCtrlData"]->copy(), std::vector<uint8_t>(8, 0));

  // The world the track builds, encoded for the worker, and the track world kept for drawing.
  plat::Bytes world;
  blocks["SharedWorldData"]->copyTo(world);
  const plat::Value decoded = WorldData::Decode(world);
  EXPECT_EQ(decoded.get("TrackData").list()->size(), 1000u);
  ASSERT_NE(wm->GetWorld(), nullptr);
  EXPECT_EQ(wm->GetWorld()->NumPoints(), 1000);
  EXPECT_GT(host->manager->MeshRegistrySize(), 0u);

  // "load" goes out 50 ms later, and the race starts on the worker's answer.
  loop.advance(WorldManager::kLoadMessageDelayMs - 1);
  EXPECT_TRUE(blocks["MainToWrkMesDat"]->empty());
  EXPECT_EQ(readies, 0);
  AwaitStart();
  EXPECT_EQ(race->worldBytes.load(), world.size()) << "the worker found the whole world";
  EXPECT_EQ(readies, 1);
  EXPECT_EQ(wm->parent(), KE::ITM->GetIntCnt().get());
  EXPECT_EQ(blocks["MainToWrkMesDat"]->readInt32(0), WorldManager::kMessageStart);
}

class RaceEnd : public racetest::RaceProgram {};

TEST_F(RaceEnd, ACompletedRaceHandsOverItsResultsTwoSecondsAfterTheFinish) {
  LogIn();
  const std::vector<uint8_t> run = CompressedRun(640);
  race->steps = {Step(1), Step(1), Step(2, 3), Step(2, 7),
                 FakeStep{racetest::Block(3, 4321, 2100), run, {}, {}}};
  Start(RaceData(kValKey, Rec({{"raceghosts", KH::EncodeData(Rec({}))},
                               {"playerghost", KH::EncodeData(OtherGhost())}})));
  RunUntilStat(3);

  EXPECT_EQ(Message(), WorldManager::RaceCompleteText);
  const plat::Value results = wm->GetRaceResults();
  ASSERT_TRUE(results.isRecord());
  std::vector<std::string> keys;
  for (const auto& [key, value] : results.record()->entries()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"GhostsData", "raceid", "racetime", "bestlap",
                                            "recdata", "valkey", "vdatenc"}));
  EXPECT_EQ(results.get("raceid").textOr(""), kRaceId);
  EXPECT_EQ(results.get("racetime").numberOr(-1), 4321);
  EXPECT_EQ(results.get("bestlap").numberOr(-1), 2100);
  EXPECT_EQ(results.get("valkey").textOr(""), kValKey);
  ASSERT_TRUE(results.get("recdata").isBytes());
  EXPECT_EQ(results.get("recdata").bytes()->vector(), run);

  // The server's check: {rt, rl} under the race's key.
  ASSERT_TRUE(results.get("vdatenc").isBytes());
  const plat::Value validation =
      KH::DecodeData(KH::DeCrypt(*results.get("vdatenc").bytes(), kValKey));
  EXPECT_EQ(validation.get("rt").numberOr(-1), 4321);
  EXPECT_EQ(validation.get("rl").numberOr(-1), double(run.size()));
  ASSERT_EQ(validation.record()->size(), 2u);

  const plat::Value ghosts = results.get("GhostsData");
  ASSERT_TRUE(ghosts.isList());
  ASSERT_EQ(ghosts.list()->size(), 1u);
  EXPECT_EQ(ghosts.at(0).get("screenname").textOr(""), "Bob");
  EXPECT_FALSE(ghosts.at(0).get("isplayer").boolOr(true));
  EXPECT_TRUE(ghosts.at(0).get("recdata").bytes()->empty());

  // Frames go on meanwhile; the shutdown comes 2000 ms after the finish, once.
  loop.advance(WorldManager::kShutdownDelayMs - 1);
  EXPECT_TRUE(shutdowns.empty());
  loop.advance(1);
  ASSERT_EQ(shutdowns.size(), 1u);
  EXPECT_TRUE(shutdowns[0].sameAs(results));
  ExpectReleased();
  EXPECT_EQ(results.get("recdata").bytes()->vector(), run) << "the results keep their own copy";
  loop.advance(5000);
  EXPECT_EQ(shutdowns.size(), 1u);
}

TEST_F(RaceEnd, CompletionWaitsForTheRecording) {
  const std::vector<uint8_t> run = CompressedRun(300);
  race->steps = {Step(1), Step(2, 3), Step(3, 10), Step(3, 10),
                 FakeStep{racetest::Block(3, 10, 10), run, {}, {}}};
  Start();
  RunUntilStat(3);
  EXPECT_TRUE(wm->GetRaceResults().isAbsent()) << "finished, but the recording is not there yet";
  for (int i = 0; i < 10 && wm->GetRaceResults().isAbsent(); ++i) Frame();
  ASSERT_TRUE(wm->GetRaceResults().isRecord());
  EXPECT_EQ(wm->GetRaceResults().get("recdata").bytes()->vector(), run);
}

TEST_F(RaceEnd, OutOfTimeShowsTheBoxAndItsOkEndsTheRaceWithNothing) {
  race->steps = {Step(1), Step(2, 3), Step(4, 10)};
  Start();
  RunUntilStat(4);
  EXPECT_EQ(Acknowledged(), WorldManager::RaceFailedText);
  // The box does not pause a race that is over.
  word->waitWhile(WorldManager::kStepGo);
  const int before = race->taken;
  Frames(3);
  word->waitWhile(WorldManager::kStepGo);
  EXPECT_EQ(race->taken, before + 3);
  EXPECT_FALSE(wm->GetIsPaused());
  EXPECT_EQ(Acknowledged(), WorldManager::RaceFailedText) << "shown once";
  EXPECT_TRUE(shutdowns.empty());

  PressOk();
  ASSERT_EQ(shutdowns.size(), 1u);
  EXPECT_TRUE(shutdowns[0].isAbsent());
  EXPECT_TRUE(wm->GetRaceResults().isAbsent());
  ExpectReleased();
}

TEST_F(RaceEnd, AnAbandonedRaceEndsAtOnceWithNothingAndASecondShutdownDoesNothing) {
  race->steps = {Step(1), Step(2, 3), Step(2, 6)};
  Start();
  Frames(3);
  wm->Shutdown();
  ASSERT_EQ(shutdowns.size(), 1u);
  EXPECT_TRUE(shutdowns[0].isAbsent());
  ExpectReleased();
  const size_t backgrounds = host->backgrounds.size();

  wm->Shutdown();
  loop.runFrames(3);
  EXPECT_EQ(shutdowns.size(), 1u);
  EXPECT_EQ(host->backgrounds.size(), backgrounds) << "no frame of the race runs any more";
}

TEST_F(RaceEnd, DroppingTheRaceManagerEndsItsWorkerWithoutCallingBack) {
  race->steps = {Step(1), Step(2, 3)};
  Start();
  Frames(2);
  wm->removeFromParent();
  wm.reset();
  EXPECT_TRUE(shutdowns.empty());
  EXPECT_TRUE(KE::ITM->GetSharedByteArray(WorldManager::kWorkerId, "StepCheck").isNone());
  EXPECT_EQ(worker->state(), plat::Worker::State::Terminated);
  EXPECT_TRUE(race->ended);
  EXPECT_EQ(host->manager->MeshRegistrySize(), 0u);
  loop.runFrames(3);  // nothing of the race runs any more
}

// The worker is ended in the middle of a step: the step's last outputs land before the blocks
// are cleared, since the worker is joined first.
TEST_F(RaceEnd, ShutdownDuringAStepEndsTheWorkerAndThenClearsTheBlocks) {
  race->steps = {Step(1), Step(2, 3),
                 FakeStep{racetest::Block(2, 5), CompressedRun(50), std::vector<uint8_t>(16, 1),
                          std::vector<uint8_t>(6, 1)}};
  race->holdAt = 2;
  Init();
  auto gate = plat::StepWord::Make(0);
  KE::ITM->CreateSharedByteArray(WorldManager::kWorkerId, "TestGate", gate);
  AwaitStart();
  Frames(2);
  // The worker is inside step 2: it has written that step's ship block and waits.
  ShipBlock seen;
  while (seen.RaceTime != 5) {
    std::this_thread::yield();
    if (blocks["SharedShipData"]->size() >= ShipBlock::kSize) seen.Read(*blocks["SharedShipData"]);
  }
  EXPECT_EQ(word->load(), WorldManager::kStepGo);

  wm->Shutdown();
  ASSERT_EQ(shutdowns.size(), 1u);
  EXPECT_TRUE(shutdowns[0].isAbsent());
  ExpectReleased();
  EXPECT_EQ(race->taken, 3) << "the step under way was finished by the ended worker";
}

}  // namespace
