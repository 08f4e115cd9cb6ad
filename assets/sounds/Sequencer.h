#pragma once
// The tiny sequencer: places notes, measured in beats at a fixed tempo, into a bus. For a bus
// that is one turn of a loop, a note that rings past the end goes on at the start, so the loop
// has no seam.

#include <cstdint>
#include <vector>

#include "Instrument.h"
#include "StereoBuffer.h"

class Sequencer {
 public:
  // `beatFrames` is the length of one beat in frames; a whole number keeps the grid exact.
  Sequencer(int64_t beatFrames, bool wrap);

  int64_t FrameAt(double beat) const;
  double SecondsOf(double beats) const;

  // Plays each note of `notes` into `bus`, starting `offset` frames in.
  void Play(const Instrument& instrument, const std::vector<Note>& notes, StereoBuffer& bus,
            uint64_t seed, int64_t offset = 0) const;

 private:
  int64_t beatFrames_;
  bool wrap_;
};
