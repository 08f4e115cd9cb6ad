#include "plat/display/DamageArea.h"

#include <algorithm>
#include <limits>

namespace plat {
namespace {

// The area a merged rectangle covers that neither of the two did: what merging costs in pixels
// drawn for nothing. Both are not empty (parts never are); it runs for every pair of parts, so
// without branches.
int64_t Waste(const DamageRect& p, const DamageRect& q) {
  int64_t unitedW = std::max(p.x1, q.x1) - std::min(p.x0, q.x0);
  int64_t unitedH = std::max(p.y1, q.y1) - std::min(p.y0, q.y0);
  int64_t bothW = std::max(0, std::min(p.x1, q.x1) - std::max(p.x0, q.x0));
  int64_t bothH = std::max(0, std::min(p.y1, q.y1) - std::max(p.y0, q.y0));
  int64_t pArea = int64_t{p.x1 - p.x0} * (p.y1 - p.y0);
  int64_t qArea = int64_t{q.x1 - q.x0} * (q.y1 - q.y0);
  return unitedW * unitedH - pArea - qArea + bothW * bothH;
}

}  // namespace

DamageRect DamageRect::united(const DamageRect& o) const {
  if (o.empty()) return *this;
  if (empty()) return o;
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

DamageArea::DamageArea(size_t maxParts) : maxParts_(std::max<size_t>(1, maxParts)) {}

void DamageArea::assignAll(int w, int h) {
  parts_.clear();
  box_ = {0, 0, w, h};
  if (!box_.empty()) parts_.push_back(box_);
}

void DamageArea::assign(std::vector<DamageRect> areas) {
  parts_.clear();
  box_ = {};
  // In reading order, neighbours on the stage come one after another and merge early.
  std::sort(areas.begin(), areas.end(), [](const DamageRect& a, const DamageRect& b) {
    return a.y0 != b.y0 ? a.y0 < b.y0 : a.x0 < b.x0;
  });
  for (const DamageRect& d : areas) {
    if (d.empty()) continue;
    box_ = box_.united(d);
    insert(d);
  }
  // Parts that fill most of their bounding box are drawn faster as that one box: every part
  // costs a clip edge, an upload and a blend of its own.
  int64_t covered = 0;
  for (const DamageRect& p : parts_) covered += p.area();
  if (parts_.size() > 1 && covered * 3 >= box_.area() * 2) parts_.assign(1, box_);
}

void DamageArea::insert(const DamageRect& d) {
  size_t best = parts_.size();
  int64_t bestWaste = std::numeric_limits<int64_t>::max();
  for (size_t i = 0; i < parts_.size(); ++i) {
    if (parts_[i].contains(d)) return;
    int64_t w = Waste(parts_[i], d);
    if (w < bestWaste) {
      bestWaste = w;
      best = i;
    }
  }
  // Next to a part, an area joins it at once when that draws no more for nothing than the area
  // itself: merging it later would cost about the same and take longer.
  if (best < parts_.size() && bestWaste <= d.area()) {
    parts_[best] = parts_[best].united(d);
    return;
  }
  parts_.push_back(d);
  if (parts_.size() > maxParts_) mergeCheapestPairs();
}

void DamageArea::mergeCheapestPairs() {
  // Each part's cheapest partner, then the cheapest of those pairs merged, each part at most once
  // per round, until a quarter of the room is free again: one search serves many insertions.
  struct Pair {
    int64_t waste;
    size_t i, j;
  };
  std::vector<Pair> pairs;
  pairs.reserve(parts_.size());
  for (size_t i = 0; i < parts_.size(); ++i) {
    Pair best{std::numeric_limits<int64_t>::max(), i, i};
    for (size_t j = 0; j < parts_.size(); ++j) {
      if (j == i) continue;
      int64_t w = Waste(parts_[i], parts_[j]);
      if (w < best.waste) best = {w, i, j};
    }
    if (best.j != i) pairs.push_back(best);
  }
  std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
    return a.waste != b.waste ? a.waste < b.waste : a.i < b.i;
  });
  size_t target = std::max<size_t>(1, maxParts_ * 3 / 4);
  std::vector<char> gone(parts_.size(), 0), merged(parts_.size(), 0);
  size_t count = parts_.size();
  for (const Pair& p : pairs) {
    if (count <= target) break;
    if (gone[p.i] || gone[p.j] || merged[p.i] || merged[p.j]) continue;
    parts_[p.i] = parts_[p.i].united(parts_[p.j]);
    gone[p.j] = 1;
    merged[p.i] = 1;
    --count;
  }
  size_t out = 0;
  for (size_t i = 0; i < parts_.size(); ++i) {
    if (!gone[i]) parts_[out++] = parts_[i];
  }
  parts_.resize(out);
}

bool DamageArea::touches(const Rect& r, double margin) const {
  if (r.empty()) return false;
  auto meets = [&r, margin](const DamageRect& p) {
    return r.x < p.x1 + margin && r.right() > p.x0 - margin && r.y < p.y1 + margin &&
           r.bottom() > p.y0 - margin;
  };
  if (!meets(box_)) return false;
  for (const DamageRect& p : parts_) {
    if (meets(p)) return true;
  }
  return false;
}

}  // namespace plat
