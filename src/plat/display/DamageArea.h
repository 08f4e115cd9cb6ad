#pragma once
// The parts of the stage's surface to redraw in one frame: a few device-pixel rectangles that
// together hold every damaged area. Many small changes are merged where that costs least, so a
// swarm of small moving nodes redraws around the swarm, not the whole stage.

#include <cstdint>
#include <vector>

#include "plat/Geometry2D.h"

namespace plat {

struct DamageRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  int64_t area() const { return empty() ? 0 : int64_t{x1 - x0} * (y1 - y0); }
  bool contains(const DamageRect& o) const {
    return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1;
  }
  DamageRect united(const DamageRect& o) const;
};

class DamageArea {
 public:
  // At most `maxParts` rectangles are kept (at least 1).
  explicit DamageArea(size_t maxParts = 32);

  // Takes every area; empty ones are ignored. Replaces what was there.
  void assign(std::vector<DamageRect> areas);
  // The whole of w x h.
  void assignAll(int w, int h);

  const std::vector<DamageRect>& parts() const { return parts_; }
  const DamageRect& box() const { return box_; }  // bounding box of the parts
  bool empty() const { return parts_.empty(); }
  // Whether drawing that may touch `r` (device pixels) can leave pixels inside a part, with
  // `margin` of antialiased fringe around it.
  bool touches(const Rect& r, double margin) const;

 private:
  void insert(const DamageRect& d);
  void mergeCheapestPairs();
  size_t maxParts_;
  std::vector<DamageRect> parts_;
  DamageRect box_;
};

}  // namespace plat
