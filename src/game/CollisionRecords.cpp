/*
 * Turns big-endian collision blocks into numeric records. The constructor accepts whole records
 * only, then hands the full block to Assign, which checks the range before it touches the stored
 * records and decodes them one by one.
 */
#include "game/CollisionRecords.h"

#include <bit>
#include <string>

namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

double Float32(const uint8_t* p) { return std::bit_cast<float>(BigEndian32(p)); }

Vector3D Vector(const uint8_t* p) { return {Float32(p), Float32(p + 4), Float32(p + 8)}; }

// The values of the record at p, which has 66 bytes.
void Decode(const uint8_t* p, CollisionRecord& r) {
  // The cast to int16_t keeps the sign: bytes FF FE give -2, not 65534.
  r.type = static_cast<int16_t>(uint16_t(p[0]) << 8 | uint16_t(p[1]));
  r.radius = Float32(p + 2);
  r.centre = Vector(p + 6);
  // Corners start at offsets 18, 30, 42 and 54, so the last ends at byte 66.
  for (size_t i = 0; i < r.corners.size(); ++i) r.corners[i] = Vector(p + 18 + 12 * i);
}

}  // namespace

CollisionRecords::CollisionRecords(const plat::Bytes& block) {
  if (block.size() % kRecordBytes != 0) {
    throw plat::BytesError("collision block of " + std::to_string(block.size()) +
                           " bytes: not a whole number of " + std::to_string(kRecordBytes) +
                           "-byte records");
  }
  Assign(block, 0, block.size(), true);
}

void CollisionRecords::RequireWholeRecords(size_t size, size_t start, size_t length) {
  const auto refuse = [size](const std::string& why) {
    throw plat::BytesError("collision block of " + std::to_string(size) + " bytes: " + why);
  };
  // Testing start first keeps size - start from wrapping below zero.
  if (start > size || length > size - start) {
    refuse("range " + std::to_string(start) + " + " + std::to_string(length) +
           " reaches past its end");
  }
  if (length == 0) return;
  // Offset of the last record that begins in the range: start 0 and length 67 give 66, so the
  // block needs 132 bytes.
  const size_t last = start + (length - 1) / kRecordBytes * kRecordBytes;
  if (size - last < kRecordBytes) {
    refuse("the record at offset " + std::to_string(last) + " is cut off by its end (records are " +
           std::to_string(kRecordBytes) + " bytes)");
  }
}

void CollisionRecords::Assign(const plat::Bytes& block, size_t start, size_t length,
                              bool withTriangles) {
  RequireWholeRecords(block.size(), start, length);
  // Rounds up, as a partly covered record counts too.
  const size_t count = (length + kRecordBytes - 1) / kRecordBytes;
  Records.resize(count);
  WithTriangles = withTriangles;
  const uint8_t* p = block.data() + start;
  for (size_t i = 0; i < count; ++i, p += kRecordBytes) {
    CollisionRecord& r = Records[i];
    Decode(p, r);
    // Reused storage can still hold triangles of an earlier block here; HasTriangles tells whether
    // they are current.
    if (!withTriangles) continue;
    r.triangles[0].Set(r.corners[0], r.corners[1], r.corners[2]);
    r.triangles[1].Set(r.corners[2], r.corners[1], r.corners[3]);
  }
}
