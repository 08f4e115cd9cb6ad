/*
 * Counts frames from the total time since the start, so rounding down loses nothing between calls.
 */
#include "plat/audio/NullAudioDevice.h"

#include <cmath>

#include "plat/audio/AudioFormat.h"

namespace plat {

size_t NullAudioDevice::take(double nowMs) {
  const double elapsed = nowMs - startMs_;
  if (!(elapsed > 0)) return 0;
  const auto due = static_cast<uint64_t>(std::floor(elapsed * audio::kSampleRate / 1000.0));
  if (due <= taken_) return 0;
  uint64_t n = due - taken_;
  if (n > kMaxCatchUpFrames) n = kMaxCatchUpFrames;
  // Stored uncapped, so frames beyond the cap are never owed later.
  taken_ = due;
  return static_cast<size_t>(n);
}

}  // namespace plat
