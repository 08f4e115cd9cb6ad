/*
 * Connects a Gfx3DManager to a recording layer on a virtual-clock loop and decodes recorded vertex
 * and index bytes so that tests can compare numbers.
 */
#pragma once
// A render manager on the recording GPU facility, with its context delivered.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "gfx3d/Gfx3DManager.h"
#include "plat/Bytes.h"
#include "plat/gpu/GpuRecording.h"
#include "plat/loop/Loop.h"

class RecordingFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    manager = std::make_unique<Gfx3DManager>(layer, [this] { ++readyCalls; });
    loop.runPending();
    ASSERT_NE(layer.recording(), nullptr);
  }
  plat::RecordingGpuContext& gpu() { return *layer.recording(); }

  // Members are destroyed in reverse order, so the manager goes before the layer and the loop it
  // was built on.
  plat::Loop loop{plat::Loop::Clock::Virtual};
  plat::RecordingGpuLayer layer{loop};
  std::unique_ptr<Gfx3DManager> manager;
  int readyCalls = 0;
};

inline float FloatLE(const uint8_t* p) {
  uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                  uint32_t(p[3]) << 24;
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

inline float FloatBE(const uint8_t* p) {
  uint32_t bits = uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 |
                  uint32_t(p[0]) << 24;
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// Vertex n of a little-endian (x, y, z, u, v) stream.
struct Vtx {
  float x, y, z, u, v;
};
inline Vtx VertexAt(const uint8_t* stream, int n) {
  // Five floats of 4 bytes make a vertex of 20 bytes, so vertex 3 starts at byte 60.
  const uint8_t* p = stream + 20 * n;
  return {FloatLE(p), FloatLE(p + 4), FloatLE(p + 8), FloatLE(p + 12), FloatLE(p + 16)};
}

inline std::vector<int> Indices16(const uint8_t* p, size_t bytes) {
  std::vector<int> out;
  // An odd last byte is ignored, and the bytes 01 02 give 0x0201 = 513.
  for (size_t i = 0; i + 1 < bytes; i += 2) out.push_back(p[i] | p[i + 1] << 8);
  return out;
}
