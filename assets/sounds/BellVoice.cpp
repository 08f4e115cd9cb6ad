#include "BellVoice.h"

#include <cmath>

#include "Dsp.h"

namespace {

// A sine by rotation: one complex multiply a frame instead of a call to sin.
class Rotor {
 public:
  explicit Rotor(double hz)
      : c_(std::cos(Dsp::kTwoPi * hz / Dsp::kRate)), s_(std::sin(Dsp::kTwoPi * hz / Dsp::kRate)) {}
  double Next() {
    const double out = y_;
    const double x = x_ * c_ - y_ * s_;
    y_ = x_ * s_ + y_ * c_;
    x_ = x;
    // Keeps the length at 1 against rounding drift over long notes.
    const double g = 1.5 - 0.5 * (x_ * x_ + y_ * y_);
    x_ *= g;
    y_ *= g;
    return out;
  }

 private:
  double c_, s_, x_ = 1.0, y_ = 0.0;
};

// The carrier's phase in turns, kept within one turn.
class Phase {
 public:
  explicit Phase(double hz) : step_(hz / Dsp::kRate) {}
  double Next() {
    const double out = p_;
    p_ += step_;
    if (p_ >= 1.0) p_ -= 1.0;
    return out;
  }

 private:
  double step_, p_ = 0.0;
};

}  // namespace

BellVoice::BellVoice(double ratio, double index, double decay, double gain)
    : ratio_(ratio), index_(index), decay_(decay), gain_(gain) {}

StereoBuffer BellVoice::Render(const Note& note, double heldSeconds, uint64_t) const {
  // Rings for a few time constants past the hold, then a short release to silence.
  const double release = 0.08;
  const double seconds = std::fmin(heldSeconds + decay_ * 1.5, decay_ * 5.0) + release;
  StereoBuffer out(Dsp::Frames(seconds));
  const double hz = Dsp::NoteHz(note.pitch);
  // The two sides a few cents apart: a slow beating that widens the sound.
  const double hzL = hz * Dsp::Cents(-3.0), hzR = hz * Dsp::Cents(3.0);
  Phase carrierL(hzL), carrierR(hzR);
  Rotor modL(hzL * ratio_), modR(hzR * ratio_);
  // The ring and the strike's brightness fall by a fixed factor each frame.
  const double ringStep = std::exp(-1.0 / (decay_ * Dsp::kRate));
  const double strikeStep = std::exp(-1.0 / (decay_ * 0.25 * Dsp::kRate));
  double ring = gain_ * note.velocity, strike = 0.75;
  const double index = index_ * note.tone;
  for (int64_t i = 0; i < out.frames(); ++i) {
    const double t = Dsp::Seconds(i);
    const double depth = index * (0.25 + strike) / Dsp::kTwoPi;  // in turns
    const double amp = ring * std::fmin(t / 0.002, 1.0) * Dsp::Smooth((seconds - t) / release);
    const double l = Dsp::SinTurns(carrierL.Next() + depth * modL.Next());
    const double r = Dsp::SinTurns(carrierR.Next() + depth * modR.Next());
    out.Set(i, l * amp, r * amp);
    ring *= ringStep;
    strike *= strikeStep;
  }
  return out;
}
