#pragma once
// The small picture of a track that the race list draws on its tile (`lowresmap`): a list of
// points {x, y} in the 500 x 500 square with y pointing up, i.e. the track's x and z seen from
// above as on the game's mini-map, in the record encoding compressed with LZMA. The game draws it
// as an open line, so the outline ends where it began.

#include <cstddef>

#include "Track.h"
#include "plat/Bytes.h"
#include "plat/Value.h"

namespace gameserver {

class TrackOutline {
 public:
  // Points kept at most, besides the closing one; at 105 pixels for the square, one every
  // 15 track units or less is finer than the 8-pixel line the game draws.
  static constexpr size_t kMaxPoints = 160;
  // Coordinates are rounded to tenths.
  static constexpr double kPerUnit = 10;

  static plat::Value Points(const Track& track);
  static plat::BytesRef Encode(const Track& track);
};

}  // namespace gameserver
