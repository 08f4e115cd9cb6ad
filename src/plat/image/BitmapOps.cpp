/*
 * Works on bitmaps of straight-alpha pixels along two paths. The copying, blending, threshold and
 * channel functions first trim their rectangle with ClipCopy and then loop over pixels directly,
 * while FillRect and TransformColors clamp the rectangle themselves. DrawPixels takes the Cairo
 * path, on a canvas limited to the area that DrawnArea computes, and RotatePixels is built on it.
 * ApplyGlow converts the whole bitmap to premultiplied form and back. No state is kept between
 * calls.
 */
#include "plat/image/BitmapOps.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "plat/image/PixelCanvas.h"
#include "plat/display/PixelsSurface.h"

namespace plat {
namespace {

// Clips a source rectangle and a destination point to both bitmaps; false when nothing is left.
bool ClipCopy(const Pixels& target, const Pixels& src, PixelRect& from, int& dx, int& dy) {
  // The source side goes first because trimming it moves the destination: from.x = -3, w = 10, dx
  // = 1 becomes x = 0, w = 7, dx = 4. The target side then only moves from.x forward, so it cannot
  // turn negative again.
  if (from.x < 0) { dx -= from.x; from.w += from.x; from.x = 0; }
  if (from.y < 0) { dy -= from.y; from.h += from.y; from.y = 0; }
  if (dx < 0) { from.x -= dx; from.w += dx; dx = 0; }
  if (dy < 0) { from.y -= dy; from.h += dy; dy = 0; }
  // Both origins are now at least 0, so only the far edges are left to limit. A width or height
  // that ends up zero or negative means nothing overlaps.
  from.w = std::min({from.w, src.width() - from.x, target.width() - dx});
  from.h = std::min({from.h, src.height() - from.y, target.height() - dy});
  return from.w > 0 && from.h > 0;
}

// The comparison is unsigned, so a pixel with alpha 0x80 or more ranks above one with a lower
// alpha instead of counting as negative.
bool Holds(Compare op, uint32_t a, uint32_t b) {
  switch (op) {
    case Compare::Less: return a < b;
    case Compare::LessEqual: return a <= b;
    case Compare::Greater: return a > b;
    case Compare::GreaterEqual: return a >= b;
    case Compare::Equal: return a == b;
    case Compare::NotEqual: return a != b;
  }
  return false;
}

// The whole pixels that a draw can reach: the placed picture (all of the target when it tiles),
// inside the clip, with a pixel to spare for the smoothing at its edges.
Rect DrawnArea(const Pixels& target, const Pixels& src, const Matrix2D& m, const Rect& clip,
               bool repeat) {
  Rect whole{0, 0, double(target.width()), double(target.height())};
  Rect area = repeat ? whole : m.applyToRect({0, 0, double(src.width()), double(src.height())});
  // An empty clip means no limit, not an empty area.
  if (!clip.empty()) area = area.intersected(clip);
  // This test has to precede the widening below, which would turn an empty area into one of a few
  // pixels.
  if (area.empty()) return {};
  // A span from 10.3 to 20.6 becomes 9 to 22. Cutting it to the target afterwards keeps the edges
  // whole numbers, so the casts to int in DrawPixels lose nothing.
  double l = std::floor(area.x) - 1, t = std::floor(area.y) - 1;
  double r = std::ceil(area.right()) + 1, b = std::ceil(area.bottom()) + 1;
  area = Rect{l, t, r - l, b - t}.intersected(whole);
  return area;
}

}  // namespace

void DrawPixels(Pixels& target, const Pixels& src, const Matrix2D& m, bool smooth,
                const ColorTransform& ct, Rect clip, bool repeat) {
  if (target.empty() || src.empty() || !m.invertible() || !std::isfinite(m.tx) ||
      !std::isfinite(m.ty))
    return;
  const Pixels* source = &src;
  Pixels transformed;
  // src is const, so the colours are changed in a copy. The copy lives at function scope because
  // the pattern made below draws from it.
  if (!ct.identity()) {
    transformed = src;
    TransformColors(transformed, PixelRect::Of(transformed), ct);
    source = &transformed;
  }
  Rect area = DrawnArea(target, *source, m, clip, repeat);
  if (area.empty()) return;
  PixelCanvas canvas(target, int(area.x), int(area.y), int(area.w), int(area.h));
  cairo_t* cr = canvas.cr();
  // The clip and the matrix are both given in target coordinates, not relative to the canvas area.
  if (!clip.empty()) {
    cairo_rectangle(cr, clip.x, clip.y, clip.w, clip.h);
    cairo_clip(cr);
  }
  cairo_pattern_t* pat = BitmapPattern(*source, m, repeat, smooth);
  // Cairo fixes a source to the transformation in force when it is set. Setting it before the
  // transform below keeps m, already given to the pattern, from being applied twice.
  cairo_set_source(cr, pat);
  if (repeat) {
    cairo_paint(cr);
  } else {
    // Painting only the picture's own quad keeps the edges of a scaled picture exact.
    cairo_save(cr);
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_transform(cr, &cm);
    cairo_rectangle(cr, 0, 0, source->width(), source->height());
    // A Cairo path is not part of the saved state, so the transformed quad survives the restore
    // and is filled under the original transformation.
    cairo_restore(cr);
    cairo_fill(cr);
  }
  // This releases only the function's own reference; the context holds another for as long as the
  // pattern is its source.
  cairo_pattern_destroy(pat);
}

namespace {

// One source-over of straight colours: weights sa and da x (1 - sa) on the 0..255 x 255 scale.
uint32_t Over(uint32_t s, uint32_t d) {
  // The two early returns are exact results, and the second also keeps w above zero for the
  // divisions below.
  const uint32_t sa = s >> 24;
  if (sa == 255) return s;
  if (sa == 0) return d;
  // For s alpha 128 over an opaque d, ws = 32640, wd = 32385 and w = 65025, giving alpha 255; a
  // channel of 255 over 0 gives 128. The weights sum to at most 65025, so a channel sum stays
  // within 32 bits.
  const uint32_t ws = sa * 255, wd = (d >> 24) * (255 - sa);
  const uint32_t w = ws + wd;  // the result's alpha x 255
  auto channel = [&](int shift) {
    const uint32_t c = ((s >> shift) & 255) * ws + ((d >> shift) & 255) * wd;
    return ((c + w / 2) / w) << shift;
  };
  return ((w + 127) / 255) << 24 | channel(16) | channel(8) | channel(0);
}

}  // namespace

void BlendPixels(Pixels& target, const Pixels& src, int dx, int dy) {
  PixelRect from = PixelRect::Of(src);
  if (!ClipCopy(target, src, from, dx, dy)) return;
  for (int y = 0; y < from.h; ++y) {
    // The row number is widened to size_t before the multiplication, so the offset is not computed
    // in int.
    const uint32_t* s = src.data() + static_cast<size_t>(from.y + y) * src.width() + from.x;
    uint32_t* d = target.data() + static_cast<size_t>(dy + y) * target.width() + dx;
    for (int x = 0; x < from.w; ++x) d[x] = Over(s[x], d[x]);
  }
}

void CopyPixels(Pixels& target, const Pixels& src, PixelRect from, int dx, int dy) {
  if (!ClipCopy(target, src, from, dx, dy)) return;
  for (int y = 0; y < from.h; ++y) {
    const uint32_t* s = src.data() + static_cast<size_t>(from.y + y) * src.width() + from.x;
    std::copy(s, s + from.w, target.data() + static_cast<size_t>(dy + y) * target.width() + dx);
  }
}

void FillRect(Pixels& target, PixelRect r, uint32_t argb) {
  // A rectangle starting at x = -2 with width 5 covers columns 0 to 2. One wholly outside gives an
  // end at or before its start, and the loops do not run.
  int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
  int x1 = std::min(target.width(), r.x + r.w), y1 = std::min(target.height(), r.y + r.h);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) target.at(x, y) = argb;
  }
}

int Threshold(Pixels& target, const Pixels& src, PixelRect from, int dx, int dy, Compare op,
              uint32_t threshold, uint32_t color, uint32_t mask, bool copySource) {
  if (!ClipCopy(target, src, from, dx, dy)) return 0;
  int hits = 0;
  // The threshold is masked like the pixels. With mask 0xFF000000, Less and 0x80123456, t is
  // 0x80000000 and pixels with alpha below 128 match.
  uint32_t t = threshold & mask;
  for (int y = 0; y < from.h; ++y) {
    for (int x = 0; x < from.w; ++x) {
      uint32_t p = src.at(from.x + x, from.y + y);
      uint32_t& out = target.at(dx + x, dy + y);
      if (Holds(op, p & mask, t)) {
        // The mask affects only the test: color, or p below, replaces the whole pixel.
        out = color;
        ++hits;
      } else if (copySource) {
        out = p;
      }
    }
  }
  return hits;
}

void CopyChannel(Pixels& target, const Pixels& src, PixelRect from, int dx, int dy,
                 ColorChannel source, ColorChannel dest) {
  if (!ClipCopy(target, src, from, dx, dy)) return;
  uint32_t sShift = static_cast<uint32_t>(source), dShift = static_cast<uint32_t>(dest);
  // Reading src first row by row keeps a copy within one bitmap correct.
  std::vector<uint32_t> row(static_cast<size_t>(from.w));
  for (int y = 0; y < from.h; ++y) {
    for (int x = 0; x < from.w; ++x) row[x] = (src.at(from.x + x, from.y + y) >> sShift) & 0xFF;
    for (int x = 0; x < from.w; ++x) {
      uint32_t& out = target.at(dx + x, dy + y);
      // Clears the destination byte and puts the new one in, leaving the other three channels
      // alone. Red 0x80 copied to alpha turns 0xFF102030 into 0x80102030.
      out = (out & ~(0xFFu << dShift)) | (row[x] << dShift);
    }
  }
}

void TransformColors(Pixels& target, PixelRect r, const ColorTransform& ct) {
  if (ct.identity()) return;
  int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
  int x1 = std::min(target.width(), r.x + r.w), y1 = std::min(target.height(), r.y + r.h);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) target.at(x, y) = ct.apply(target.at(x, y));
  }
}

void ApplyGlow(Pixels& target, const GlowFilter& f) {
  if (target.empty()) return;
  std::vector<uint32_t> pre(static_cast<size_t>(target.width()) * target.height());
  target.toPremultiplied(pre.data(), target.width());
  // This is the overload for raw premultiplied buffers; the width passed a second time is the row
  // stride in pixels.
  ApplyGlow(pre.data(), target.width(), target.height(), target.width(), f);
  target = Pixels::FromPremultiplied(pre.data(), target.width(), target.height(), target.width());
}

Pixels RotatePixels(const Pixels& src, double degrees, int outW, int outH, bool smooth) {
  Pixels out(std::max(outW, 0), std::max(outH, 0));
  // The rightmost factor acts first: the centre of src moves to the origin, the turn happens
  // there, and the result moves to the centre of out. For a 40x20 src in a 60x60 result, (20, 10)
  // goes to (0, 0) and then to (30, 30).
  Matrix2D m = Matrix2D::translation(outW / 2.0, outH / 2.0) * Matrix2D::rotationDegrees(degrees) *
               Matrix2D::translation(-src.width() / 2.0, -src.height() / 2.0);
  DrawPixels(out, src, m, smooth);
  return out;
}

}  // namespace plat
