// One collision sub-step of the ship as the simulation runs it at a gate point: the records of
// the previous and the current track point (road, barriers, base and the gate over the road),
// then the bus body's eight records for each of the three buses it checks, one of them in the
// next lane touching the ship, then the correction. The simulation's own form of it runs over the
// records decoded once, against the same sub-step over the byte blocks as its baseline; that one's
// baseline is reading the same records' floats through the byte block and nothing else.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "BaselineReporter.h"
#include "CollisionRecords.h"
#include "KH.h"
#include "Matrix3D.h"
#include "Vector3D.h"
#include "game/CollisionRecords.h"
#include "game/Physics3DManager.h"
#include "plat/Bytes.h"

namespace {

using physics_test::Quad;
using physics_test::WriteQuad;

constexpr double kPointLength = 2000;  // track units between two points
constexpr double kHalfRoad = 4000;     // RoadWid / 2
constexpr double kSideHei = 400;       // RoadSideHei
constexpr double kBarrier = 300;       // barrier thickness
constexpr double kBase = 800;          // depth of the road's base

// A quad across x at height y from z0 to z1, front up (down when flipped).
Quad Level(double x0, double x1, double y, double z0, double z1, bool down = false) {
  const Vector3D a{x0, y, z1}, b{x1, y, z1}, c{x0, y, z0}, d{x1, y, z0};
  return down ? Quad{b, a, d, c} : Quad{a, b, c, d};
}

// A quad in the plane x = x0 from y0 to y1 and z0 to z1, front towards +x (or -x).
Quad Side(double x0, double y0, double y1, double z0, double z1, bool towardsPlusX) {
  const Vector3D a{x0, y1, z1}, b{x0, y1, z0}, c{x0, y0, z1}, d{x0, y0, z0};
  return towardsPlusX ? Quad{b, a, d, c} : Quad{a, b, c, d};
}

// A quad in the plane z = z0 across x and y, front towards -z (the driver approaching).
Quad Facing(double x0, double x1, double y0, double y1, double z0) {
  return {Vector3D{x0, y1, z0}, Vector3D{x1, y1, z0}, Vector3D{x0, y0, z0}, Vector3D{x1, y0, z0}};
}

// The records of one track point: two road halves, each barrier's inner face, top and outer
// face, and the base's underside and its two sides.
void WritePoint(plat::Bytes& out, double z0) {
  const double z1 = z0 + kPointLength;
  WriteQuad(out, Level(-kHalfRoad, 0, 0, z0, z1));
  WriteQuad(out, Level(0, kHalfRoad, 0, z0, z1));
  for (int side : {-1, 1}) {
    const double inner = side * kHalfRoad, outer = side * (kHalfRoad + kBarrier);
    WriteQuad(out, Side(inner, 0, kSideHei, z0, z1, side < 0));
    WriteQuad(out, Level(std::min(inner, outer), std::max(inner, outer), kSideHei, z0, z1));
    WriteQuad(out, Side(outer, -kBase, kSideHei, z0, z1, side > 0));
  }
  WriteQuad(out, Level(-kHalfRoad - kBarrier, kHalfRoad + kBarrier, -kBase, z0, z1, true));
}

// The gate over the road at z0: the inner faces and fronts of its two posts, and its beam's
// underside and front.
void WriteGate(plat::Bytes& out, double z0) {
  const double post = 400, beam = 1800, top = 2400;
  for (int side : {-1, 1}) {
    const double inner = side * (kHalfRoad - post);
    WriteQuad(out, Side(inner, 0, beam, z0, z0 + post, side < 0));
    WriteQuad(out, Facing(std::min(inner, side * kHalfRoad), std::max(inner, side * kHalfRoad), 0,
                          top, z0));
  }
  WriteQuad(out, Level(-kHalfRoad, kHalfRoad, beam, z0, z0 + post, true));
  WriteQuad(out, Facing(-kHalfRoad, kHalfRoad, beam, top, z0));
}

// The bus body: eight walls of an octagon 900 wide, 1300 long and 700 high, in its own
// coordinates (nose to +z, bottom at y = 0).
plat::Bytes BusBody() {
  const double w = 900, l = 1300, h = 700;
  auto t = [&](double x, double z) { return Vector3D{x, h, z}; };
  auto q = [&](double x, double z) { return Vector3D{x, 0, z}; };
  const double xs[8] = {-w / 4, w / 4, -w / 2, w / 2, -w / 2, w / 2, -w / 4, w / 4};
  const double zs[8] = {l / 2, l / 2, l / 3, l / 3, -l / 3, -l / 3, -l / 2, -l / 2};
  const int walls[8][2] = {{1, 0}, {3, 1}, {0, 2}, {5, 3}, {2, 4}, {6, 7}, {4, 6}, {7, 5}};
  plat::Bytes out;
  for (const auto& wall : walls) {
    const int a = wall[0], b = wall[1];
    WriteQuad(out, {t(xs[a], zs[a]), t(xs[b], zs[b]), q(xs[a], zs[a]), q(xs[b], zs[b])});
  }
  return out;
}

Matrix3D BusFrame(double x, double z, double yawDegrees) {
  const double a = yawDegrees * KH::kDegToRad;
  Matrix3D m;
  m.m = {std::cos(a), 0, -std::sin(a), 0, 0, 1, 0, 0, std::sin(a), 0, std::cos(a), 0, x, 0, z, 1};
  return m;
}

struct GatePoint {
  GatePoint() {
    WritePoint(track, 0);
    previousLength = track.size();
    WritePoint(track, kPointLength);
    WriteGate(track, kPointLength + 200);
    currentLength = track.size() - previousLength;
  }

  plat::Bytes track;
  size_t previousLength = 0;
  size_t currentLength = 0;
  plat::Bytes bus = BusBody();
  // Beside the ship in the next lane, slightly turned, and the buses 8 points ahead and behind.
  std::array<Matrix3D, 3> buses = {BusFrame(-1880, 2300, 4), BusFrame(-3000, 2300 + 16000, 0),
                                   BusFrame(1000, 2300 - 16000, 0)};
};

void BM_CollisionSubStep(benchmark::State& state) {
  GatePoint scene;
  Physics3DManager manager;
  PhysicsSphere sphere = Physics3DManager::CreateSphereColObj(200);
  Matrix3D shipFrame;
  Vector3D pos, vel;
  size_t contacts = 0;
  for (auto _ : state) {
    // On the road and just into it, under the gate, against the side of the bus beside it.
    pos = {-2500, 190, 2250};
    vel = {0, -2, 60};
    manager.SetSphereColObj(sphere, pos, vel, shipFrame, 1, 1, 1);
    manager.SphereInTriangleCheck(scene.track, 0, scene.previousLength, sphere);
    manager.SphereInTriangleCheck(scene.track, scene.previousLength, scene.currentLength, sphere);
    for (const Matrix3D& frame : scene.buses) manager.SphereInCubeCheck(scene.bus, frame, sphere);
    benchmark::DoNotOptimize(manager.ApplySphereCollision(sphere));
    contacts = sphere.numcols;
  }
  state.counters["records"] =
      static_cast<double>(scene.track.size() / 66 + 3 * scene.bus.size() / 66);
  state.counters["contacts"] = static_cast<double>(contacts);
  bench::NameBaseline(state, "BM_ReadRecordsOnly");
}

// The same sub-step over the records decoded once, as the simulation runs it.
void BM_CollisionSubStepDecoded(benchmark::State& state) {
  GatePoint scene;
  const CollisionRecords track(scene.track);
  const CollisionRecords bus(scene.bus);
  const size_t previous = scene.previousLength / CollisionRecords::kRecordBytes;
  const size_t current = scene.currentLength / CollisionRecords::kRecordBytes;
  Physics3DManager manager;
  PhysicsSphere sphere = Physics3DManager::CreateSphereColObj(200);
  Matrix3D shipFrame;
  Vector3D pos, vel;
  size_t contacts = 0;
  for (auto _ : state) {
    pos = {-2500, 190, 2250};
    vel = {0, -2, 60};
    manager.SetSphereColObj(sphere, pos, vel, shipFrame, 1, 1, 1);
    manager.SphereInTriangleCheck(track, 0, previous, sphere);
    manager.SphereInTriangleCheck(track, previous, current, sphere);
    for (const Matrix3D& frame : scene.buses) manager.SphereInCubeCheck(bus, frame, sphere);
    benchmark::DoNotOptimize(manager.ApplySphereCollision(sphere));
    contacts = sphere.numcols;
  }
  state.counters["records"] = static_cast<double>(track.size() + 3 * bus.size());
  state.counters["contacts"] = static_cast<double>(contacts);
  bench::NameBaseline(state, "BM_CollisionSubStep");
}

// Every float of the same records read through the byte block, as a floor for the sub-step.
void BM_ReadRecordsOnly(benchmark::State& state) {
  GatePoint scene;
  const auto readAll = [](plat::Bytes& block, double& sum) {
    block.setPosition(0);
    while (block.bytesLeft() >= 66) {
      block.readInt16();
      for (int i = 0; i < 16; ++i) sum += block.readFloat32();
    }
  };
  for (auto _ : state) {
    double sum = 0;
    readAll(scene.track, sum);
    for (int i = 0; i < 3; ++i) readAll(scene.bus, sum);
    benchmark::DoNotOptimize(sum);
  }
}

}  // namespace

BENCHMARK(BM_CollisionSubStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollisionSubStepDecoded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadRecordsOnly)->Unit(benchmark::kMicrosecond);

KE_BENCHMARK_MAIN();
