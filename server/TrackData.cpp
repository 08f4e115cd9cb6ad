/*
 * Turns a Track into a compressed record and back. Record packs the points into one byte block
 * beside the list of random numbers, and Encode compresses the result. Decode reverses this and
 * passes the two parts through ReadPoints and ReadTable, which refuse malformed input with
 * TrackData::Error. Encoding does not check the track.
 */
#include "TrackData.h"

#include <cmath>

#include "TrackRules.h"
#include "codec/RecordCodec.h"

namespace gameserver {

namespace {

constexpr size_t kPointBytes = 12;

std::vector<TrackPoint> ReadPoints(const plat::Value& value) {
  if (!value.isBytes()) throw TrackData::Error("track data has no points block");
  plat::Bytes block(value.bytes()->vector());
  // 1200 bytes are 100 points; 1205 would leave 5 bytes over and is refused. An empty block passes
  // and gives no points, leaving the count to TrackRules.
  if (block.size() % kPointBytes != 0)
    throw TrackData::Error("track points block of " + std::to_string(block.size()) +
                           " bytes is not whole points");
  std::vector<TrackPoint> points;
  points.reserve(block.size() / kPointBytes);
  block.setPosition(0);
  while (block.bytesLeft() >= kPointBytes) {
    TrackPoint p;
    p.x = block.readFloat32();
    p.y = block.readFloat32();
    p.z = block.readFloat32();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      throw TrackData::Error("track point " + std::to_string(points.size()) + " is not finite");
    points.push_back(p);
  }
  return points;
}

std::vector<int> ReadTable(const plat::Value& value) {
  if (!value.isList()) throw TrackData::Error("track data has no random list");
  std::vector<int> table;
  for (const plat::Value& entry : value.list()->items) {
    const double v = entry.numberOr(-1);
    // NaN passes both range tests but differs from its own floor, so it is refused too, as is
    // 500.5. The cast to int below relies on this check.
    if (!entry.isNumber() || v < 0 || v > TrackRules::kRandomMax || v != std::floor(v))
      throw TrackData::Error("random entry " + std::to_string(table.size()) +
                             " is not a whole number 0..1000");
    table.push_back(static_cast<int>(v));
  }
  return table;
}

}  // namespace

plat::Value TrackData::Record(const Track& track) {
  plat::Value random = plat::Value::NewList();
  for (int v : track.randomTable) random.push(v);
  plat::BytesRef points = plat::Bytes::Make();
  for (const TrackPoint& p : track.points) {
    // Narrowing to float32 loses nothing for generated tracks: multiples of 1/4096 below 512 need
    // at most 21 bits, and a float32 holds 24.
    points->writeFloat32(p.x);
    points->writeFloat32(p.y);
    points->writeFloat32(p.z);
  }
  plat::Value record = plat::Value::NewRecord();
  record.set("random", random);
  record.set("points", points);
  return record;
}

plat::BytesRef TrackData::Encode(const Track& track) {
  return RecordCodec::Encode(Record(track), "lzma");
}

Track TrackData::Decode(const plat::Bytes& mapdata) {
  plat::Value record;
  try {
    record = RecordCodec::Decode(mapdata, "lzma", kMaxDecodedBytes);
  } catch (const std::exception& e) {
    throw Error(std::string("track data does not decode: ") + e.what());
  }
  if (!record.isRecord()) throw Error("track data is not a record");
  Track track;
  track.points = ReadPoints(record.get("points"));
  track.randomTable = ReadTable(record.get("random"));
  return track;
}

}  // namespace gameserver
