#pragma once
// An echo that bounces between the sides, each repeat a little darker than the last.

#include <cstdint>
#include <vector>

#include "StereoEffect.h"

class PingPongDelay : public StereoEffect {
 public:
  PingPongDelay(int64_t delayFrames, double feedback, double dampingHz);

 protected:
  void Clear() override;
  void Process(double inLeft, double inRight, double& outLeft, double& outRight) override;

 private:
  std::vector<float> left_, right_;
  size_t at_ = 0;
  double feedback_;
  double damp_;  // one-pole low-pass coefficient
  double lowL_ = 0, lowR_ = 0;
};
