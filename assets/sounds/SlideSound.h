#pragma once
// "Stabi", the hiss of the hover cushion when the ship slides sideways. The race loops the part
// from 2 s to 5 s, jumping to random points in it, so that part is an even hiss without events.

#include "StereoBuffer.h"

class SlideSound {
 public:
  static constexpr double kSeconds = 5.6;

  static StereoBuffer Render();
};
