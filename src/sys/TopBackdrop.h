#pragma once
// The top layer's backdrop: a plain fill in the "BasSup" colour (white at 25 % opacity) under
// whatever a full-stage view puts into the top layer. It draws nothing until it is first scaled.

#include <memory>

#include "plat/display/Node.h"

class TopBackdrop {
 public:
  static constexpr uint32_t kColor = 0xFFFFFF;
  static constexpr double kAlpha = 0.25;

  TopBackdrop() : Sprite(plat::Node::Create()) { Sprite->name = "TopCntSup"; }
  const plat::NodeRef& GetSprite() const { return Sprite; }
  void Scale(double w, double h);
  double GetWidth() const { return Wid; }
  double GetHeight() const { return Hei; }

 private:
  plat::NodeRef Sprite;
  double Wid = 0, Hei = 0;
};
