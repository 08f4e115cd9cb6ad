#pragma once
// "MusicLoop", the race music: 16 bars of driving electronic music at 126 beats a minute in A
// minor (Am, F, C, G), one turn of an endless loop: its end flows into its start.

#include "StereoBuffer.h"

class RaceMusic {
 public:
  static constexpr int64_t kBeatFrames = 21000;  // 126 beats a minute, 5250 frames a sixteenth
  static constexpr int kBars = 16;
  static constexpr int64_t kFrames = kBeatFrames * 4 * kBars;

  static StereoBuffer Render();
};
