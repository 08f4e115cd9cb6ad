/*
 * Each function starts from a default SynthPatch and sets only what differs, so a change to that
 * struct's defaults also reaches the patches here. An Envelope lists attack, decay, sustain level
 * and release, with times in seconds.
 */
#include "Patches.h"

// RaceMusic holds these notes for 0.18 beats, about 86 ms, so the filter sweep has to fall within
// 0.06 s to be heard in each.
SynthPatch Patches::RollingBass() {
  SynthPatch p;
  p.shape = Oscillator::Shape::Saw;
  p.subLevel = 0.8;
  p.cutoffHz = 360;
  p.cutoffSweepHz = 1500;
  p.sweepDecay = 0.06;
  p.resonance = 1.1;
  p.amp = Envelope{0.003, 0.12, 0.6, 0.04};
  p.drive = 0.3;
  return p;
}

SynthPatch Patches::RoundBass() {
  SynthPatch p;
  p.shape = Oscillator::Shape::Triangle;
  p.subLevel = 0.6;
  p.cutoffHz = 420;
  p.cutoffSweepHz = 500;
  p.sweepDecay = 0.12;
  p.resonance = 0.8;
  p.amp = Envelope{0.006, 0.3, 0.7, 0.12};
  p.drive = 0.15;
  return p;
}

SynthPatch Patches::WidePad() {
  SynthPatch p;
  p.shape = Oscillator::Shape::Saw;
  p.voices = 3;
  p.detuneCents = 13;
  p.spread = 0.85;
  p.cutoffHz = 1500;
  p.resonance = 0.6;
  p.amp = Envelope{0.12, 0.6, 0.8, 0.35};
  return p;
}

// The long attack makes the swell at the start of MenuMusic's opening. The release of 1.2 s
// bridges the 0.2 beats between one chord's end and the next one's start.
SynthPatch Patches::WarmPad() {
  SynthPatch p;
  p.shape = Oscillator::Shape::Saw;
  p.voices = 3;
  p.detuneCents = 9;
  p.spread = 0.9;
  p.cutoffHz = 950;
  p.resonance = 0.55;
  p.amp = Envelope{0.9, 1.5, 0.85, 1.2};
  p.vibratoHz = 0.35;  // a slow drift, not a vibrato
  p.vibratoCents = 4;
  p.vibratoDelay = 0;
  return p;
}

// With a sustain level of 0 the note dies away by itself, however long it is held.
SynthPatch Patches::Pluck() {
  SynthPatch p;
  p.shape = Oscillator::Shape::Pulse;
  p.pulseWidth = 0.35;
  p.voices = 2;
  p.detuneCents = 6;
  p.spread = 0.5;
  p.cutoffHz = 800;
  p.cutoffSweepHz = 3800;
  p.sweepDecay = 0.06;
  p.resonance = 1.2;
  p.amp = Envelope{0.002, 0.1, 0.0, 0.06};
  return p;
}

SynthPatch Patches::SawLead() {
  SynthPatch p;
  p.shape = Oscillator::Shape::Saw;
  p.voices = 2;
  p.detuneCents = 8;
  p.spread = 0.3;
  p.cutoffHz = 2400;
  p.cutoffSweepHz = 1800;
  p.sweepDecay = 0.15;
  p.keyTrack = 0.3;
  p.resonance = 0.9;
  p.amp = Envelope{0.01, 0.3, 0.75, 0.18};
  p.vibratoHz = 5.5;
  p.vibratoCents = 18;
  p.vibratoDelay = 0.2;
  return p;
}

SynthPatch Patches::SoftLead() {
  SynthPatch p;
  p.shape = Oscillator::Shape::Triangle;
  p.voices = 2;
  p.detuneCents = 5;
  p.spread = 0.25;
  p.subLevel = 0.0;
  p.cutoffHz = 2200;
  p.resonance = 0.7;
  p.amp = Envelope{0.03, 0.4, 0.8, 0.35};
  p.vibratoHz = 4.8;
  p.vibratoCents = 14;
  p.vibratoDelay = 0.3;
  return p;
}
