#pragma once
// What the sequencer plays: a note, and an instrument that turns one note into sound.

#include <cstdint>

#include "StereoBuffer.h"

struct Note {
  double beat = 0;      // start, in beats from the pattern's start
  double beats = 0.25;  // how long it is held
  double pitch = 60;    // MIDI note number (for drums: which drum)
  double velocity = 1;  // 0 to 1
  double pan = 0;       // -1 left to 1 right
  double tone = 1;      // brightness: scales a synthesiser's filter
};

class Instrument {
 public:
  virtual ~Instrument() = default;
  // The note's whole sound from its start, its tail included, centred (the sequencer pans).
  // `seed` makes any noise in it repeatable.
  virtual StereoBuffer Render(const Note& note, double heldSeconds, uint64_t seed) const = 0;
};
