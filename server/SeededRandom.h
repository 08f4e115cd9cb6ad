#pragma once
// A small seeded random source (SplitMix64) for the track generator: the same seed gives the same
// numbers on every machine and with every standard library, which std's distributions do not.
// Not for secrets: those come from ServerCrypto.

#include <cstdint>

namespace gameserver {

class SeededRandom {
 public:
  explicit SeededRandom(uint64_t seed) : state_(seed) {}

  uint64_t next();
  // Uniform in [0, 1).
  double unit();
  // Uniform in [low, high).
  double between(double low, double high);
  // Uniform whole number in [0, count); count must be above 0.
  uint64_t below(uint64_t count);
  bool coin();

  // A seed derived from two numbers, e.g. a track's seed and an attempt.
  static uint64_t Mix(uint64_t a, uint64_t b);

 private:
  uint64_t state_;
};

}  // namespace gameserver
