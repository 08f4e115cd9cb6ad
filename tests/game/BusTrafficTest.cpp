// The buses each step: which of the 16 around the ship are near the camera's view, what the
// buses block says of them, and the bus clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TrafficTestSupport.h"
#include "game/BusTraffic.h"
#include "game/Physics3DManager.h"

namespace {

using ghosttest::BusEntries;
using ghosttest::BusEntry;
using ghosttest::BusWorld;
using ghosttest::CameraAt;

struct ShownCase {
  std::string name;
  int points;
  int buses;
  int curSection;
  Vector3D camera;
  std::vector<int> shown;  // bus indices, in the order written
};

// Points are 1000 apart along +z and the camera looks along +z, so a bus at its start sits at
// z = 1000 SP. |tan 100 degrees| x 25 m is 14178.2 units, the view's half width at the camera.
TEST(BusTraffic, WritesTheCandidatesNearTheCamerasView) {
  const Vector3D farBehind{0, 0, -1e6};
  const std::vector<ShownCase> cases = {
      {"behind the camera are left out", 96, 12, 48, {0, 0, 40000}, {11, 5, 6, 7, 8, 9, 10, 11}},
      {"15 m behind the camera plane", 96, 12, 48, {0, 0, 41500}, {11, 6, 7, 8, 9, 10, 11}},
      {"a little less", 96, 12, 48, {0, 0, 41499}, {11, 5, 6, 7, 8, 9, 10, 11}},
      {"just within the side", 96, 12, 48, {14178, 0, 40000}, {11, 5, 6, 7, 8, 9, 10, 11}},
      {"just beyond the side", 96, 12, 48, {14179, 0, 40000}, {11, 6, 7, 8, 9, 10, 11}},
      {"the near bus by the unrounded spacing", 100, 12, 96, farBehind,
       {4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7}},
      {"fewer than 16 buses come more than once", 24, 3, 0, farBehind,
       {2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2}},
      {"a single bus", 24, 1, 13, farBehind, std::vector<int>(16, 0)},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ShipWorld world = BusWorld(c.points, c.buses);
    BusTraffic traffic;
    plat::SharedBytes out;
    out.assign(std::vector<uint8_t>(500, 0xff).data(), 500);
    traffic.UpdateBuses(world, c.curSection, CameraAt(c.camera), false, out);
    const std::vector<BusEntry> got = BusEntries(out);
    EXPECT_EQ(out.size(), c.shown.size() * BusTraffic::kEntryBytes);
    ASSERT_EQ(got.size(), c.shown.size());
    for (size_t i = 0; i < got.size(); ++i) {
      const WorldData::Bus& bus = world.Buses[size_t(c.shown[i])];
      EXPECT_EQ(got[i].type, int(bus.T)) << i;
      EXPECT_EQ(got[i].lane, int(bus.L)) << i;
      EXPECT_FLOAT_EQ(float(got[i].position), float(bus.SP)) << i;
    }
  }
}

// The clock stands still unless told to advance; positions grow with it without wrapping, and
// the bus near the ship follows the moved buses.
TEST(BusTraffic, TheClockMovesEveryBusAndIsNeverWrapped) {
  const ShipWorld world = BusWorld(96, 12);
  BusTraffic traffic;
  plat::SharedBytes out;
  const Matrix3D inv = CameraAt({0, 0, -1e6});
  for (int i = 0; i < 5; ++i) traffic.UpdateBuses(world, 4, inv, false, out);
  EXPECT_EQ(traffic.BusStepCount, 0);
  for (int i = 0; i < 300; ++i) traffic.UpdateBuses(world, 4, inv, true, out);
  EXPECT_EQ(traffic.BusStepCount, 300);
  // The block of the last step was written before its advance: 299 steps of clock.
  std::vector<BusEntry> got = BusEntries(out);
  ASSERT_EQ(got.size(), 16u);
  EXPECT_FLOAT_EQ(float(got[0].position), float(8 * 5 + 299.0 / 3));

  traffic.UpdateBuses(world, 4, inv, false, out);
  EXPECT_EQ(traffic.BusStepCount, 300);
  // 100 points on: the head is point 4, so at point 4 the near bus is bus 0 again.
  got = BusEntries(out);
  ASSERT_EQ(got.size(), 16u);
  const int order[] = {5, 6, 7, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(float(got[i].position), float(8 * order[i] + 100)) << i;
    EXPECT_EQ(got[i].lane, order[i] % 4 + 1) << i;
  }
}

TEST(BusTraffic, AWorldWithoutBusesHasNone) {
  const ShipWorld world = ghosttest::StraightWorld(50);
  BusTraffic traffic;
  plat::SharedBytes out;
  out.resize(60);
  traffic.UpdateBuses(world, 7, CameraAt({0, 0, 0}), true, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(traffic.BusStepCount, 1);

  Physics3DManager physics;
  PhysicsSphere sphere = Physics3DManager::CreateSphereColObj(200);
  Vector3D pos{0, 100, 7000}, vel;
  physics.SetSphereColObj(sphere, pos, vel, Matrix3D(), 1, 1, 1);
  traffic.UpdateBuseCollisions(world, 7, physics, sphere);
  EXPECT_EQ(sphere.numcols, 0u);
}

}  // namespace
