/*
 * Renders a riser by sending noise through one band-pass filter for each side, retuning both as
 * the note goes on and shaping the result with a swell and a short drop.
 */
#include "NoiseSweep.h"

#include <cmath>

#include "Dsp.h"
#include "Random.h"
#include "StateVariableFilter.h"

NoiseSweep::NoiseSweep(double fromHz, double toHz, double gain)
    : fromHz_(fromHz), toHz_(toHz), gain_(gain) {}

StereoBuffer NoiseSweep::Render(const Note& note, double heldSeconds, uint64_t seed) const {
  StereoBuffer out(Dsp::Frames(heldSeconds));
  Random noise(seed);
  StateVariableFilter left(StateVariableFilter::Mode::BandPass, fromHz_, 1.6);
  StateVariableFilter right(StateVariableFilter::Mode::BandPass, fromHz_, 1.6);
  // 60 ms, or a fifth of the note when it is shorter than 0.3 s.
  const double drop = std::fmin(0.06, heldSeconds * 0.2);
  for (int64_t i = 0; i < out.frames(); ++i) {
    const double u = Dsp::Seconds(i) / heldSeconds;
    // The centre moves evenly in pitch, not in hertz: halfway from 250 to 4000 Hz it stands at
    // 1000. Both ends must be above zero for the ratio to work.
    if (i % 16 == 0) {
      const double hz = fromHz_ * std::pow(toHz_ / fromHz_, u);
      left.Tune(hz, 1.6);
      right.Tune(hz * 1.05, 1.6);
    }
    const double amp =
        u * u * Dsp::Smooth((heldSeconds - Dsp::Seconds(i)) / drop) * gain_ * note.velocity;
    out.Set(i, left.Process(noise.Signed()) * amp, right.Process(noise.Signed()) * amp);
  }
  return out;
}
