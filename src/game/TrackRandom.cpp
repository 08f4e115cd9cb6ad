/*
 * Maps table entries to whole steps above min through Pick. Draws from the cursor consume entries
 * in call order, so an added or reordered draw shifts every later one.
 */
#include "game/TrackRandom.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "game/TrackWrap.h"

double TrackRandom::Pick(double min, double max, double entry) {
  const double r = entry / 1000;
  // With min 1, max 4 and entry 500 this gives 1 + floor(1.5 + 0.5) = 3.
  return min + std::floor((max - min) * r + 0.5);
}

double TrackRandom::GetRandom(double min, double max) {
  if (RamdomMap.empty()) throw std::logic_error("track random table is empty");
  const double result = Pick(min, max, RamdomMap[RamdomPos]);
  ++RamdomPos;
  if (RamdomPos >= RamdomMap.size()) RamdomPos = 0;
  return result;
}

double TrackRandom::GetRandom(double min, double max, int position) const {
  const int total = static_cast<int>(RamdomMap.size());
  const int index = TrackWrap::TrimNumCirc(position, total);
  if (index < 0 || index >= total) {
    throw std::out_of_range("track random position " + std::to_string(position) +
                            " is more than one table away");
  }
  return Pick(min, max, RamdomMap[size_t(index)]);
}
