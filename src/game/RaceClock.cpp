#include "game/RaceClock.h"

#include <cmath>

#include "KH.h"
#include "plat/Ecma.h"

int32_t RaceClock::LapSteps(double trackLen, double meter) {
  return plat::Ecma::ToInt32(trackLen / (meter * 1000 / 108000 * kReferenceKmh));
}

// In this order of operations: for a few lap lengths the division lands just below a whole
// number (400 steps gives 26 laps, not 27), and the race length is what this formula gives.
int32_t RaceClock::NumLaps(int32_t lapSteps) {
  return plat::Ecma::ToInt32(std::floor(kAllowanceMinutes / (double(lapSteps) / 30 / 60)));
}

int32_t RaceClock::CutHundredths(double hundredths) {
  return plat::Ecma::ToInt32(KH::Round(hundredths, 2));
}

int32_t RaceClock::RemainingTime(int32_t lapSteps, int32_t numLaps, int64_t frameCount) {
  const double left = double(lapSteps) * double(numLaps) - double(frameCount);
  return CutHundredths((left > 0 ? left : 0) * kHundredthsPerStep);
}

int32_t RaceClock::ElapsedTime(int64_t frameCount) {
  return CutHundredths(double(frameCount) * kHundredthsPerStep);
}

int32_t RaceClock::CrossingTime(int64_t frameCount, double fraction) {
  return CutHundredths(double(frameCount) * kHundredthsPerStep - fraction * kHundredthsPerStep);
}
