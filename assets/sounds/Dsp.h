#pragma once
// Constants and small conversions every part of the synthesiser shares.

#include <cmath>
#include <cstdint>

namespace Dsp {

inline constexpr double kRate = 44100.0;
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

inline int64_t Frames(double seconds) {
  return static_cast<int64_t>(std::llround(seconds * kRate));
}
inline double Seconds(int64_t frames) { return static_cast<double>(frames) / kRate; }

// sin(2 pi x) for x in turns, from a polynomial (error below 1e-11): the oscillators call it
// millions of times, and libm's sin costs several times more for accuracy no ear can use.
inline double SinTurns(double x) {
  x -= std::floor(x + 0.5);  // -0.5 .. 0.5
  if (x > 0.25)
    x = 0.5 - x;
  else if (x < -0.25)
    x = -0.5 - x;
  const double a = kTwoPi * x;  // -pi/2 .. pi/2
  const double a2 = a * a;
  return a * (1.0 + a2 * (-1.0 / 6.0 +
                          a2 * (1.0 / 120.0 +
                                a2 * (-1.0 / 5040.0 + a2 * (1.0 / 362880.0 +
                                                            a2 * (-1.0 / 39916800.0 +
                                                                  a2 * (1.0 / 6227020800.0 -
                                                                        a2 / 1307674368000.0)))))));
}

// Equal-tempered pitch: MIDI note 69 is A at 440 Hz.
inline double NoteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }
inline double Cents(double cents) { return std::pow(2.0, cents / 1200.0); }

inline double Clamp(double v, double low, double high) {
  return v < low ? low : (v > high ? high : v);
}
// 0 at 0, 1 at 1, flat at both ends: fades without a corner.
inline double Smooth(double u) {
  u = Clamp(u, 0.0, 1.0);
  return u * u * (3.0 - 2.0 * u);
}

// Equal-power pan gains for pan -1 (left) .. 1 (right).
inline double PanLeft(double pan) { return std::cos((Clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0); }
inline double PanRight(double pan) { return std::sin((Clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0); }

}  // namespace Dsp
