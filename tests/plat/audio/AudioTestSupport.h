#pragma once
// Helpers of the sound tests: clips whose samples tell which frame they came from, so that a
// mix can be read back as a sequence of frame numbers, and the generated fixture files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "plat/audio/AudioClip.h"

namespace audiotest {

// Frame i carries i / 2^20 on the left and -i / 2^20 on the right: exact in float for the
// lengths used here, and exact again after a mix at gain 1.
constexpr double kIndexScale = 1048576.0;

inline std::vector<float> IndexSamples(int64_t frames) {
  std::vector<float> s(static_cast<size_t>(frames) * 2);
  for (int64_t i = 0; i < frames; ++i) {
    s[static_cast<size_t>(2 * i)] = static_cast<float>(static_cast<double>(i) / kIndexScale);
    s[static_cast<size_t>(2 * i + 1)] = static_cast<float>(-static_cast<double>(i) / kIndexScale);
  }
  return s;
}

inline std::shared_ptr<const plat::AudioClip> IndexClip(int64_t frames) {
  return plat::AudioClip::FromSamples(IndexSamples(frames));
}

// The frame number a mixed frame carries (from the left side).
inline int64_t IndexAt(const std::vector<float>& mix, size_t frame) {
  return std::llround(static_cast<double>(mix[2 * frame]) * kIndexScale);
}

inline std::vector<float> Constant(int64_t frames, float left, float right) {
  std::vector<float> s(static_cast<size_t>(frames) * 2);
  for (int64_t i = 0; i < frames; ++i) {
    s[static_cast<size_t>(2 * i)] = left;
    s[static_cast<size_t>(2 * i + 1)] = right;
  }
  return s;
}

inline std::string FixturePath(const std::string& name) {
  return std::string(KE_AUDIO_FIXTURES) + "/" + name;
}

// The fixture's bytes; skips the test when the MP3 encoder was not there at build time.
inline std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::ifstream in(FixturePath(name), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace audiotest

#define AUDIOTEST_REQUIRE_LAME()                                                               \
  do {                                                                                         \
    if (!KE_HAVE_LAME) GTEST_SKIP() << "lame was not installed at build time (scripts/setup)"; \
  } while (0)
