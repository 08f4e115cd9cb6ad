#pragma once
// A labelled overview of pictures on one sheet, for judging them by eye.

#include <string>
#include <vector>

#include "plat/Pixels.h"

struct SheetEntry {
  std::string label;
  plat::Pixels picture;
};

// Each picture fitted into a cell over a checkerboard (so transparency shows), its label below;
// `columns` cells to a row.
plat::Pixels MakeContactSheet(const std::vector<SheetEntry>& entries, int columns);
