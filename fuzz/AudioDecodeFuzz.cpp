// Feeds arbitrary bytes to the sound decoders: MP3 either gives a clip within the limits or throws
// its error; the WAV reader takes any bytes and gives whole frames only. Neither may crash or read
// out of bounds.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "plat/audio/AudioError.h"
#include "plat/audio/Mp3Decoder.h"
#include "plat/audio/WavReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::Mp3Limits limits;
  limits.maxInputBytes = 1 << 20;
  limits.maxFrames = 44100 * 5;
  try {
    auto clip = plat::Mp3Decoder::Decode(data, size, limits);
    if (!clip || clip->frames() <= 0 || clip->frames() > limits.maxFrames) __builtin_trap();
    for (int64_t i = 0; i < clip->frames() * 2; ++i) {
      if (!std::isfinite(clip->data()[i])) __builtin_trap();
    }
  } catch (const plat::AudioError&) {
  }
  const auto wav = plat::WavReader::ReadStereo16(data, size);
  if (wav.size() % 2 != 0) __builtin_trap();
  if (size <= plat::WavReader::kHeaderBytes ? !wav.empty()
                                            : wav.size() != (size - 44) / 4 * 2) {
    __builtin_trap();
  }
  return 0;
}
