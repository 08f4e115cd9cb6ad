#pragma once
// A colour transform: each channel becomes value * multiplier + offset, clamped to 0..255.
// Channels are straight (not premultiplied) 0..255 values; offsets are in the same units.

#include <algorithm>
#include <cstdint>

namespace plat {

struct ColorTransform {
  double redMul = 1, greenMul = 1, blueMul = 1, alphaMul = 1;
  double redOff = 0, greenOff = 0, blueOff = 0, alphaOff = 0;

  bool identity() const {
    return redMul == 1 && greenMul == 1 && blueMul == 1 && alphaMul == 1 && redOff == 0 &&
           greenOff == 0 && blueOff == 0 && alphaOff == 0;
  }
  // Touches only the colour channels (alpha multiplier and offset are 1 and 0).
  bool colourOnly() const { return alphaMul == 1 && alphaOff == 0; }

  // A node's transform applied after its parent's (the parent is the outer one).
  ColorTransform concat(const ColorTransform& inner) const {
    ColorTransform r;
    r.redMul = redMul * inner.redMul;
    r.greenMul = greenMul * inner.greenMul;
    r.blueMul = blueMul * inner.blueMul;
    r.alphaMul = alphaMul * inner.alphaMul;
    r.redOff = inner.redOff * redMul + redOff;
    r.greenOff = inner.greenOff * greenMul + greenOff;
    r.blueOff = inner.blueOff * blueMul + blueOff;
    r.alphaOff = inner.alphaOff * alphaMul + alphaOff;
    return r;
  }

  // Transforms one straight-alpha 0xAARRGGBB pixel.
  uint32_t apply(uint32_t argb) const {
    auto ch = [](double v) {
      return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5) & 0xFF;
    };
    uint32_t a = ch(((argb >> 24) & 0xFF) * alphaMul + alphaOff);
    uint32_t r = ch(((argb >> 16) & 0xFF) * redMul + redOff);
    uint32_t g = ch(((argb >> 8) & 0xFF) * greenMul + greenOff);
    uint32_t b = ch((argb & 0xFF) * blueMul + blueOff);
    return (a << 24) | (r << 16) | (g << 8) | b;
  }
};

}  // namespace plat
