#pragma once
// Whether the current drawing transform is a translation by whole device pixels: then a picture
// made once at the origin looks the same as drawing again, moved there.

#include <cairo.h>

#include <cmath>

namespace plat {

inline bool WholePixelPlacement(cairo_t* cr, double* x, double* y) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0) return false;
  double dx = 0, dy = 0;
  cairo_user_to_device(cr, &dx, &dy);
  if (dx != std::floor(dx) || dy != std::floor(dy)) return false;
  *x = dx;
  *y = dy;
  return true;
}

}  // namespace plat
