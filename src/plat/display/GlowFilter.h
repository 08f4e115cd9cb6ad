#pragma once
// The glow filter shared by display nodes and bitmaps: a blurred, coloured copy of the alpha
// channel drawn around (outer) or inside (inner) the shape, optionally without the shape itself.

#include <cstdint>

namespace plat {

struct GlowFilter {
  uint32_t color = 0xFF0000;  // 0xRRGGBB
  double alpha = 1;           // 0..1
  double blurX = 6;           // box width in pixels of the blur, per axis
  double blurY = 6;
  double strength = 2;        // multiplies the blurred alpha (clamped to 1), 0..255
  int quality = 1;            // number of box-blur passes (1..3; 3 approximates a Gaussian)
  bool inner = false;
  bool knockout = false;

  // How far an outer glow reaches beyond the shape, per side.
  double reachX() const { return blurX * 0.5 * (quality < 1 ? 1 : quality); }
  double reachY() const { return blurY * 0.5 * (quality < 1 ? 1 : quality); }
};

// Applies the glow in place to premultiplied 0xAARRGGBB pixels (Cairo's ARGB32 layout; `stride` in
// pixels). The caller leaves room around the shape for an outer glow (reachX/reachY).
void ApplyGlow(uint32_t* premultiplied, int width, int height, int stride, const GlowFilter& f);

}  // namespace plat
