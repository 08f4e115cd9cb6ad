/*
 * Decodes byte by byte, so the machine's own byte order does not matter.
 */
#include "plat/audio/WavReader.h"

namespace plat {

std::vector<float> WavReader::ReadStereo16(const uint8_t* data, size_t size) {
  std::vector<float> out;
  if (!data || size <= kHeaderBytes) return out;
  const size_t frames = (size - kHeaderBytes) / 4;
  out.resize(frames * 2);
  const uint8_t* p = data + kHeaderBytes;
  for (size_t i = 0; i < frames * 2; ++i, p += 2) {
    // Bytes 00 80 join to 0x8000, which becomes -32768 and scales to about -1.0003.
    const auto v = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    out[i] = static_cast<float>(v) / kScale;
  }
  return out;
}

}  // namespace plat
