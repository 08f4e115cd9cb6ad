/*
 * Checks bitmap sizes, guards pixel access and converts between straight and premultiplied alpha.
 * Both the sized constructor and FromPremultiplied() pass through CheckSize() before memory is
 * allocated. The whole-bitmap conversions apply the one-pixel functions row by row, stepping the
 * outside buffer by its stride and the bitmap by its width.
 */
#include "plat/Pixels.h"

#include <algorithm>

namespace plat {

void Pixels::CheckSize(int64_t width, int64_t height, const std::string& what) {
  if (width < 0 || height < 0) {
    throw PixelsError(what + ": negative size " + std::to_string(width) + "x" +
                      std::to_string(height));
  }
  // The sides are tested first, so the 64-bit product cannot overflow. 16384 x 4096 is just
  // allowed; 16384 x 4097 has legal sides but too many pixels.
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
    throw PixelsError(what + ": size " + std::to_string(width) + "x" + std::to_string(height) +
                      " is larger than allowed");
  }
}

Pixels::Pixels(int width, int height, uint32_t fill) {
  CheckSize(width, height, "bitmap");
  width_ = width;
  height_ = height;
  data_.assign(static_cast<size_t>(width) * height, fill);
}

uint32_t Pixels::get(int x, int y) const { return contains(x, y) ? at(x, y) : 0; }

void Pixels::set(int x, int y, uint32_t argb) {
  if (contains(x, y)) at(x, y) = argb;
}

void Pixels::fill(uint32_t argb) { std::fill(data_.begin(), data_.end(), argb); }

uint32_t Pixels::Premultiply(uint32_t argb) {
  uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  auto mul = [a](uint32_t c) {
    uint32_t t = c * a + 128;
    return (t + (t >> 8)) >> 8;  // exact rounding of c * a / 255
  };
  return (a << 24) | (mul((argb >> 16) & 0xFF) << 16) | (mul((argb >> 8) & 0xFF) << 8) |
         mul(argb & 0xFF);
}

// A round trip can lose precision: colour 200 at alpha 128 premultiplies to 100 and comes back as
// 199. At alpha 0 the colour is gone.
uint32_t Pixels::Unpremultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  // Adding a / 2 rounds to nearest. The clamp catches a colour above its alpha: 200 at alpha 100
  // works out to 510, which would spill into the neighbouring channel.
  auto div = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (div((p >> 16) & 0xFF) << 16) | (div((p >> 8) & 0xFF) << 8) | div(p & 0xFF);
}

void Pixels::toPremultiplied(uint32_t* dst, int stride) const {
  for (int y = 0; y < height_; ++y) {
    const uint32_t* src = data_.data() + static_cast<size_t>(y) * width_;
    uint32_t* row = dst + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width_; ++x) row[x] = Premultiply(src[x]);
  }
}

Pixels Pixels::FromPremultiplied(const uint32_t* src, int width, int height, int stride) {
  Pixels p(width, height);
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = src + static_cast<size_t>(y) * stride;
    uint32_t* out = p.data_.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) out[x] = Unpremultiply(row[x]);
  }
  return p;
}

}  // namespace plat
