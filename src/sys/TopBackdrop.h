#pragma once
// The top layer's backdrop as the layout pass sees it: the node under whatever a full-stage view
// puts into the top layer, scaled to the stage on every pass while the top layer is on. It draws
// nothing until it is first scaled.
//
// In the game it is the kit's Frame with the key "BasSup" (cmp/sub/FrameBackdrop.h), which the
// launcher hands to IM before the start-up: sys sits below the kit and cannot make a Frame. A
// program made without the launcher keeps Plain(): the same colour (white at 25 %) drawn directly.

#include <memory>

#include "plat/display/Node.h"

class TopBackdrop {
 public:
  virtual ~TopBackdrop() = default;
  virtual plat::NodeRef GetSprite() const = 0;
  virtual void Scale(double w, double h) = 0;

  static std::shared_ptr<TopBackdrop> Plain();
};
