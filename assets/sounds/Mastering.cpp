/*
 * Sets the final level of a mixed buffer in place: Finish scales to the wanted loudness and hands
 * over to Limit, which bends each sample and falls back on NormalisePeak. Duck stands apart and
 * shapes a single bus before it is mixed.
 */
#include "Mastering.h"

#include <cmath>

#include "Dsp.h"

double Mastering::SoftLimit(double x, double knee, double ceiling) {
  const double a = std::fabs(x);
  // Up to the knee nothing changes, and tanh starts there with slope 1, so the curve has no kink.
  // With knee 0.6 and ceiling 0.89, an input of 0.89 becomes 0.6 + 0.29 * tanh(1), about 0.82. The
  // ceiling must lie above the knee, or `room` is no longer positive.
  if (a <= knee) return x;
  const double room = ceiling - knee;
  const double y = knee + room * std::tanh((a - knee) / room);
  return x < 0 ? -y : y;
}

void Mastering::Finish(StereoBuffer& sound, double rms, double knee, double ceiling) {
  const double now = sound.Rms();
  // Silence has no level to scale from and stays as it is.
  if (now > 0) sound.Scale(rms / now);
  Limit(sound, knee, ceiling);
}

void Mastering::Limit(StereoBuffer& sound, double knee, double ceiling) {
  for (int64_t i = 0; i < sound.frames(); ++i)
    sound.Set(i, SoftLimit(sound.Left(i), knee, ceiling), SoftLimit(sound.Right(i), knee, ceiling));
  if (sound.Peak() > ceiling) NormalisePeak(sound, ceiling);
}

void Mastering::NormalisePeak(StereoBuffer& sound, double peak) {
  const double now = sound.Peak();
  if (now > 0) sound.Scale(peak / now);
}

void Mastering::Duck(StereoBuffer& bus, int64_t beatFrames, double depth, double recovery) {
  const double attack = 0.004;
  for (int64_t i = 0; i < bus.frames(); ++i) {
    const double t = Dsp::Seconds(i % beatFrames);
    // Down quickly (not at once: that would click), back up slowly.
    const double dip = t < attack ? t / attack : std::exp(-(t - attack) / recovery);
    const double g = 1.0 - depth * dip;
    bus.Set(i, bus.Left(i) * g, bus.Right(i) * g);
  }
}
