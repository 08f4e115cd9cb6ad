/*
 * Turns one drum note into a finished stereo buffer, choosing a recipe by pitch and running it
 * frame by frame. A recipe creates its own oscillators, filters and noise on the call, and the kit
 * holds just two settings that rendering does not change, so notes can be rendered in any order
 * without affecting each other. Gains are functions of the time since the strike, with an onset at
 * the front and a tail that closes the buffer at its fixed length.
 */
#include "DrumKit.h"

#include <array>
#include <cmath>

#include "Dsp.h"
#include "Oscillator.h"
#include "Random.h"
#include "StateVariableFilter.h"

namespace {

// A linear rise over `attack` seconds, then 1: every drum starts from silence.
double Onset(double t, double attack) { return t < attack ? t / attack : 1.0; }

// The last 10 ms of a drum fall to 0, so the buffer can end wherever its decay is inaudible.
double Tail(double t, double seconds) { return Dsp::Smooth((seconds - t) / 0.01); }

}  // namespace

DrumKit::DrumKit(double kickHz, double softness) : kickHz_(kickHz), softness_(softness) {}

// The held time is ignored: a drum's length is set by its recipe. The cast drops any fraction, so
// a pitch of 38.9 still plays the snare, and a pitch that matches no drum gives a buffer of no
// frames.
StereoBuffer DrumKit::Render(const Note& note, double, uint64_t seed) const {
  const double v = note.velocity;
  switch (static_cast<int>(note.pitch)) {
    case kKick:
      return Kick(v);
    case kRim:
      return Rim(v, seed);
    case kSnare:
      return Snare(v, seed);
    case kClap:
      return Clap(v, seed);
    case kClosedHat:
      // The three cymbals differ in decay, length and cutoff alone. Softness stretches this decay
      // from 28 to 48 ms; at 48 ms the ring is still at about 4% when the 0.16 s run out, which
      // leaves the tail something to close.
      return Metal(v, 0.028 + 0.02 * softness_, 0.16, 7500.0, seed);
    case kOpenHat:
      return Metal(v, 0.16, 0.5, 7000.0, seed);
    case kCrash:
      return Metal(v, 0.75, 2.6, 4500.0, seed);
    case kShaker:
      return Shaker(v, seed);
    default:
      return StereoBuffer(0);
  }
}

StereoBuffer DrumKit::Kick(double velocity) const {
  const double seconds = 0.5;
  StereoBuffer out(Dsp::Frames(seconds));
  Oscillator body(Oscillator::Shape::Sine);
  const double attack = 0.0015 + 0.003 * softness_;
  for (int64_t i = 0; i < out.frames(); ++i) {
    const double t = Dsp::Seconds(i);
    // A fast fall from a punchy start to the settled pitch gives the kick its thump.
    const double hz = kickHz_ + 120.0 * std::exp(-t / 0.03) + 40.0 * std::exp(-t / 0.004);
    const double amp = std::exp(-t / 0.32) * Onset(t, attack) * Tail(t, seconds);
    // The decay sits inside the tanh, so the loud start is saturated most and the ring grows
    // cleaner as it fades. Dividing by tanh(1.4) brings a full-scale input back to 1. Velocity
    // stays outside, so a soft kick is quieter but has the same colour.
    const double s = std::tanh(1.4 * body.Next(hz) * amp) / std::tanh(1.4) * velocity;
    out.Set(i, s, s);
  }
  return out;
}

StereoBuffer DrumKit::Snare(double velocity, uint64_t seed) const {
  const double seconds = 0.32;
  StereoBuffer out(Dsp::Frames(seconds));
  Random noise(seed);
  Oscillator low(Oscillator::Shape::Sine), high(Oscillator::Shape::Sine, 0.25);
  StateVariableFilter left(StateVariableFilter::Mode::BandPass, 3200.0, 0.6);
  StateVariableFilter right(StateVariableFilter::Mode::BandPass, 3600.0, 0.6);
  for (int64_t i = 0; i < out.frames(); ++i) {
    const double t = Dsp::Seconds(i);
    const double shape = Onset(t, 0.001 + 0.002 * softness_) * Tail(t, seconds) * velocity;
    const double tone = (0.6 * low.Next(190.0) + 0.35 * high.Next(335.0)) * std::exp(-t / 0.05);
    // The noise outlasts the drum's tone: at 0.1 s the tone's factor is down to 0.14 while this
    // one is still 0.59.
    const double rattle = std::exp(-t / 0.1) * 1.6;
    // One draw feeds both filters, so the sides differ just by their centre frequencies.
    const double n = noise.Signed();
    out.Set(i, (tone + left.Process(n) * rattle) * shape,
            (tone + right.Process(n) * rattle) * shape);
  }
  return out;
}

StereoBuffer DrumKit::Clap(double velocity, uint64_t seed) const {
  const double seconds = 0.42;
  StereoBuffer out(Dsp::Frames(seconds));
  Random noise(seed);
  StateVariableFilter left(StateVariableFilter::Mode::BandPass, 1150.0, 1.4);
  StateVariableFilter right(StateVariableFilter::Mode::BandPass, 1300.0, 1.4);
  // Several hands a few milliseconds apart, then the room.
  const std::array<double, 4> hits = {0.0, 0.009, 0.019, 0.031};
  for (int64_t i = 0; i < out.frames(); ++i) {
    const double t = Dsp::Seconds(i);
    double amp = 0.0;
    // Hits overlap and add: when the second comes at 9 ms, the first is still at about 28%. The
    // time test matters, because before a hit `Onset` would be negative and the exponential
    // greater than 1.
    for (double h : hits)
      if (t >= h) amp += Onset(t - h, 0.0008) * std::exp(-(t - h) / 0.007);
    if (t >= hits.back()) amp += 0.55 * std::exp(-(t - hits.back()) / 0.11);
    amp *= Tail(t, seconds) * velocity * 2.2;
    const double n = noise.Signed();
    out.Set(i, left.Process(n) * amp, right.Process(n) * amp);
  }
  return out;
}

StereoBuffer DrumKit::Rim(double velocity, uint64_t seed) const {
  const double seconds = 0.09;
  StereoBuffer out(Dsp::Frames(seconds));
  Random noise(seed);
  Oscillator a(Oscillator::Shape::Sine), b(Oscillator::Shape::Sine);
  StateVariableFilter click(StateVariableFilter::Mode::HighPass, 2500.0, 0.7);
  for (int64_t i = 0; i < out.frames(); ++i) {
    const double t = Dsp::Seconds(i);
    const double shape = Onset(t, 0.0008) * Tail(t, seconds) * velocity;
    // The noise click dies in about a third of the time of the two sines, so it marks the strike
    // and leaves the pitched knock behind.
    const double s = (0.55 * a.Next(1650.0) + 0.4 * b.Next(820.0)) * std::exp(-t / 0.011) +
                     click.Process(noise.Signed()) * std::exp(-t / 0.004) * 0.5;
    out.Set(i, s * shape, s * shape);
  }
  return out;
}

// `decay` is the time constant of the ring and `seconds` the buffer's length; the length should be
// several times the decay, or the tail cuts off a ring that is still loud.
StereoBuffer DrumKit::Metal(double velocity, double decay, double seconds, double cutoffHz,
                            uint64_t seed) const {
  StereoBuffer out(Dsp::Frames(seconds));
  Random noise(seed);
  // Six square waves at unrelated pitches: the clangy partials of a cymbal.
  const std::array<double, 6> hz = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  std::array<Oscillator, 6> squares = {
      Oscillator(Oscillator::Shape::Pulse, 0.11), Oscillator(Oscillator::Shape::Pulse, 0.53),
      Oscillator(Oscillator::Shape::Pulse, 0.27), Oscillator(Oscillator::Shape::Pulse, 0.81),
      Oscillator(Oscillator::Shape::Pulse, 0.39), Oscillator(Oscillator::Shape::Pulse, 0.67)};
  StateVariableFilter left(StateVariableFilter::Mode::HighPass, cutoffHz, 0.8);
  StateVariableFilter right(StateVariableFilter::Mode::HighPass, cutoffHz * 1.07, 0.8);
  StateVariableFilter airL(StateVariableFilter::Mode::HighPass, cutoffHz * 1.3, 0.7);
  StateVariableFilter airR(StateVariableFilter::Mode::HighPass, cutoffHz * 1.3, 0.7);
  const double attack = 0.0008 + 0.004 * softness_;
  for (int64_t i = 0; i < out.frames(); ++i) {
    const double t = Dsp::Seconds(i);
    double metal = 0.0;
    // The factor 1.7 puts the fundamentals between 349 and 1360 Hz, well below even the crash's
    // 4500 Hz cutoff, so what passes the high-pass filters is mainly upper harmonics.
    for (size_t k = 0; k < squares.size(); ++k) metal += squares[k].Next(hz[k] * 1.7);
    // Averages the squares; the divisor has to follow the size of the two arrays.
    metal /= 6.0;
    const double amp = std::exp(-t / decay) * Onset(t, attack) * Tail(t, seconds) * velocity;
    // Each side gets noise of its own, which spreads the air, while both sides share the same
    // metal signal.
    const double nl = noise.Signed(), nr = noise.Signed();
    out.Set(i, (left.Process(metal) + 0.7 * airL.Process(nl)) * amp,
            (right.Process(metal) + 0.7 * airR.Process(nr)) * amp);
  }
  return out;
}

StereoBuffer DrumKit::Shaker(double velocity, uint64_t seed) const {
  const double seconds = 0.11;
  StereoBuffer out(Dsp::Frames(seconds));
  Random noise(seed);
  StateVariableFilter left(StateVariableFilter::Mode::BandPass, 6500.0, 1.2);
  StateVariableFilter right(StateVariableFilter::Mode::BandPass, 7200.0, 1.2);
  for (int64_t i = 0; i < out.frames(); ++i) {
    const double t = Dsp::Seconds(i);
    // Beads rise and fall rather than strike.
    const double amp = Onset(t, 0.012) * std::exp(-t / 0.035) * Tail(t, seconds) * velocity * 1.8;
    out.Set(i, left.Process(noise.Signed()) * amp, right.Process(noise.Signed()) * amp);
  }
  return out;
}
