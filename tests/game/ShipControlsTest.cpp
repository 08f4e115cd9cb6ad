// The controls as a racing step reads them: thrust and brake build up while held and drop at
// once when released, steering builds up, reverses from 0 and stops when released; and during
// the countdown nothing of the ship or the race clock moves, whatever is pressed.

#include <gtest/gtest.h>

#include <cmath>

#include "ShipRaceFixture.h"

namespace {

using shiptest::LoadedRace;
using shiptest::RingWorld;

class ShipControls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(race.loaded);
    race.SkipCountdown();
  }
  // Steps with the controls held; the ship is put back standing on the road before each step,
  // so that a long turn never takes it off the road (a reset would start its controls afresh).
  void Hold(int dpad, int tpad, int steps = 1) {
    race.blocks.Controls(dpad, tpad);
    for (int i = 0; i < steps; ++i) {
      race.probe.Place(ring.ResetPos(10), {0, 0, 0}, ring.Forward(10));
      race.ship.Step();
    }
  }

  RingWorld ring;
  LoadedRace race{ring};
};

TEST_F(ShipControls, TenStepsOfThrustReachTheMaximumExactly) {
  Hold(0, 0);  // the reset's thrust of 1 drops
  EXPECT_EQ(race.probe.Thrust(), 0);
  Hold(0, 1, 9);
  EXPECT_LT(race.probe.Thrust(), 3);
  Hold(0, 1);
  // 0.1 + 0.2 ten times over passes 3; 0.3 ten times over stays a hair below it.
  EXPECT_EQ(race.probe.Thrust(), 3);
  Hold(0, 1, 5);
  EXPECT_EQ(race.probe.Thrust(), 3);
  Hold(0, 0);
  EXPECT_EQ(race.probe.Thrust(), 0);
}

TEST_F(ShipControls, TheBrakeBuildsUpToFullAndDropsWithTheThrust) {
  Hold(0, -1, 4);
  EXPECT_NEAR(race.probe.Break(), 0.2, 1e-12);
  EXPECT_EQ(race.probe.Thrust(), 0);
  Hold(0, -1, 20);
  EXPECT_EQ(race.probe.Break(), 1);
  Hold(0, 1);
  EXPECT_EQ(race.probe.Break(), 0);
}

TEST_F(ShipControls, SteeringTheOtherWayStartsFromNothing) {
  Hold(1, 0, 3);
  EXPECT_NEAR(race.probe.Yam(), 0.6, 1e-12);
  Hold(-1, 0);
  EXPECT_EQ(race.probe.Yam(), -0.2);
  Hold(-1, 0, 40);
  EXPECT_EQ(race.probe.Yam(), -5);
  Hold(1, 0);
  EXPECT_EQ(race.probe.Yam(), 0.2);
  Hold(0, 0);
  EXPECT_EQ(race.probe.Yam(), 0);
}

// A positive turn takes the ship's nose towards its own x axis.
TEST_F(ShipControls, SteeringRightTurnsTheNoseTowardsTheShipsXAxis) {
  const ShipBlock before = race.blocks.Ship();
  race.blocks.Controls(1, 0);
  for (int i = 0; i < 5; ++i) race.ship.Step();
  const ShipBlock after = race.blocks.Ship();
  const Vector3D x0{before.ShipTrans[0], before.ShipTrans[1], before.ShipTrans[2]};
  const Vector3D z1{after.ShipTrans[8], after.ShipTrans[9], after.ShipTrans[10]};
  EXPECT_GT(x0.x * z1.x + x0.y * z1.y + x0.z * z1.z, 0.01);
}

TEST(ShipCountdown, TheShipAndTheClockStandStillWhateverIsPressed) {
  LoadedRace race{RingWorld{}};
  ASSERT_TRUE(race.loaded);
  race.blocks.Controls(1, 1);
  race.ship.Step();
  const ShipBlock first = race.blocks.Ship();
  EXPECT_EQ(first.RaceStat, 1);
  EXPECT_EQ(first.StartCountDown, 119);
  Matrix3D lastCam = first.CamMat;
  for (int i = 2; i <= ShipManager::kCountdownSteps; ++i) {
    const ShipBlock b = race.StepAndRead();
    ASSERT_EQ(b.ShipTrans, first.ShipTrans) << "step " << i;
    ASSERT_EQ(b.ShipPos, first.ShipPos);
    ASSERT_EQ(b.ShipVel, first.ShipVel);
    ASSERT_EQ(b.RemainingTime, first.RemainingTime);
    ASSERT_NE(b.CamMat, lastCam) << "the camera circles the waiting ship";
    lastCam = b.CamMat;
  }
  EXPECT_EQ(race.probe.FrameCount(), 0);
  EXPECT_EQ(race.probe.Thrust(), 1) << "the controls are not read before the start";
  EXPECT_EQ(race.probe.Yam(), 0);
  EXPECT_TRUE(race.blocks.recording->empty());
  EXPECT_TRUE(race.blocks.ghosts->empty());
  EXPECT_EQ(race.blocks.Ship().RaceStat, 2);
  // At the reset point 0, heading for point 6 at 650 km/h.
  const RingWorld ring;
  EXPECT_NEAR(first.ShipPos.x, ring.ResetPos(0).x, 0.01);
  EXPECT_NEAR(first.ShipPos.y, 300, 1e-3);
  EXPECT_NEAR(shiptest::Length(first.ShipVel), 601.85185, 1e-3);
}

}  // namespace
