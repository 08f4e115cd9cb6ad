#pragma once
// Operations on straight-alpha bitmaps. Pixel loops work on straight values directly; drawing with
// a matrix goes through Cairo (premultiplied) and writes back only the pixels it changed.

#include <cstdint>

#include "plat/ColorTransform.h"
#include "plat/Geometry2D.h"
#include "plat/display/GlowFilter.h"
#include "plat/Pixels.h"

namespace plat {

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  static PixelRect Of(const Pixels& p) { return {0, 0, p.width(), p.height()}; }
};

// Channel bits of an 0xAARRGGBB pixel.
enum class ColorChannel : uint32_t { Blue = 0, Green = 8, Red = 16, Alpha = 24 };

enum class Compare { Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };

// Draws src over target (blended by alpha), placed by m (src pixels -> target pixels), through
// the colour transform, bilinear when smooth; only inside `clip` (target pixels) when it is not
// empty. With `repeat` src tiles the whole target (or the clip). A matrix that cannot be inverted
// or holds a value that is not finite draws nothing.
void DrawPixels(Pixels& target, const Pixels& src, const Matrix2D& m = {}, bool smooth = false,
                const ColorTransform& ct = {}, Rect clip = {}, bool repeat = false);

// Draws src over target at the whole-pixel offset (dx, dy), unscaled, blended by alpha (the
// source-over of straight colours, rounded to nearest); what falls outside target is skipped. The
// plain per-pixel form of DrawPixels with a translation, for large pictures laid over others.
void BlendPixels(Pixels& target, const Pixels& src, int dx, int dy);

// Copies the rectangle of src to (dx, dy) in target, replacing (no blending); what falls outside
// either bitmap is skipped.
void CopyPixels(Pixels& target, const Pixels& src, PixelRect from, int dx, int dy);

// Sets every pixel of the rectangle (clipped to the bitmap) to argb.
void FillRect(Pixels& target, PixelRect r, uint32_t argb);

// For each pixel p of src's rectangle: when (p & mask) op (threshold & mask) holds, the target
// pixel at the same offset from (dx, dy) becomes `color`; otherwise it becomes p when copySource,
// else stays. Answers how many pixels met the test.
int Threshold(Pixels& target, const Pixels& src, PixelRect from, int dx, int dy, Compare op,
              uint32_t threshold, uint32_t color, uint32_t mask = 0xFFFFFFFFu,
              bool copySource = false);

// Copies one channel of src's rectangle into another channel of target at (dx, dy).
void CopyChannel(Pixels& target, const Pixels& src, PixelRect from, int dx, int dy,
                 ColorChannel source, ColorChannel dest);

// Applies the colour transform (multipliers and offsets on straight values) to the rectangle.
void TransformColors(Pixels& target, PixelRect r, const ColorTransform& ct);

// Applies a glow filter in place over the bitmap's own area (leave a margin for an outer glow).
void ApplyGlow(Pixels& target, const GlowFilter& f);

// A new transparent outW x outH bitmap with src turned by `degrees` about its centre, centred
// in the result.
Pixels RotatePixels(const Pixels& src, double degrees, int outW, int outH, bool smooth);

}  // namespace plat
