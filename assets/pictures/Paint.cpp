/*
 * Hands colours to cairo as its current source, optionally scaling their alpha by a factor.
 */
#include "Paint.h"

#include <cairo.h>

namespace pictures {

void SetSource(cairo_t* cr, const Colour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void SetSource(cairo_t* cr, const Colour& c, double alpha) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
}

}  // namespace pictures
