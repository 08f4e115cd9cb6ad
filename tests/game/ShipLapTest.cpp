// Checkpoints and laps as the racing steps count them on a ring world: the ship is parked
// behind the next checkpoint between crossings and put just past a checkpoint's plane when the
// test makes it cross, so every crossing happens in a known step.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ShipRaceFixture.h"
#include "codec/RecordCodec.h"
#include "game/RaceClock.h"

namespace {

using shiptest::LoadedRace;
using shiptest::RingWorld;

constexpr double kUnitsPerStepAt1000 = 925.925925925926;

class ShipLaps : public ::testing::Test {
 protected:
  explicit ShipLaps(double trackLen = 750000) {
    ring.trackLen = trackLen;
    race = std::make_unique<LoadedRace>(ring);
  }
  void SetUp() override {
    ASSERT_TRUE(race->loaded);
    race->SkipCountdown();
  }
  // The plane of checkpoint k is that of point (k mod points) + 1.
  int Plane(int64_t k) const { return int(k % ring.points) + 1; }
  // A racing step with the ship standing still at point `at`, `ahead` units along its road.
  ShipBlock StepAt(int at, double ahead = 0, double speed = 0) {
    const int p = at % ring.points;
    race->probe.Place(ring.At(p, 0, 300, ahead),
                      {ring.Forward(p).x * speed, 0, ring.Forward(p).z * speed}, ring.Forward(p));
    return race->StepAndRead();
  }
  // Parked three points behind the plane of the next checkpoint.
  ShipBlock Park() { return StepAt(Plane(race->probe.CurCheckPnt() + 1) + ring.points - 3); }
  void ParkUntil(int64_t frame) {
    while (race->probe.FrameCount() < frame) Park();
  }

  RingWorld ring;
  std::unique_ptr<LoadedRace> race;
};

// Laps of 2000, 1900 and 2100 hundredths: the longest is the best lap, and each lap counts all
// of its steps, the one of the crossing that began it included.
TEST_F(ShipLaps, TheBestLapIsTheLongestAndTheLapsAddUpToTheRaceTime) {
  const int64_t crossings[] = {600, 1170, 1800};
  const int32_t raceTimes[] = {2000, 3900, 6000};
  const int32_t bestLaps[] = {2000, 2000, 2100};
  for (int lap = 1; lap <= 3; ++lap) {
    ParkUntil(crossings[lap - 1]);
    race->probe.SetNextCheckpoint(int64_t{lap} * ring.points);
    const ShipBlock b = StepAt(1, 200);
    ASSERT_EQ(b.CurLap, lap + 1);
    EXPECT_EQ(b.RaceTime, raceTimes[lap - 1]) << "lap " << lap;
    EXPECT_EQ(b.BestLapTime, bestLaps[lap - 1]) << "lap " << lap;
    EXPECT_EQ(race->probe.LapTime(), raceTimes[lap - 1] - (lap > 1 ? raceTimes[lap - 2] : 0));
  }
  const ShipBlock b = Park();
  EXPECT_EQ(b.CurLap, 4);
  EXPECT_EQ(b.BestLapTime, 2100);
  EXPECT_EQ(b.RaceTime, 6000) << "the time of the last checkpoint";
}

struct CrossingCase {
  const char* name;
  double behind;  // where the ship starts, along the plane's road (negative: before the plane)
  double speed;   // along the road
  int32_t raceTime;
};

// Cases are shown by their names.
void PrintTo(const CrossingCase& c, std::ostream* os) { *os << c.name; }

// The part of a step since the crossing, in racing step 30 (100 hundredths at its end): between
// the step's start and end whatever the ship's motion across the plane, which can be none (a
// ship put there stands still) or backwards.
const CrossingCase kCrossings[] = {
    {"half a step before the end", -300, 600, 98},
    {"standing past the plane", 200, 0, 100},
    {"backing across the plane", 200, -50, 100},
    {"past the plane by more than a step", 200, 10, 96},
};

class ShipCrossing : public ShipLaps, public ::testing::WithParamInterface<CrossingCase> {};

TEST_P(ShipCrossing, TimesTheCrossingWithinItsStep) {
  ParkUntil(30);
  const CrossingCase& c = GetParam();
  const ShipBlock b = StepAt(Plane(1), c.behind, c.speed);
  EXPECT_EQ(race->probe.CurCheckPnt(), 1);
  EXPECT_EQ(b.RaceTime, c.raceTime);
}

INSTANTIATE_TEST_SUITE_P(Motions, ShipCrossing, ::testing::ValuesIn(kCrossings),
                         [](const auto& info) { return shiptest::TestName(info.param.name); });

TEST_F(ShipLaps, EachStepRecordsTheCheckpointsItPassed) {
  Park();
  Park();
  // Past the planes of points 2 and 3 in one step.
  StepAt(3, 100);
  EXPECT_EQ(race->probe.CurCheckPnt(), 2);
  Park();
  EXPECT_EQ(race->blocks.recording->copy(), (std::vector<uint8_t>{0, 0, 2, 0}));
  EXPECT_EQ(race->probe.FrameCount(), 4);
}

// A ship past the planes of later checkpoints but beside the next one (beyond its width) passes
// none of them; once it passes the next one, the later ones follow in the same step.
TEST_F(ShipLaps, CheckpointsArePassedInOrderOnly) {
  Park();
  const int p = 4;  // past the planes of points 2, 3 and 4: checkpoints 1, 2 and 3
  race->probe.Place(ring.At(p, -6500, 300, 100), {0, 0, 0}, ring.Forward(p));
  race->StepAndRead();
  EXPECT_EQ(race->probe.CurCheckPnt(), 0);
  StepAt(p, 100);
  EXPECT_EQ(race->probe.CurCheckPnt(), 3);
  EXPECT_EQ(race->blocks.recording->copy(), (std::vector<uint8_t>{0, 0, 3}));
}

class ShipFinish : public ShipLaps {
 protected:
  ShipFinish() : ShipLaps(10800.5 * kUnitsPerStepAt1000) {}  // one lap
};

// The finishing checkpoint and the two before it in one step: all three pass, in order, the race
// is finished in that step, the lap shown stays at the last one, and the recording of the steps
// before it is compressed.
TEST_F(ShipFinish, ThreeCheckpointsIntoTheFinishInOneStep) {
  ParkUntil(5);
  EXPECT_EQ(race->blocks.Ship().NumLaps, 1);
  race->probe.SetNextCheckpoint(ring.points - 2);
  const ShipBlock b = StepAt(1, 200);
  EXPECT_EQ(race->probe.CurCheckPnt(), ring.points);
  EXPECT_EQ(b.RaceStat, 3);
  EXPECT_EQ(b.CurLap, 1);
  EXPECT_EQ(b.NumLaps, 1);
  EXPECT_EQ(b.RaceTime, RaceClock::ElapsedTime(5));
  EXPECT_EQ(race->probe.FrameCount(), 5) << "the finishing step is not raced time";
  plat::Bytes packed;
  race->blocks.recording->copyTo(packed);
  EXPECT_EQ(RecordCodec::DecompressBytes(packed, "lzma"), std::vector<uint8_t>(5, 0));
  // Finished: the clock, the laps and the recording stay as they were.
  for (int i = 0; i < 30; ++i) {
    const ShipBlock later = race->StepAndRead();
    ASSERT_EQ(later.RaceStat, 3);
    ASSERT_EQ(later.CurLap, 1);
    ASSERT_EQ(later.RaceTime, b.RaceTime);
  }
  EXPECT_EQ(race->blocks.recording->copy(), packed.vector());
}

// A world whose points all share one frame: a ship past it is past every checkpoint at once.
// One step passes at most one lap of them, so a step always ends.
TEST(ShipCheckpoints, OneStepPassesAtMostOneLap) {
  WorldData world;
  world.TrackLen = 750000;
  Matrix3D frame;
  for (int i = 0; i < 4; ++i) {
    world.AddPhysIndx(0);
    world.AddTrackFrame(frame, {0, 100, 0}, {0, 300, 0});
  }
  LoadedRace race(world.Encode());
  ASSERT_TRUE(race.loaded);
  race.SkipCountdown();
  race.probe.Place({0, 300, 200}, {0, 0, 0}, {0, 0, 1});
  const ShipBlock b = race.StepAndRead();
  EXPECT_EQ(race.probe.CurCheckPnt(), 4);
  EXPECT_EQ(b.CurLap, 2);
  EXPECT_EQ(b.RaceStat, 2);
}

}  // namespace
