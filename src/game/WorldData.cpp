/*
 * Gathers the generated track piece by piece and packs it into one compressed record.
 * AddTrackFrame and AddPhysIndx append one entry per call to private lists, so the order of calls
 * becomes the order of the points in the record. Encode turns those lists, the buses and the track
 * constants into a keyed record and leaves the gathered data unchanged. Decode gives back a
 * generic record, not a WorldData.
 */
#include "game/WorldData.h"

#include <utility>

#include "KH.h"
#include "codec/RecordCodec.h"
#include "game/TrackConstants.h"

void WorldData::AddTrackFrame(const Matrix3D& roadintmat, const Vector3D& centre,
                              const Vector3D& reset) {
  plat::BytesRef block = plat::Bytes::Make();
  block->vector().reserve(kMatBytes);
  // The order of these writes is the block's layout: 64 bytes of matrix, then 12 for each vector,
  // 88 in all.
  KH::WriteMatrix3dToBytearray(*block, roadintmat);
  KH::WriteVector3dToBytearray(*block, centre);
  KH::WriteVector3dToBytearray(*block, reset);
  matbytes_.push_back(std::move(block));
}

void WorldData::AddPhysIndx(size_t start) {
  // Both values count bytes: start 120 with PhysData now at 200 gives S 120 and L 80. start must
  // not exceed the size, or the unsigned subtraction wraps.
  physIndx_.push_back({double(start), double(PhysData->size() - start)});
}

plat::Value WorldData::TrackDataList() const {
  plat::Value list = plat::Value::NewList();
  list.list()->items.reserve(matbytes_.size());
  for (const plat::BytesRef& block : matbytes_) {
    plat::Value entry = plat::Value::NewRecord();
    entry.set("matbytes", block);
    list.push(entry);
  }
  return list;
}

plat::Value WorldData::PhysIndxList() const {
  plat::Value list = plat::Value::NewList();
  list.list()->items.reserve(physIndx_.size());
  for (const Range& r : physIndx_) {
    plat::Value entry = plat::Value::NewRecord();
    entry.set("S", r.S);
    entry.set("L", r.L);
    list.push(entry);
  }
  return list;
}

plat::Value WorldData::BusList() const {
  plat::Value list = plat::Value::NewList();
  list.list()->items.reserve(Buses.size());
  for (const Bus& b : Buses) {
    plat::Value entry = plat::Value::NewRecord();
    entry.set("SP", b.SP);
    entry.set("L", b.L);
    entry.set("T", b.T);
    list.push(entry);
  }
  return list;
}

plat::BytesRef WorldData::Encode() const {
  plat::Value record = plat::Value::NewRecord();
  record.set("Meter", TrackConstants::Meter);
  record.set("ScaleMult", TrackConstants::ScaleMult);
  record.set("ShipSize", TrackConstants::ShipSize);
  record.set("RoadWid", TrackConstants::RoadWid);
  record.set("RoadSideHei", TrackConstants::RoadSideHei);
  record.set("TrackData", TrackDataList());
  record.set("TrackLen", TrackLen);
  record.set("PhysIndx", PhysIndxList());
  record.set("PhysData", PhysData);
  record.set("Buses", BusList());
  record.set("BusSpeed", TrackConstants::BusSpeed);
  record.set("BusColData", BusColData);
  return RecordCodec::Encode(record, "zlib");
}

plat::Value WorldData::Decode(const plat::Bytes& encoded) {
  return RecordCodec::Decode(encoded, "zlib", kMaxDecodedBytes);
}
