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
#include "WorldAtlases.h"
#include "game/WorldBuilder.h"
#include "game/WorldData.h"
#include "gfx3d/Gfx3DManager.h"
#include "gfx3d/Texture3D.h"
#include "plat/gpu/GpuRecording.h"
#include "plat/loop/Loop.h"

namespace worldtest {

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
