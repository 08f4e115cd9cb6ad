// Putting the ship back on the road: at once when it leaves the road's box, 24 updates after a
// hard hit (a second hard hit starting the count again), and see-through for the 40 ship blocks
// from the reset on.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "ShipRaceFixture.h"

namespace {

using shiptest::LoadedRace;
using shiptest::RingWorld;

class ShipResets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(race.loaded);
    race.SkipCountdown();
  }
  // A step with the ship put at point p, `side` units out of the ring and `up` above the frame,
  // moving at `vel`.
  ShipBlock StepFrom(int p, double side, double up, const Vector3D& vel = {}) {
    race.probe.SetSection(p);
    race.probe.Place(ring.At(p, side, up, 0), vel, ring.Forward(p));
    return race.StepAndRead();
  }
  // Slams the ship down onto the road at point p: a hard hit that it bounces off.
  ShipBlock HardHit(int p) { return StepFrom(p, 0, 300, {0, -500, 0}); }

  // Points close enough that a reset's heading (6 points on) keeps the ship on the road.
  RingWorld ring{.points = 256};
  LoadedRace race{ring};
};

struct OutOfBoundsCase {
  const char* name;
  double side;
  double up;
  bool reset;
};

// Cases are shown by their names.
void PrintTo(const OutOfBoundsCase& c, std::ostream* os) { *os << c.name; }

const OutOfBoundsCase kBounds[] = {
    {"on the road", 0, 300, false},
    {"beside the road within reach", 7100, 300, false},
    {"too far out of the ring", 7300, 300, true},
    {"too far into the ring", -7300, 300, true},
    {"too low", 5000, 150, true},
    {"high above the road", 0, 1400, false},
    {"too high", 0, 1600, true},
};

class ShipOutOfBounds : public ShipResets, public ::testing::WithParamInterface<OutOfBoundsCase> {};

// Judged in the road frame of the point nearest the ship, after the update's motion: a ship out
// of the box is back at that point's reset place within the same update.
TEST_P(ShipOutOfBounds, IsResetInTheSameUpdate) {
  const OutOfBoundsCase& c = GetParam();
  const int p = 20;
  const ShipBlock b = StepFrom(p, c.side, c.up);
  EXPECT_EQ(b.ShipIsTrans, c.reset);
  if (!c.reset) return;
  EXPECT_EQ(b.CurSection, p);
  const Vector3D r = ring.ResetPos(p);
  EXPECT_NEAR(b.ShipPos.x, r.x, 0.01);
  EXPECT_NEAR(b.ShipPos.y, r.y, 0.01);
  EXPECT_NEAR(b.ShipPos.z, r.z, 0.01);
  // Heading for the reset place 6 points on, at 650 km/h.
  const Vector3D ahead = ring.ResetPos(p + 6);
  const double dx = ahead.x - r.x, dz = ahead.z - r.z, len = std::hypot(dx, dz);
  EXPECT_NEAR(b.ShipVel.x, dx / len * 601.85185, 1e-3);
  EXPECT_NEAR(b.ShipVel.z, dz / len * 601.85185, 1e-3);
  EXPECT_NEAR(b.ShipTrans[8], dx / len, 1e-6);
  EXPECT_EQ(race.probe.Thrust(), 1);
}

INSTANTIATE_TEST_SUITE_P(Places, ShipOutOfBounds, ::testing::ValuesIn(kBounds),
                         [](const auto& info) { return shiptest::TestName(info.param.name); });

TEST_F(ShipResets, TheShipIsSeeThroughInTheResetStepAndTheThirtyNineAfterIt) {
  ASSERT_TRUE(StepFrom(20, 9000, 300).ShipIsTrans);
  std::vector<bool> seeThrough;
  for (int i = 0; i < 45; ++i) seeThrough.push_back(race.StepAndRead().ShipIsTrans);
  std::vector<bool> expected(45, false);
  for (int i = 0; i < 39; ++i) expected[size_t(i)] = true;
  EXPECT_EQ(seeThrough, expected);
}

TEST_F(ShipResets, AHardHitResetsTheShipTwentyFourUpdatesLater) {
  const ShipBlock hit = HardHit(30);
  ASSERT_GT(hit.CurColAmt, 100);
  ASSERT_FALSE(hit.ShipIsTrans);
  for (int i = 1; i < 24; ++i) {
    const ShipBlock b = race.StepAndRead();
    ASSERT_LE(b.CurColAmt, 100) << "update " << i;
    ASSERT_FALSE(b.ShipIsTrans) << "update " << i;
  }
  const ShipBlock reset = race.StepAndRead();
  EXPECT_TRUE(reset.ShipIsTrans);
  EXPECT_NEAR(reset.ShipPos.y, 300, 0.01);
  EXPECT_EQ(race.probe.CrashResetTimeout(), 0);
}

TEST_F(ShipResets, ASecondHardHitStartsTheCountAgain) {
  ASSERT_GT(HardHit(30).CurColAmt, 100);
  for (int i = 1; i < 10; ++i) ASSERT_FALSE(race.StepAndRead().ShipIsTrans);
  ASSERT_GT(HardHit(31).CurColAmt, 100);
  for (int i = 1; i < 24; ++i) ASSERT_FALSE(race.StepAndRead().ShipIsTrans) << "update " << i;
  EXPECT_TRUE(race.StepAndRead().ShipIsTrans);
}

// Standing on a banked road, the ship's up axis settles onto the road's normal: the two are then
// so nearly one that their rounded cosine can come out above 1, which must not make the tilt's
// angle undefined.
TEST(ShipTilt, AShipStandingOnABankedRoadStaysUpright) {
  RingWorld ring{.points = 256, .bank = 700};
  LoadedRace race(ring);
  ASSERT_TRUE(race.loaded);
  race.blocks.Controls(0, -1);
  race.SkipCountdown();
  // On the road's surface, which is 350 units up at its middle. It takes a few hundred steps
  // for the up axis to settle.
  race.probe.Place(ring.At(0, 0, 650, 0), {0, 0, 0}, ring.Forward(0));
  for (int i = 0; i < 600; ++i) {
    const ShipBlock b = race.StepAndRead();
    for (size_t k = 0; k < 16; ++k) ASSERT_TRUE(std::isfinite(b.ShipTrans[k])) << "step " << i;
    ASSERT_FALSE(b.ShipIsTrans) << "step " << i;
  }
  // Tilted with the road: the up axis leans inwards as the road rises outwards.
  const ShipBlock b = race.blocks.Ship();
  EXPECT_LT(b.ShipTrans[5], 0.999);
}

}  // namespace
