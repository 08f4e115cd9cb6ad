#include "BackgroundPicture.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int kTile = 128;
constexpr int kPeriod = 32;  // divides the tile, so the stripes run on across tile edges
constexpr int kSamples = 4;  // per axis, for smooth stripe edges

struct Rgb {
  double r, g, b;
};

// The colour at a point of the stripe pattern (period kPeriod along x + y).
Rgb Stripe(double x, double y) {
  double t = std::fmod(x + y, kPeriod) / kPeriod;
  const Rgb dark{52, 60, 76}, light{64, 74, 92}, edge{82, 94, 116};
  if (t < 0.5) return dark;
  if (t < 0.5625) return edge;  // a fine bright line where the dark band ends
  return light;
}

}  // namespace

plat::Pixels MakeDefaultBackground() {
  plat::Pixels p(kTile, kTile);
  for (int y = 0; y < kTile; ++y) {
    for (int x = 0; x < kTile; ++x) {
      double r = 0, g = 0, b = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          Rgb c = Stripe(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
          r += c.r;
          g += c.g;
          b += c.b;
        }
      }
      constexpr double n = kSamples * kSamples;
      auto ch = [n](double v) { return static_cast<uint32_t>(std::lround(v / n)) & 0xFF; };
      p.at(x, y) = 0xFF000000u | (ch(r) << 16) | (ch(g) << 8) | ch(b);
    }
  }
  return p;
}
