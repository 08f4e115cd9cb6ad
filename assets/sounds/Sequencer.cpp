#include "Sequencer.h"

#include <cmath>

#include "Dsp.h"

Sequencer::Sequencer(int64_t beatFrames, bool wrap) : beatFrames_(beatFrames), wrap_(wrap) {}

int64_t Sequencer::FrameAt(double beat) const {
  return static_cast<int64_t>(std::llround(beat * static_cast<double>(beatFrames_)));
}

double Sequencer::SecondsOf(double beats) const {
  return beats * static_cast<double>(beatFrames_) / Dsp::kRate;
}

void Sequencer::Play(const Instrument& instrument, const std::vector<Note>& notes,
                     StereoBuffer& bus, uint64_t seed, int64_t offset) const {
  for (size_t i = 0; i < notes.size(); ++i) {
    const Note& note = notes[i];
    // Every note draws on a random source of its own: its noise does not hang on how much
    // noise the notes before it used.
    const uint64_t noteSeed = seed * 0x100000001B3ull + i * 0x9E3779B97F4A7C15ull + 1;
    const StereoBuffer sound = instrument.Render(note, SecondsOf(note.beats), noteSeed);
    const double left = Dsp::PanLeft(note.pan) * std::sqrt(2.0);
    const double right = Dsp::PanRight(note.pan) * std::sqrt(2.0);
    bus.Mix(sound, offset + FrameAt(note.beat), left, right, wrap_);
  }
}
