/*
 * Sums the input to mono and runs it through two like chains, one for each side, which differ only
 * in delay lengths. In a chain the combs work side by side on the same input, and the all-passes
 * then take their sum in turn. The delay lines carry the sound from frame to frame until Clear
 * empties them.
 */
#include "Reverb.h"

#include <algorithm>

namespace {

// Mutually prime delay lengths in frames at 44100 Hz.
constexpr std::array<size_t, 8> kCombFrames = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<size_t, 4> kAllPassFrames = {556, 441, 341, 225};
constexpr size_t kStereoSpread = 23;

}  // namespace

// Size 0.85 gives a feedback of 0.938, and size 1 gives 0.98. It must stay below 1, or the combs
// would never die away.
Reverb::Reverb(double size, double damping)
    : feedback_(0.7 + 0.28 * size), damping_(0.05 + 0.5 * damping) {
  for (size_t s = 0; s < sides_.size(); ++s) {
    for (size_t c = 0; c < kCombFrames.size(); ++c)
      sides_[s].combs[c].line.assign(kCombFrames[c] + s * kStereoSpread, 0.0f);
    for (size_t a = 0; a < kAllPassFrames.size(); ++a)
      sides_[s].allPasses[a].line.assign(kAllPassFrames[a] + s * kStereoSpread, 0.0f);
  }
}

// Only the contents are reset: the length of a line is its delay time and must be kept.
void Reverb::Clear() {
  for (Side& side : sides_) {
    for (Comb& c : side.combs) {
      std::fill(c.line.begin(), c.line.end(), 0.0f);
      c.at = 0;
      c.low = 0.0;
    }
    for (AllPass& a : side.allPasses) {
      std::fill(a.line.begin(), a.line.end(), 0.0f);
      a.at = 0;
    }
  }
}

double Reverb::Run(Side& side, double in) {
  double sum = 0.0;
  for (Comb& c : side.combs) {
    const double out = c.line[c.at];
    // A one-pole low-pass in the feedback path: the larger damping_ is, the more highs each round
    // loses.
    c.low = out + damping_ * (c.low - out);
    c.line[c.at] = static_cast<float>(in + c.low * feedback_);
    if (++c.at == c.line.size()) c.at = 0;
    sum += out;
  }
  for (AllPass& a : side.allPasses) {
    const double delayed = a.line[a.at];
    a.line[a.at] = static_cast<float>(sum + delayed * 0.5);
    if (++a.at == a.line.size()) a.at = 0;
    // Must follow the write to the line, which needs the stage's input still in `sum`.
    sum = delayed - sum;
  }
  return sum;
}

void Reverb::Process(double inLeft, double inRight, double& outLeft, double& outRight) {
  const double in = (inLeft + inRight) * 0.015;  // the combs add up to a loud sum
  outLeft = Run(sides_[0], in);
  outRight = Run(sides_[1], in);
}
