#pragma once
// A noise riser: band-passed noise whose centre climbs over the held time while it swells, then
// drops away quickly just before the note's end, where the next section lands.

#include "Instrument.h"

class NoiseSweep : public Instrument {
 public:
  NoiseSweep(double fromHz, double toHz, double gain);
  StereoBuffer Render(const Note& note, double heldSeconds, uint64_t seed) const override;

 private:
  double fromHz_, toHz_, gain_;
};
