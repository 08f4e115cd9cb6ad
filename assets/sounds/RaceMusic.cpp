/*
 * Builds one turn of the race loop from note lists, each played onto its own bus by a wrapping
 * sequencer. The bass, pads and arpeggio are then ducked, the sends to the reverb and echo are
 * taken, and the dry buses and effects are mixed and levelled. That order matters: the sends must
 * see the ducked buses, and the level can only be set on the full mix.
 */
#include "RaceMusic.h"

#include <array>
#include <vector>

#include "DrumKit.h"
#include "Mastering.h"
#include "NoiseSweep.h"
#include "Patches.h"
#include "PingPongDelay.h"
#include "Reverb.h"
#include "Sequencer.h"

namespace {

struct Chord {
  double root;
  std::array<double, 4> tones;
};

// Am7, Fmaj7, C, G: the last bar's G leads back into the first bar's A minor.
constexpr std::array<Chord, 4> kChords = {{{45, {57, 60, 64, 67}},
                                           {41, {57, 60, 64, 65}},
                                           {48, {55, 60, 64, 67}},
                                           {43, {55, 59, 62, 67}}}};

// One bar a chord, so the 16 bars make four whole rounds and the last chord meets the first at the
// seam. `bar` must not be negative, since it becomes an index.
const Chord& ChordOf(int bar) { return kChords[static_cast<size_t>(bar % 4)]; }

// The kick falls on every beat, and the ducking in Render counts on that: it dips by the beat
// length without looking at these notes.
std::vector<Note> Beat() {
  std::vector<Note> n;
  for (int bar = 0; bar < RaceMusic::kBars; ++bar) {
    const double b = 4.0 * bar;
    for (int k = 0; k < 4; ++k) {
      n.push_back({b + k, 0.25, DrumKit::kKick, 1.0, 0, 1});
      // The first four bars have one closed hat between kicks. From bar 4 an open hat takes that
      // place and closed hats fill the sixteenths on either side; from bar 8 the later one rises
      // from 0.24 to 0.36.
      if (bar < 4) {
        n.push_back({b + k + 0.5, 0.25, DrumKit::kClosedHat, 0.55, 0.25, 1});
      } else {
        n.push_back({b + k + 0.5, 0.25, DrumKit::kOpenHat, 0.38, -0.15, 1});
        n.push_back({b + k + 0.25, 0.25, DrumKit::kClosedHat, 0.28, 0.3, 1});
        n.push_back({b + k + 0.75, 0.25, DrumKit::kClosedHat, bar >= 8 ? 0.36 : 0.24, 0.3, 1});
      }
    }
  }
  // Crashes mark bar 0 and bar 8, where the risers end.
  n.push_back({0.0, 1, DrumKit::kCrash, 0.5, -0.25, 1});
  n.push_back({32.0, 1, DrumKit::kCrash, 0.45, 0.25, 1});
  return n;
}

std::vector<Note> Backbeat() {
  std::vector<Note> n;
  for (int bar = 0; bar < RaceMusic::kBars; ++bar) {
    n.push_back({4.0 * bar + 1, 0.25, DrumKit::kClap, 0.8, 0, 1});
    n.push_back({4.0 * bar + 3, 0.25, DrumKit::kClap, 0.8, 0, 1});
  }
  // Fills into the second half and back into the start.
  for (int s = 0; s < 4; ++s)
    n.push_back({4.0 * 7 + 3 + 0.25 * s, 0.25, DrumKit::kSnare, 0.35 + 0.08 * s, 0.1, 1});
  // Eight steps from beat 62 to 63.75, with velocity climbing from 0.3 to 0.79, twice as long as
  // the fill before bar 8.
  for (int s = 0; s < 8; ++s)
    n.push_back({4.0 * 15 + 2 + 0.25 * s, 0.25, DrumKit::kSnare, 0.3 + 0.07 * s, -0.1, 1});
  return n;
}

std::vector<Note> Bass() {
  std::vector<Note> n;
  const std::array<double, 3> velocity = {0.85, 0.7, 0.95};
  for (int bar = 0; bar < RaceMusic::kBars; ++bar) {
    const double root = ChordOf(bar).root;
    for (int k = 0; k < 4; ++k)
      // Off the kick: the three sixteenths after each beat roll the groove forward.
      for (int s = 1; s < 4; ++s) {
        // The last sixteenth of each bar jumps an octave: 45 becomes 57 in the first bar.
        const double up = (k == 3 && s == 3) ? 12 : 0;
        n.push_back({4.0 * bar + k + 0.25 * s, 0.18, root + up,
                     velocity[static_cast<size_t>(s - 1)], 0, 1});
      }
  }
  return n;
}

// The chords are held for 3.85 of 4 beats and are duller (0.6) for the first four bars, until the
// arpeggio enters.
std::vector<Note> Pads() {
  std::vector<Note> n;
  for (int bar = 0; bar < RaceMusic::kBars; ++bar)
    for (double tone : ChordOf(bar).tones)
      n.push_back({4.0 * bar, 3.85, tone, 0.55, 0, bar < 4 ? 0.6 : 1.0});
  return n;
}

std::vector<Note> Arpeggio() {
  std::vector<Note> n;
  for (int bar = 4; bar < RaceMusic::kBars; ++bar) {
    const Chord& c = ChordOf(bar);
    // The filter opens bar by bar: 0.55, 0.65, 0.75 and 0.85 in bars 4 to 7, then 1.0.
    const double bright = bar < 8 ? 0.55 + 0.1 * (bar - 4) : 1.0;
    for (int s = 0; s < 16; ++s) {
      const size_t i = static_cast<size_t>(s % 8);
      // Two climbs through the chord, the second an octave higher: over the first chord 69, 72,
      // 76, 79, then 81, 84, 88, 91. The eight steps run twice in a bar.
      const double pitch = c.tones[i % 4] + (i >= 4 ? 24 : 12);
      n.push_back({4.0 * bar + 0.25 * s, 0.2, pitch, s % 4 == 0 ? 0.8 : 0.6,
                   s % 2 == 0 ? -0.35 : 0.35, bright});
    }
  }
  return n;
}

// The hook over bars 9 to 16, one line a bar: beat in the bar, length in beats, pitch.
struct Step {
  double beat, beats, pitch;
};
const std::vector<std::vector<Step>> kHook = {
    {{0, 1.5, 76}, {1.5, 0.5, 74}, {2, 1, 72}, {3, 1, 74}},
    {{0, 1.5, 72}, {1.5, 0.5, 69}, {2, 2, 69}},
    {{0, 1.5, 67}, {1.5, 0.5, 72}, {2, 1, 76}, {3, 1, 79}},
    {{0, 2, 74}, {2, 1, 71}, {3, 1, 74}},
    {{0, 1.5, 76}, {1.5, 0.5, 79}, {2, 1, 81}, {3, 1, 79}},
    {{0, 1.5, 77}, {1.5, 0.5, 76}, {2, 2, 72}},
    {{0, 1.5, 76}, {1.5, 0.5, 74}, {2, 1, 72}, {3, 1, 67}},
    {{0, 2.5, 71}, {2.5, 0.5, 74}, {3, 0.5, 72}, {3.5, 0.4, 71}},
};

std::vector<Note> Lead() {
  std::vector<Note> n;
  // Line b of kHook lands in bar 8 + b. A ninth line would start at beat 64, past the end of the
  // loop.
  for (size_t b = 0; b < kHook.size(); ++b)
    for (const Step& step : kHook[b])
      n.push_back({4.0 * (8 + b) + step.beat, step.beats * 0.92, step.pitch, 0.8, 0.05, 1});
  return n;
}

// A softer riser over beats 30 to 32 and a full one over 60 to 64, each ending where a crash
// lands.
std::vector<Note> Risers() { return {{4.0 * 7 + 2, 2, 0, 0.6, 0, 1}, {4.0 * 15, 4, 0, 1.0, 0, 1}}; }

}  // namespace

StereoBuffer RaceMusic::Render() {
  const Sequencer seq(kBeatFrames, true);
  StereoBuffer beat(kFrames), backbeat(kFrames), bass(kFrames), pads(kFrames), arp(kFrames),
      lead(kFrames), risers(kFrames);
  const DrumKit kit(48.0, 0.0);
  seq.Play(kit, Beat(), beat, 1);
  // Claps and snares have a bus apart from the kick and hats, because only they are sent to the
  // reverb.
  seq.Play(kit, Backbeat(), backbeat, 2);
  seq.Play(SynthVoice(Patches::RollingBass()), Bass(), bass, 3);
  seq.Play(SynthVoice(Patches::WidePad()), Pads(), pads, 4);
  seq.Play(SynthVoice(Patches::Pluck()), Arpeggio(), arp, 5);
  seq.Play(SynthVoice(Patches::SawLead()), Lead(), lead, 6);
  seq.Play(NoiseSweep(300.0, 7000.0, 0.35), Risers(), risers, 7);

  // Everything but the drums breathes with the kick.
  Mastering::Duck(bass, kBeatFrames, 0.5, 0.08);
  // The pads dip deepest, to a gain of 0.35 just after the kick, and are back at about 0.89 by the
  // half beat. The bass and arpeggio dip less and recover sooner.
  Mastering::Duck(pads, kBeatFrames, 0.65, 0.13);
  Mastering::Duck(arp, kBeatFrames, 0.3, 0.1);

  StereoBuffer roomSend(kFrames);
  roomSend.Mix(backbeat, 0, 0.45, false);
  roomSend.Mix(pads, 0, 0.3, false);
  roomSend.Mix(arp, 0, 0.25, false);
  roomSend.Mix(lead, 0, 0.4, false);
  const StereoBuffer room = Reverb(0.78, 0.45).ApplyLooped(roomSend);
  StereoBuffer echoSend(kFrames);
  echoSend.Mix(arp, 0, 0.55, false);
  echoSend.Mix(lead, 0, 0.3, false);
  // 15750 frames, three sixteenths of 5250, which keeps the repeats on the arpeggio's grid.
  const StereoBuffer echo = PingPongDelay(3 * kBeatFrames / 4, 0.38, 3500.0).ApplyLooped(echoSend);

  StereoBuffer mix(kFrames);
  mix.Mix(beat, 0, 0.5, false);
  mix.Mix(backbeat, 0, 0.7, false);
  mix.Mix(bass, 0, 0.8, false);
  mix.Mix(pads, 0, 0.25, false);
  mix.Mix(arp, 0, 0.22, false);
  mix.Mix(lead, 0, 0.3, false);
  mix.Mix(risers, 0, 0.5, false);
  mix.Mix(room, 0, 0.45, false);
  mix.Mix(echo, 0, 0.3, false);
  // Aims at an RMS of 0.17, bends peaks from 0.6 on and keeps them within 0.89.
  Mastering::Finish(mix, 0.17, 0.6, 0.89);
  return mix;
}
