// The buses as obstacles: the frame of a bus between two track points, and the three buses
// nearest the ship whose boxes the ship's sphere is tested against in every sub-step.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KH.h"
#include "TrafficTestSupport.h"
#include "WorldFixture.h"
#include "game/BusTraffic.h"
#include "game/Physics3DManager.h"

namespace {

using ghosttest::BusWorld;

constexpr double kDeg = 0.017453292519943295;

// The frame turned by `yaw` degrees about y (z towards x), at pos.
Matrix3D Yawed(double yaw, const Vector3D& pos) {
  const double c = std::cos(yaw * kDeg), s = std::sin(yaw * kDeg);
  Matrix3D m;
  m[0] = c;
  m[2] = -s;
  m[8] = s;
  m[10] = c;
  m[12] = pos.x;
  m[13] = pos.y;
  m[14] = pos.z;
  return m;
}

// Six points round a turn, each frame 60 degrees on from the one before, at uneven places.
ShipWorld TurningWorld() {
  ShipWorld world;
  for (int i = 0; i < 6; ++i) {
    ShipPoint p;
    const Vector3D at{1000.0 * i, 50.0 * i, 3000.0 * i - 0.5 * i * i};
    p.roadintmat = Yawed(60 * i, at);
    p.roadxaxis = {p.roadintmat[0], p.roadintmat[1], p.roadintmat[2]};
    world.Points.push_back(p);
  }
  return world;
}

void ExpectFrame(const Matrix3D& got, const Matrix3D& want) {
  for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << "element " << i;
}

// Lanes sit at -3/8, -1/8, 1/8 and 3/8 of the road's 8000 along each frame's own x axis, a metre
// up; between two points the place is interpolated straight and the turn along its arc.
TEST(BusFrame, LanesOfTwoFramesInterpolated) {
  const ShipWorld world = TurningWorld();
  const double side[] = {0, -3000, -1000, 1000, 3000};
  auto laneAt = [&](int point, int lane) {
    const ShipPoint& p = world.Points[size_t(point)];
    return Vector3D{p.roadintmat[12] + p.roadxaxis.x * side[lane],
                    p.roadintmat[13] + 100, p.roadintmat[14] + p.roadxaxis.z * side[lane]};
  };
  auto mid = [](const Vector3D& a, const Vector3D& b) {
    return Vector3D{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
  };
  struct Case {
    std::string name;
    double q;
    int lane;
    Matrix3D want;
  };
  const std::vector<Case> cases = {
      {"on a point", 2, 1, Yawed(120, laneAt(2, 1))},
      {"on a point, lane 4", 2, 4, Yawed(120, laneAt(2, 4))},
      {"half-way through the turn", 2.5, 4, Yawed(150, mid(laneAt(2, 4), laneAt(3, 4)))},
      {"half-way, lane 2", 3.5, 2, Yawed(210, mid(laneAt(3, 2), laneAt(4, 2)))},
      {"across the end of the loop", 5.5, 3, Yawed(330, mid(laneAt(5, 3), laneAt(0, 3)))},
      {"seven laps on", 42 + 2.5, 4, Yawed(150, mid(laneAt(2, 4), laneAt(3, 4)))},
  };
  BusTraffic traffic;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix3D got;
    got[3] = 7;  // filled whole, whatever it held
    traffic.GetBuseMat(world, c.q, c.lane, got);
    ExpectFrame(got, c.want);
  }
}

// A sphere of the ship's size placed beside bus `bus` (150 outside its right wall) or just
// ahead of its nose, in the bus's own frame.
struct Probe {
  Physics3DManager physics;
  PhysicsSphere sphere = Physics3DManager::CreateSphereColObj(200);
  Vector3D pos, vel;

  size_t Contacts(BusTraffic& traffic, const ShipWorld& world, int curSection, int bus,
                  const Vector3D& local) {
    const WorldData::Bus& b = world.Buses[size_t(bus)];
    Matrix3D frame;
    traffic.GetBuseMat(world, b.SP + world.BusSpeed * double(traffic.BusStepCount), int(b.L),
                       frame);
    KH::TransformVector(frame, local, pos);
    vel = {};
    physics.SetSphereColObj(sphere, pos, vel, Matrix3D(), 1, 1, 1);
    traffic.UpdateBuseCollisions(world, curSection, physics, sphere);
    return sphere.numcols;
  }
};

const Vector3D kBeside{450 + 150, 350, 0};
const Vector3D kAhead{0, 350, 650 + 150};

struct NearestCase {
  std::string name;
  int points;
  int buses;
  int curSection;
  std::vector<int> touched;  // of the buses probed
  std::vector<int> untouched;
};

TEST(BusCollision, TheThreeBusesNearestTheShipAreTested) {
  const std::vector<NearestCase> cases = {
      {"at bus 6", 96, 12, 48, {5, 6, 7}, {3, 4, 8, 9}},
      {"at bus 0", 96, 12, 2, {11, 0, 1}, {10, 2}},
      // 100 / 12 points apart: the whole 8 counts, so point 96 is nearest bus 12, that is 0.
      {"by the whole spacing", 100, 12, 96, {11, 0, 1}, {10}},
      // More buses than points: no whole points between them, the count starts at bus 0.
      {"more buses than points", 4, 10, 2, {9, 0, 1}, {6}},
  };
  for (const NearestCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ShipWorld world = BusWorld(c.points, c.buses);
    BusTraffic traffic;
    Probe probe;
    for (int bus : c.touched) {
      EXPECT_GT(probe.Contacts(traffic, world, c.curSection, bus, kBeside), 0u) << bus;
      EXPECT_GT(probe.Contacts(traffic, world, c.curSection, bus, kAhead), 0u) << bus;
    }
    for (int bus : c.untouched) {
      EXPECT_EQ(probe.Contacts(traffic, world, c.curSection, bus, kBeside), 0u) << bus;
    }
  }
}

// On a generated world of 1000 points and 125 buses, with the clock at the start and later on:
// the ship at a bus's point meets that bus and its two neighbours, and no other.
class BusOnTrack : public worldtest::WorldFixture {};

TEST_F(BusOnTrack, TheShipMeetsTheBusesAroundItsPoint) {
  const ShipWorld world = ShipWorld::FromRecord(Load(trackfixture::Ellipse(1000)));
  ASSERT_EQ(world.NumBuses(), 125);
  for (int64_t clock : {int64_t{0}, int64_t{1234}, int64_t{9000}}) {
    BusTraffic traffic;
    traffic.BusStepCount = clock;
    for (int bus : {0, 60, 124}) {
      SCOPED_TRACE(::testing::Message() << "clock " << clock << ", bus " << bus);
      const double q = world.Buses[size_t(bus)].SP + world.BusSpeed * double(clock);
      const int cur = world.GetPointBound(std::floor(q));
      Probe probe;
      for (int k = -2; k <= 2; ++k) {
        const int other = (bus + k + 125) % 125;
        EXPECT_EQ(probe.Contacts(traffic, world, cur, other, kBeside) > 0, std::abs(k) <= 1) << k;
      }
    }
  }
}

}  // namespace
