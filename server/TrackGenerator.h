#pragma once
// Makes the race tracks: a seed in, a drivable track out (TrackRules), the same bytes for the same
// seed. The road follows the outline of a random block of city cells (GridLoop) with its corners
// rounded into arcs (RoundedPath), is sampled at even spacing, starts in the middle of its longest
// straight, rises and falls gently, and comes with its table of random numbers.

#include <cstddef>
#include <cstdint>

#include "Track.h"

namespace gameserver {

class TrackGenerator {
 public:
  // Point spacing aimed at, in track units, and the corner radii drawn from.
  static constexpr double kSpacing = 1.15;
  static constexpr double kMinRadius = 30;
  static constexpr double kMaxRadius = 46;
  // Fewer points than this makes a lap of well under half a minute.
  static constexpr size_t kMinPoints = 400;
  // Coordinates are whole multiples of this, so a last-digit difference in a machine's sine does
  // not change the bytes.
  static constexpr double kQuantum = 1.0 / 4096;

  // Throws std::runtime_error in the unexpected case that no attempt made a drivable track.
  static Track Generate(uint64_t seed);

 private:
  static constexpr int kAttempts = 64;
  // One attempt; false when its shape does not fit the point limits.
  static bool Attempt(uint64_t seed, Track& out);
};

}  // namespace gameserver
