#include "game/BusTraffic.h"

#include <cmath>
#include <cstdint>

#include "KH.h"
#include "game/Physics3DManager.h"
#include "game/ShipWorld.h"
#include "game/TrackRotation.h"
#include "plat/Ecma.h"

namespace {

// The candidates around the bus nearest the ship: from 7 behind it to 8 ahead.
constexpr int kFirstCandidate = -7;
constexpr int kLastCandidate = 8;
// The view test's slope, |tan 100 degrees| with the helper class's degree factor: wider than any
// camera's view, so a bus at the edge of the picture is never left out.
constexpr double kViewSlope = 5.671281819628639;
// In metres: how far behind the camera plane a bus is still written, and how far the view test
// reaches sideways at the camera itself.
constexpr double kBehindMetres = 15;
constexpr double kSideMetres = 25;

}  // namespace

int BusTraffic::BusIndex(int64_t i, int numBuses) {
  const int64_t n = numBuses;
  return static_cast<int>(((i % n) + n) % n);
}

double BusTraffic::Clock(const ShipWorld& world) const {
  return world.BusSpeed * static_cast<double>(BusStepCount);
}

int BusTraffic::Head(const ShipWorld& world) const {
  return world.GetPointBound(plat::Ecma::RoundHalfUp(Clock(world)));
}

void BusTraffic::UpdateBuses(const ShipWorld& world, int curSection, const Matrix3D& invCamMat,
                             bool advance, plat::SharedBytes& out) {
  NumShown = 0;
  const int numBuses = world.NumBuses();
  if (numBuses > 0 && world.NumPoints() > 0) {
    const double clock = Clock(world);
    // Here the spacing keeps its fraction (the collision side counts whole points).
    const double spacing = double(world.NumPoints()) / numBuses;
    const int base = plat::Ecma::ToInt32((curSection - Head(world)) / spacing);
    for (int k = kFirstCandidate; k <= kLastCandidate; ++k) {
      const WorldData::Bus& bus = world.Buses[size_t(BusIndex(int64_t{base} + k, numBuses))];
      const double q = bus.SP + clock;
      const Matrix3D& road = world.GetCurPoint(q).roadintmat;
      KH::TransformVector(invCamMat, Vector3D{road[12], road[13], road[14]}, InCamera);
      const double reach = kViewSlope * (std::abs(InCamera.z) + kSideMetres * world.Meter);
      if (InCamera.z > -kBehindMetres * world.Meter && std::abs(InCamera.x) < reach) {
        Shown[NumShown++] = {plat::Ecma::ToInt32(bus.T), plat::Ecma::ToInt32(bus.L), q};
      }
    }
  }
  out.access([this](plat::Bytes& b) { Write(b); });
  if (advance) ++BusStepCount;
}

void BusTraffic::Write(plat::Bytes& b) const {
  b.resize(NumShown * kEntryBytes);
  b.setPosition(0);
  for (size_t i = 0; i < NumShown; ++i) {
    b.writeInt8(Shown[i].type);
    b.writeInt8(Shown[i].lane);
    b.writeFloat32(Shown[i].position);
  }
}

void BusTraffic::UpdateBuseCollisions(const ShipWorld& world, int curSection,
                                      Physics3DManager& physics, PhysicsSphere& sphere) {
  const int numBuses = world.NumBuses();
  if (numBuses == 0 || world.NumPoints() == 0) return;
  // Counted here in whole points between buses. With more buses than points there are none:
  // the count then starts from the first bus, as a cut of the endless quotient would.
  const int spacing = world.NumPoints() / numBuses;
  int base = 0;
  if (spacing > 0) base = plat::Ecma::ToInt32(double(curSection - Head(world)) / spacing);
  for (int k = -1; k <= 1; ++k) {
    const Matrix3D& frame = BusFrame(world, BusIndex(int64_t{base} + k, numBuses));
    physics.SphereInCubeCheck(world.BusColRecords, frame, sphere);
  }
}

const Matrix3D& BusTraffic::BusFrame(const ShipWorld& world, int index) {
  if (FramesWorld != &world || FramesClock != BusStepCount) {
    FramesWorld = &world;
    FramesClock = BusStepCount;
    NumFrames = 0;
    NextFrame = 0;
  }
  for (size_t i = 0; i < NumFrames; ++i)
    if (Frames[i].index == index) return Frames[i].mat;
  size_t slot = NumFrames;
  if (NumFrames < kFrames) {
    ++NumFrames;
  } else {
    slot = NextFrame;
    NextFrame = (NextFrame + 1) % kFrames;
  }
  Frame& f = Frames[slot];
  f.index = index;
  const WorldData::Bus& bus = world.Buses[size_t(index)];
  GetBuseMat(world, bus.SP + Clock(world), plat::Ecma::ToInt32(bus.L), f.mat);
  return f.mat;
}

void BusTraffic::GetBuseMat(const ShipWorld& world, double q, int lane, Matrix3D& target) const {
  const double p = std::floor(q);
  const double t = q - p;
  const ShipPoint& a = world.GetCurPoint(p);
  const ShipPoint& b = world.GetNxtPoint(p);
  // Lanes 1 to 4 sit at -3/8, -1/8, 1/8 and 3/8 of the road's width from its centre line.
  const double side = (2.0 * lane - 5) / 8 * world.RoadWid;
  const Vector3D from{a.roadintmat[12] + a.roadxaxis.x * side,
                      a.roadintmat[13] + a.roadxaxis.y * side + world.Meter,
                      a.roadintmat[14] + a.roadxaxis.z * side};
  const Vector3D to{b.roadintmat[12] + b.roadxaxis.x * side,
                    b.roadintmat[13] + b.roadxaxis.y * side + world.Meter,
                    b.roadintmat[14] + b.roadxaxis.z * side};
  const Vector3D at{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
                    from.z + (to.z - from.z) * t};
  target = TrackRotation::ToMatrix(
      TrackRotation::Slerp(TrackRotation::FromMatrix(a.roadintmat),
                           TrackRotation::FromMatrix(b.roadintmat), t),
      at);
}
