// Drawing a subtree into a bitmap.

#include <cairo.h>

#include "plat/display/Node.h"
#include "plat/display/PixelsSurface.h"

namespace plat {

// Drawing goes to a surface made from target and reaches the pixels through CopySurfaceInto. An
// empty clip sets no clip at all, so it leaves the whole target open to drawing.
void Node::drawInto(Pixels& target, const Matrix2D& m, bool smooth, Rect clip) const {
  if (target.empty()) return;
  cairo_surface_t* s = MakeSurface(target);
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  if (!clip.empty()) {
    cairo_rectangle(cr, clip.x, clip.y, clip.w, clip.h);
    cairo_clip(cr);
  }
  render(cr, m);
  cairo_destroy(cr);
  CopySurfaceInto(s, target);
  cairo_surface_destroy(s);
}

}  // namespace plat
