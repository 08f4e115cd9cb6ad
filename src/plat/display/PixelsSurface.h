#pragma once
// Cairo surfaces and patterns made from straight-alpha bitmaps, and bitmaps read back from
// surfaces. Header-only so that every library that draws with Cairo can use it without another
// link dependency. Every function returns an owned reference (destroy it when done).

#include <cairo.h>

#include <cstdint>

#include "plat/Geometry2D.h"
#include "plat/Pixels.h"

namespace plat {

// A new ARGB32 image surface holding a premultiplied copy of the bitmap (a 1x1 transparent surface
// for an empty bitmap, so that callers never have to special-case it).
inline cairo_surface_t* MakeSurface(const Pixels& p) {
  if (p.empty()) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width(), p.height());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return s;
  cairo_surface_flush(s);
  p.toPremultiplied(reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s)),
                    cairo_image_surface_get_stride(s) / 4);
  cairo_surface_mark_dirty(s);
  return s;
}

// A surface to draw FROM, never into: an opaque bitmap is used in place (its straight pixels
// are premultiplied ones already), which spares a large picture its copy; any other bitmap gets
// the premultiplied copy of MakeSurface. The bitmap must outlive the surface, unchanged.
inline cairo_surface_t* SourceSurface(const Pixels& p) {
  if (p.empty()) return MakeSurface(p);
  for (uint32_t v : p.pixels())
    if (v < 0xFF000000u) return MakeSurface(p);
  auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(p.data()));
  return cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, p.width(), p.height(),
                                             p.width() * 4);
}

// Reads an ARGB32 (or RGB24, taken as opaque) image surface into a straight-alpha bitmap.
inline Pixels SurfaceToPixels(cairo_surface_t* s) {
  cairo_surface_flush(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
  int stride = cairo_image_surface_get_stride(s) / 4;
  if (!data || w <= 0 || h <= 0) return Pixels();
  Pixels p = Pixels::FromPremultiplied(data, w, h, stride);
  if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24) {
    for (uint32_t& v : p.pixels()) v |= 0xFF000000u;
  }
  return p;
}

// Writes the premultiplied pixels of an ARGB32 surface of the bitmap's size (made by MakeSurface
// from it) back into the bitmap. A pixel whose premultiplied value did not change keeps its exact
// straight value, so drawing never changes the colour of pixels it did not touch.
inline void CopySurfaceInto(cairo_surface_t* s, Pixels& p) {
  cairo_surface_flush(s);
  const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
  if (!data) return;
  int stride = cairo_image_surface_get_stride(s) / 4;
  for (int y = 0; y < p.height(); ++y) {
    for (int x = 0; x < p.width(); ++x) {
      uint32_t now = data[static_cast<size_t>(y) * stride + x];
      if (now != Pixels::Premultiply(p.at(x, y))) p.at(x, y) = Pixels::Unpremultiply(now);
    }
  }
}

// A source pattern painting the bitmap placed by `m` (bitmap pixels -> user space), repeated or
// not, with bilinear (smooth) or nearest-neighbour sampling.
inline cairo_pattern_t* BitmapPattern(const Pixels& p, const Matrix2D& m, bool repeat, bool smooth) {
  cairo_surface_t* s = SourceSurface(p);
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(s);
  cairo_surface_destroy(s);
  Matrix2D inv = m.invertible() ? m.inverted() : Matrix2D{};
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, inv.a, inv.b, inv.c, inv.d, inv.tx, inv.ty);
  cairo_pattern_set_matrix(pat, &cm);
  cairo_pattern_set_extend(pat, repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_NONE);
  cairo_pattern_set_filter(pat, smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
  return pat;
}

}  // namespace plat
