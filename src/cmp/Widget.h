#pragma once
// The layout protocol every visual class of the kit follows. A widget is a display node: its
// owner adds it to a parent, places it with Move and lays it out with Scale (a width and a
// height, or one length for a widget that reports its own height), and Update lays it out again
// at the kept size. A widget never sizes itself; owners lay out from the top down. Sizes and
// positions are whole pixels, cut when they are stored (kit::Cut).
//
// Widgets are held by shared_ptr (std::make_shared<Frame>("DatSup")), like every node.

#include <cstdint>

#include "plat/display/Node.h"

class Widget : public plat::Node {
 public:
  void Move(double x, double y);
  // The size kept by the last layout (0 x 0 before the first).
  int32_t GetWidth() const { return CW; }
  int32_t GetHeight() const { return CH; }

 protected:
  // Keeps w x h, cut to whole pixels.
  void KeepSize(double w, double h);
  int32_t CW = 0;
  int32_t CH = 0;
};
