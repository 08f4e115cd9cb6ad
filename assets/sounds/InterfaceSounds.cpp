#include "InterfaceSounds.h"

#include <cmath>

#include "Dsp.h"
#include "Mastering.h"
#include "Random.h"
#include "StateVariableFilter.h"

StereoBuffer InterfaceSounds::OpenMenu() { return Swoosh(520.0, 1560.0, 0x0BE7u); }
StereoBuffer InterfaceSounds::CloseMenu() { return Swoosh(1560.0, 520.0, 0xC105Eu); }
// A5, short: three of them, one a second.
StereoBuffer InterfaceSounds::CountDownTick() { return Beep(880.0, 0.14, 0.34); }
// A6, held: the go.
StereoBuffer InterfaceSounds::CountDownStart() { return Beep(1760.0, 0.55, 1.1); }

StereoBuffer InterfaceSounds::Swoosh(double fromHz, double toHz, uint64_t seed) {
  const double seconds = 0.24;
  const double sweep = 0.13;
  StereoBuffer out(Dsp::Frames(seconds));
  Random random(seed);
  // Band-pass and then low-pass: a narrow band of air that follows the tone, without the hiss
  // above it that would blur which way it goes.
  StateVariableFilter left(StateVariableFilter::Mode::BandPass, fromHz * 2, 2.0);
  StateVariableFilter right(StateVariableFilter::Mode::BandPass, fromHz * 2, 2.0);
  StateVariableFilter topL(StateVariableFilter::Mode::LowPass, fromHz * 3, 0.7);
  StateVariableFilter topR(StateVariableFilter::Mode::LowPass, fromHz * 3, 0.7);
  double phase = 0.0;
  for (int64_t i = 0; i < out.frames(); ++i) {
    const double t = Dsp::Seconds(i);
    const double u = Dsp::Clamp(t / sweep, 0.0, 1.0);
    // An eased sweep: quick through the middle, settling on its last pitch.
    const double hz = fromHz * std::pow(toHz / fromHz, Dsp::Smooth(u));
    phase = std::fmod(phase + Dsp::kTwoPi * hz / Dsp::kRate, Dsp::kTwoPi);
    const double tone = (std::sin(phase) + 0.18 * std::sin(2.0 * phase)) *
                        std::fmin(t / 0.003, 1.0) * std::exp(-t / 0.09);
    if (i % 16 == 0) {
      left.Tune(hz * 2.0, 2.0);
      right.Tune(hz * 2.15, 2.0);
      topL.Tune(hz * 3.0, 0.7);
      topR.Tune(hz * 3.2, 0.7);
    }
    // The air of the swoosh swells and fades over the whole sound.
    const double air = std::pow(std::sin(Dsp::kPi * t / seconds), 2.0) * 0.7;
    out.Set(i, 0.6 * tone + topL.Process(left.Process(random.Signed())) * air,
            0.6 * tone + topR.Process(right.Process(random.Signed())) * air);
  }
  out.FadeOut(Dsp::Frames(0.03));
  Mastering::NormalisePeak(out, 0.45);
  return out;
}

StereoBuffer InterfaceSounds::Beep(double hz, double hold, double seconds) {
  StereoBuffer out(Dsp::Frames(seconds));
  const double decay = (seconds - hold) / 4.0;  // nearly silent where the sound ends
  for (int64_t i = 0; i < out.frames(); ++i) {
    const double t = Dsp::Seconds(i);
    const double p = Dsp::kTwoPi * hz * t;
    // A few soft harmonics make it carry like a signal tone without turning it harsh.
    const double s =
        std::sin(p) + 0.3 * std::sin(2.0 * p) + 0.12 * std::sin(3.0 * p) + 0.05 * std::sin(4.0 * p);
    const double attack = std::fmin(t / 0.004, 1.0);
    const double ring = t < hold ? 1.0 - 0.15 * t / hold : 0.85 * std::exp(-(t - hold) / decay);
    out.Set(i, s * attack * ring, s * attack * ring);
  }
  out.FadeOut(Dsp::Frames(0.03));
  Mastering::NormalisePeak(out, 0.6);
  return out;
}
