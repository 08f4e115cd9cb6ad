#pragma once
// An effect with memory (echo, reverb) that turns a bus into its wet signal. Applied to one
// turn of a loop it first runs the loop's last seconds, keeping nothing, and then the whole
// turn: the echoes of the end then ring on into the start as when the loop plays over and
// over (what rang out before those last seconds has died away long since).

#include "StereoBuffer.h"

class StereoEffect {
 public:
  virtual ~StereoEffect() = default;

  // The wet signal of `dry`, the effect starting from silence.
  StereoBuffer Apply(const StereoBuffer& dry);
  // The wet signal of `dry` played as an endless loop; `tailSeconds` is longer than any echo
  // lasts.
  StereoBuffer ApplyLooped(const StereoBuffer& dry, double tailSeconds = 8.0);

 protected:
  virtual void Clear() = 0;
  // One frame in, one wet frame out.
  virtual void Process(double inLeft, double inRight, double& outLeft, double& outRight) = 0;

 private:
  void Run(const StereoBuffer& dry, int64_t from, StereoBuffer* wet);
};
