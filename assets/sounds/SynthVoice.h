#pragma once
// A subtractive synthesiser voice: detuned oscillators spread across the stereo field, an
// optional sub oscillator, a low-pass filter with its own decaying sweep, an amplitude envelope
// and delayed vibrato. Bass, pads, plucks and leads are patches of it.

#include "Envelope.h"
#include "Instrument.h"
#include "Oscillator.h"

struct SynthPatch {
  Oscillator::Shape shape = Oscillator::Shape::Saw;
  double pulseWidth = 0.5;
  int voices = 1;
  double detuneCents = 0;  // the outer voices' offset; the others lie between
  double spread = 0;       // 0 mono .. 1 outer voices hard left and right
  double subLevel = 0;     // a sine an octave below
  double cutoffHz = 2000;
  double cutoffSweepHz = 0;  // added at the start, falling with `sweepDecay`
  double sweepDecay = 0.2;
  double keyTrack = 0;  // how much the cutoff follows the pitch (1: fully, from middle C)
  double resonance = 0.7;
  Envelope amp;
  double vibratoHz = 0;
  double vibratoCents = 0;
  double vibratoDelay = 0.25;
  double drive = 0;  // soft saturation before the filter
  double gain = 1;
};

class SynthVoice : public Instrument {
 public:
  explicit SynthVoice(const SynthPatch& patch);
  StereoBuffer Render(const Note& note, double heldSeconds, uint64_t seed) const override;

 private:
  SynthPatch patch_;
};
