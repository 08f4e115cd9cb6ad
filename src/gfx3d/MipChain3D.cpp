#include "gfx3d/MipChain3D.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kEncodeSteps = 16384;

struct SrgbTables {
  float decode[256];                // sRGB byte -> linear 0..1
  uint8_t encode[kEncodeSteps + 1];  // linear 0..1 in steps -> sRGB byte
  SrgbTables() {
    for (int i = 0; i < 256; ++i) {
      double c = i / 255.0;
      decode[i] = float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    for (int i = 0; i <= kEncodeSteps; ++i) {
      double l = double(i) / kEncodeSteps;
      double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
      encode[i] = uint8_t(std::clamp(std::lround(c * 255), 0L, 255L));
    }
  }
};

const SrgbTables& Tables() {
  static const SrgbTables t;  // immutable after first use
  return t;
}

// A pixel in linear light, colour premultiplied by alpha.
struct Linear {
  float r, g, b, a;
};

uint32_t Encode(const Linear& p, const SrgbTables& t) {
  if (p.a <= 0) return 0;
  float a = std::min(p.a, 1.0f);
  float inv = 1.0f / p.a;
  auto channel = [&](float premul) {
    float straight = std::clamp(premul * inv, 0.0f, 1.0f);
    uint32_t c = t.encode[int(straight * kEncodeSteps + 0.5f)];
    return uint32_t(float(c) * a + 0.5f);  // premultiplied again, in the stored encoding
  };
  uint32_t a8 = uint32_t(a * 255 + 0.5f);
  return a8 << 24 | channel(p.r) << 16 | channel(p.g) << 8 | channel(p.b);
}

// c * a / 255 rounded to nearest, exactly, without a division.
inline uint32_t MulDiv255(uint32_t c, uint32_t a) {
  uint32_t v = c * a + 128;
  return (v + (v >> 8)) >> 8;
}

}  // namespace

uint32_t MipChain3D::Premultiply(uint32_t argb) {
  uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  return a << 24 | MulDiv255((argb >> 16) & 255, a) << 16 | MulDiv255((argb >> 8) & 255, a) << 8 |
         MulDiv255(argb & 255, a);
}

namespace {

constexpr int kChunkPixels = 1 << 18;

// Runs work(first, end) over row bands of [0, count): on the helpers when there are any and the
// rows are enough to share, else here. Each row is worked out alone, so the outcome is the same.
void InBands(int count, plat::BandWorkers* workers, const std::function<void(int, int)>& work) {
  constexpr int kBandRows = 32;
  const int bands = (count + kBandRows - 1) / kBandRows;
  if (!workers || bands < 4) {
    work(0, count);
    return;
  }
  workers->run(bands, [&](int b) { work(b * kBandRows, std::min(count, (b + 1) * kBandRows)); });
}

}  // namespace

void MipChain3D::Build(int side, const uint32_t* src, int srcWidth, int srcHeight, int srcStride,
                       bool withMips, const Emit& emit, plat::BandWorkers* workers) {
  if (side <= 0) return;
  const SrgbTables& t = Tables();
  // Every level goes out a chunk of rows at a time through one small buffer: a large texture
  // then never needs a second full copy of itself, whose fresh memory costs more than the work.
  std::vector<uint32_t> chunk;
  auto inChunks = [&](int level, int s, const std::function<void(int, uint32_t*)>& row) {
    const int chunkRows = std::clamp(kChunkPixels / s, 1, s);
    chunk.resize(size_t(s) * size_t(chunkRows));
    for (int first = 0; first < s; first += chunkRows) {
      const int rows = std::min(chunkRows, s - first);
      InBands(rows, workers, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) row(first + r, chunk.data() + size_t(r) * size_t(s));
      });
      emit(level, s, first, rows, chunk.data());
    }
  };
  // The source placed at the top-left corner of the side x side texture, transparent elsewhere.
  const int cw = std::min(srcWidth, side), chh = std::min(srcHeight, side);
  inChunks(0, side, [&](int y, uint32_t* o) {
    int x = 0;
    if (y < chh) {
      const uint32_t* row = src + size_t(y) * size_t(srcStride);
      for (; x < cw; ++x) o[x] = Premultiply(row[x]);
    }
    std::fill(o + x, o + side, 0u);
  });
  if (!withMips || side == 1) return;

  // Level 1 straight from the 8-bit source, then each level from the one before.
  int s = side / 2;
  std::vector<Linear> level(size_t(s) * size_t(s));
  auto linear = [&t](uint32_t p, Linear& sum) {
    uint32_t a8 = p >> 24;
    if (a8 == 0) return;
    float a = float(a8) * (1.0f / 255.0f);
    sum.r += t.decode[(p >> 16) & 255] * a;
    sum.g += t.decode[(p >> 8) & 255] * a;
    sum.b += t.decode[p & 255] * a;
    sum.a += a;
  };
  InBands(s, workers, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      for (int x = 0; x < s; ++x) {
        Linear sum{0, 0, 0, 0};
        for (int k = 0; k < 4; ++k) {
          int sx = 2 * x + (k & 1), sy = 2 * y + (k >> 1);
          if (sx < srcWidth && sy < srcHeight)
            linear(src[size_t(sy) * size_t(srcStride) + size_t(sx)], sum);
        }
        level[size_t(y) * size_t(s) + size_t(x)] = {sum.r * 0.25f, sum.g * 0.25f,
                                                    sum.b * 0.25f, sum.a * 0.25f};
      }
    }
  });
  for (int n = 1;; ++n) {
    inChunks(n, s, [&](int y, uint32_t* o) {
      const Linear* row = level.data() + size_t(y) * size_t(s);
      for (int x = 0; x < s; ++x) o[x] = Encode(row[x], t);
    });
    if (s == 1) break;
    int h = s / 2;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < h; ++x) {
        const Linear& a = level[size_t(2 * y) * size_t(s) + size_t(2 * x)];
        const Linear& b = level[size_t(2 * y) * size_t(s) + size_t(2 * x + 1)];
        const Linear& c = level[size_t(2 * y + 1) * size_t(s) + size_t(2 * x)];
        const Linear& d = level[size_t(2 * y + 1) * size_t(s) + size_t(2 * x + 1)];
        // Written in place: row y of the half level only reads rows 2y and 2y + 1 >= y.
        level[size_t(y) * size_t(h) + size_t(x)] = {(a.r + b.r + c.r + d.r) / 4,
                                                    (a.g + b.g + c.g + d.g) / 4,
                                                    (a.b + b.b + c.b + d.b) / 4,
                                                    (a.a + b.a + c.a + d.a) / 4};
      }
    }
    s = h;
  }
}
