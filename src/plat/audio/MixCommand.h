#pragma once
// What the main thread tells the audio thread about one channel slot. `generation` tells a slot's
// successive channels apart, so a late command for an ended channel never reaches the next one.

#include <cstdint>

namespace plat {

class SampleRing;

struct MixCommand {
  enum class Kind : uint8_t {
    PlayClip,    // clip, clipFrames, startFrame, repeats, left, right
    PlayStream,  // ring, left, right
    SetGain,     // left, right
    EndStream,   // the producer is done: the channel completes once its ring is empty
    Stop         // fade out and end without completing
  };
  Kind kind = Kind::Stop;
  uint32_t slot = 0;
  uint64_t generation = 0;
  const float* clip = nullptr;
  int64_t clipFrames = 0;
  int64_t startFrame = 0;
  int64_t repeats = 0;
  SampleRing* ring = nullptr;
  float left = 0;
  float right = 0;
};

}  // namespace plat
