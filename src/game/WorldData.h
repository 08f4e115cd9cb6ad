#pragma once
// The world as the ship simulation needs it, gathered while the track is generated and handed
// over as one V1 record (zlib): the world constants, the road frame of every point, the loop's
// length, the road's collision quads with their per-point index, the bus table and the bus body's
// collision quads.

#include <cstddef>
#include <vector>

#include "Matrix3D.h"
#include "Vector3D.h"
#include "plat/Bytes.h"
#include "plat/Value.h"

class WorldData {
 public:
  // Per point: the 16 floats of the road frame, the road-centre point and the reset point.
  static constexpr size_t kMatBytes = 88;
  // The largest valid world (2000 points, a gate at every point) decodes to some 3 MB.
  static constexpr size_t kMaxDecodedBytes = size_t{16} << 20;

  struct Bus {
    double SP = 0;  // start position in track points
    double L = 1;   // lane 1 to 4
    double T = 1;   // type 1 to 3
  };

  void AddTrackFrame(const Matrix3D& roadintmat, const Vector3D& centre, const Vector3D& reset);
  // The point whose records began at start in PhysData ends where PhysData ends now.
  void AddPhysIndx(size_t start);

  // The encoded record, keys in the order the simulation's reader expects them.
  plat::BytesRef Encode() const;
  // Decodes an encoded world, refusing one that inflates past kMaxDecodedBytes; throws
  // RecordCodec::DecodeError.
  static plat::Value Decode(const plat::Bytes& encoded);

  double TrackLen = 0;
  plat::BytesRef PhysData = plat::Bytes::Make();
  std::vector<Bus> Buses;
  plat::BytesRef BusColData = plat::Bytes::Make();

 private:
  struct Range {
    double S = 0;
    double L = 0;
  };
  plat::Value TrackDataList() const;
  plat::Value PhysIndxList() const;
  plat::Value BusList() const;

  std::vector<plat::BytesRef> matbytes_;
  std::vector<Range> physIndx_;
};
