#pragma once
// The race's clock arithmetic. A race is counted in steps of 1/30 s; its length is the whole laps
// that fit in the time allowance at the reference speed, and every time that leaves the
// simulation is in hundredths of a second, cut to a whole number the way the script language
// cuts (so no length of track, however short or long, gives an undefined number).

#include <cstdint>

class RaceClock {
 public:
  static constexpr double kHundredthsPerStep = 3.3333333333333335;  // 100 / 30 as a double
  static constexpr double kReferenceKmh = 1000;
  static constexpr double kAllowanceMinutes = 6;

  // A speed in km/h as world units per step (108000 steps an hour).
  static double UnitsPerStep(double kmh, double meter) { return kmh * (meter * 1000 / 108000); }
  // The whole steps one lap of trackLen takes at the reference speed.
  static int32_t LapSteps(double trackLen, double meter);
  // The whole laps of lapSteps that fit in the allowance; 0 for a lap of 0 steps.
  static int32_t NumLaps(int32_t lapSteps);
  // Hundredths rounded to 2 decimals (halves up), then cut to a whole number.
  static int32_t CutHundredths(double hundredths);
  // The time left before the step limit lapSteps x numLaps, and the time raced so far.
  static int32_t RemainingTime(int32_t lapSteps, int32_t numLaps, int64_t frameCount);
  static int32_t ElapsedTime(int64_t frameCount);
  // The race time of a crossing `fraction` of a step before the end of step frameCount.
  static int32_t CrossingTime(int64_t frameCount, double fraction);
};
