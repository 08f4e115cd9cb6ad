/*
 * Unpacks the server's track record and refuses it with a TrackDataError if a check fails. Decode
 * decompresses and hands on to FromRecord, which reads the random table, then the points, and
 * tests the segments last, since that test needs the complete loop. Nothing is returned until all
 * three have passed.
 */
#include "game/TrackData.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "codec/RecordCodec.h"
#include "game/TrackDataError.h"
#include "plat/Ecma.h"

namespace {

// Builds the number from its bytes, so the result does not depend on the machine's byte order: 3F
// 80 00 00 gives 1.0. The casts come before the shifts to keep a high first byte out of the sign
// bit of an int.
float FloatBigEndian(const uint8_t* p) {
  const uint32_t bits = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 |
                        uint32_t(p[3]);
  return std::bit_cast<float>(bits);
}

std::string Num(double v) { return plat::Ecma::NumberToString(v); }

}  // namespace

TrackData TrackData::Decode(const plat::Bytes& lzmaRecord) {
  plat::Value record;
  try {
    record = RecordCodec::Decode(lzmaRecord, "lzma", kMaxDecodedBytes);
  } catch (const RecordCodec::DecodeError& e) {
    // Callers then have one error type to catch, whether the compression or the contents are bad.
    throw TrackDataError(std::string("not a track record (") + e.what() + ")");
  }
  return FromRecord(record);
}

TrackData TrackData::FromRecord(const plat::Value& record) {
  if (!record.isRecord()) throw TrackDataError("not a record");
  TrackData data;
  data.random = ReadRandom(record.get("random"));
  data.points = ReadPoints(record.get("points"));
  CheckSegments(data.points);
  return data;
}

std::vector<double> TrackData::ReadRandom(const plat::Value& list) {
  if (!list.isList()) throw TrackDataError("no random table (`random` is not a list)");
  const plat::List& items = *list.list();
  if (items.size() != size_t(kRandomCount)) {
    throw TrackDataError("the random table has " + std::to_string(items.size()) +
                         " values, not " + std::to_string(kRandomCount));
  }
  std::vector<double> table;
  table.reserve(items.size());
  for (size_t k = 0; k < items.size(); ++k) {
    const plat::Value& v = items[k];
    if (!v.isNumber()) throw TrackDataError("random value " + std::to_string(k) + " is not a number");
    const double n = v.number();
    // Both ends are allowed, so 0 and 1000 pass. NaN would slip through the two comparisons and
    // needs the isfinite test.
    if (!std::isfinite(n) || n < 0 || n > kRandomMax) {
      throw TrackDataError("random value " + std::to_string(k) + " (" + Num(n) +
                           ") lies outside 0 to 1000");
    }
    table.push_back(n);
  }
  return table;
}

std::vector<Vector3D> TrackData::ReadPoints(const plat::Value& block) {
  if (!block.isBytes() || !block.bytes()) throw TrackDataError("no points (`points` is not a byte block)");
  const plat::Bytes& bytes = *block.bytes();
  if (bytes.empty()) throw TrackDataError("the points block is empty");
  // Tested before dividing: 910 bytes would otherwise count as 75 points with 10 bytes dropped.
  if (bytes.size() % kPointBytes != 0) {
    throw TrackDataError("the points block ends in a partial point (" +
                         std::to_string(bytes.size()) + " bytes is not a multiple of 12)");
  }
  const size_t count = bytes.size() / kPointBytes;
  // 75 is not a multiple of 4, so the smallest track that passes has 76 points, or 912 bytes.
  // TrackPoints lays buildings at every fourth point, and the multiple keeps that spacing even
  // where the loop closes.
  if (count < size_t(kMinPoints) || count > size_t(kMaxPoints) || count % kPointsMultiple != 0) {
    throw TrackDataError("a track needs 75 to 2000 points, a multiple of 4; this one has " +
                         std::to_string(count));
  }
  std::vector<Vector3D> points;
  points.reserve(count);
  const uint8_t* p = bytes.data();
  for (size_t i = 0; i < count; ++i) {
    double c[3];
    for (int k = 0; k < 3; ++k, p += 4) {
      c[k] = FloatBigEndian(p);
      // The limit applies in track units, before scaling: 100000 itself passes and becomes
      // 150,000,000 world units.
      if (!std::isfinite(c[k]) || std::fabs(c[k]) > kMaxCoordinate) {
        throw TrackDataError("point " + std::to_string(i) + " has a coordinate that is not finite or beyond " +
                             Num(kMaxCoordinate) + " track units");
      }
    }
    points.emplace_back(c[0] * kScaleMult, c[1] * kScaleMult, c[2] * kScaleMult);
  }
  return points;
}

// Only the heights change after this (the hills raise them), so a segment with a horizontal
// extent keeps a length and a direction that is not vertical; one without has neither a
// direction nor a frame, and is refused here.
void TrackData::CheckSegments(const std::vector<Vector3D>& points) {
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    const Vector3D& a = points[i];
    // The modulo closes the loop: with 76 points, the segment from point 75 leads to point 0.
    const Vector3D& b = points[(i + 1) % n];
    // A difference in x or z is enough to pass; height only decides which message a refused
    // segment gets.
    if (b.x - a.x != 0 || b.z - a.z != 0) continue;
    const std::string which = "the segment from point " + std::to_string(i) + " to point " +
                              std::to_string((i + 1) % n);
    if (b.y == a.y) throw TrackDataError(which + " has no length (the two points are the same)");
    throw TrackDataError(which + " is vertical");
  }
}
