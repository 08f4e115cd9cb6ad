#pragma once
// The track as the game receives it in "Game.StartRace" (`mapdata`): a record {random: list of
// the table's whole numbers, points: x, y, z of every point as big-endian float32} in the record
// encoding, compressed with LZMA.

#include <cstddef>
#include <stdexcept>

#include "Track.h"
#include "plat/Bytes.h"
#include "plat/Value.h"

namespace gameserver {

class TrackData {
 public:
  class Error : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // Far above the 2000 points and 1000 numbers a track has.
  static constexpr size_t kMaxDecodedBytes = size_t{1} << 20;

  static plat::Value Record(const Track& track);
  static plat::BytesRef Encode(const Track& track);
  // The track in a block made by Encode. Checks its shape only (TrackRules checks the track):
  // throws Error for a block that does not decode, is larger than kMaxDecodedBytes decoded, or
  // lacks its keys, and for points that are not whole float triples or not finite and table
  // entries that are not whole numbers 0..1000.
  static Track Decode(const plat::Bytes& mapdata);
};

}  // namespace gameserver
