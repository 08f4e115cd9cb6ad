#pragma once
// What the audio thread tells the main thread: a channel slot is free again, because its channel
// played to the end (completed) or faded out after a stop.

#include <cstdint>

namespace plat {

struct MixNotice {
  uint32_t slot = 0;
  uint64_t generation = 0;
  bool completed = false;
};

}  // namespace plat
