#pragma once
// Cairo's premultiplied ARGB32 pixels shown over opaque black, as the bytes R, G, B, 255 that an
// RGBA texture holds, in GL's order of rows (bottom first): what GlContext::writeRgba takes.
// Premultiplied colour over black is the colour itself.

#include <bit>
#include <cstdint>
#include <cstring>

#include "plat/display/DamageArea.h"

namespace plat {

inline uint32_t OpaqueRgba(uint32_t argb) {
  if constexpr (std::endian::native == std::endian::little) {
    return 0xFF000000u | ((argb & 0xFFu) << 16) | (argb & 0xFF00u) | ((argb >> 16) & 0xFFu);
  } else {
    return (argb << 8) | 0xFFu;
  }
}

inline void ToOpaqueRgbaRow(const uint32_t* src, uint32_t* dst, int w) {
  int x = 0;
  // In blocks of a fixed size through a local copy, which the compiler turns into vector code.
  constexpr int kBlock = 8;
  for (; x + kBlock <= w; x += kBlock) {
    uint32_t block[kBlock];
    std::memcpy(block, src + x, sizeof block);
    for (uint32_t& p : block) p = OpaqueRgba(p);
    std::memcpy(dst + x, block, sizeof block);
  }
  for (; x < w; ++x) dst[x] = OpaqueRgba(src[x]);
}

// Rows `y0` up to `y1` (surface rows) of `part` of the surface's `pixels` (`stride` in pixels)
// into `rows`, which hold the whole part for writeRgba.
inline void ToOpaqueRgbaRows(const uint32_t* pixels, int stride, const DamageRect& part, int y0,
                             int y1, uint32_t* rows) {
  const int w = part.x1 - part.x0;
  for (int y = std::max(y0, part.y0); y < std::min(y1, part.y1); ++y) {
    ToOpaqueRgbaRow(pixels + static_cast<ptrdiff_t>(y) * stride + part.x0,
                    rows + static_cast<ptrdiff_t>(part.y1 - 1 - y) * w, w);
  }
}

}  // namespace plat
