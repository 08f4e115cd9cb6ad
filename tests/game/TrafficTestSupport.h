#pragma once
// Worlds, ghost lists and readers of the ghosts and buses blocks for the tests of the race's
// ghosts and buses: a straight road built point by point, ghost records encoded the way the race
// manager hands them over, and the blocks read back entry by entry.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Matrix3D.h"
#include "Vector3D.h"
#include "codec/RecordCodec.h"
#include "game/CollisionRecords.h"
#include "game/ShipWorld.h"
#include "game/TrackCollision.h"
#include "game/WorldBuilder.h"
#include "plat/Bytes.h"
#include "plat/Value.h"
#include "plat/loop/SharedBytes.h"

namespace ghosttest {

// A level road along +z through the origin, one point every `spacing` units, each frame the
// identity at its point and the road-centre surface point on it.
inline ShipWorld StraightWorld(int points, double spacing = 1000) {
  ShipWorld world;
  for (int i = 0; i < points; ++i) {
    ShipPoint p;
    p.roadintmat[14] = i * spacing;
    p.ghostpos = {0, 0, i * spacing};
    p.resetpos = {0, 300, i * spacing};
    p.roadxaxis = {1, 0, 0};
    world.Points.push_back(p);
  }
  return world;
}

// The straight road with `buses` buses spread evenly as the track world spreads them (lanes
// 1-4 and types 1-3 in turn), and the bus body's collision walls.
inline ShipWorld BusWorld(int points, int buses) {
  ShipWorld world = StraightWorld(points);
  const double spacing = double(points) / buses;
  for (int b = 0; b < buses; ++b) {
    world.Buses.push_back({b * spacing, double(b % 4 + 1), double(b % 3 + 1)});
  }
  for (const WorldBuilder::Quad& w : WorldBuilder::BusWalls())
    TrackCollision::AddColDat(*world.BusColData, 0, w[0], w[1], w[2], w[3]);
  world.BusColRecords = CollisionRecords(*world.BusColData);
  return world;
}

// The inverse of a camera at `at` looking along +z (level, no turn).
inline Matrix3D CameraAt(const Vector3D& at) {
  Matrix3D inv;
  inv[12] = -at.x;
  inv[13] = -at.y;
  inv[14] = -at.z;
  return inv;
}

// A recording: first byte `lead`, then `perStep` in each of the other steps, so that in the
// middle of the run (11 steps or more from either end) the progress at step f is
// lead + perStep x f.
inline std::vector<uint8_t> Recording(int lead, int perStep, int bytes) {
  std::vector<uint8_t> steps(static_cast<size_t>(bytes), static_cast<uint8_t>(perStep));
  if (!steps.empty()) steps[0] = uint8_t(lead);
  return steps;
}

inline plat::BytesRef Lzma(const std::vector<uint8_t>& steps) {
  return plat::Bytes::Make(RecordCodec::CompressBytes(plat::Bytes(steps), "lzma"));
}

// A ghost record as the server sends it, with isplayer added by the race manager.
inline plat::Value GhostRecord(plat::Value rank, plat::Value recdata, bool isplayer = false) {
  plat::Value r = plat::Value::NewRecord();
  r.set("accountid", "account-" + std::to_string(int(rank.numberOr(0))));
  r.set("screenname", "racer");
  r.set("besttime", 12345);
  r.set("bestlap", 4321);
  r.set("position", 3);
  r.set("rank", rank);
  r.set("recdata", recdata);
  r.set("isplayer", isplayer);
  return r;
}
inline plat::Value GhostRecord(int rank, const std::vector<uint8_t>& steps, bool isplayer = false) {
  return GhostRecord(plat::Value(rank), plat::Value(Lzma(steps)), isplayer);
}

// The ghosts block as the race manager fills it: the list in the record encoding (zlib).
inline void PutGhosts(plat::SharedBytes& block, const std::vector<plat::Value>& records) {
  plat::Value list = plat::Value::NewList();
  for (const plat::Value& r : records) list.push(r);
  block.assign(*RecordCodec::Encode(list));
}

struct GhostEntry {
  int kind = 0;
  Vector3D pos;
};
inline std::vector<GhostEntry> GhostEntries(const plat::SharedBytes& block) {
  plat::Bytes b(block.copy());
  EXPECT_EQ(b.size() % 16, 0u);
  std::vector<GhostEntry> out;
  while (b.bytesLeft() >= 16) {
    GhostEntry e;
    e.kind = b.readInt32();
    e.pos.x = b.readFloat32();
    e.pos.y = b.readFloat32();
    e.pos.z = b.readFloat32();
    out.push_back(e);
  }
  return out;
}

struct BusEntry {
  int type = 0;
  int lane = 0;
  double position = 0;
};
inline std::vector<BusEntry> BusEntries(const plat::SharedBytes& block) {
  plat::Bytes b(block.copy());
  EXPECT_EQ(b.size() % 6, 0u);
  std::vector<BusEntry> out;
  while (b.bytesLeft() >= 6) {
    BusEntry e;
    e.type = b.readInt8();
    e.lane = b.readInt8();
    e.position = b.readFloat32();
    out.push_back(e);
  }
  return out;
}

}  // namespace ghosttest
