#pragma once
// Synthesised drums; a note's pitch picks the drum (General MIDI numbers), its velocity the
// strength. No samples: sine sweeps, filtered noise and the six square waves of a metal hat.

#include "Instrument.h"

class DrumKit : public Instrument {
 public:
  static constexpr int kKick = 36;
  static constexpr int kRim = 37;
  static constexpr int kSnare = 38;
  static constexpr int kClap = 39;
  static constexpr int kClosedHat = 42;
  static constexpr int kOpenHat = 46;
  static constexpr int kCrash = 49;
  static constexpr int kShaker = 70;

  // `kickHz` is where the kick's sweep settles; `softness` 0..1 rounds the attacks.
  explicit DrumKit(double kickHz = 48.0, double softness = 0.0);

  StereoBuffer Render(const Note& note, double heldSeconds, uint64_t seed) const override;

 private:
  StereoBuffer Kick(double velocity) const;
  StereoBuffer Snare(double velocity, uint64_t seed) const;
  StereoBuffer Clap(double velocity, uint64_t seed) const;
  StereoBuffer Rim(double velocity, uint64_t seed) const;
  StereoBuffer Metal(double velocity, double decay, double seconds, double cutoffHz,
                     uint64_t seed) const;
  StereoBuffer Shaker(double velocity, uint64_t seed) const;

  double kickHz_;
  double softness_;
};
