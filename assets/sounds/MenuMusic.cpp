/*
 * Writes the menu music as note lists and renders them in two parts, which Render joins into one
 * buffer. Loop plays each list through its instrument onto a bus of its own, then mixes the buses
 * with a shared reverb and echo; its sequencer wraps, so notes running past the end carry on at
 * the start. Opening does the same with pads and bells alone, without wrapping. The mix gains and
 * the reverb and echo settings match in both parts, which lets Render fade one into the other.
 */
#include "MenuMusic.h"

#include <array>
#include <cmath>
#include <vector>

#include "BellVoice.h"
#include "DrumKit.h"
#include "Dsp.h"
#include "Mastering.h"
#include "NoiseSweep.h"
#include "Patches.h"
#include "PingPongDelay.h"
#include "Reverb.h"
#include "Sequencer.h"

namespace {

// The bass plays from `root`, the pads and bells from `tones`. Pitches count semitones, 12 to the
// octave. The tones of the four chords stay between 52 and 65, so the pads move by small steps
// when the chord changes.
struct Chord {
  double root;
  std::array<double, 4> tones;
};

// Two bars each; the C at the end turns back to D minor.
constexpr std::array<Chord, 4> kChords = {{{50, {53, 57, 60, 64}},
                                           {46, {53, 57, 58, 62}},
                                           {53, {52, 57, 60, 65}},
                                           {48, {52, 55, 60, 62}}}};

// Bars 0 and 1 give index 0, bars 6 and 7 index 3, and bar 8 starts again at 0. `bar` must not be
// negative: the cast would turn a negative remainder into a huge index.
const Chord& ChordOf(int bar) { return kChords[static_cast<size_t>((bar / 2) % 4)]; }

// The values of a note are its start in beats, length in beats, pitch, velocity, pan and
// brightness. For the drum kit the pitch field selects the drum.
std::vector<Note> Drums() {
  std::vector<Note> n;
  const std::array<double, 4> shake = {0.45, 0.22, 0.35, 0.22};
  for (int bar = 0; bar < MenuMusic::kLoopBars; ++bar) {
    const double b = 4.0 * bar;
    n.push_back({b, 0.25, DrumKit::kKick, 0.85, 0, 1});
    // Bar 15 has no second kick, which leaves only the bass's long note between the backbeat and
    // the snare fill.
    if (bar != 15) n.push_back({b + 2.5, 0.25, DrumKit::kKick, 0.65, 0, 1});
    // A rim click at first, the snare once the groove is under way.
    const bool rim = bar < 4;
    const double backbeat = rim ? DrumKit::kRim : DrumKit::kSnare;
    for (int k : {1, 3})
      n.push_back({b + k, 0.25, backbeat, rim ? 0.55 : 0.42, rim ? 0.2 : 0.0, 1});
    // Sixteen quarter-beat steps; the pattern of four velocities repeats on each beat, loudest on
    // the beat (0.45) and next on the half beat (0.35).
    for (int s = 0; s < 16; ++s)
      n.push_back(
          {b + 0.25 * s, 0.25, DrumKit::kShaker, shake[static_cast<size_t>(s % 4)], 0.3, 1});
    if (bar >= 8)
      for (int k = 0; k < 4; ++k)
        n.push_back({b + k + 0.5, 0.25, DrumKit::kClosedHat, 0.22, -0.25, 1});
  }
  // The fill falls on beats 63.25, 63.5 and 63.75 with velocities 0.28, 0.36 and 0.44, rising into
  // the seam at beat 64, where the loop's first kick and crash follow.
  for (int s = 0; s < 3; ++s)
    n.push_back({4.0 * 15 + 3.25 + 0.25 * s, 0.25, DrumKit::kSnare, 0.28 + 0.08 * s, 0.1, 1});
  n.push_back({0.0, 1, DrumKit::kCrash, 0.28, -0.3, 1});
  // Beat 32 is the start of bar 8, where the closed hats and the melody come in.
  n.push_back({32.0, 1, DrumKit::kCrash, 0.28, 0.3, 1});
  return n;
}

std::vector<Note> Bass() {
  std::vector<Note> n;
  for (int bar = 0; bar < MenuMusic::kLoopBars; ++bar) {
    const double b = 4.0 * bar, root = ChordOf(bar).root;
    // The last bar holds its C (48) for 2.6 beats, then plays 55 and 58 as a turn before the loop
    // returns to the D (50).
    if (bar == 15) {
      n.push_back({b, 2.6, root, 0.8, 0, 1});
      n.push_back({b + 3, 0.45, root + 7, 0.7, 0, 1});
      n.push_back({b + 3.5, 0.45, root + 10, 0.7, 0, 1});
      continue;
    }
    n.push_back({b, 1.4, root, 0.8, 0, 1});
    n.push_back({b + 2.5, 0.45, root, 0.7, 0, 1});
    n.push_back({b + 3, 0.8, root + 7, 0.65, 0, 1});
  }
  return n;
}

// One held chord for two bars. `firstBar` should be even, or the harmony would change in the
// middle of a held note.
std::vector<Note> Pads(int firstBar, int bars, double brightFrom, double brightTo) {
  std::vector<Note> n;
  for (int bar = firstBar; bar < firstBar + bars; bar += 2) {
    // Brightness runs evenly from the first chord to the last: six bars from 0.35 to 0.9 give
    // 0.35, 0.625 and 0.9. With a single chord the divisor would be zero, so it takes `brightTo`
    // at once.
    const double u = bars > 2 ? static_cast<double>(bar - firstBar) / (bars - 2) : 1.0;
    for (double tone : ChordOf(bar).tones)
      n.push_back({4.0 * bar, 7.8, tone, 0.5, 0, brightFrom + (brightTo - brightFrom) * u});
  }
  return n;
}

// Eight half-beat notes a bar, an octave above the pads. Over the first chord `order` gives 65,
// 69, 72, 76, 72, 69, 76, 72. Notes on the beat sit left, those between sit right and are a
// quarter softer.
std::vector<Note> Bells(int firstBar, int bars, double loudFrom, double loudTo) {
  std::vector<Note> n;
  const std::array<size_t, 8> order = {0, 1, 2, 3, 2, 1, 3, 2};
  for (int bar = firstBar; bar < firstBar + bars; ++bar) {
    // Loudness rises by bar as brightness does in Pads, with the same guard for a single bar.
    const double u = bars > 1 ? static_cast<double>(bar - firstBar) / (bars - 1) : 1.0;
    const double loud = loudFrom + (loudTo - loudFrom) * u;
    for (int e = 0; e < 8; ++e) {
      const double pitch = ChordOf(bar).tones[order[static_cast<size_t>(e)]] + 12;
      n.push_back({4.0 * bar + 0.5 * e, 0.4, pitch, loud * (e % 2 == 0 ? 1.0 : 0.75),
                   e % 2 == 0 ? -0.3 : 0.3, 0.8});
    }
  }
  return n;
}

// The melody over bars 9 to 16, one line a bar: beat in the bar, length in beats, pitch.
struct Step {
  double beat, beats, pitch;
};
const std::vector<std::vector<Step>> kMelody = {
    {{0, 2, 69}, {2, 1, 72}, {3, 1, 74}}, {{0, 3, 76}, {3, 1, 74}},
    {{0, 2, 77}, {2, 1, 76}, {3, 1, 74}}, {{0, 2, 74}, {2, 2, 69}},
    {{0, 2, 72}, {2, 1, 76}, {3, 1, 77}}, {{0, 2, 79}, {2, 2, 76}},
    {{0, 2, 74}, {2, 1, 76}, {3, 1, 79}}, {{0, 3.5, 76}},
};

std::vector<Note> Melody() {
  std::vector<Note> n;
  // Line b of kMelody lands in bar 8 + b, so eight lines fill the loop exactly. Notes sound for
  // nine tenths of their written length, which parts one from the next: 2 beats become 1.8.
  for (size_t b = 0; b < kMelody.size(); ++b)
    for (const Step& step : kMelody[b])
      n.push_back({4.0 * (8 + b) + step.beat, step.beats * 0.9, step.pitch, 0.75, 0.1, 1});
  return n;
}

}  // namespace

StereoBuffer MenuMusic::Loop() {
  const int64_t frames = kLoopFrames;
  const Sequencer seq(kBeatFrames, true);
  StereoBuffer drums(frames), bass(frames), pads(frames), bells(frames), melody(frames),
      riser(frames);
  // The last argument seeds the noise; a different number for each part keeps their random sources
  // apart.
  seq.Play(DrumKit(52.0, 0.6), Drums(), drums, 11);
  seq.Play(SynthVoice(Patches::RoundBass()), Bass(), bass, 12);
  seq.Play(SynthVoice(Patches::WarmPad()), Pads(0, kLoopBars, 1.0, 1.0), pads, 13);
  seq.Play(BellVoice(1.0, 1.6, 0.7, 1.0), Bells(0, kLoopBars, 0.6, 0.6), bells, 14);
  seq.Play(SynthVoice(Patches::SoftLead()), Melody(), melody, 15);
  // One note from beat 60 to 64, so the swell ends at the seam. NoiseSweep reads no pitch, hence
  // the 0.
  seq.Play(NoiseSweep(250.0, 4000.0, 0.2), {{4.0 * 15, 4, 0, 1, 0, 1}}, riser, 16);
  // The pads dip every two beats. This has to come before the sends, so that the reverb gets the
  // dipped pads as well. The loop holds 32 such periods, a whole number, so the dip stays in step
  // across the seam.
  Mastering::Duck(pads, kBeatFrames * 2, 0.25, 0.3);

  StereoBuffer roomSend(frames);
  roomSend.Mix(drums, 0, 0.25, false);
  roomSend.Mix(pads, 0, 0.35, false);
  roomSend.Mix(bells, 0, 0.4, false);
  roomSend.Mix(melody, 0, 0.5, false);
  const StereoBuffer room = Reverb(0.85, 0.5).ApplyLooped(roomSend);
  StereoBuffer echoSend(frames);
  echoSend.Mix(bells, 0, 0.45, false);
  echoSend.Mix(melody, 0, 0.35, false);
  // Three quarters of a beat is 18900 frames, so repeats fall on the sixteenth grid, three steps
  // apart.
  const StereoBuffer echo = PingPongDelay(3 * kBeatFrames / 4, 0.42, 2800.0).ApplyLooped(echoSend);

  StereoBuffer mix(frames);
  mix.Mix(drums, 0, 0.55, false);
  mix.Mix(bass, 0, 0.6, false);
  mix.Mix(pads, 0, 0.25, false);
  mix.Mix(bells, 0, 0.25, false);
  mix.Mix(melody, 0, 0.32, false);
  mix.Mix(riser, 0, 0.5, false);
  mix.Mix(room, 0, 0.35, false);
  mix.Mix(echo, 0, 0.35, false);
  // Returned without levelling: Render measures this mix to find the gain for the whole piece.
  return mix;
}

StereoBuffer MenuMusic::Opening() {
  const int64_t frames = kLoopStart;
  // 749700 - 7 * 100800 leaves 44100 frames, one second. A change to the tempo, the bar count or
  // kLoopStart must keep this from going negative.
  const int64_t barsStart = kLoopStart - kOpeningBars * kBarFrames;  // after the swell
  const Sequencer seq(kBeatFrames, false);
  StereoBuffer pads(frames), bells(frames);
  // The opening's bars are numbered 0 to 6 and play the loop's first six bars' chords. The
  // first chord begins with the file, its slow attack being the swell.
  std::vector<Note> padNotes = Pads(0, 6, 0.35, 0.9);
  const double swellBeats = static_cast<double>(barsStart) / kBeatFrames;
  // Relies on Pads listing the four tones of its first chord first. The swell is 44100 / 25200 =
  // 1.75 beats, so these notes start at beat -1.75, which the offset barsStart turns into frame 0,
  // and last 9.55 beats instead of 7.8. Their end stays where it was.
  for (size_t i = 0; i < 4; ++i) {
    padNotes[i].beat -= swellBeats;
    padNotes[i].beats += swellBeats;
  }
  seq.Play(SynthVoice(Patches::WarmPad()), padNotes, pads, 21, barsStart);
  // Bells play in bars 2 to 5 only. Bar 6 starts no note of its own: what sounds there are tails,
  // over which Render fades in the loop's last bar.
  seq.Play(BellVoice(1.0, 1.6, 0.7, 1.0), Bells(2, 4, 0.15, 0.5), bells, 22, barsStart);

  StereoBuffer roomSend(frames);
  roomSend.Mix(pads, 0, 0.35, false);
  roomSend.Mix(bells, 0, 0.5, false);
  const StereoBuffer room = Reverb(0.85, 0.5).Apply(roomSend);
  StereoBuffer echoSend(frames);
  echoSend.Mix(bells, 0, 0.45, false);
  const StereoBuffer echo = PingPongDelay(3 * kBeatFrames / 4, 0.42, 2800.0).Apply(echoSend);

  StereoBuffer mix(frames);
  mix.Mix(pads, 0, 0.25, false);
  mix.Mix(bells, 0, 0.25, false);
  mix.Mix(room, 0, 0.35, false);
  mix.Mix(echo, 0, 0.35, false);
  return mix;
}

StereoBuffer MenuMusic::Render() {
  StereoBuffer loop = Loop();
  StereoBuffer opening = Opening();
  // The opening's last bar becomes the loop's last bar, faded over in its first half: from
  // there on the first pass into 17 s is the same as every later one.
  const StereoBuffer lastBar = loop.Slice(kLoopFrames - kBarFrames, kBarFrames);
  // Bar 6 of the opening begins here, at frame 648900.
  const int64_t from = kLoopStart - kBarFrames;
  const int64_t fade = kBarFrames / 2;
  for (int64_t i = 0; i < kBarFrames; ++i) {
    const double u = Dsp::Clamp(static_cast<double>(i) / static_cast<double>(fade), 0.0, 1.0);
    // The squares of the two gains add up to 1, so the power holds steady through the fade: at a
    // quarter of the bar both are about 0.71. From half the bar on, `in` is 1 and `out`
    // practically 0.
    const double in = std::sin(u * Dsp::kPi / 2), out = std::cos(u * Dsp::kPi / 2);
    opening.Set(from + i, opening.Left(from + i) * out + lastBar.Left(i) * in,
                opening.Right(from + i) * out + lastBar.Right(i) * in);
  }
  // The level is set by the loop, which is what the menus play.
  const double gain = 0.15 / loop.Rms();
  // The gain was measured on the loop alone, before the parts are joined. Scaling them together
  // afterwards avoids a step in level at the join.
  opening.Append(loop);
  opening.Scale(gain);
  // Limiting comes last and covers both parts at once, so if it has to scale down, the opening and
  // the loop keep their balance.
  Mastering::Limit(opening, 0.6, 0.89);
  return opening;
}
