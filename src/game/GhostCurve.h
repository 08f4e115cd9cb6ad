#pragma once
// One earlier run turned into a smooth progress curve: from its recording (one signed byte per
// racing step, the checkpoints passed in that step) the cumulative progress, the progress
// interpolated across each run of equal values, and that curve averaged over 11 steps, which is
// what the race reads.

#include <cstdint>
#include <optional>
#include <vector>

struct GhostCurve {
  std::vector<double> rawrec;   // entry i: the sum of bytes 0 .. i
  std::vector<double> smtrec;   // steps 0 .. numframes - 1
  std::vector<double> recdata;  // steps 0 .. numframes - 1
  int numframes = 0;            // bytes - 1
  int rank = 0;
  bool isplayer = false;

  // The curve of a decompressed recording; none for fewer than 2 bytes (no curve to follow).
  static std::optional<GhostCurve> FromSteps(const std::vector<uint8_t>& steps);

  // Progress at racing step frame: the curve's value at min(numframes - 1, frame), so a run that
  // has ended keeps its last progress.
  double ProgressAt(int frame) const;
};
