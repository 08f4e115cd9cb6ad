#pragma once
// "Intro", the menu music at 105 beats a minute in D minor (Dm9, Bbmaj7, Fmaj7, C). It opens
// with 17 s of pads and bells that lead into the groove; the game then loops the part from
// 17 s to the end, so that part's end flows into 17 s exactly as into its own start.

#include "StereoBuffer.h"

class MenuMusic {
 public:
  static constexpr int64_t kBeatFrames = 25200;  // 105 beats a minute
  static constexpr int64_t kBarFrames = 4 * kBeatFrames;
  static constexpr int kLoopBars = 16;
  static constexpr int64_t kLoopFrames = kLoopBars * kBarFrames;
  static constexpr int64_t kLoopStart = 749700;  // 17 s
  static constexpr int kOpeningBars = 7;         // after a swell of one second

  static StereoBuffer Render();

 private:
  static StereoBuffer Loop();
  static StereoBuffer Opening();
};
