/*
 * Solves each sample's two integrator outputs directly from the input and the two stored states,
 * using coefficients that Tune works out beforehand.
 */
#include "StateVariableFilter.h"

#include <cmath>

#include "Dsp.h"

StateVariableFilter::StateVariableFilter(Mode mode, double hz, double q) : mode_(mode) {
  Tune(hz, q);
}

void StateVariableFilter::Tune(double hz, double q) {
  const double f = Dsp::Clamp(hz, 10.0, Dsp::kRate * 0.45);
  g_ = std::tan(Dsp::kPi * f / Dsp::kRate);
  // Damping is the inverse of q; the floor of 0.05 limits it to 20.
  k_ = 1.0 / std::fmax(q, 0.05);
  a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
  a2_ = g_ * a1_;
  a3_ = g_ * a2_;
}

double StateVariableFilter::Process(double x) {
  const double v3 = x - ic2_;
  const double v1 = a1_ * ic1_ + a2_ * v3;
  const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
  // The states move on only after v1 and v2 have both been computed from the old ones.
  ic1_ = 2.0 * v1 - ic1_;
  ic2_ = 2.0 * v2 - ic2_;
  switch (mode_) {
    case Mode::LowPass:
      return v2;
    case Mode::BandPass:
      return v1;
    case Mode::HighPass:
      return x - k_ * v1 - v2;
  }
  return v2;
}
