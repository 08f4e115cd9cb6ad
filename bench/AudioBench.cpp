// The mixer's cost: one second of audio from 8 clip channels and 2 generated streams, rendered
// as an output would take it (the streams' producers copy blocks from a buffer, as the sound
// stream does). Reported as CPU time per second of audio and as percent of one core (the goal
// is under 1 %).
//   BM_MixEightClipsTwoStreams against BM_CopyTenSourcesBaseline: a plain copy of the same ten
//     seconds of frames into one output, the least any mix of them has to touch.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "BaselineReporter.h"
#include "plat/audio/AudioClip.h"
#include "plat/audio/Mixer.h"
#include "plat/loop/Loop.h"

namespace {

constexpr size_t kSecond = 44100;
constexpr int kClips = 8;
constexpr int kStreams = 2;

std::vector<float> Tone(double hz, size_t frames) {
  std::vector<float> s(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    s[2 * i] = static_cast<float>(0.1 * std::sin(6.283185307179586 * hz * double(i) / kSecond));
    s[2 * i + 1] = s[2 * i] * 0.5f;
  }
  return s;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Each iteration renders one second of audio: CPU seconds per iteration, as percent of a core.
void ReportCorePercent(benchmark::State& state, double cpuSeconds) {
  if (state.iterations() > 0)
    state.counters["core_pct"] = 100.0 * cpuSeconds / static_cast<double>(state.iterations());
}

void BM_MixEightClipsTwoStreams(benchmark::State& state) {
  plat::Loop loop(plat::Loop::Clock::Virtual);
  plat::Mixer mixer(loop, plat::Mixer::Output::Offline);
  for (int i = 0; i < kClips; ++i) {
    // Long repeats: the channels play for the whole run.
    mixer.play(plat::AudioClip::FromSamples(Tone(220.0 * (i + 1), kSecond + 1000 * i)), 0, 1 << 30,
               {0.1 + 0.1 * i, -0.8 + 0.2 * i});
  }
  const std::vector<float> buffer = Tone(330, kSecond);
  for (int i = 0; i < kStreams; ++i) {
    auto pos = std::make_shared<size_t>(0);
    mixer.playGenerated(
        [&buffer, pos](std::vector<float>& block) {
          constexpr size_t kBlock = 2048;
          if (*pos + kBlock > kSecond) *pos = 0;
          block.insert(block.end(), buffer.begin() + *pos * 2,
                       buffer.begin() + (*pos + kBlock) * 2);
          *pos += kBlock;
        },
        {0.5, 0});
  }
  std::vector<float> out(kSecond * 2);
  const double cpu0 = ThreadCpuSeconds();
  for (auto _ : state) {
    mixer.render(out.data(), kSecond);
    benchmark::DoNotOptimize(out.data());
  }
  ReportCorePercent(state, ThreadCpuSeconds() - cpu0);
  if (mixer.underruns() != 0) state.SkipWithError("the streams ran dry");
  bench::NameBaseline(state, "BM_CopyTenSourcesBaseline");
}
BENCHMARK(BM_MixEightClipsTwoStreams)->Unit(benchmark::kMicrosecond);

void BM_CopyTenSourcesBaseline(benchmark::State& state) {
  std::vector<std::vector<float>> sources;
  for (int i = 0; i < kClips + kStreams; ++i) sources.push_back(Tone(110.0 * (i + 1), kSecond));
  std::vector<float> out(kSecond * 2);
  const double cpu0 = ThreadCpuSeconds();
  for (auto _ : state) {
    for (const std::vector<float>& s : sources) {
      std::memcpy(out.data(), s.data(), s.size() * sizeof(float));
      benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(out.data());
  }
  ReportCorePercent(state, ThreadCpuSeconds() - cpu0);
}
BENCHMARK(BM_CopyTenSourcesBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

KE_BENCHMARK_MAIN();
