#include "game/RaceGhosts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>

#include "KH.h"
#include "codec/RecordCodec.h"
#include "game/ShipWorld.h"
#include "plat/Bytes.h"
#include "plat/Log.h"
#include "plat/Value.h"

namespace {

constexpr const char* kFacility = "game";

// A recording takes one byte per racing step, and a race is over within a few thousand steps:
// anything that inflates past this is not a recording.
constexpr size_t kMaxRecordingBytes = size_t{1} << 20;

// A ghost is shown only once its run has been racing this many steps...
constexpr int kFirstShownFrame = 30;
// ...and while it is fewer checkpoints than this away from the player...
constexpr double kShownCheckpoints = 100;
// ...and not this far behind the camera plane.
constexpr double kShownBehindCamera = -3000;

void Skip(size_t index, const std::string& why) {
  plat::LogWarning(kFacility, "ghost " + std::to_string(index) + " left out: " + why);
}

// A rank the counters can hold: a whole number from 1, leaving room for "one past the last".
std::optional<int> RankOf(const plat::Value& rank) {
  if (!rank.isNumber()) return std::nullopt;
  const double r = rank.number();
  if (!(r >= 1 && r < double(std::numeric_limits<int>::max())) || r != std::floor(r)) {
    return std::nullopt;
  }
  return static_cast<int>(r);
}

// One ghost record as a curve, or none (logged) when any part of it is unusable.
std::optional<GhostCurve> DecodeGhost(const plat::Value& record, size_t index) {
  if (!record.isRecord()) {
    Skip(index, "not a record");
    return std::nullopt;
  }
  const plat::Value recdata = record.get("recdata");
  if (!recdata.isBytes() || !recdata.bytes()) {
    Skip(index, "no recording");
    return std::nullopt;
  }
  const std::optional<int> rank = RankOf(record.get("rank"));
  if (!rank) {
    Skip(index, "its rank is not a whole number from 1");
    return std::nullopt;
  }
  std::vector<uint8_t> steps;
  try {
    steps = RecordCodec::DecompressBytes(*recdata.bytes(), "lzma", kMaxRecordingBytes);
  } catch (const std::exception& e) {
    Skip(index, std::string("its recording does not decompress: ") + e.what());
    return std::nullopt;
  }
  std::optional<GhostCurve> curve = GhostCurve::FromSteps(steps);
  if (!curve) {
    Skip(index, "its recording has fewer than 2 steps");
    return std::nullopt;
  }
  curve->rank = *rank;
  curve->isplayer = record.get("isplayer").boolOr(false);
  return curve;
}

}  // namespace

void RaceGhosts::Load(plat::SharedBytes& block) {
  const size_t length = block.size();
  if (length == 0 || length == CurGhostDatLen) return;
  Recs.clear();
  NumRanks = 0;
  CurGhostDatLen = length;
  plat::Bytes encoded;
  block.copyTo(encoded);
  block.clear();

  plat::Value list;
  try {
    list = RecordCodec::Decode(encoded);
  } catch (const std::exception& e) {
    plat::LogWarning(kFacility, std::string("the ghost list does not decode: ") + e.what());
  }
  if (list.isList()) {
    for (size_t i = 0; i < list.list()->size(); ++i) {
      std::optional<GhostCurve> curve = DecodeGhost((*list.list())[i], i);
      if (!curve) continue;
      NumRanks = std::max(NumRanks, curve->rank);
      Recs.push_back(std::move(*curve));
    }
  } else if (!list.isAbsent()) {
    plat::LogWarning(kFacility, "the ghost list is not a list");
  }
  // Equal ranks keep the order of the list, so the kinds that compare neighbours stay the same
  // from one run to the next.
  std::stable_sort(Recs.begin(), Recs.end(),
                   [](const GhostCurve& a, const GhostCurve& b) { return a.rank < b.rank; });
  NumGhosts = static_cast<int>(Recs.size());
  Visible.reserve(Recs.size());
}

void RaceGhosts::Update(const ShipWorld& world, int frameCount, int curCheckPnt,
                        const Vector3D& shipPos, const Matrix3D& invCamMat,
                        plat::SharedBytes& out) {
  CurRank = NumRanks + 1;
  Curpos = 1;
  Visible.clear();
  double above = 0;  // the progress of the ghost ranked just above the current one
  for (size_t i = 0; i < Recs.size(); ++i) {
    const GhostCurve& g = Recs[i];
    const int f = std::min(g.numframes - 1, frameCount);
    const double p = g.ProgressAt(f);
    if (curCheckPnt > p && g.rank < CurRank) CurRank = g.rank;
    if (curCheckPnt < p) ++Curpos;
    int32_t kind = 2;
    if (g.isplayer) {
      kind = 1;
    } else if (i > 0 && p > above) {
      kind = 0;
    }
    above = p;
    const bool shown = f > kFirstShownFrame && std::abs(p - curCheckPnt) < kShownCheckpoints &&
                       frameCount < g.numframes - 1 && !world.Points.empty();
    if (shown) Place(world, p, kind, i, shipPos, invCamMat);
  }
  std::sort(Visible.begin(), Visible.end(), [](const Placed& a, const Placed& b) {
    return a.dist != b.dist ? a.dist < b.dist : a.order < b.order;
  });
  out.access([this](plat::Bytes& b) { Write(b); });
}

void RaceGhosts::Place(const ShipWorld& world, double p, int32_t kind, size_t order,
                       const Vector3D& shipPos, const Matrix3D& invCamMat) {
  const double q = std::floor(p);
  const double t = p - q;
  const Vector3D& a = world.GetCurPoint(q).ghostpos;
  const Vector3D& b = world.GetNxtPoint(q).ghostpos;
  Placed placed;
  placed.kind = kind;
  placed.order = order;
  placed.pos = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  placed.dist = KH::GetVecDiffLen(placed.pos, shipPos);
  // Near the ship a ghost sinks into the road, so that it never hides the ship it races.
  const double near = world.ShipSize * 3;
  const double far = near * 3;
  const double lift =
      far > near ? (std::clamp(placed.dist, near, far) - near) / (far - near) : 1;
  placed.pos.y -= world.ShipSize * (1 - lift);
  KH::TransformVector(invCamMat, placed.pos, InCamera);
  if (InCamera.z > kShownBehindCamera) Visible.push_back(placed);
}

void RaceGhosts::Write(plat::Bytes& b) const {
  b.resize(Visible.size() * kEntryBytes);
  b.setPosition(0);
  for (const Placed& v : Visible) {
    b.writeInt32(v.kind);
    b.writeFloat32(v.pos.x);
    b.writeFloat32(v.pos.y);
    b.writeFloat32(v.pos.z);
  }
}
