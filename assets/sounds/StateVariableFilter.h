#pragma once
// A two-pole state-variable filter in the topology-preserving form: stable at any cutoff and
// free of zipper noise when the cutoff moves every few frames, which the sweeps here rely on.

class StateVariableFilter {
 public:
  enum class Mode { LowPass, BandPass, HighPass };

  StateVariableFilter(Mode mode, double hz, double q);

  // Changes the cutoff (clamped below Nyquist) and resonance; the filter's memory stays.
  void Tune(double hz, double q);
  double Process(double x);

 private:
  Mode mode_;
  double g_ = 0, k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0;
  double ic1_ = 0, ic2_ = 0;
};
