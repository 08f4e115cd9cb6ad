/*
 * Checks a track against the game's limits and describes what it breaks. Violations runs the
 * checks in turn, all writing into one Report that ends their loops once it is full; the geometry
 * is examined only with three points or more and no non-finite coordinate found. Points form a
 * closed loop, so the last segment leads back to point 0. Clearance is measured on the ground
 * plane, while spacing and turns include height.
 */
#include "TrackRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "PlanePoint.h"

namespace gameserver {

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

struct Vec3 {
  double x, y, z;
  Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  double dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
  double length() const { return std::sqrt(dot(*this)); }
};

// Wraps past the end, so callers write i + n - 1 for the previous point; i - 1 would underflow at
// 0.
Vec3 At(const std::vector<TrackPoint>& p, size_t i) {
  const TrackPoint& t = p[i % p.size()];
  return {t.x, t.y, t.z};
}

PlanePoint Ground(const TrackPoint& p) { return {p.x, p.z}; }

double PointToSegment(PlanePoint p, PlanePoint a, PlanePoint b) {
  const PlanePoint ab = b - a;
  const double len2 = ab.dot(ab);
  // t is the nearest place along ab, clamped to its ends: for a (0, 0), b (10, 0) and p (13, 4) it
  // is 1.3, cut to 1, and the distance is 5. A segment of no length counts as the point a.
  const double t = len2 > 0 ? std::clamp((p - a).dot(ab) / len2, 0.0, 1.0) : 0.0;
  return (p - (a + ab * t)).length();
}

double SegmentDistance(PlanePoint a0, PlanePoint a1, PlanePoint b0, PlanePoint b1) {
  const double d1 = (b1 - b0).cross(a0 - b0), d2 = (b1 - b0).cross(a1 - b0);
  const double d3 = (a1 - a0).cross(b0 - a0), d4 = (a1 - a0).cross(b1 - a0);
  // Strictly opposite signs on both segments mean they cross. Segments that only touch give a zero
  // product and fall through to the end distances, one of which is then 0.
  if (d1 * d2 < 0 && d3 * d4 < 0) return 0;
  return std::min({PointToSegment(a0, b0, b1), PointToSegment(a1, b0, b1),
                   PointToSegment(b0, a0, a1), PointToSegment(b1, a0, a1)});
}

// The turn from the previous segment's direction into this point's, signed as the game signs it:
// negative for a turn towards +x of the driver, i.e. clockwise seen from above.
double SignedTurnDegrees(Vec3 previous, Vec3 current) {
  // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp. Both
  // directions must have a length.
  const double cosine =
      std::clamp(previous.dot(current) / (previous.length() * current.length()), -1.0, 1.0);
  const double angle = std::acos(cosine) * kDegrees;
  // The y part of the cross product: driving along +z and turning to +x gives 1, so the angle
  // becomes -90.
  const double upward = previous.z * current.x - previous.x * current.z;
  return upward > 0 ? -angle : angle;
}

class Report {
 public:
  Report(std::vector<std::string>& out, size_t max) : out_(out), max_(max) {}
  void add(const std::string& text) {
    if (out_.size() < max_) out_.push_back(text);
  }
  bool full() const { return out_.size() >= max_; }

 private:
  std::vector<std::string>& out_;
  size_t max_;
};

std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", v);
  return text;
}

void CheckTable(const Track& track, Report& report) {
  if (track.randomTable.size() != TrackRules::kRandomCount)
    report.add("random table has " + std::to_string(track.randomTable.size()) + " entries");
  for (size_t i = 0; i < track.randomTable.size(); ++i) {
    const int v = track.randomTable[i];
    if (v < 0 || v > TrackRules::kRandomMax) {
      report.add("random entry " + std::to_string(i) + " is " + std::to_string(v));
      // One bad entry condemns the table, so the others are not allowed to crowd the report.
      break;
    }
  }
}

bool CheckPlaces(const std::vector<TrackPoint>& points, Report& report) {
  const double low = TrackRules::kEdgeMargin, high = TrackRules::kSquare - TrackRules::kEdgeMargin;
  bool finite = true;
  for (size_t i = 0; i < points.size() && !report.full(); ++i) {
    const TrackPoint& p = points[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      report.add("point " + std::to_string(i) + " is not finite");
      finite = false;
      continue;
    }
    if (p.x < low || p.x > high || p.z < low || p.z > high)
      report.add("point " + std::to_string(i) + " (" + Num(p.x) + ", " + Num(p.z) +
                 ") is outside the square's inner " + Num(low) + ".." + Num(high));
    if (p.y < 0 || p.y > TrackRules::kMaxHeight)
      report.add("point " + std::to_string(i) + " has height " + Num(p.y));
  }
  return finite;
}

void CheckSegments(const std::vector<TrackPoint>& points, Report& report) {
  const size_t n = points.size();
  for (size_t i = 0; i < n && !report.full(); ++i) {
    const Vec3 d = At(points, i + 1) - At(points, i);
    const double length = d.length();
    if (length < TrackRules::kMinSpacing || length > TrackRules::kMaxSpacing)
      report.add("segment " + std::to_string(i) + " is " + Num(length) + " long");
    const double run = std::hypot(d.x, d.z);
    // Testing run first keeps a vertical segment out of the division. A rise of 0.05 over 1.15 is
    // about 0.043 and is reported.
    if (run == 0 || std::abs(d.y) / run > TrackRules::kMaxGrade)
      report.add("segment " + std::to_string(i) + " climbs " + Num(d.y) + " over " + Num(run));
    const Vec3 before = At(points, i) - At(points, i + n - 1);
    const double turn = std::abs(SignedTurnDegrees(before, d));
    if (turn > TrackRules::kMaxTurnDegrees)
      report.add("point " + std::to_string(i) + " turns " + Num(turn) + " degrees");
  }
}

void CheckBanking(const std::vector<TrackPoint>& points, Report& report) {
  const std::vector<double> banks = TrackRules::BankAngles(points);
  for (size_t i = 0; i < banks.size() && !report.full(); ++i) {
    if (std::abs(banks[i]) > TrackRules::kMaxBankDegrees)
      report.add("point " + std::to_string(i) + " banks " + Num(banks[i]) + " degrees");
  }
}

// Segments swept in the order of their middles' x: only those whose middles are within reach
// of each other across x can be too close, which keeps a track of 2000 points to some ten
// thousand pairs.
void CheckClearance(const std::vector<TrackPoint>& points, Report& report) {
  const size_t n = points.size();
  // along[i] is the distance from point 0 to the start of segment i, so along[n] is the whole
  // loop.
  std::vector<double> along(n + 1, 0);
  std::vector<double> lengths(n);
  std::vector<PlanePoint> middles(n);
  double longest = 0;
  for (size_t i = 0; i < n; ++i) {
    lengths[i] = (At(points, i + 1) - At(points, i)).length();
    along[i + 1] = along[i] + lengths[i];
    middles[i] = (Ground(points[i]) + Ground(points[(i + 1) % n])) * 0.5;
    longest = std::max(longest, lengths[i]);
  }
  const double loop = along[n];
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return middles[a].x < middles[b].x; });
  // Segments closer than kMinClearance have middles no further apart than that plus half of each
  // length, hence at most plus the longest. With a longest of 1.2, reach is 33.2, and the sorted
  // order lets the inner loop stop at the first middle beyond it.
  const double reach = TrackRules::kMinClearance + longest;
  for (size_t k = 0; k < n && !report.full(); ++k) {
    for (size_t m = k + 1; m < n && middles[order[m]].x - middles[order[k]].x < reach; ++m) {
      const size_t i = std::min(order[k], order[m]), j = std::max(order[k], order[m]);
      const double apart = along[j] - along[i];
      // Consecutive road is close by nature. On a loop of 1000, segments at 10 and 980 are 970
      // apart one way but 30 the other, so the pair is skipped.
      if (std::min(apart, loop - apart) < TrackRules::kNeighbourhood) continue;
      const PlanePoint gap = middles[j] - middles[i];
      const double within = TrackRules::kMinClearance + (lengths[i] + lengths[j]) / 2;
      // The same bound, now in both directions and with this pair's own lengths, compared as
      // squares; only pairs inside it need the exact distance.
      if (gap.dot(gap) >= within * within) continue;
      const double distance = SegmentDistance(Ground(points[i]), Ground(points[(i + 1) % n]),
                                              Ground(points[j]), Ground(points[(j + 1) % n]));
      if (distance < TrackRules::kMinClearance) {
        report.add("segments " + std::to_string(i) + " and " + std::to_string(j) + " are " +
                   Num(distance) + " apart");
        // Leaves the inner loop only: this segment has its report, and the sweep goes on with the
        // next.
        break;
      }
    }
  }
}

}  // namespace

std::vector<double> TrackRules::BankAngles(const std::vector<TrackPoint>& points) {
  const size_t n = points.size();
  if (n < 2) return std::vector<double>(n, 0.0);
  std::vector<double> turns(n);
  for (size_t i = 0; i < n; ++i) {
    turns[i] =
        SignedTurnDegrees(At(points, i) - At(points, i + n - 1), At(points, i + 1) - At(points, i));
  }
  auto sum = [&](size_t i, int from, int to) {
    double s = 0;
    for (int k = from; k <= to; ++k) {
      const long index = static_cast<long>(i) + k;
      // % keeps the sign of a negative index, so n is added and % taken again: with n = 100, i = 5
      // and k = -20, -15 becomes 85.
      const long wrapped =
          ((index % static_cast<long>(n)) + static_cast<long>(n)) % static_cast<long>(n);
      s += turns[static_cast<size_t>(wrapped)];
    }
    return s;
  };
  std::vector<double> banks(n);
  for (size_t i = 0; i < n; ++i) {
    // The windows hold 40, 20 and 10 turns, 70 in all, so a steady turn of t degrees gives 5t, and
    // the nearest turns weigh most by counting three times. An arc of radius 30 at spacing 1.15
    // turns about 2.2 degrees a point and banks about 11.
    const double value = 5 * (sum(i, -20, 19) + sum(i, -10, 9) + sum(i, -5, 4)) / 70;
    // The cap acts on positive values only: a steady 2.4 degrees gives 11 one way and -12 the
    // other.
    banks[i] = std::min(value, 11.0);
  }
  return banks;
}

std::vector<std::string> TrackRules::Violations(const Track& track, size_t maxReported) {
  std::vector<std::string> out;
  // With room for no text, a broken track would return an empty list and read as drivable, so at
  // least one is kept.
  Report report(out, std::max<size_t>(maxReported, 1));
  const size_t n = track.points.size();
  if (n < kMinPoints || n > kMaxPoints || n % kPointMultiple != 0)
    report.add("track has " + std::to_string(n) + " points");
  CheckTable(track, report);
  if (n < 3 || !CheckPlaces(track.points, report)) return out;
  CheckSegments(track.points, report);
  CheckBanking(track.points, report);
  CheckClearance(track.points, report);
  return out;
}

}  // namespace gameserver
