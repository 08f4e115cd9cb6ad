/*
 * Adds four layers into one shared buffer, so a layer must add to what is there and not overwrite
 * it. Burst, metal and debris draw in turn from a single random stream: moving one of them, or
 * changing how many draws it makes, alters the random layers after it. The fade and the peak level
 * come last, once the sum is complete.
 */
#include "CrashSound.h"

#include <array>
#include <cmath>

#include "Dsp.h"
#include "Mastering.h"
#include "Oscillator.h"
#include "Random.h"
#include "StateVariableFilter.h"

namespace {

using Mode = StateVariableFilter::Mode;

void AddThump(StereoBuffer& out) {
  Oscillator body(Oscillator::Shape::Sine);
  for (int64_t i = 0; i < out.frames(); ++i) {
    const double t = Dsp::Seconds(i);
    // The pitch falls from 123 Hz towards 38 Hz; after 60 ms it is 38 + 85 / e, about 69 Hz.
    const double hz = 38.0 + 85.0 * std::exp(-t / 0.06);
    const double s = body.Next(hz) * std::exp(-t / 0.2) * std::fmin(t / 0.002, 1.0) * 0.9;
    out.Add(i, s, s);
  }
}

void AddBurst(StereoBuffer& out, Random& random) {
  StateVariableFilter left(Mode::LowPass, 7000.0, 0.8), right(Mode::LowPass, 7000.0, 0.8);
  for (int64_t i = 0; i < out.frames(); ++i) {
    const double t = Dsp::Seconds(i);
    // Frame 0 passes this test, so the filters stand at 7200 and 7920 Hz before their first
    // sample; later updates come about every 0.36 ms.
    if (i % 16 == 0) {
      const double hz = 700.0 + 6500.0 * std::exp(-t / 0.08);  // the crunch darkens as it fades
      left.Tune(hz, 0.8);
      right.Tune(hz * 1.1, 0.8);
    }
    // Three milliseconds to full strength: still a hit, but no click.
    const double amp = std::exp(-t / 0.13) * Dsp::Smooth(t / 0.003) * 1.3;
    out.Add(i, left.Process(random.Signed()) * amp, right.Process(random.Signed()) * amp);
  }
}

// Bent panels ringing at unrelated pitches, each side slightly apart.
void AddMetal(StereoBuffer& out, Random& random) {
  // Entry k here and in `decay` describes one partial, so both tables must keep the same length.
  const std::array<double, 7> hz = {311.0, 487.0, 733.0, 1051.0, 1493.0, 2207.0, 3119.0};
  const std::array<double, 7> decay = {0.55, 0.42, 0.5, 0.33, 0.28, 0.2, 0.14};
  for (size_t k = 0; k < hz.size(); ++k) {
    const double level = 0.16 / (1.0 + 0.25 * static_cast<double>(k));
    const double phase = random.Unit() * Dsp::kTwoPi;
    const double spread = Dsp::Cents(random.Between(4.0, 12.0));
    for (int64_t i = 0; i < out.frames(); ++i) {
      const double t = Dsp::Seconds(i);
      const double amp = std::exp(-t / decay[k]) * std::fmin(t / 0.003, 1.0) * level;
      out.Add(i, std::sin(Dsp::kTwoPi * hz[k] * t + phase) * amp,
              std::sin(Dsp::kTwoPi * hz[k] * spread * t + phase) * amp);
    }
  }
}

// Small pieces landing after the hit, fewer and softer as time goes on.
void AddDebris(StereoBuffer& out, Random& random) {
  for (int piece = 0; piece < 14; ++piece) {
    // The power above 1 crowds pieces towards the hit: a draw of 0.5 lands at 0.06 + 0.75 * 0.33,
    // about 0.31 s. Even a draw of 1 gives 0.81 s, so its 30 ms fit the buffer.
    const double at = 0.06 + 0.75 * std::pow(random.Unit(), 1.6);
    const double level = 0.35 * std::exp(-at / 0.35) * random.Between(0.4, 1.0);
    const double pan = random.Between(-0.8, 0.8);
    StateVariableFilter tone(Mode::BandPass, random.Between(1800.0, 5200.0), 2.5);
    const int64_t start = Dsp::Frames(at);
    for (int64_t i = 0; i < Dsp::Frames(0.03); ++i) {
      const double t = Dsp::Seconds(i);
      const double s =
          tone.Process(random.Signed()) * std::exp(-t / 0.006) * std::fmin(t / 0.0005, 1.0) * level;
      out.Add(start + i, s * Dsp::PanLeft(pan), s * Dsp::PanRight(pan));
    }
  }
}

}  // namespace

StereoBuffer CrashSound::Render() {
  StereoBuffer out(Dsp::Frames(kSeconds));
  Random random(0xC2A5Bu);
  AddThump(out);
  AddBurst(out, random);
  AddMetal(out, random);
  AddDebris(out, random);
  out.FadeOut(Dsp::Frames(0.25));
  Mastering::NormalisePeak(out, 0.89);
  return out;
}
