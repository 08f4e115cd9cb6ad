#include "game/GhostCurve.h"

#include <algorithm>
#include <cstddef>

namespace {

// Steps on either side of a step that the averaged curve takes in.
constexpr int kMeanReach = 5;

}  // namespace

std::optional<GhostCurve> GhostCurve::FromSteps(const std::vector<uint8_t>& steps) {
  if (steps.size() < 2) return std::nullopt;
  GhostCurve curve;
  curve.numframes = static_cast<int>(steps.size()) - 1;
  const size_t n = size_t(curve.numframes);

  // The recording's bytes are signed: a step can also take checkpoints back.
  curve.rawrec.resize(steps.size());
  double sum = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    sum += static_cast<int8_t>(steps[i]);
    curve.rawrec[i] = sum;
  }

  // Each run of equal progress rises linearly towards the value that ends it, so a ghost glides
  // between checkpoints instead of jumping from one to the next.
  curve.smtrec.resize(n);
  size_t a = 0;
  while (a < n) {
    const double v = curve.rawrec[a];
    size_t e = a + 1;
    while (e < n && curve.rawrec[e] == v) ++e;
    const double w = curve.rawrec[e];
    for (size_t t = a; t < e; ++t) {
      curve.smtrec[t] = v + (w - v) * double(t - a) / double(e - a);
    }
    a = e;
  }

  curve.recdata.resize(n);
  const int last = curve.numframes - 1;
  for (int t = 0; t <= last; ++t) {
    double total = 0;
    for (int k = t - kMeanReach; k <= t + kMeanReach; ++k) {
      total += curve.smtrec[size_t(std::clamp(k, 0, last))];
    }
    curve.recdata[size_t(t)] = total / (2 * kMeanReach + 1);
  }
  return curve;
}

double GhostCurve::ProgressAt(int frame) const {
  if (recdata.empty()) return 0;
  return recdata[size_t(std::clamp(frame, 0, numframes - 1))];
}
