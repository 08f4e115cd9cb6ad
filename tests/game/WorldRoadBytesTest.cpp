// The road of the fixed track, byte for byte: the vertex and index streams the road, its
// barriers, its base and the gates and supports upload, whatever else the sections hold.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "gfx3d/Mesh3D.h"
#include "gfx3d/Obj3D.h"

namespace {

class WorldRoadBytes : public worldtest::WorldFixture {
 protected:
  // Over the vertex, then the index bytes of the first four drawables of every section.
  uint64_t RoadHash() const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const std::vector<uint8_t>& bytes) {
      for (uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
      }
    };
    for (const WorldBuilder::RenderSection& s : builder->RenSecs) {
      for (size_t slot = 0; slot < 4; ++slot) {
        const Mesh3D& mesh = *s.OL[slot]->GetMesh();
        for (const GpuHandle* handle : {&mesh.VertexBuffer, &mesh.IndexBuffer}) {
          const plat::RecordingGpuContext::Buffer* b = layer.recording()->buffer(handle->id);
          if (b) mix(b->data);
        }
      }
    }
    return h;
  }
};

TEST_F(WorldRoadBytes, FixedTrackRoadKeepsItsStreams) {
  const std::string path = std::string(KE_TEST_DATA_DIR) + "/world/fixed-track.lzma";
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> track{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  ASSERT_FALSE(track.empty()) << "missing " << path;
  Load(plat::Bytes::Make(track));
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(RoadHash()));
  EXPECT_EQ(std::string(hash), "7d6b44c25adaea07");
}

}  // namespace
