#pragma once
// A Cairo context that draws into a straight-alpha bitmap. Drawing happens on a premultiplied
// working copy; commit() (also run by the destructor) writes back only the pixels that drawing
// changed, so untouched pixels keep their exact straight value, transparent colour included.
// A canvas may cover only an area of the target: drawing keeps the target's coordinates, and
// what falls outside the area is dropped. A small drawing on a large bitmap then costs its own
// size, not the bitmap's.

#include <cstdint>
#include <vector>

#include "plat/Pixels.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace plat {

class PixelCanvas {
 public:
  explicit PixelCanvas(Pixels& target);
  // The area is clipped to the target; an empty area draws nothing.
  PixelCanvas(Pixels& target, int x, int y, int w, int h);
  ~PixelCanvas();
  PixelCanvas(const PixelCanvas&) = delete;
  PixelCanvas& operator=(const PixelCanvas&) = delete;

  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }
  // Writes the changed pixels back into the target; drawing may continue afterwards.
  void commit();

 private:
  Pixels& target_;
  int x0_ = 0, y0_ = 0, w_ = 0, h_ = 0;  // the area, inside the target
  std::vector<uint32_t> before_;  // premultiplied pixels as they were at the last commit
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

}  // namespace plat
