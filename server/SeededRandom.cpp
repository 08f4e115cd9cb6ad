#include "SeededRandom.h"

namespace gameserver {

namespace {

uint64_t Scramble(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

uint64_t SeededRandom::next() {
  state_ += 0x9E3779B97F4A7C15ull;
  return Scramble(state_);
}

double SeededRandom::unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

double SeededRandom::between(double low, double high) { return low + (high - low) * unit(); }

// The high half of a 128-bit product: no modulo bias worth the name, and no loop.
uint64_t SeededRandom::below(uint64_t count) {
  return static_cast<uint64_t>((static_cast<unsigned __int128>(next()) * count) >> 64);
}

bool SeededRandom::coin() { return (next() >> 63) != 0; }

uint64_t SeededRandom::Mix(uint64_t a, uint64_t b) {
  return Scramble(Scramble(a) ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2)));
}

}  // namespace gameserver
