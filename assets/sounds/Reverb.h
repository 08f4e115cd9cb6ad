#pragma once
// A small room or hall: parallel damped comb filters into series all-pass filters on each side
// (the classic Schroeder design), the right side's delays a little longer for width.

#include <array>
#include <vector>

#include "StereoEffect.h"

class Reverb : public StereoEffect {
 public:
  // `size` 0..1 sets the decay time, `damping` 0..1 how fast the highs die away.
  Reverb(double size, double damping);

 protected:
  void Clear() override;
  void Process(double inLeft, double inRight, double& outLeft, double& outRight) override;

 private:
  struct Comb {
    std::vector<float> line;
    size_t at = 0;
    double low = 0;
  };
  struct AllPass {
    std::vector<float> line;
    size_t at = 0;
  };
  struct Side {
    std::array<Comb, 8> combs;
    std::array<AllPass, 4> allPasses;
  };

  double Run(Side& side, double in);

  std::array<Side, 2> sides_;
  double feedback_;
  double damping_;
};
