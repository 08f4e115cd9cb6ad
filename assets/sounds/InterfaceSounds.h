#pragma once
// The short signals: the menu's opening (a rising swoosh) and closing (its falling mirror), the
// countdown's tick for 3, 2 and 1, and the start signal an octave above it.

#include "StereoBuffer.h"

class InterfaceSounds {
 public:
  static StereoBuffer OpenMenu();
  static StereoBuffer CloseMenu();
  static StereoBuffer CountDownTick();
  static StereoBuffer CountDownStart();

 private:
  static StereoBuffer Swoosh(double fromHz, double toHz, uint64_t seed);
  static StereoBuffer Beep(double hz, double hold, double seconds);
};
