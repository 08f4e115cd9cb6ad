#pragma once
// MP3 to float stereo at 44100 Hz with libmpg123, gapless: the encoder's delay and padding, as
// the stream's info frame records them, are cut, so a decoded clip is as long as what was
// encoded. Mono doubles to both sides, and another sample rate is resampled by the library.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "plat/audio/AudioClip.h"

namespace plat {

struct Mp3Limits {
  size_t maxInputBytes = size_t{64} << 20;
  int64_t maxFrames = int64_t{44100} * 60 * 10;  // ten minutes: 212 MB of float frames
};

class Mp3Decoder {
 public:
  // Throws AudioError (with the reason) for input that is empty, too long, not MPEG audio, or
  // that decodes to no frames or more than the limit allows.
  static std::shared_ptr<const AudioClip> Decode(const uint8_t* data, size_t size,
                                                 const Mp3Limits& limits = {});
};

}  // namespace plat
