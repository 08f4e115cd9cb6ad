#pragma once
// Writes float stereo frames at 44100 Hz as a standard 16-bit PCM WAV file (RIFF header, "fmt "
// and "data" chunks), so that other tools can play or measure what the mixer rendered. Samples
// outside -1..1 are clipped; NaN is written as silence.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

class WavWriter {
 public:
  // The whole file's bytes.
  static std::vector<uint8_t> Encode(const float* samples, size_t frames);
  // Throws AudioError when the file cannot be written.
  static void WriteFile(const std::string& path, const float* samples, size_t frames);
};

}  // namespace plat
