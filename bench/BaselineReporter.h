#pragma once
// Every case names its baseline in its label, "baseline: NAME", NAME being the full run name of
// another case of the same program (as printed, e.g. "BM_Base/2/iterations:300"). After the runs
// the console shows each case's median real time beside its baseline's and their ratio; with
// --benchmark_repetitions the median of the repetitions stands for a case, without them its one
// run. scripts/bench reads the same labels from the JSON output.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace bench {

inline const std::string kBaselineLabel = "baseline: ";

inline void NameBaseline(benchmark::State& state, const std::string& runName) {
  state.SetLabel(kBaselineLabel + runName);
}

class BaselineReporter : public benchmark::ConsoleReporter {
 public:
  BaselineReporter() : benchmark::ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) Collect(run);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    PrintRatios();
  }

 private:
  struct Case {
    double seconds = 0;
    bool median = false;  // from the median aggregate, which no single run replaces
    std::string baseline;
  };

  void Collect(const Run& run) {
    if (run.error_occurred) return;
    const bool isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if (run.run_type == Run::RT_Aggregate && !isMedian) return;
    const std::string name = run.run_name.str();
    auto [it, fresh] = cases_.try_emplace(name);
    if (fresh) order_.push_back(name);
    Case& c = it->second;
    if (c.median && !isMedian) return;
    c.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    c.median = isMedian;
    if (run.report_label.rfind(kBaselineLabel, 0) == 0) {
      c.baseline = run.report_label.substr(kBaselineLabel.size());
    }
  }

  void PrintRatios() {
    std::ostream& out = GetOutputStream();
    char line[512];
    std::snprintf(line, sizeof line, "\n%-52s %12s  %-52s %12s %8s\n", "case", "median",
                  "baseline", "median", "ratio");
    out << line;
    for (const std::string& name : order_) {
      const Case& c = cases_[name];
      if (c.baseline.empty()) continue;
      auto base = cases_.find(c.baseline);
      if (base == cases_.end() || base->second.seconds <= 0) {
        std::snprintf(line, sizeof line, "%-52s %12s  %-52s %12s %8s\n", name.c_str(),
                      Time(c.seconds).c_str(), c.baseline.c_str(), "not run", "-");
      } else {
        std::snprintf(line, sizeof line, "%-52s %12s  %-52s %12s %7.2fx\n", name.c_str(),
                      Time(c.seconds).c_str(), c.baseline.c_str(),
                      Time(base->second.seconds).c_str(), c.seconds / base->second.seconds);
      }
      out << line;
    }
  }

  static std::string Time(double seconds) {
    char text[32];
    if (seconds >= 1e-3)
      std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
    else
      std::snprintf(text, sizeof text, "%.3f us", seconds * 1e6);
    return text;
  }

  std::map<std::string, Case> cases_;
  std::vector<std::string> order_;
};

}  // namespace bench

// The programs' main: Google Benchmark's own, with the ratios printed at the end.
#define KE_BENCHMARK_MAIN()                                               \
  int main(int argc, char** argv) {                                       \
    benchmark::Initialize(&argc, argv);                                   \
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;     \
    bench::BaselineReporter reporter;                                     \
    benchmark::RunSpecifiedBenchmarks(&reporter);                         \
    benchmark::Shutdown();                                                \
    return 0;                                                             \
  }
