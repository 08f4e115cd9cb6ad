// The race's clock: steps per lap at the reference speed, the laps of the time allowance, the
// times in hundredths, and the time limit as the ship block shows it step by step.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "ShipRaceFixture.h"
#include "game/RaceClock.h"

namespace {

using shiptest::LoadedRace;
using shiptest::RingWorld;

constexpr double kUnitsPerStepAt1000 = 925.925925925926;

struct LapCase {
  const char* name;
  double trackLen;
  int32_t lapSteps;
  int32_t numLaps;
  int32_t limit;  // racing steps
};

// Cases are shown by their names.
void PrintTo(const LapCase& c, std::ostream* os) { *os << c.name; }

const LapCase kLapCases[] = {
    {"750000 units", 750000, 810, 13, 10530},
    // 6 / (400 / 30 / 60) comes out just below 27.
    {"a lap of 400 steps", 400.5 * kUnitsPerStepAt1000, 400, 26, 10400},
    {"a lap of 10800 steps", 10800.5 * kUnitsPerStepAt1000, 10800, 1, 10800},
    {"a lap of 10801 steps", 10801.5 * kUnitsPerStepAt1000, 10801, 0, 0},
    {"shorter than one step", 500, 0, 0, 0},
    {"no length", 0, 0, 0, 0},
    // Far beyond 32 bits of steps: cut the script's way, it still gives no whole lap.
    {"an absurd length", 1e15, 1963208703, 0, 0},
};

class LapArithmetic : public ::testing::TestWithParam<LapCase> {};

TEST_P(LapArithmetic, StepsAndLapsOfTheAllowance) {
  const LapCase& c = GetParam();
  const int32_t steps = RaceClock::LapSteps(c.trackLen, 100);
  EXPECT_EQ(steps, c.lapSteps);
  const int32_t laps = RaceClock::NumLaps(steps);
  EXPECT_EQ(laps, c.numLaps);
  EXPECT_EQ(RaceClock::RemainingTime(steps, laps, c.limit), 0);
  if (c.limit > 0) {
    EXPECT_GT(RaceClock::RemainingTime(steps, laps, c.limit - 1), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Tracks, LapArithmetic, ::testing::ValuesIn(kLapCases),
                         [](const auto& info) { return shiptest::TestName(info.param.name); });

TEST(RaceClock, TimesAreHundredthsRoundedThenCut) {
  EXPECT_EQ(RaceClock::RemainingTime(810, 13, 0), 35100);
  EXPECT_EQ(RaceClock::RemainingTime(810, 13, 1), 35096);  // 35096.67 is cut, not rounded
  EXPECT_EQ(RaceClock::RemainingTime(810, 13, 10530), 0);
  EXPECT_EQ(RaceClock::RemainingTime(810, 13, 20000), 0);
  EXPECT_EQ(RaceClock::ElapsedTime(3), 10);
  EXPECT_EQ(RaceClock::ElapsedTime(2), 6);
  EXPECT_EQ(RaceClock::CrossingTime(600, 0), 2000);
  EXPECT_EQ(RaceClock::CrossingTime(600, 1), 1996);
  // 1999.9972 rounds to 2000.00 before the cut.
  EXPECT_EQ(RaceClock::CrossingTime(600, 0.00083), 2000);
  EXPECT_DOUBLE_EQ(RaceClock::UnitsPerStep(650, 100), 601.8518518518518);
}

TEST(ShipClock, TheCountdownShowsTheWholeAllowanceAndTheClockRunsFromTheFirstRacingStep) {
  LoadedRace race(RingWorld{});
  ASSERT_TRUE(race.loaded);
  for (int i = 1; i <= ShipManager::kCountdownSteps; ++i) {
    const ShipBlock b = race.StepAndRead();
    ASSERT_EQ(b.RaceStat, i < ShipManager::kCountdownSteps ? 1 : 2) << "countdown step " << i;
    ASSERT_EQ(b.StartCountDown, ShipManager::kCountdownSteps - i);
    ASSERT_EQ(b.NumLaps, 13);
    ASSERT_EQ(b.RemainingTime, 35100);
    ASSERT_EQ(b.ElapsedTime, 0);
  }
  ShipBlock b = race.StepAndRead();  // the first racing step still starts at racing step 0
  EXPECT_EQ(b.RaceStat, 2);
  EXPECT_EQ(b.RemainingTime, 35100);
  EXPECT_EQ(b.StartCountDown, -1);
  b = race.StepAndRead();
  EXPECT_EQ(b.RemainingTime, 35096);
  EXPECT_EQ(b.ElapsedTime, 3);
  for (int i = 0; i < 40; ++i) b = race.StepAndRead();
  EXPECT_EQ(b.StartCountDown, -30) << "the GO phase ends at -30";
}

// Tracks whose laps do not fit into the allowance at all: the race is out of time in its first
// racing step, with 0 laps shown and nothing recorded.
TEST(ShipClock, ATrackWithoutWholeLapsIsOutOfTimeInTheFirstRacingStep) {
  for (double trackLen : {500.0, 0.0, 10801.5 * kUnitsPerStepAt1000}) {
    RingWorld ring;
    ring.trackLen = trackLen;
    LoadedRace race(ring);
    ASSERT_TRUE(race.loaded);
    race.SkipCountdown();
    EXPECT_EQ(race.blocks.Ship().RaceStat, 2);
    const ShipBlock b = race.StepAndRead();
    EXPECT_EQ(b.RaceStat, 4) << trackLen;
    EXPECT_EQ(b.NumLaps, 0) << trackLen;
    EXPECT_EQ(b.RemainingTime, 0) << trackLen;
    EXPECT_EQ(race.probe.FrameCount(), 0);
    EXPECT_TRUE(race.blocks.recording->empty());
  }
}

// A one-lap race of 10800 steps with the brake held: every one of its racing steps is raced and
// recorded, and a checkpoint the ship crosses in the step after the last one no longer counts.
TEST(ShipClock, TheRaceEndsOutOfTimeInTheStepAfterItsLastRacingStep) {
  RingWorld ring;
  ring.trackLen = 10800.5 * kUnitsPerStepAt1000;
  LoadedRace race(ring);
  ASSERT_TRUE(race.loaded);
  race.blocks.Controls(0, -1);
  race.SkipCountdown();
  for (int i = 0; i < 10800; ++i) {
    const ShipBlock b = race.StepAndRead();
    ASSERT_EQ(b.RaceStat, 2) << "racing step " << i;
  }
  EXPECT_EQ(race.probe.FrameCount(), 10800);
  EXPECT_EQ(race.blocks.recording->size(), 10800u);
  const int64_t passed = race.probe.CurCheckPnt();
  // Past the plane of the next checkpoint, as if crossing it now.
  const int plane = int((passed + 1) % ring.points) + 1;
  race.probe.Place(ring.At(plane, 0, 300, 200), ring.Forward(plane), ring.Forward(plane));
  const ShipBlock b = race.StepAndRead();
  EXPECT_EQ(b.RaceStat, 4);
  EXPECT_EQ(b.RemainingTime, 0);
  EXPECT_EQ(race.probe.CurCheckPnt(), passed);
  EXPECT_EQ(race.blocks.recording->size(), 10800u);
  EXPECT_EQ(race.StepAndRead().RaceStat, 4) << "out of time is not left";
}

}  // namespace
