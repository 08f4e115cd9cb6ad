#pragma once
// The default background: a seamless 128 x 128 tile of soft diagonal stripes. The embedded
// assets/generated/default-background.png is this picture (a test keeps the two equal).

#include "plat/Pixels.h"

plat::Pixels MakeDefaultBackground();
