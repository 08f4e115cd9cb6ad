// Whole races on worlds built from track data, driven by the test driver as a player would and
// stepped directly: the race is finished within its time, its times add up, the recording holds
// one byte per racing step and its compressed form holds the same bytes, and after the finish
// the autopilot drives on while the results stay as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "RaceBot.h"
#include "ShipRaceFixture.h"
#include "WorldFixture.h"
#include "codec/RecordCodec.h"
#include "game/RaceClock.h"

namespace {

using namespace trackfixture;
using shiptest::LoadedRace;

struct TrackCase {
  const char* name;
  Points points;
};

// Cases are shown by their names.
void PrintTo(const TrackCase& c, std::ostream* os) { *os << c.name; }

class ShipRace : public worldtest::WorldFixture, public ::testing::WithParamInterface<TrackCase> {
 protected:
  struct Outcome {
    ShipBlock last;
    int steps = 0;
    std::vector<int32_t> lapEnds;  // RaceTime at each lap change
  };

  void Build(const Points& points) {
    builder = NewBuilder();
    encoded = builder->LoadMap(*TrackBytes(points));
    race = std::make_unique<LoadedRace>(encoded);
    std::vector<Vector3D> centres;
    for (const ShipPoint& p : race->ship.World().Points)
      centres.push_back({p.roadintmat[12], p.roadintmat[13], p.roadintmat[14]});
    bot = std::make_unique<racebot::RaceBot>(centres);
  }
  // Steps with the driver at the controls until the race ends (or far past its limit), the
  // controls of each step chosen from the ship block of the one before, as the race manager
  // hands them over.
  Outcome Drive() {
    Outcome o;
    race->ship.Step();
    o.last = race->blocks.Ship();
    for (o.steps = 1; o.steps < 12000 && o.last.RaceStat < 3; ++o.steps) {
      const racebot::Controls c = bot->Drive(o.last.ShipTrans, o.last.ShipVel, o.last.CurSection);
      race->blocks.Controls(c.DPad, c.TPad);
      const int32_t lap = o.last.CurLap;
      race->ship.Step();
      o.last = race->blocks.Ship();
      if (o.last.CurLap != lap || o.last.RaceStat == 3) o.lapEnds.push_back(o.last.RaceTime);
    }
    return o;
  }

  std::unique_ptr<LoadedRace> race;
  std::unique_ptr<racebot::RaceBot> bot;
};

TEST_P(ShipRace, TheDriverFinishesWithinTheTimeAndTheRecordingHoldsEveryRacingStep) {
  Build(GetParam().points);
  ASSERT_TRUE(race->loaded);
  const Outcome o = Drive();
  const ShipBlock& b = o.last;
  ASSERT_EQ(b.RaceStat, 3) << "after " << o.steps << " steps, lap " << b.CurLap;
  const int64_t frames = race->probe.FrameCount();
  const int64_t limit = int64_t(race->probe.LapSteps()) * b.NumLaps;
  EXPECT_GT(b.NumLaps, 1);
  EXPECT_EQ(b.CurLap, b.NumLaps);
  EXPECT_LT(frames, limit);
  EXPECT_EQ(o.steps, ShipManager::kCountdownSteps + frames + 1);
  // The finish was crossed within the finishing step.
  EXPECT_GE(b.RaceTime, RaceClock::ElapsedTime(frames - 1));
  EXPECT_LE(b.RaceTime, RaceClock::ElapsedTime(frames));
  EXPECT_GT(b.RemainingTime, 0);

  // Each lap is the time between its crossings; together they are the race time, and the best
  // lap is the longest of them.
  ASSERT_EQ(o.lapEnds.size(), size_t(b.NumLaps));
  std::vector<int32_t> laps;
  for (size_t i = 0; i < o.lapEnds.size(); ++i)
    laps.push_back(o.lapEnds[i] - (i > 0 ? o.lapEnds[i - 1] : 0));
  EXPECT_EQ(std::accumulate(laps.begin(), laps.end(), 0), b.RaceTime);
  EXPECT_EQ(*std::max_element(laps.begin(), laps.end()), b.BestLapTime);
  for (int32_t lap : laps) EXPECT_GT(lap, 0);

  // One byte per racing step: the checkpoints it passed, all but those of the finishing step.
  plat::Bytes packed;
  race->blocks.recording->copyTo(packed);
  const std::vector<uint8_t> steps = RecordCodec::DecompressBytes(packed, "lzma");
  ASSERT_EQ(int64_t(steps.size()), frames);
  const int64_t recorded = std::accumulate(steps.begin(), steps.end(), int64_t{0});
  const int64_t all = int64_t(race->ship.World().NumPoints()) * b.NumLaps;
  EXPECT_LT(recorded, all);
  EXPECT_GE(recorded, all - 3);
  EXPECT_LT(packed.size(), steps.size() / 4) << "compressed";

  // Afterwards the autopilot drives on; the results and the recording stay.
  ShipBlock after = b;
  for (int i = 0; i < 90; ++i) {
    race->blocks.Controls(0, -1);  // no longer read
    after = race->StepAndRead();
    ASSERT_EQ(after.RaceStat, 3);
    ASSERT_EQ(after.RaceTime, b.RaceTime);
    ASSERT_EQ(after.BestLapTime, b.BestLapTime);
    ASSERT_EQ(after.CurLap, b.NumLaps);
  }
  EXPECT_EQ(race->blocks.recording->copy(), packed.vector());
  EXPECT_NE(after.ShipPos, b.ShipPos);
  EXPECT_GT(shiptest::Length(after.ShipVel), 300) << "the autopilot keeps the ship going";
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, ShipRace,
    ::testing::Values(TrackCase{"ellipse_of_1000", Ellipse(1000)},
                      TrackCase{"ellipse_of_400", Ellipse(400)},
                      TrackCase{"right_turns", Ellipse(1000, 200, 150, 1.5, false)},
                      TrackCase{"flat_circle", Circle(400, 100)},
                      TrackCase{"narrow_ellipse_of_2000", Ellipse(2000, 220, 80)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
