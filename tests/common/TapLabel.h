#pragma once
// A player's tap on one label of a button row (a form's buttons, a box's "Ok"): pointer down and
// up at the label's middle, through the stage as the platform delivers them.

#include <memory>
#include <string>

#include "cmp/itf/Button.h"
#include "cmp/itf/TextZone.h"
#include "plat/display/Stage.h"

// False when the row has no such label.
inline bool TapLabel(plat::Stage& stage, const Button& row, const std::string& label,
                     bool touch = false) {
  for (size_t i = 0; i < row.GetNumLabels(); ++i) {
    if (row.GetItems()[i] != label) continue;
    std::shared_ptr<TextZone> zone = row.GetLabel(i);
    const plat::Point p = zone->localToGlobal({zone->GetWidth() / 2.0, zone->GetHeight() / 2.0});
    const int pointer = touch ? 1 : 0;
    stage.injectPointerDown(pointer, p.x, p.y, touch);
    stage.injectPointerUp(pointer, p.x, p.y, touch);
    return true;
  }
  return false;
}
