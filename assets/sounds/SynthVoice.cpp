/*
 * Renders a note in one pass: the detuned oscillators are summed to stereo, the sub is added,
 * drive saturates the sum, a low-pass filter per side follows, and the envelope scales the result.
 * Oscillators, filters and random numbers are local to Render, so one note leaves nothing behind
 * for the next. Cutoff and vibrato change every kTuneEvery frames and hold in between.
 */
#include "SynthVoice.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Dsp.h"
#include "Random.h"
#include "StateVariableFilter.h"

namespace {

// The filter and the vibrato move every few frames: often enough to be smooth, and cheap.
constexpr int64_t kTuneEvery = 16;

struct Voice {
  Oscillator osc;
  double ratio;  // detune as a frequency factor
  double left, right;
};

std::vector<Voice> MakeVoices(const SynthPatch& p, Random& random) {
  std::vector<Voice> voices;
  const int n = std::max(p.voices, 1);
  for (int v = 0; v < n; ++v) {
    // Three voices get -1, 0 and 1; a single voice is set to the middle, as the formula would
    // divide by zero.
    const double place = n == 1 ? 0.0 : -1.0 + 2.0 * v / (n - 1);  // -1 .. 1
    const double pan = place * p.spread;
    voices.push_back(Voice{Oscillator(p.shape, random.Unit(), p.pulseWidth),
                           Dsp::Cents(place * p.detuneCents), Dsp::PanLeft(pan) * std::sqrt(2.0),
                           Dsp::PanRight(pan) * std::sqrt(2.0)});
  }
  return voices;
}

}  // namespace

SynthVoice::SynthVoice(const SynthPatch& patch) : patch_(patch) {}

StereoBuffer SynthVoice::Render(const Note& note, double heldSeconds, uint64_t seed) const {
  const SynthPatch& p = patch_;
  StereoBuffer out(Dsp::Frames(p.amp.Length(heldSeconds)));
  Random random(seed);
  std::vector<Voice> voices = MakeVoices(p, random);
  Oscillator sub(Oscillator::Shape::Sine);
  StateVariableFilter left(StateVariableFilter::Mode::LowPass, p.cutoffHz, p.resonance);
  StateVariableFilter right(StateVariableFilter::Mode::LowPass, p.cutoffHz, p.resonance);
  const double hz = Dsp::NoteHz(note.pitch);
  const double track = std::pow(hz / Dsp::NoteHz(60.0), p.keyTrack);
  // Summed detuned voices grow roughly with the root of their number, so four voices are halved
  // here.
  const double level = p.gain * note.velocity / std::sqrt(static_cast<double>(voices.size()));
  const double drive = 1.0 + 4.0 * p.drive;
  // Cancels the division in `level`, so without drive the sub's loudness does not depend on the
  // number of voices.
  const double subScale = std::sqrt(static_cast<double>(voices.size()));
  double f = hz;
  for (int64_t i = 0; i < out.frames(); ++i) {
    const double t = Dsp::Seconds(i);
    if (i % kTuneEvery == 0) {
      // The first frame must tune even without a sweep, because the constructors above got the
      // cutoff without key tracking and tone.
      if (i == 0 || p.cutoffSweepHz != 0) {
        const double cutoff =
            (p.cutoffHz + p.cutoffSweepHz * std::exp(-t / p.sweepDecay)) * track * note.tone;
        left.Tune(cutoff, p.resonance);
        right.Tune(cutoff, p.resonance);
      }
      if (p.vibratoCents > 0) {
        const double depth = p.vibratoCents * Dsp::Smooth((t - p.vibratoDelay) / 0.3);
        f = hz * Dsp::Cents(depth * std::sin(Dsp::kTwoPi * p.vibratoHz * t));
      }
    }
    double l = 0.0, r = 0.0;
    for (Voice& v : voices) {
      const double s = v.osc.Next(f * v.ratio);
      l += s * v.left;
      r += s * v.right;
    }
    if (p.subLevel > 0) {
      const double s = p.subLevel * sub.Next(f * 0.5) * subScale;
      l += s;
      r += s;
    }
    // Dividing by `drive` again keeps quiet signals at their level and bounds loud ones: p.drive =
    // 0.5 gives a factor of 3 and a ceiling of 1/3.
    if (p.drive > 0) {
      l = std::tanh(l * drive) / drive;
      r = std::tanh(r * drive) / drive;
    }
    const double a = p.amp.At(t, heldSeconds) * level;
    out.Set(i, left.Process(l) * a, right.Process(r) * a);
  }
  return out;
}
