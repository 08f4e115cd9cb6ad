#pragma once
// The WAV layout the game's sounds use: a 44-byte header whose fields are not consulted, then
// 16-bit signed little-endian stereo pairs at 44100 Hz (left, then right). Each value becomes
// value / 32758 as a float sample. A trailing piece of less than a whole frame is dropped, and
// input of no more than a header gives no frames.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

class WavReader {
 public:
  static constexpr size_t kHeaderBytes = 44;
  static constexpr float kScale = 32758.0f;

  // Interleaved float stereo frames.
  static std::vector<float> ReadStereo16(const uint8_t* data, size_t size);
};

}  // namespace plat
