#pragma once
// Seamless noise of our own: gradient noise on an integer lattice that repeats every `period`
// cells, so a picture that maps one period onto its width (and height) wraps without a seam.
// The gradients come from a hash of the lattice point and the seed, never from a global state,
// so every value depends on its arguments alone.

#include <cstdint>

namespace pictures {

class TileNoise {
 public:
  // period: lattice cells per tile side of the first octave (at least 1).
  TileNoise(uint32_t seed, int period);

  // Gradient noise at (x, y) in cells of a lattice that repeats every px cells across and py
  // down; about -1..1. `layer` picks an independent set of gradients.
  double Cell(double x, double y, int px, int py, uint32_t layer = 0) const;
  // Fractal sum over u, v in tile fractions (0..1 spans one tile): octave k has period * 2^k
  // cells and weight gain^k; the result is normalised to about -1..1.
  double Fbm(double u, double v, int octaves, double gain = 0.5) const;
  // The same with stretched lattices: px cells across and py cells down in the first octave, for
  // pictures whose sides differ or for grain that runs along one axis.
  double FbmXY(double u, double v, int px, int py, int octaves, double gain = 0.5) const;
  // Distance to the nearest of one random point per cell (cellular noise), in cells, on a lattice
  // of px x py cells over the tile; `id` receives a hash of the nearest cell when not null.
  double Worley(double u, double v, int px, int py, uint32_t* id = nullptr) const;

 private:
  uint32_t seed_;
  int period_;
};

// A hash of a few integers, well mixed (for per-cell choices that must not repeat visibly).
uint32_t Hash(uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0);
// The hash as a fraction in [0, 1).
double HashUnit(uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0);

}  // namespace pictures
