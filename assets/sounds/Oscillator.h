#pragma once
// One oscillator with its own phase. Saw and pulse are band-limited with polyBLEP corrections, so
// high notes and fast sweeps do not fold back as aliasing; the triangle's harmonics fall fast
// enough to need none. Next() is defined here: the voices call it for every frame.

#include <cmath>

#include "Dsp.h"

class Oscillator {
 public:
  enum class Shape { Sine, Saw, Pulse, Triangle };

  // `phase` is where the cycle starts, 0 to 1.
  explicit Oscillator(Shape shape, double phase = 0.0, double pulseWidth = 0.5)
      : shape_(shape), phase_(phase - std::floor(phase)), width_(pulseWidth) {}

  // The next sample at `hz`, then advances by one frame at 44100 Hz.
  double Next(double hz) {
    double dt = (hz < 0 ? -hz : hz) / Dsp::kRate;
    if (dt > 0.5) dt = 0.5;
    double out = 0.0;
    switch (shape_) {
      case Shape::Sine:
        out = Dsp::SinTurns(phase_);
        break;
      case Shape::Saw:
        out = 2.0 * phase_ - 1.0 - PolyBlep(phase_, dt);
        break;
      case Shape::Pulse: {
        double shifted = phase_ + (1.0 - width_);
        if (shifted >= 1.0) shifted -= 1.0;
        // A pulse narrower than a half wave carries a constant offset: taken off.
        out = (phase_ < width_ ? 1.0 : -1.0) + PolyBlep(phase_, dt) - PolyBlep(shifted, dt) -
              (2.0 * width_ - 1.0);
        break;
      }
      case Shape::Triangle:
        out = 1.0 - 4.0 * (phase_ < 0.5 ? 0.5 - phase_ : phase_ - 0.5);
        break;
    }
    phase_ += dt;
    wrapped_ = phase_ >= 1.0;
    if (wrapped_) phase_ -= 1.0;
    return out;
  }

  // True when the last Next() started a new cycle.
  bool Wrapped() const { return wrapped_; }

 private:
  // The residual that turns a naive step at phase 0 into a band-limited one (t is the phase,
  // dt the phase step of one frame).
  static double PolyBlep(double t, double dt) {
    if (t < dt) {
      t /= dt;
      return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
      t = (t - 1.0) / dt;
      return t * t + t + t + 1.0;
    }
    return 0.0;
  }

  Shape shape_;
  double phase_;
  double width_;
  bool wrapped_ = false;
};
