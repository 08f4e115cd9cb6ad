/*
 * Echoes through two ring buffers that share one position: each frame reads both, darkens what it
 * read and writes it back crosswise. The delay is the time for one turn of the ring.
 */
#include "PingPongDelay.h"

#include <algorithm>
#include <cmath>

#include "Dsp.h"

// A delay of zero or less becomes one frame, so Process has a slot to use. right_ takes its size
// from left_, which must stay declared first.
PingPongDelay::PingPongDelay(int64_t delayFrames, double feedback, double dampingHz)
    : left_(static_cast<size_t>(std::max<int64_t>(delayFrames, 1)), 0.0f),
      right_(left_.size(), 0.0f),
      feedback_(feedback),
      damp_(1.0 - std::exp(-Dsp::kTwoPi * dampingHz / Dsp::kRate)) {}

void PingPongDelay::Clear() {
  std::fill(left_.begin(), left_.end(), 0.0f);
  std::fill(right_.begin(), right_.end(), 0.0f);
  at_ = 0;
  lowL_ = lowR_ = 0.0;
}

void PingPongDelay::Process(double inLeft, double inRight, double& outLeft, double& outRight) {
  // Read before the writes below replace the slot, which holds the frame from one turn ago.
  const double echoL = left_[at_];
  const double echoR = right_[at_];
  lowL_ += damp_ * (echoL - lowL_);
  lowR_ += damp_ * (echoR - lowR_);
  // The input enters on the left; each side's echo feeds the other.
  left_[at_] = static_cast<float>(0.5 * (inLeft + inRight) + lowR_ * feedback_);
  right_[at_] = static_cast<float>(lowL_ * feedback_);
  if (++at_ == left_.size()) at_ = 0;
  outLeft = echoL;
  outRight = echoR;
}
