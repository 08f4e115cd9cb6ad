// Track data from hostile bytes, through the whole generation. The first byte picks the path: 0
// takes the rest as the server's LZMA record; anything else takes it as the record's uncompressed
// form, which reaches the checks without a compressed stream in the way (a record they take is
// then compressed as the server would and must be taken again). Data that is refused must be
// refused with TrackDataError; data that is taken must generate, on the recording GPU facility, a
// world whose frames are finite and whose collision index covers its records.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "codec/RecordCodec.h"
#include "game/TrackData.h"
#include "game/TrackDataError.h"
#include "game/WorldBuilder.h"
#include "game/WorldData.h"
#include "gfx3d/Gfx3DManager.h"
#include "gfx3d/Texture3D.h"
#include "plat/gpu/GpuRecording.h"
#include "plat/loop/Loop.h"

namespace {

struct Scene {
  plat::Loop loop{plat::Loop::Clock::Virtual};
  plat::RecordingGpuLayer layer{loop};
  std::unique_ptr<Gfx3DManager> manager;
  WorldBuilder::Atlases atlases;

  Scene() {
    manager = std::make_unique<Gfx3DManager>(layer, [] {});
    loop.runPending();
    const struct {
      const char* key;
      const char* texture;
      const char* regions[2];
    } plans[] = {{"RoadTex", "Road", {"track1", nullptr}},
                 {"PillerTex", "Piller", {"piller1", "piller2"}},
                 {"SideTex", "RoadSide", {"side1", "side2"}},
                 {"RoadBaseTex", "RoadBase", {"roadbase1", nullptr}}};
    for (const auto& plan : plans) {
      auto atlas = std::make_shared<Texture3D>(*manager, plan.texture, 16);
      for (const char* region : plan.regions)
        if (region) atlas->UVS[region] = UVRect{0.25, 0.75, 0.25, 0.75};
      atlases[plan.key] = atlas;
    }
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// The track data to load, or nothing when the uncompressed form is refused already.
std::optional<plat::Bytes> Track(const uint8_t* data, size_t size) {
  if (data[0] == 0) return plat::Bytes(data + 1, size - 1);
  plat::Value record;
  try {
    record = RecordCodec::DecodeUncompressed(data + 1, size - 1);
    TrackData::FromRecord(record);
  } catch (const RecordCodec::DecodeError&) {
    return std::nullopt;
  } catch (const TrackDataError&) {
    return std::nullopt;
  }
  return *RecordCodec::Encode(record, "lzma");
}

bool Finite(const Matrix3D& m) {
  for (double v : m.m)
    if (!std::isfinite(v)) return false;
  return true;
}

void Check(const WorldBuilder& world, const plat::Value& data) {
  for (int i = 0; i < world.NumPoints(); ++i) {
    const TrackPoint& p = world.GetCurPoint(i);
    if (!Finite(p.roadintmat) || !std::isfinite(p.torsionang)) std::abort();
  }
  double next = 0;
  for (const plat::Value& e : data.get("PhysIndx").list()->items) {
    if (e.get("S").number() != next) std::abort();
    next += e.get("L").number();
  }
  if (next != double(data.get("PhysData").bytes()->size())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::optional<plat::Bytes> track = Track(data, size);
  if (!track) return 0;
  Scene& scene = TheScene();
  {
    WorldBuilder world(*scene.manager, scene.atlases);
    try {
      const plat::BytesRef encoded = world.LoadMap(*track);
      Check(world, WorldData::Decode(*encoded));
    } catch (const TrackDataError&) {
      if (data[0] != 0) std::abort();  // its record was taken before it was compressed
    }
  }
  scene.manager->DeleteCGObjs();
  return 0;
}
