#include "Envelope.h"

#include <cmath>

namespace {

double Holding(const Envelope& e, double t) {
  const double attack = std::fmax(e.attack, 0.001);
  if (t < attack) {
    const double u = t / attack;
    return u * (2.0 - u);  // fast start, gentle arrival
  }
  const double d = std::fmax(e.decay, 1e-4);
  return e.sustain + (1.0 - e.sustain) * std::exp(-(t - attack) / d);
}

}  // namespace

double Envelope::At(double t, double held) const {
  if (t < 0.0) return 0.0;
  if (t < held) return Holding(*this, t);
  const double r = std::fmax(release, 0.002);
  const double u = (t - held) / r;
  if (u >= 1.0) return 0.0;
  // A cubic fall: close to an exponential release, but it reaches 0 where the note ends.
  const double fall = (1.0 - u) * (1.0 - u) * (1.0 - u);
  return Holding(*this, held) * fall;
}
