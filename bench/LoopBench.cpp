// The loop's timers and the worker link's step word; each case against its baseline in the same
// run (the ratios are printed at the end).
//   BM_Timers / BM_TimersBaseline: 10,000 one-shot timers scheduled and fired, against a bare
//     ordered map of callbacks doing the same work.
//   BM_StepWordRoundTrip / BM_StepWordBaselineCondVar: main writes 1, the worker answers 0;
//     per-round-trip median and 99th percentile in microseconds; /2 waits 2 ms between rounds
//     in both, so the waiting thread sleeps before each one (the wake-up is then part of the
//     round trip).
//   BM_StepWordIdle / BM_StepWordIdleBaselineCondVar: CPU time the waiting thread uses while
//     nothing is written for 300 ms (the reported time; also as percent of one core).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "BaselineReporter.h"
#include "plat/loop/Loop.h"
#include "plat/loop/Worker.h"

namespace {

constexpr int kTimers = 10000;

void BM_Timers(benchmark::State& state) {
  int fired = 0;
  for (auto _ : state) {
    plat::Loop loop(plat::Loop::Clock::Virtual);
    for (int i = 0; i < kTimers; ++i) loop.setTimeout((i * 7919) % 1000, [&fired] { ++fired; });
    loop.advance(1000);
  }
  benchmark::DoNotOptimize(fired);
  state.SetItemsProcessed(state.iterations() * kTimers);
  bench::NameBaseline(state, "BM_TimersBaseline");
}
BENCHMARK(BM_Timers)->Unit(benchmark::kMicrosecond);

void BM_TimersBaseline(benchmark::State& state) {
  int fired = 0;
  for (auto _ : state) {
    std::multimap<double, std::function<void()>> timers;
    for (int i = 0; i < kTimers; ++i)
      timers.emplace((i * 7919) % 1000, [&fired] { ++fired; });
    while (!timers.empty()) {
      auto fn = std::move(timers.begin()->second);
      timers.erase(timers.begin());
      fn();
    }
  }
  benchmark::DoNotOptimize(fired);
  state.SetItemsProcessed(state.iterations() * kTimers);
}
BENCHMARK(BM_TimersBaseline)->Unit(benchmark::kMicrosecond);

void ReportRoundTrips(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[us.size() * 99 / 100];
}

// The worker runs the race's lockstep loop inside a message handler, as the ship simulation does.
// Argument: real milliseconds between rounds (0: back to back; a race paces them per frame, so
// the worker has gone to sleep by the time the next 1 comes).
void BM_StepWordRoundTrip(benchmark::State& state) {
  const auto gap = std::chrono::milliseconds(state.range(0));
  auto word = plat::StepWord::Make(0);
  auto go = plat::Channel::Make();
  plat::Worker worker([](plat::Worker& w) {
    auto in = w.getShared("Go").channel();
    in->listen(w.loop(), [&w](const plat::Shared&) {
      for (;;) {
        auto step = w.getShared("StepCheck").stepWord();
        if (!step) return;
        const int32_t v = step->waitWhile(0);
        if (v == 3 || step->interrupted()) return;
        if (v == 1) step->store(0);
      }
    });
  });
  worker.setShared("StepCheck", word);
  worker.setShared("Go", go);
  worker.start();
  go->send(plat::Value(2));
  std::vector<double> us;
  for (auto _ : state) {
    if (gap.count() > 0) {
      state.PauseTiming();
      std::this_thread::sleep_for(gap);
      state.ResumeTiming();
    }
    const auto t0 = std::chrono::steady_clock::now();
    word->store(1);
    word->waitWhile(1);
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                     .count());
  }
  word->store(3);
  worker.terminate();
  ReportRoundTrips(state, us);
  bench::NameBaseline(state, "BM_StepWordBaselineCondVar/" + std::to_string(state.range(0)) +
                                 "/iterations:" + std::to_string(state.max_iterations));
}
BENCHMARK(BM_StepWordRoundTrip)->Arg(0)->Iterations(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepWordRoundTrip)->Arg(2)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_StepWordBaselineCondVar(benchmark::State& state) {
  std::mutex m;
  std::condition_variable cv;
  int word = 0;
  std::thread t([&] {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      cv.wait(lock, [&] { return word != 0; });
      if (word == 3) return;
      word = 0;
      cv.notify_all();
    }
  });
  const auto gap = std::chrono::milliseconds(state.range(0));
  std::vector<double> us;
  for (auto _ : state) {
    if (gap.count() > 0) {
      state.PauseTiming();
      std::this_thread::sleep_for(gap);
      state.ResumeTiming();
    }
    const auto t0 = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(m);
    word = 1;
    cv.notify_all();
    cv.wait(lock, [&] { return word == 0; });
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                     .count());
  }
  {
    std::lock_guard<std::mutex> lock(m);
    word = 3;
  }
  cv.notify_all();
  t.join();
  ReportRoundTrips(state, us);
}
BENCHMARK(BM_StepWordBaselineCondVar)->Arg(0)->Iterations(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepWordBaselineCondVar)->Arg(2)->Iterations(300)->Unit(benchmark::kMicrosecond);

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The idle cases report the waiting thread's CPU time as their time, so that the ratio compares
// what each costs while it waits.
void BM_StepWordIdle(benchmark::State& state) {
  constexpr int kIdleMs = 300;
  for (auto _ : state) {
    auto word = plat::StepWord::Make(0);
    double cpuMs = 0;
    std::thread t([&] {
      const double c0 = ThreadCpuMs();
      word->waitWhile(0);
      cpuMs = ThreadCpuMs() - c0;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMs));
    word->store(1);
    t.join();
    state.SetIterationTime(cpuMs / 1e3);
    state.counters["idle_cpu_pct"] = 100.0 * cpuMs / kIdleMs;
  }
  bench::NameBaseline(state, "BM_StepWordIdleBaselineCondVar/iterations:1/manual_time");
}
BENCHMARK(BM_StepWordIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StepWordIdleBaselineCondVar(benchmark::State& state) {
  constexpr int kIdleMs = 300;
  for (auto _ : state) {
    std::mutex m;
    std::condition_variable cv;
    int word = 0;
    double cpuMs = 0;
    std::thread t([&] {
      const double c0 = ThreadCpuMs();
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [&] { return word != 0; });
      cpuMs = ThreadCpuMs() - c0;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMs));
    {
      std::lock_guard<std::mutex> lock(m);
      word = 1;
    }
    cv.notify_all();
    t.join();
    state.SetIterationTime(cpuMs / 1e3);
    state.counters["idle_cpu_pct"] = 100.0 * cpuMs / kIdleMs;
  }
}
BENCHMARK(BM_StepWordIdleBaselineCondVar)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

KE_BENCHMARK_MAIN();
