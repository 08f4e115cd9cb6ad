#pragma once
// A two-operator FM bell or electric piano: a sine carrier whose phase a second sine moves,
// the movement fading faster than the tone, so the strike is bright and the ring mellow.

#include "Instrument.h"

class BellVoice : public Instrument {
 public:
  // `ratio`: modulator to carrier frequency; `index`: the strike's brightness; `decay`: the
  // ring's time constant in seconds.
  BellVoice(double ratio, double index, double decay, double gain);
  StereoBuffer Render(const Note& note, double heldSeconds, uint64_t seed) const override;

 private:
  double ratio_, index_, decay_, gain_;
};
