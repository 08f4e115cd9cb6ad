#pragma once
// A track world on the recording GPU facility: a render manager whose context has arrived,
// atlases with every region the world reads, and readers of the world data it returns.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TrackFixture.h"
#include "game/WorldBuilder.h"
#include "game/WorldData.h"
#include "gfx3d/Gfx3DManager.h"
#include "gfx3d/Texture3D.h"
#include "plat/gpu/GpuRecording.h"
#include "plat/loop/Loop.h"

namespace worldtest {

// The atlas keys, texture ids and regions of the game shell, each region a quarter of its
// atlas in turn (the values only matter where a test reads them back).
struct AtlasPlan {
  const char* key;
  const char* textureId;
  std::vector<const char*> regions;
};
inline const std::vector<AtlasPlan>& Plans() {
  static const std::vector<AtlasPlan> plans = {
      {"Building", "Building", {"building1", "building2", "building3", "building4"}},
      {"BuildingSide", "BuildingSide", {"sidewall1", "sidewall2", "sidewall3", "sidewall4"}},
      {"RoadTex", "Road", {"track1"}},
      {"PillerTex", "Piller", {"piller1", "piller2"}},
      {"SideTex", "RoadSide", {"side1", "side2"}},
      {"RoadBaseTex", "RoadBase", {"roadbase1", "roadbase2"}},
      {"ShipTex", "ShipAlpha", {"back", "hull", "hull2", "windshield", "bottom1", "bottom2"}},
      {"SkyTex", "Sky", {"sky"}},
      {"TreeTex", "Tree", {"tree1", "tree2", "tree3", "trunk1", "trunk2"}},
      {"GrassTex", "Grass", {"grass"}},
      {"BusTex", "Bus", {"side1", "side2", "side3", "hull2", "bottom1", "bottom2"}}};
  return plans;
}

// Region n of an atlas: the n-th quarter (wrapping), inset a little like a real one.
inline UVRect RegionRect(size_t n) {
  const double l = 0.5 * double(n % 2), t = 0.5 * double((n / 2) % 2);
  return {l + 0.0625, l + 0.4375, t + 0.0625, t + 0.4375};
}

inline WorldBuilder::Atlases MakeAtlases(Gfx3DManager& manager) {
  WorldBuilder::Atlases atlases;
  for (const AtlasPlan& plan : Plans()) {
    auto atlas = std::make_shared<Texture3D>(manager, plan.textureId, 16);
    for (size_t n = 0; n < plan.regions.size(); ++n) atlas->UVS[plan.regions[n]] = RegionRect(n);
    atlases[plan.key] = atlas;
  }
  return atlases;
}

inline float FloatAt(const plat::Bytes& b, size_t offset) {
  const uint8_t* p = b.data() + offset;
  return std::bit_cast<float>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 |
                              uint32_t(p[2]) << 8 | uint32_t(p[3]));
}
inline Vector3D VectorAt(const plat::Bytes& b, size_t offset) {
  return {FloatAt(b, offset), FloatAt(b, offset + 4), FloatAt(b, offset + 8)};
}

class WorldFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    manager = std::make_unique<Gfx3DManager>(layer, [] {});
    loop.runPending();
    ASSERT_NE(layer.recording(), nullptr);
  }

  std::unique_ptr<WorldBuilder> NewBuilder() {
    return std::make_unique<WorldBuilder>(*manager, MakeAtlases(*manager));
  }

  // Loads the track into a new builder (kept as `builder`) and gives back the decoded world.
  plat::Value Load(const plat::BytesRef& track) {
    builder = NewBuilder();
    encoded = builder->LoadMap(*track);
    return WorldData::Decode(*encoded);
  }
  plat::Value Load(const trackfixture::Points& points,
                   const trackfixture::Table& table = trackfixture::RandomTable()) {
    return Load(trackfixture::TrackBytes(points, table));
  }

  plat::Loop loop{plat::Loop::Clock::Virtual};
  plat::RecordingGpuLayer layer{loop};
  std::unique_ptr<Gfx3DManager> manager;
  std::unique_ptr<WorldBuilder> builder;
  plat::BytesRef encoded;
};

// The entries of a decoded list.
inline const std::vector<plat::Value>& Items(const plat::Value& world, const char* key) {
  return world.get(key).list()->items;
}

}  // namespace worldtest
