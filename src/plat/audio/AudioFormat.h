#pragma once
// The one sample format of the sound facility: interleaved float stereo at 44100 frames a
// second (left, then right; 8 bytes a frame). Decoders convert to it and the mixer plays only it.

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace plat::audio {

inline constexpr int kSampleRate = 44100;
inline constexpr int kChannels = 2;
inline constexpr double kFramesPerMs = 44.1;
// A generated sound is fed in blocks of at least this many frames; a shorter answer ends it.
inline constexpr size_t kMinBlockFrames = 2048;

// Positions in milliseconds become frames by multiplying by 44.1 and cutting to a whole number.
// Whatever the input (NaN, infinities, huge values), the answer is a frame number that later
// arithmetic cannot overflow.
inline int64_t FramesFromMs(double ms) {
  constexpr double kLimit = 1e15;  // about 700 years of sound
  const double frames = ms * kFramesPerMs;
  if (!(frames > -kLimit)) return std::isnan(frames) ? 0 : static_cast<int64_t>(-kLimit);
  if (!(frames < kLimit)) return static_cast<int64_t>(kLimit);
  return static_cast<int64_t>(std::trunc(frames));
}

inline double MsFromFrames(int64_t frames) { return static_cast<double>(frames) / kFramesPerMs; }

}  // namespace plat::audio
