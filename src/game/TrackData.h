#pragma once
// The track data the game server sends for a race: a closed loop of points and a table of random
// numbers, as an LZMA-compressed record. Decoding checks everything the generation relies on, so a
// TrackData that exists can be generated: a table of exactly 1000 values from 0 to 1000, and 75 to
// 2000 points (a multiple of 4), finite and within reach, where no segment of the loop (the last
// point back to the first included) is without length or vertical.

#include <cstddef>
#include <vector>

#include "Vector3D.h"
#include "plat/Bytes.h"
#include "plat/Value.h"

class TrackData {
 public:
  static constexpr int kRandomCount = 1000;
  static constexpr double kRandomMax = 1000;
  static constexpr int kMinPoints = 75;
  static constexpr int kMaxPoints = 2000;
  static constexpr int kPointsMultiple = 4;
  static constexpr size_t kPointBytes = 12;
  // World units per track unit.
  static constexpr double kScaleMult = 1500;
  // Track coordinates beyond this (in track units) are refused: the world keeps its positions as
  // 32-bit floats, and the largest valid tracks span a few hundred units.
  static constexpr double kMaxCoordinate = 100000;
  // Valid track data decodes to some 40 KB; anything that inflates past this is refused.
  static constexpr size_t kMaxDecodedBytes = size_t{256} << 10;

  // Throws TrackDataError.
  static TrackData Decode(const plat::Bytes& lzmaRecord);
  // The same checks on a record already decoded.
  static TrackData FromRecord(const plat::Value& record);

  int NumPoints() const { return static_cast<int>(points.size()); }

  // The random table, as sent.
  std::vector<double> random;
  // The points in driving order, in world units (track coordinates times kScaleMult).
  std::vector<Vector3D> points;

 private:
  static std::vector<double> ReadRandom(const plat::Value& list);
  static std::vector<Vector3D> ReadPoints(const plat::Value& block);
  static void CheckSegments(const std::vector<Vector3D>& points);
};
