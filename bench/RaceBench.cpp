// The race simulation on the worker's side, without drawing: one racing step with the ship at a
// gate point (the most collision records a point has) with the three buses it checks around it,
// at 500, 1350 and 3000 units a step (6, 9 and 10 sub-steps); and a whole race on the track
// fixture's ellipse, driven by the test driver from the countdown to the finish. Goal: a step's
// median under 30 us. Baselines in the same run: the collision passes of a step alone (for the
// steps), and the 500-unit step (for the race). Counters: heap allocations per step once the
// race runs (goal 0), and the race's steps.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BaselineReporter.h"
#include "RaceBot.h"
#include "ShipRaceFixture.h"
#include "TrackFixture.h"
#include "WorldAtlases.h"
#include "game/Physics3DManager.h"
#include "game/WorldBuilder.h"
#include "gfx3d/Gfx3DManager.h"
#include "gfx3d/Texture3D.h"
#include "plat/gpu/GpuRecording.h"
#include "plat/loop/Loop.h"

namespace {

// The world of the track fixture's ellipse of 1000 points, built once on the recording GPU
// facility.
const plat::BytesRef& EllipseWorld() {
  static const plat::BytesRef world = [] {
    plat::Loop loop{plat::Loop::Clock::Virtual};
    plat::RecordingGpuLayer layer{loop};
    Gfx3DManager manager(layer, [] {});
    loop.runPending();
    WorldBuilder::Atlases atlases = worldtest::MakeAtlases(manager);
    WorldBuilder builder(manager, atlases);
    plat::BytesRef track = trackfixture::TrackBytes(trackfixture::Ellipse(1000));
    plat::BytesRef encoded = builder.LoadMap(*track);
    builder.Dispose();
    manager.DeleteCGObjs();
    return encoded;
  }();
  return world;
}

// The first point with a gate over it: its collision records include the gate's twelve.
int GatePoint(const ShipWorld& world) {
  for (int i = 0; i < world.NumPoints(); ++i)
    if (world.Points[size_t(i)].physLength == 20 * Physics3DManager::kRecordBytes) return i;
  return 0;
}

Vector3D Heading(const ShipWorld& world, int p) {
  const ShipPoint& a = world.GetCurPoint(p);
  const ShipPoint& b = world.GetNxtPoint(p);
  const double dx = b.resetpos.x - a.resetpos.x, dz = b.resetpos.z - a.resetpos.z;
  const double len = std::hypot(dx, dz);
  return {dx / len, 0, dz / len};
}

// A race past its countdown with the ship about to cross the gate point at `speed`.
struct GateRace {
  explicit GateRace(double speed) : race(EllipseWorld()) {
    race.SkipCountdown();
    gate = GatePoint(race.ship.World());
    const Vector3D h = Heading(race.ship.World(), gate);
    start = race.ship.World().Points[size_t(gate)].resetpos;
    vel = {h.x * speed, 0, h.z * speed};
    heading = h;
  }
  void Step() {
    race.probe.Rewind();
    race.probe.SetSection(gate);
    race.probe.Place(start, vel, heading);
    race.ship.Step();
  }

  shiptest::LoadedRace race;
  int gate = 0;
  Vector3D start, vel, heading;
};

void BM_StepAtGate(benchmark::State& state) {
  GateRace gate(double(state.range(0)));
  for (int i = 0; i < 100; ++i) gate.Step();  // every scratch vector at its size
  const int64_t before = allocations::Count();
  int64_t steps = 0;
  for (auto _ : state) {
    gate.Step();
    ++steps;
  }
  state.counters["allocs_per_step"] = double(allocations::Count() - before) / double(steps);
  state.counters["sub_steps"] =
      std::min(10.0, std::max(6.0, std::ceil(double(state.range(0)) / 150)));
  bench::NameBaseline(state, "BM_CollisionPassesAtGate/" + std::to_string(state.range(0)));
}
BENCHMARK(BM_StepAtGate)->Arg(500)->Arg(1350)->Arg(3000)->Unit(benchmark::kMicrosecond);

// What a step spends on collisions: its sub-steps' passes over the two points' decoded records
// and the three buses, the ship moving one sub-step each time.
void BM_CollisionPassesAtGate(benchmark::State& state) {
  GateRace gate(double(state.range(0)));
  const ShipWorld& world = gate.race.ship.World();
  const int n = int(std::min(10.0, std::max(6.0, std::ceil(double(state.range(0)) / 150))));
  const ShipPoint& before = world.GetPrePoint(gate.gate);
  const ShipPoint& here = world.GetCurPoint(gate.gate);
  Physics3DManager physics;
  BusTraffic traffic;
  PhysicsSphere sphere = Physics3DManager::CreateSphereColObj(200);
  Matrix3D frame;
  for (auto _ : state) {
    Vector3D pos = gate.start;
    Vector3D sub{gate.vel.x / n, gate.vel.y / n, gate.vel.z / n};
    for (int i = 0; i < n; ++i) {
      pos.x += sub.x;
      pos.z += sub.z;
      physics.SetSphereColObj(sphere, pos, sub, frame, 1, 1, 1);
      physics.SphereInTriangleCheck(world.PhysRecords, before.physFirst, before.physCount, sphere);
      physics.SphereInTriangleCheck(world.PhysRecords, here.physFirst, here.physCount, sphere);
      traffic.UpdateBuseCollisions(world, gate.gate, physics, sphere);
      benchmark::DoNotOptimize(physics.ApplySphereCollision(sphere));
    }
  }
}
BENCHMARK(BM_CollisionPassesAtGate)->Arg(500)->Arg(1350)->Arg(3000)->Unit(benchmark::kMicrosecond);

// A whole race: the world loaded (decoded and taken), the countdown, the driver racing every
// lap to the finish.
void BM_WholeRace(benchmark::State& state) {
  int64_t steps = 0, racingSteps = 0, racingAllocs = 0;
  for (auto _ : state) {
    shiptest::LoadedRace race(EllipseWorld());
    std::vector<Vector3D> centres;
    for (const ShipPoint& p : race.ship.World().Points)
      centres.push_back({p.roadintmat[12], p.roadintmat[13], p.roadintmat[14]});
    racebot::RaceBot bot(centres);
    race.SkipCountdown();
    steps = ShipManager::kCountdownSteps;
    ShipBlock b = race.blocks.Ship();
    int64_t allocs = 0, counted = 0;
    while (b.RaceStat == ShipManager::kRacing && steps < 20000) {
      const racebot::Controls c = bot.Drive(b.ShipTrans, b.ShipVel, b.CurSection);
      race.blocks.Controls(c.DPad, c.TPad);
      const int64_t before = allocations::Count();
      race.ship.Step();
      const int64_t made = allocations::Count() - before;
      b.Read(*race.blocks.ship);
      ++steps;
      // The finishing step compresses the recording: the one step that allocates by design.
      if (steps > ShipManager::kCountdownSteps + 100 && b.RaceStat == ShipManager::kRacing) {
        allocs += made;
        ++counted;
      }
    }
    if (b.RaceStat != ShipManager::kFinished) state.SkipWithError("the driver did not finish");
    racingSteps = counted;
    racingAllocs = allocs;
  }
  state.counters["steps"] = double(steps);
  state.counters["allocs_per_step"] = double(racingAllocs) / double(racingSteps);
  bench::NameBaseline(state, "BM_StepAtGate/500");
}
BENCHMARK(BM_WholeRace)->Unit(benchmark::kMillisecond);

}  // namespace

KE_BENCHMARK_MAIN();
