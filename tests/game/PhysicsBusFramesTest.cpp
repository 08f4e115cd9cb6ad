// The buses' collision frames, made once per clock value and used by every sub-step of the step:
// whatever the traffic met before (other points of the track, other clocks, another world), its
// collision tests give what a traffic that has met nothing gives; and a race loaded into the
// same simulation after another meets its own buses.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "KH.h"
#include "ShipRaceFixture.h"
#include "WorldFixture.h"
#include "game/BusTraffic.h"
#include "game/Physics3DManager.h"
#include "game/ShipWorld.h"

namespace {

bool SameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// The ship's sphere 150 outside the right side of bus `bus` as it stands at the traffic's clock.
Vector3D BesideBus(const ShipWorld& world, const BusTraffic& traffic, int bus) {
  const WorldData::Bus& b = world.Buses[size_t(bus)];
  Matrix3D frame;
  traffic.GetBuseMat(world, b.SP + world.BusSpeed * double(traffic.BusStepCount), int(b.L), frame);
  Vector3D at;
  KH::TransformVector(frame, {600, 350, 0}, at);
  return at;
}

// The contacts of one pass against the buses near curSection.
std::vector<PhysicsContact> BusContacts(BusTraffic& traffic, const ShipWorld& world, int curSection,
                                        const Vector3D& at) {
  Physics3DManager physics;
  PhysicsSphere sphere = Physics3DManager::CreateSphereColObj(200);
  Vector3D pos = at, vel;
  physics.SetSphereColObj(sphere, pos, vel, Matrix3D(), 1, 1, 1);
  traffic.UpdateBuseCollisions(world, curSection, physics, sphere);
  return {sphere.cols.begin(), sphere.cols.begin() + std::ptrdiff_t(sphere.numcols)};
}

void ExpectSameContacts(const std::vector<PhysicsContact>& got,
                        const std::vector<PhysicsContact>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].T, want[i].T);
    EXPECT_TRUE(SameBits(got[i].H.x, want[i].H.x) && SameBits(got[i].H.y, want[i].H.y) &&
                SameBits(got[i].H.z, want[i].H.z))
        << "contact " << i;
  }
}

class PhysicsBusFrames : public worldtest::WorldFixture {};

// One traffic is moved along a stretch of 13 buses and back, at several clocks, over two worlds
// one after the other and in turn; a new traffic at the same clock is asked each time.
TEST_F(PhysicsBusFrames, AKeptTrafficMeetsWhatAFreshOneMeets) {
  const ShipWorld ellipse = ShipWorld::FromRecord(Load(trackfixture::Ellipse(1000)));
  const ShipWorld circle = ShipWorld::FromRecord(Load(trackfixture::Circle(800, 150)));
  ASSERT_EQ(ellipse.NumBuses(), 125);
  ASSERT_EQ(circle.NumBuses(), 100);
  std::vector<int> sections;
  for (int s = 300; s <= 404; s += 4) sections.push_back(s);
  for (int s = 402; s >= 298; s -= 8) sections.push_back(s);

  BusTraffic kept;
  size_t touching = 0, asked = 0;
  // Beside the bus at the point and beside its neighbours, the kept traffic at `clock`.
  const auto ask = [&](const ShipWorld& world, int64_t clock, int section) {
    SCOPED_TRACE(::testing::Message()
                 << world.NumBuses() << " buses, clock " << clock << ", point " << section);
    kept.BusStepCount = clock;
    const int n = world.NumBuses();
    const double spacing = double(world.NumPoints()) / n;
    const int nearest = int(std::lround((section - world.BusSpeed * double(clock)) / spacing));
    for (int k = -1; k <= 1; ++k) {
      const int bus = ((nearest + k) % n + n) % n;
      BusTraffic fresh;
      fresh.BusStepCount = clock;
      const Vector3D at = BesideBus(world, fresh, bus);
      const auto want = BusContacts(fresh, world, section, at);
      ExpectSameContacts(BusContacts(kept, world, section, at), want);
      touching += !want.empty();
      ++asked;
    }
  };
  const int64_t clocks[] = {0, 1, 7, 1, 2400};
  // One world at a time, the clock moving on (and back) after each sweep ...
  for (const ShipWorld* world : {&ellipse, &circle})
    for (int64_t clock : clocks)
      for (int section : sections) ask(*world, clock, section);
  // ... and the two worlds in turn at the same clock.
  for (int64_t clock : clocks)
    for (int section : sections)
      for (const ShipWorld* world : {&ellipse, &circle}) ask(*world, clock, section);
  EXPECT_GT(touching, asked / 2);
}

// The ship beside bus `bus` of the loaded world, driving into it, at the bus clock's start.
ShipBlock StepBesideBus(shiptest::LoadedRace& race, int bus) {
  race.SkipCountdown();
  race.probe.Rewind();
  const ShipWorld& world = race.ship.World();
  const WorldData::Bus& b = world.Buses[size_t(bus)];
  Matrix3D frame;
  race.ship.GetBuseMat(b.SP, int(b.L), frame);
  Vector3D at;
  KH::TransformVector(frame, {650, 250, 0}, at);
  const Vector3D ahead{frame[8], 0, frame[10]};
  const Vector3D vel{-frame[0] * 300 + ahead.x * 200, 0, -frame[2] * 300 + ahead.z * 200};
  race.probe.SetSection(world.GetPointBound(std::floor(b.SP)));
  race.probe.Place(at, vel, ahead);
  return race.StepAndRead();
}

// A simulation that raced one world and then loads another meets the second world's buses,
// not frames kept from the first.
TEST_F(PhysicsBusFrames, ASecondWorldMeetsItsOwnBuses) {
  Load(trackfixture::Ellipse(1000));
  const plat::BytesRef first = encoded;
  Load(trackfixture::Circle(800, 150));
  const plat::BytesRef second = encoded;
  const int bus = 5;

  shiptest::LoadedRace race(first);
  ASSERT_TRUE(race.loaded);
  StepBesideBus(race, bus);
  race.blocks.world->assign(*second);
  ASSERT_TRUE(race.ship.LoadWorkerMap());
  const ShipBlock reloaded = StepBesideBus(race, bus);

  shiptest::LoadedRace fresh(second);
  ASSERT_TRUE(fresh.loaded);
  const ShipBlock want = StepBesideBus(fresh, bus);
  EXPECT_GT(want.CurColAmt, 0);
  EXPECT_EQ(reloaded.CurColAmt, want.CurColAmt);
  EXPECT_TRUE(SameBits(race.probe.ShipPos().x, fresh.probe.ShipPos().x) &&
              SameBits(race.probe.ShipPos().y, fresh.probe.ShipPos().y) &&
              SameBits(race.probe.ShipPos().z, fresh.probe.ShipPos().z));
}

}  // namespace
