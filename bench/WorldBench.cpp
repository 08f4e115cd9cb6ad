// The track world's generation at the largest track, 2000 points: LoadMap on the recording GPU
// facility (the CPU side alone) and on the headless GL ES context (Mesa's llvmpipe, buffers
// uploaded for real). Goal: the CPU part under 100 ms. Baselines in the same run: decoding and
// checking the track data with the point frames (no scene), and the recording run for the GL one.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BaselineReporter.h"
#include "TrackFixture.h"
#include "WorldAtlases.h"
#include "game/TrackData.h"
#include "game/TrackPoints.h"
#include "game/WorldBuilder.h"
#include "gfx3d/Gfx3DManager.h"
#include "gfx3d/MatTransPrograms.h"
#include "gfx3d/Texture3D.h"
#include "plat/display/GlContext.h"
#include "plat/gpu/GlesGpuLayer.h"
#include "plat/gpu/GpuRecording.h"
#include "plat/loop/Loop.h"

namespace {

const plat::BytesRef& Track2000() {
  static const plat::BytesRef track =
      trackfixture::TrackBytes(trackfixture::Ellipse(2000), trackfixture::RandomTable(3));
  return track;
}

WorldBuilder::Atlases Atlases(Gfx3DManager& manager) { return worldtest::MakeAtlases(manager); }

void Load(benchmark::State& state, Gfx3DManager& manager) {
  const WorldBuilder::Atlases atlases = Atlases(manager);
  size_t bytes = 0;
  for (auto _ : state) {
    plat::Bytes track = *Track2000();
    WorldBuilder world(manager, atlases);
    bytes = world.LoadMap(track)->size();
    state.PauseTiming();
    world.Dispose();
    manager.DeleteCGObjs();
    state.ResumeTiming();
  }
  state.counters["world_bytes"] = double(bytes);
}

void BM_TrackPoints2000(benchmark::State& state) {
  for (auto _ : state) {
    TrackData data = TrackData::Decode(*Track2000());
    TrackRandom random(data.random);
    TrackPoints points(data, random);
    benchmark::DoNotOptimize(points.TrackLen());
  }
}
BENCHMARK(BM_TrackPoints2000)->Unit(benchmark::kMillisecond);

void BM_LoadMap2000Recording(benchmark::State& state) {
  plat::Loop loop{plat::Loop::Clock::Virtual};
  plat::RecordingGpuLayer layer{loop};
  Gfx3DManager manager(layer, [] {});
  loop.runPending();
  Load(state, manager);
  bench::NameBaseline(state, "BM_TrackPoints2000");
}
BENCHMARK(BM_LoadMap2000Recording)->Unit(benchmark::kMillisecond);

void BM_LoadMap2000Llvmpipe(benchmark::State& state) {
  plat::Loop loop{plat::Loop::Clock::Virtual};
  std::unique_ptr<plat::GlContext> gl = plat::GlContext::CreateHeadless(64, 64);
  plat::GlesGpuLayer layer(loop, *gl);
  Gfx3DManager manager(layer, [] {});
  loop.runPending();
  manager.AddShader(MatTransPrograms::kMipMapId, MatTransPrograms::kVertex,
                    MatTransPrograms::kFragment);
  Load(state, manager);
  bench::NameBaseline(state, "BM_LoadMap2000Recording");
}
BENCHMARK(BM_LoadMap2000Llvmpipe)->Unit(benchmark::kMillisecond);

}  // namespace

KE_BENCHMARK_MAIN();
