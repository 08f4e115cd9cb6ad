#pragma once
// "Accel", the hover ship's engine: idle at 0 s, revving up steadily to full power at 45 s, held
// there to the end. The race plays a one-second window of it chosen by the ship's speed (0 ms at
// standstill, 44000 ms at top speed), so every second of it must be steady on its own.

#include "StereoBuffer.h"

class EngineSound {
 public:
  static constexpr double kSeconds = 47.0;
  static constexpr double kFullRevsAt = 45.0;

  static StereoBuffer Render();
};
