#pragma once
// A caller's panel inside a form (the "module" item): the form adds it to the item's node and,
// at every layout, hands it the width and the form's label column; the module keeps its size
// (KeepSize), so the form reads its height with GetHeight.

#include <cstdint>

#include "cmp/Widget.h"

class FormModule : public Widget {
 public:
  // Lays the module out `w` wide; `align` is the width of the form's label column, for modules
  // that line their own labels up with the form's.
  virtual void Scale(int32_t w, int32_t align) = 0;
};
