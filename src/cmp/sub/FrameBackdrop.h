#pragma once
// The top layer's backdrop of the game: a Frame in "BasSup" (white at 25 %), handed to IM by the
// launcher, since IM sits below the kit.

#include <memory>

#include "cmp/sub/Frame.h"
#include "sys/TopBackdrop.h"

class FrameBackdrop : public TopBackdrop {
 public:
  FrameBackdrop() : Fill(std::make_shared<Frame>("BasSup")) { Fill->name = "TopCntSup"; }
  plat::NodeRef GetSprite() const override { return Fill; }
  void Scale(double w, double h) override { Fill->Scale(w, h); }
  const std::shared_ptr<Frame>& GetFrame() const { return Fill; }

 private:
  std::shared_ptr<Frame> Fill;
};
