#pragma once
// "Crash", the ship hitting the wall: a low thump, a burst of noise, ringing metal and a few
// bits of debris, over in about a second and a half.

#include "StereoBuffer.h"

class CrashSound {
 public:
  static constexpr double kSeconds = 1.5;

  static StereoBuffer Render();
};
