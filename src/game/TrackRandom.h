#pragma once
// The track's own random numbers: every choice of the generation reads the track's table of 1000
// values in thousandths, either in sequence (a cursor that advances by one per draw and starts
// again at the first entry after the last) or at a fixed position that leaves the cursor alone.
// The same table and the same sequence of draws always give the same results.

#include <cstddef>
#include <utility>
#include <vector>

class TrackRandom {
 public:
  TrackRandom() = default;
  explicit TrackRandom(std::vector<double> table) : RamdomMap(std::move(table)) {}

  // min + floor((max - min) * r + 0.5) with r = the entry at the cursor / 1000 (the fraction
  // first, then the product: halves go up); then the cursor advances. Throws std::logic_error
  // on an empty table.
  double GetRandom(double min, double max);
  // The same with the entry at position (wrapped once by the table's length); the cursor stays.
  // Throws std::out_of_range for a position more than one table away.
  double GetRandom(double min, double max, int position) const;

  size_t Cursor() const { return RamdomPos; }
  size_t Size() const { return RamdomMap.size(); }

 private:
  static double Pick(double min, double max, double entry);

  std::vector<double> RamdomMap;
  size_t RamdomPos = 0;
};
