// The ghosts of a race from hostile bytes, through both of their readers: the race manager's
// choice of the runs to keep from the server's blocks, and the worker's decoding of the kept runs
// into progress curves, placed over a short road. The first byte picks the form of the rest: 0
// the server's compressed list, anything else the list's uncompressed form (compressed here, so
// the checks behind the compression are reached). Nothing may crash, and every curve the worker
// keeps must be finite and as long as its run.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Matrix3D.h"
#include "Vector3D.h"
#include "codec/RecordCodec.h"
#include "game/GhostRecord.h"
#include "game/RaceGhosts.h"
#include "game/ShipWorld.h"
#include "plat/Log.h"
#include "plat/Value.h"
#include "plat/loop/SharedBytes.h"

namespace {

ShipWorld Road() {
  ShipWorld world;
  for (int i = 0; i < 64; ++i) {
    ShipPoint p;
    p.roadintmat[14] = i * 1000.0;
    p.ghostpos = {0, 0, i * 1000.0};
    p.roadxaxis = {1, 0, 0};
    world.Points.push_back(p);
  }
  return world;
}

plat::BytesRef Block(const uint8_t* data, size_t size) {
  if (data[0] == 0) return plat::Bytes::Make(std::vector<uint8_t>(data + 1, data + size));
  try {
    return RecordCodec::Encode(RecordCodec::DecodeUncompressed(data + 1, size - 1));
  } catch (const std::exception&) {
    return nullptr;
  }
}

void CheckCurves(const RaceGhosts& ghosts) {
  for (const GhostCurve& g : ghosts.GhostRecs()) {
    if (g.numframes < 1 || g.rawrec.size() != size_t(g.numframes) + 1) std::abort();
    if (g.recdata.size() != size_t(g.numframes) || g.smtrec.size() != size_t(g.numframes))
      std::abort();
    for (double v : g.recdata)
      if (!std::isfinite(v)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  plat::Log::Instance().setLevel(plat::LogLevel::Error);  // every refusal is logged as a warning
  const plat::BytesRef block = Block(data, size);
  if (!block) return 0;

  plat::Value ghosts = plat::Value::NewRecord();
  ghosts.set("raceghosts", block);
  const std::vector<plat::Value> kept =
      GhostRecord::Select(GhostRecord::Candidates(ghosts), plat::Value("7"));

  static const ShipWorld world = Road();
  plat::SharedBytes handed, shown;
  handed.assign(*RecordCodec::Encode(GhostRecord::ToList(kept)));
  RaceGhosts worker;
  worker.Load(handed);
  CheckCurves(worker);
  Matrix3D camera;
  for (int frame : {0, 31, 200, 5000}) {
    worker.Update(world, frame, frame / 4, Vector3D(0, 0, frame * 10.0), camera, shown);
    if (shown.size() % RaceGhosts::kEntryBytes != 0) std::abort();
  }
  return 0;
}
