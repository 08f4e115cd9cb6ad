#pragma once
// The kit's controls in a game program on the headless stage (see KitFixture.h), with every
// interface metric of a size as the start-up computes it, and a player's pointer: taps, presses,
// moves and releases injected into the stage as SDL delivers them.

#include <cmath>
#include <memory>
#include <string>

#include "KitFixture.h"
#include "plat/display/Stage.h"

namespace kittest {

class ControlsProgram : public Program {
 protected:
  void SetUp() override {
    Program::SetUp();
    UseAllMetrics(40);
  }

  // ITS, IOF, SPS, TXS and LNS of an interface size (widgets read them when they are made).
  void UseAllMetrics(int its) {
    UseMetrics(its);
    KE::DAT.set("TXS", im().PixelToFontSize(its - its * 0.25 * 2));
    KE::DAT.set("LNS", std::trunc(its / 30.0));
  }

  plat::Point At(const plat::Node& n, double x, double y) const { return n.localToGlobal({x, y}); }
  void Down(plat::Point p, int id = 0) { stage->injectPointerDown(id, p.x, p.y, id != 0); }
  void MoveTo(plat::Point p, int id = 0) { stage->injectPointerMove(id, p.x, p.y, id != 0); }
  void Up(plat::Point p, int id = 0) { stage->injectPointerUp(id, p.x, p.y, id != 0); }
  void Tap(const plat::Node& n, double x, double y) {
    const plat::Point p = At(n, x, y);
    Down(p);
    Up(p);
  }
  // A tap in the middle of a widget's laid-out box.
  void TapMiddle(const plat::Node& n, double w, double h) { Tap(n, w / 2, h / 2); }
};

// Where a picture differs from a reference picture of the same size (empty when nowhere).
inline plat::Rect Changed(const plat::Pixels& now, const plat::Pixels& before) {
  int x0 = now.width(), y0 = now.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < now.height(); ++y) {
    for (int x = 0; x < now.width(); ++x) {
      if (now.at(x, y) != before.at(x, y)) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    }
  }
  if (x1 < 0) return {};
  return {double(x0), double(y0), double(x1 - x0 + 1), double(y1 - y0 + 1)};
}

}  // namespace kittest
