/*
 * Turns the alpha channel into a glow in three steps: copy it into a float plane, blur the plane
 * with repeated box passes, then blend the coloured result with each pixel in place. The plane is
 * complete before any pixel is written, so the blur sees only the original shape. An inner glow
 * uses the same blur on inverted alpha.
 */
#include "plat/display/GlowFilter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace plat {
namespace {

// One box pass of radius r along rows or columns; samples beyond the edge count as `outside`.
void BoxPass(std::vector<float>& v, std::vector<float>& tmp, int w, int h, int r, bool rows,
             float outside) {
  if (r <= 0) return;
  int len = rows ? w : h, lines = rows ? h : w;
  float norm = 1.0f / static_cast<float>(2 * r + 1);
  tmp.assign(static_cast<size_t>(len), 0.0f);
  for (int line = 0; line < lines; ++line) {
    auto at = [&](int i) -> float& {
      return rows ? v[static_cast<size_t>(line) * w + i] : v[static_cast<size_t>(i) * w + line];
    };
    // A running sum makes the cost independent of r. For samples 1 1 0 0 with r = 1 and outside =
    // 0, the sums are 2, 2, 1, 0, each divided by 3. Results go to tmp because the sum still has
    // to subtract original values behind the current sample.
    float sum = outside * static_cast<float>(r);  // the window of sample 0 starts at -r
    for (int i = 0; i <= r; ++i) sum += i < len ? at(i) : outside;
    for (int i = 0; i < len; ++i) {
      tmp[static_cast<size_t>(i)] = sum * norm;
      int add = i + r + 1, drop = i - r;
      sum += add < len ? at(add) : outside;
      sum -= drop >= 0 ? at(drop) : outside;
    }
    for (int i = 0; i < len; ++i) at(i) = tmp[static_cast<size_t>(i)];
  }
}

void Blur(std::vector<float>& v, int w, int h, const GlowFilter& f, float outside) {
  std::vector<float> tmp;
  int passes = std::clamp(f.quality, 1, 3);
  // The radius is half the box width, rounded: a blurX of 6 gives radius 3 and a window of 7
  // samples, while anything below 1 leaves that axis unblurred.
  int rx = static_cast<int>(std::lround(std::clamp(f.blurX, 0.0, 255.0) / 2));
  int ry = static_cast<int>(std::lround(std::clamp(f.blurY, 0.0, 255.0) / 2));
  for (int p = 0; p < passes; ++p) {
    BoxPass(v, tmp, w, h, rx, true, outside);
    BoxPass(v, tmp, w, h, ry, false, outside);
  }
}

}  // namespace

void ApplyGlow(uint32_t* px, int w, int h, int stride, const GlowFilter& f) {
  if (!px || w <= 0 || h <= 0 || stride < w) return;
  size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::vector<float> a(n);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float sa = static_cast<float>(px[static_cast<size_t>(y) * stride + x] >> 24) / 255.0f;
      a[static_cast<size_t>(y) * w + x] = f.inner ? 1.0f - sa : sa;
    }
  }
  // Beyond the buffer is transparent: no shape for an outer glow, full glow for an inner one.
  Blur(a, w, h, f, f.inner ? 1.0f : 0.0f);
  float strength = static_cast<float>(std::clamp(f.strength, 0.0, 255.0));
  float alpha = static_cast<float>(std::clamp(f.alpha, 0.0, 1.0));
  float cr = static_cast<float>((f.color >> 16) & 0xFF), cg = static_cast<float>((f.color >> 8) & 0xFF),
        cb = static_cast<float>(f.color & 0xFF);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t& p = px[static_cast<size_t>(y) * stride + x];
      float sa = static_cast<float>(p >> 24) / 255.0f;
      float sr = static_cast<float>((p >> 16) & 0xFF), sg = static_cast<float>((p >> 8) & 0xFF),
            sb = static_cast<float>(p & 0xFF);
      // Strength is applied and capped before alpha: a blurred 0.6 with strength 2 is capped at 1,
      // and an alpha of 0.5 then gives 0.5.
      float g = std::min(1.0f, a[static_cast<size_t>(y) * w + x] * strength) * alpha;
      float ra, rr, rg, rb;
      if (!f.inner) {
        // The glow lies behind the shape; knocked out, only the part outside it stays.
        float k = g * (1.0f - sa);
        if (f.knockout) {
          ra = k * 255.0f, rr = cr * k, rg = cg * k, rb = cb * k;
        } else {
          // Source colours are already premultiplied, so they are added unscaled. With sa = 0.5
          // and g = 0.5, k is 0.25 and the alpha becomes 191.
          ra = sa * 255.0f + k * 255.0f, rr = sr + cr * k, rg = sg + cg * k, rb = sb + cb * k;
        }
      } else {
        // The glow lies on the shape, inside its edges only.
        if (f.knockout) {
          float k = g * sa;
          ra = k * 255.0f, rr = cr * k, rg = cg * k, rb = cb * k;
        } else {
          // Alpha stays as it was, so the shape's outline does not change; g only shifts the
          // colour from the source towards the glow.
          ra = sa * 255.0f;
          rr = cr * g * sa + sr * (1.0f - g);
          rg = cg * g * sa + sg * (1.0f - g);
          rb = cb * g * sa + sb * (1.0f - g);
        }
      }
      auto c8 = [](float v) { return static_cast<uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
      uint32_t A = c8(ra);
      // Capping each channel at A keeps the pixel valid as premultiplied, where no colour may
      // exceed alpha.
      p = (A << 24) | (std::min(c8(rr), A) << 16) | (std::min(c8(rg), A) << 8) | std::min(c8(rb), A);
    }
  }
}

}  // namespace plat
