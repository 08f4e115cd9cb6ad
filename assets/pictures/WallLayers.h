#pragma once
// What the pictures laid over the building wall share with it: the wall's tone, and the rule
// that their fully transparent pixels carry that tone, so that a copy which drops alpha still
// shows wall between windows and around overlays rather than black.

#include "Paint.h"
#include "plat/Pixels.h"

namespace pictures {

inline constexpr Colour kWallTone = Hex(0x454C5C);

plat::Pixels WithWallUnderTransparency(plat::Pixels p);

}  // namespace pictures
