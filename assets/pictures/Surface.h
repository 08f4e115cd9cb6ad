#pragma once
// A picture being drawn: a Cairo ARGB32 image surface with its context, owned for its lifetime.
// Vector drawing goes through cr(); per-pixel work goes through Shade() and the pixel rows, which
// hold premultiplied 0xAARRGGBB words as Cairo does.

#include <cstdint>

#include "Paint.h"
#include "plat/Pixels.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace pictures {

class Surface {
 public:
  // A transparent width x height picture; throws std::runtime_error when Cairo cannot make it.
  Surface(int width, int height);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }

  // Sets every pixel to f(x, y) (a straight Colour), replacing what was there.
  template <class F>
  void Shade(F f) {
    Begin();
    for (int y = 0; y < height_; ++y) {
      uint32_t* row = Row(y);
      for (int x = 0; x < width_; ++x) row[x] = Pack(f(x, y));
    }
    End();
  }
  // Replaces every pixel p (a straight Colour) by f(x, y, p).
  template <class F>
  void Modify(F f) {
    Begin();
    for (int y = 0; y < height_; ++y) {
      uint32_t* row = Row(y);
      for (int x = 0; x < width_; ++x) row[x] = Pack(f(x, y, Unpack(row[x])));
    }
    End();
  }

  // The straight colour at a pixel (clamped to the picture).
  Colour At(int x, int y);

  // Three box passes of the given radius over every channel: close to a Gaussian blur. With
  // `wrap` the picture is treated as a tile (a glow crossing an edge comes back on the other
  // side); otherwise what lies outside counts as transparent.
  void Blur(int radius, bool wrap);

  // Draws `other` over this picture at (x, y) with the given operator (a cairo_operator_t; -1
  // keeps the usual "over").
  void Paint(const Surface& other, double x = 0, double y = 0, int op = -1, double alpha = 1);
  // Draws `other` nine times, shifted by the picture's size, so drawing that crossed one edge of
  // a tile shows at the opposite edge too (the picture and `other` have the same size).
  void PaintWrapped(const Surface& other, int op = -1, double alpha = 1);

  plat::Pixels ToPixels();

  static uint32_t Pack(const Colour& c);
  static Colour Unpack(uint32_t premultiplied);

 private:
  void Begin();
  void End();
  uint32_t* Row(int y);

  int width_;
  int height_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

// Calls f(dx, dy) for the nine shifts of a w x h tile, for drawing shapes that must wrap.
template <class F>
void ForEachWrap(double w, double h, F f) {
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) f(i * w, j * h);
}

}  // namespace pictures
