#include "EngineSound.h"

#include <cmath>

#include "Dsp.h"
#include "Mastering.h"
#include "Oscillator.h"
#include "Random.h"
#include "StateVariableFilter.h"

namespace {

constexpr double kIdleHz = 48.0;
constexpr double kRevRange = 5.0;  // full revs: 240 Hz, a little over two octaves up

// Everything the engine makes at one moment, given how far up the revs are.
class Engine {
 public:
  Engine()
      : random_(0xACCE1u),
        body_(Oscillator::Shape::Saw),
        thump_(Oscillator::Shape::Pulse, 0.0, 0.3),
        sub_(Oscillator::Shape::Sine),
        whine1_(Oscillator::Shape::Sine),
        whine2_(Oscillator::Shape::Sine, 0.4),
        tone_(StateVariableFilter::Mode::LowPass, 600.0, 1.3),
        intake_(StateVariableFilter::Mode::BandPass, 900.0, 2.0),
        airL_(StateVariableFilter::Mode::BandPass, 500.0, 0.8),
        airR_(StateVariableFilter::Mode::BandPass, 520.0, 0.8) {}

  void Next(int64_t frame, double& left, double& right) {
    const double t = Dsp::Seconds(frame);
    const double revs = Dsp::Clamp(t / EngineSound::kFullRevsAt, 0.0, 1.0);
    // Pitch rises evenly in musical terms; a slow unsteady wobble keeps it alive.
    const double wobble = 1.0 + 0.004 * std::sin(Dsp::kTwoPi * 4.3 * t) +
                          0.0025 * std::sin(Dsp::kTwoPi * 0.77 * t + 1.3);
    const double hz = kIdleHz * std::pow(kRevRange, revs) * wobble;
    if (frame % 16 == 0) Retune(revs);

    // Each firing cycle a little stronger or weaker than the last: the rough side of an engine.
    const double thump = thump_.Next(hz * 0.5);
    if (thump_.Wrapped()) cycleTarget_ = random_.Between(0.78, 1.22);
    cycle_ += 0.02 * (cycleTarget_ - cycle_);
    const double raw = (0.6 * body_.Next(hz) + 0.35 * thump + 0.2 * sub_.Next(hz * 0.5)) * cycle_;
    // The intake's resonance carries the engine into the middle range, where small speakers
    // play: without it the idle would be a rumble below what a phone can sound.
    const double growl = tone_.Process(raw) + 0.9 * intake_.Process(raw);
    const double body = std::tanh(1.6 * growl) / std::tanh(1.6);

    // The turbine's whine, at partials that do not fit the firing: barely there at idle.
    const double whine = 0.6 * whine1_.Next(hz * 10.7) + 0.4 * whine2_.Next(hz * 16.9);
    const double whineLevel = 0.02 + 0.1 * std::pow(revs, 1.5);

    // Rushing air, a side of its own each, louder and brighter with the revs.
    const double common = random_.Signed();
    const double airLevel = 0.1 + 0.28 * revs;
    const double airL = airL_.Process(0.7 * common + 0.3 * random_.Signed()) * airLevel;
    const double airR = airR_.Process(0.7 * common + 0.3 * random_.Signed()) * airLevel;

    const double mid = (0.8 * body + whine * whineLevel) * (0.72 + 0.28 * revs);
    left = mid + airL;
    right = mid + airR;
  }

 private:
  void Retune(double revs) {
    tone_.Tune(550.0 + 2400.0 * std::pow(revs, 1.2), 1.3);
    intake_.Tune(800.0 + 1400.0 * revs, 2.0);
    airL_.Tune(450.0 + 3200.0 * revs, 0.8);
    airR_.Tune(480.0 + 3350.0 * revs, 0.8);
  }

  Random random_;
  Oscillator body_, thump_, sub_, whine1_, whine2_;
  StateVariableFilter tone_, intake_, airL_, airR_;
  double cycle_ = 1.0, cycleTarget_ = 1.0;
};

}  // namespace

StereoBuffer EngineSound::Render() {
  StereoBuffer out(Dsp::Frames(kSeconds));
  Engine engine;
  // The saturation leaves a little offset; a gentle high-pass at 25 Hz takes it away.
  const double block = std::exp(-Dsp::kTwoPi * 25.0 / Dsp::kRate);
  double inL = 0.0, inR = 0.0, outL = 0.0, outR = 0.0;
  for (int64_t i = 0; i < out.frames(); ++i) {
    double l = 0.0, r = 0.0;
    engine.Next(i, l, r);
    outL = l - inL + block * outL;
    outR = r - inR + block * outR;
    inL = l;
    inR = r;
    out.Set(i, outL, outR);
  }
  out.FadeIn(Dsp::Frames(0.02));
  out.FadeOut(Dsp::Frames(0.08));
  Mastering::Finish(out, 0.2, 0.7, 0.89);
  return out;
}
