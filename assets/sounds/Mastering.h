#pragma once
// The last steps before a sound is written: level, peak safety and the kick's pumping. Each is
// a function of the frame alone (no memory), so a loop's seam stays as smooth as it was.

#include <cstdint>

#include "StereoBuffer.h"

class Mastering {
 public:
  // Brings the RMS level to `rms`, rounds off peaks above `knee` so that none passes `ceiling`,
  // and then scales down if a peak still would (the MP3 encoder adds a little on top).
  static void Finish(StereoBuffer& sound, double rms, double knee, double ceiling);
  // Finish without the level change.
  static void Limit(StereoBuffer& sound, double knee, double ceiling);
  // Scales so that the highest peak is `peak`.
  static void NormalisePeak(StereoBuffer& sound, double peak);
  // The sidechain pumping of dance music: the gain dips by `depth` at every beat and recovers
  // with the time constant `recovery` (seconds). `beatFrames` must divide a loop's length.
  static void Duck(StereoBuffer& bus, int64_t beatFrames, double depth, double recovery);

 private:
  static double SoftLimit(double x, double knee, double ceiling);
};
