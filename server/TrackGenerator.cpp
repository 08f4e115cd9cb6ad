/*
 * Builds a track from a seed by trying up to kAttempts candidates and returning the first that
 * TrackRules accepts. Each attempt takes its corners, radii, heights and random table from one
 * SeededRandom, so the order of the draws is part of the result: moving, adding or dropping one
 * changes the track a seed gives.
 */
#include "TrackGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "GridLoop.h"
#include "RoundedPath.h"
#include "SeededRandom.h"
#include "TrackRules.h"

namespace gameserver {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

double Quantized(double v) {
  return std::round(v / TrackGenerator::kQuantum) * TrackGenerator::kQuantum;
}

// Radii drawn at random, each no more than half of either edge at its corner, so the arcs of two
// neighbouring corners always fit (grid cells make every edge at least 64 long).
std::vector<double> Radii(const std::vector<PlanePoint>& corners, SeededRandom& random) {
  const size_t n = corners.size();
  std::vector<double> radii;
  for (size_t i = 0; i < n; ++i) {
    const double before = (corners[i] - corners[(i + n - 1) % n]).length();
    const double after = (corners[(i + 1) % n] - corners[i]).length();
    const double r = random.between(TrackGenerator::kMinRadius, TrackGenerator::kMaxRadius);
    // Between edges of 64 and 100, a draw of 46 is cut to 32.
    radii.push_back(std::min({r, before / 2, after / 2}));
  }
  return radii;
}

// Two slow waves round the loop: at most 2 track units (30 m) high, never below the ground, and
// far flatter than the grade limit.
class Heights {
 public:
  // Members are initialised in the order they are declared, not the order listed here, so
  // reordering the fields would reorder the draws.
  explicit Heights(SeededRandom& random)
      : low_(random.between(0, 1.5)),
        lowWaves_(1 + static_cast<int>(random.below(2))),
        lowPhase_(random.between(0, kTwoPi)),
        high_(random.between(0, 0.5)),
        highWaves_(3 + static_cast<int>(random.below(2))),
        highPhase_(random.between(0, kTwoPi)) {}

  // Each wave stays between 0 and its own height, and its whole number of cycles makes fraction 1
  // meet fraction 0 without a step.
  double at(double fraction) const {
    return low_ * (1 - std::cos(kTwoPi * lowWaves_ * fraction + lowPhase_)) / 2 +
           high_ * (1 - std::cos(kTwoPi * highWaves_ * fraction + highPhase_)) / 2;
  }

 private:
  double low_;
  int lowWaves_;
  double lowPhase_;
  double high_;
  int highWaves_;
  double highPhase_;
};

}  // namespace

bool TrackGenerator::Attempt(uint64_t seed, Track& out) {
  SeededRandom random(seed);
  std::vector<PlanePoint> corners = GridLoop::Make(random);
  if (random.coin()) std::reverse(corners.begin(), corners.end());
  const RoundedPath path(corners, Radii(corners, random));
  const Heights heights(random);

  const double length = path.length();
  // Rounding to a multiple of 4 shifts the real spacing slightly from kSpacing: a length of 1000
  // gives 217.4, so 217 * 4 = 868 points about 1.152 apart.
  const size_t count =
      TrackRules::kPointMultiple *
      static_cast<size_t>(std::lround(length / kSpacing / TrackRules::kPointMultiple));
  if (count < kMinPoints || count > TrackRules::kMaxPoints) return false;

  const double start = path.middleOfLongestStraight();
  out.points.clear();
  for (size_t i = 0; i < count; ++i) {
    // Stays below 1, so the first point is not repeated at the end; the loop closes from the last
    // point to the first.
    const double fraction = static_cast<double>(i) / static_cast<double>(count);
    const PlanePoint p = path.at(start + fraction * length);
    out.points.push_back({Quantized(p.x), Quantized(heights.at(fraction)), Quantized(p.z)});
  }
  out.randomTable.clear();
  for (size_t i = 0; i < TrackRules::kRandomCount; ++i)
    out.randomTable.push_back(static_cast<int>(random.below(TrackRules::kRandomMax + 1)));
  return true;
}

Track TrackGenerator::Generate(uint64_t seed) {
  Track track;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (!Attempt(SeededRandom::Mix(seed, static_cast<uint64_t>(attempt)), track)) continue;
    // One violation is enough to drop a candidate, so the report is capped at 1 and the checks'
    // loops end early.
    if (TrackRules::Violations(track, 1).empty()) return track;
  }
  throw std::runtime_error("no drivable track for seed " + std::to_string(seed));
}

}  // namespace gameserver
