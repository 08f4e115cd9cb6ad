#include "TileNoise.h"

#include <cmath>
#include <initializer_list>

namespace pictures {
namespace {

// Sixteen unit gradients at equal angles: a table rather than sin/cos per lattice point.
struct Gradients {
  double x[16], y[16];
  Gradients() {
    for (int i = 0; i < 16; ++i) {
      double a = (i + 0.5) * (2 * 3.14159265358979323846 / 16);
      x[i] = std::cos(a);
      y[i] = std::sin(a);
    }
  }
};
const Gradients& Grads() {
  static const Gradients g;
  return g;
}

// i modulo n, for any sign of i; a mask when n is a power of two (the usual case), since a
// division per lattice corner would dominate the cost of the noise.
int Wrap(int64_t i, int n) {
  if ((n & (n - 1)) == 0) return static_cast<int>(i & (n - 1));
  int64_t m = i % n;
  return static_cast<int>(m < 0 ? m + n : m);
}

// A cheap hash of one lattice point (a multiply per coordinate, then one finalising mix): the
// noise calls it four times per sample and octave, so it must cost little.
uint32_t LatticeHash(uint32_t seed, uint32_t layer, uint32_t x, uint32_t y) {
  uint32_t h = seed ^ (layer * 0x27D4EB2Du) ^ (x * 0x8DA6B343u) ^ (y * 0xD8163841u);
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

}  // namespace

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  uint32_t h = 0x9E3779B9u;
  for (uint32_t v : {a, b, c, d}) {
    h ^= v + 0x7F4A7C15u + (h << 6) + (h >> 2);
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
  }
  return h;
}

double HashUnit(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return (Hash(a, b, c, d) >> 8) * (1.0 / 16777216.0);
}

TileNoise::TileNoise(uint32_t seed, int period) : seed_(seed), period_(period < 1 ? 1 : period) {}

double TileNoise::Cell(double x, double y, int px, int py, uint32_t layer) const {
  const Gradients& g = Grads();
  double fx = std::floor(x), fy = std::floor(y);
  int64_t ix = static_cast<int64_t>(fx), iy = static_cast<int64_t>(fy);
  double tx = x - fx, ty = y - fy;
  int x0 = Wrap(ix, px), x1 = Wrap(ix + 1, px);
  int y0 = Wrap(iy, py), y1 = Wrap(iy + 1, py);
  auto dot = [&](int cx, int cy, double dx, double dy) {
    uint32_t h =
        LatticeHash(seed_, layer, static_cast<uint32_t>(cx), static_cast<uint32_t>(cy)) >> 28;
    return g.x[h] * dx + g.y[h] * dy;
  };
  double n00 = dot(x0, y0, tx, ty), n10 = dot(x1, y0, tx - 1, ty);
  double n01 = dot(x0, y1, tx, ty - 1), n11 = dot(x1, y1, tx - 1, ty - 1);
  double u = Fade(tx), v = Fade(ty);
  double a = n00 + (n10 - n00) * u, b = n01 + (n11 - n01) * u;
  return (a + (b - a) * v) * 1.41421356;
}

double TileNoise::Fbm(double u, double v, int octaves, double gain) const {
  return FbmXY(u, v, period_, period_, octaves, gain);
}

double TileNoise::FbmXY(double u, double v, int px, int py, int octaves, double gain) const {
  double sum = 0, weight = 1, total = 0;
  for (int k = 0; k < octaves; ++k) {
    int mx = px << k, my = py << k;
    sum += Cell(u * mx, v * my, mx, my, static_cast<uint32_t>(k)) * weight;
    total += weight;
    weight *= gain;
  }
  return sum / total;
}

double TileNoise::Worley(double u, double v, int px, int py, uint32_t* id) const {
  double x = u * px, y = v * py;
  double fx = std::floor(x), fy = std::floor(y);
  int64_t ix = static_cast<int64_t>(fx), iy = static_cast<int64_t>(fy);
  double best = 1e9;
  uint32_t bestId = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      int cx = Wrap(ix + dx, px), cy = Wrap(iy + dy, py);
      uint32_t h =
          LatticeHash(seed_, 0xCE11u, static_cast<uint32_t>(cx), static_cast<uint32_t>(cy));
      double ox = (h & 0xFFFF) / 65536.0, oy = (h >> 16) / 65536.0;
      double ddx = static_cast<double>(ix + dx) + ox - x,
             ddy = static_cast<double>(iy + dy) + oy - y;
      double d = ddx * ddx + ddy * ddy;
      if (d < best) {
        best = d;
        bestId = h;
      }
    }
  }
  if (id) *id = bestId;
  return std::sqrt(best);
}

}  // namespace pictures
