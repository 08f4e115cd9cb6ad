#include "SlideSound.h"

#include <cmath>

#include "Dsp.h"
#include "Mastering.h"
#include "Random.h"
#include "StateVariableFilter.h"

namespace {

using Mode = StateVariableFilter::Mode;

// One side's hiss: the same air as the other side in part, so the two are neither one nor two.
class Hiss {
 public:
  explicit Hiss(double shift)
      : shift_(shift),
        mid_(Mode::BandPass, 2600.0 * shift, 0.6),
        high_(Mode::BandPass, 6200.0 * shift, 1.1),
        low_(Mode::LowPass, 170.0, 0.7) {}

  double Next(double t, double common, double own, int64_t frame) {
    if (frame % 16 == 0) {
      // The cushion's air shifts a little in colour, slowly.
      const double drift = 1.0 + 0.08 * std::sin(Dsp::kTwoPi * 0.9 * t + shift_ * 3.0);
      mid_.Tune(2600.0 * shift_ * drift, 0.6);
      high_.Tune(6200.0 * shift_ * drift, 1.1);
    }
    const double n = 0.65 * common + 0.35 * own;
    const double flutter =
        1.0 + 0.07 * std::sin(Dsp::kTwoPi * 3.1 * t) + 0.05 * std::sin(Dsp::kTwoPi * 7.3 * t + 1.0);
    return (0.9 * mid_.Process(n) + 0.3 * high_.Process(n)) * flutter + 0.9 * low_.Process(common);
  }

 private:
  double shift_;
  StateVariableFilter mid_, high_, low_;
};

}  // namespace

StereoBuffer SlideSound::Render() {
  StereoBuffer out(Dsp::Frames(kSeconds));
  Random random(0x57AB1u);
  Hiss left(1.0), right(1.06);
  for (int64_t i = 0; i < out.frames(); ++i) {
    const double t = Dsp::Seconds(i);
    const double common = random.Signed();
    const double l = left.Next(t, common, random.Signed(), i);
    const double r = right.Next(t, common, random.Signed(), i);
    out.Set(i, l, r);
  }
  // The looped part (2 s to 5 s plus one block) lies wholly in the steady middle.
  out.FadeIn(Dsp::Frames(0.35));
  out.FadeOut(Dsp::Frames(0.3));
  Mastering::Finish(out, 0.16, 0.7, 0.89);
  return out;
}
