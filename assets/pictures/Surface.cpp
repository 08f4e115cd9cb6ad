/*
 * Wraps a Cairo image and its context so that vector drawing and direct access to the pixel words
 * can alternate on the same memory. Direct access is bracketed: Begin flushes Cairo's pending
 * drawing before pixels are read or written, and End tells Cairo that they changed. Code that only
 * reads, such as At and ToPixels, needs Begin alone. Blur works in place on the premultiplied
 * words, while Pack and Unpack convert to and from straight colours.
 */
#include "Surface.h"

#include <cairo.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace pictures {

Surface::Surface(int width, int height) : width_(width), height_(height) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    // The destructor doesn't run when a constructor throws, so the surface is released here.
    cairo_surface_destroy(surface_);
    throw std::runtime_error("cannot make a picture of " + std::to_string(width) + "x" +
                             std::to_string(height));
  }
  cr_ = cairo_create(surface_);
}

Surface::~Surface() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void Surface::Begin() { cairo_surface_flush(surface_); }
void Surface::End() { cairo_surface_mark_dirty(surface_); }

uint32_t* Surface::Row(int y) {
  unsigned char* base = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  return reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * stride);
}

uint32_t Surface::Pack(const Colour& c) {
  double a = Clamp01(c.a);
  return (Channel(a) << 24) | (Channel(Clamp01(c.r) * a) << 16) | (Channel(Clamp01(c.g) * a) << 8) |
         Channel(Clamp01(c.b) * a);
}

Colour Surface::Unpack(uint32_t p) {
  uint32_t a = p >> 24;
  // Fully transparent pixels keep no colour, and returning here also avoids dividing by zero.
  // Otherwise byte / alpha undoes the premultiplying: alpha 128 with red 64 gives 0.5.
  if (a == 0) return {0, 0, 0, 0};
  double k = 1.0 / a;
  return {((p >> 16) & 0xFF) * k, ((p >> 8) & 0xFF) * k, (p & 0xFF) * k, a / 255.0};
}

Colour Surface::At(int x, int y) {
  Begin();
  x = x < 0 ? 0 : (x >= width_ ? width_ - 1 : x);
  y = y < 0 ? 0 : (y >= height_ ? height_ - 1 : y);
  return Unpack(Row(y)[x]);
}

namespace {

// One box pass along a line of n pixels (`step` words apart), channels summed separately. The
// line is first copied with r + 1 pixels of margin on each side (wrapped around, or transparent)
// so the running sum needs no tests.
void BoxLine(uint32_t* line, int n, int step, int r, bool wrap, std::vector<uint32_t>& tmp) {
  // The last step reads index n + 2r + 1, the final element of the padded copy, so a margin of r
  // would be one short.
  const int pad = r + 1;
  tmp.assign(static_cast<size_t>(n + 2 * pad), 0);
  for (int i = 0; i < n; ++i)
    tmp[static_cast<size_t>(i + pad)] = line[static_cast<size_t>(i) * step];
  if (wrap) {
    for (int i = 0; i < pad; ++i) {
      // The double modulo handles negative positions and margins longer than the line: with n = 4
      // and pad = 6, i = 0 stands for position -6 and takes pixel 2.
      tmp[static_cast<size_t>(i)] = tmp[static_cast<size_t>(pad + ((i - pad) % n + n) % n)];
      tmp[static_cast<size_t>(pad + n + i)] = tmp[static_cast<size_t>(pad + i % n)];
    }
  }
  uint32_t sum[4] = {0, 0, 0, 0};
  for (int i = pad - r; i <= pad + r; ++i) {
    uint32_t p = tmp[static_cast<size_t>(i)];
    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
  }
  const uint32_t div = static_cast<uint32_t>(2 * r + 1);
  for (int i = 0; i < n; ++i) {
    uint32_t out = 0;
    // Adding div / 2 rounds to nearest: with r = 1, a sum of 5 gives 2. The mean can't exceed 255,
    // so channels never spill into each other.
    for (int c = 0; c < 4; ++c) out |= ((sum[c] + div / 2) / div) << (8 * c);
    line[static_cast<size_t>(i) * step] = out;
    uint32_t add = tmp[static_cast<size_t>(i + pad + r + 1)],
             sub = tmp[static_cast<size_t>(i + pad - r)];
    // Adding before subtracting keeps the unsigned sum from dipping below zero.
    for (int c = 0; c < 4; ++c)
      sum[c] = sum[c] + ((add >> (8 * c)) & 0xFF) - ((sub >> (8 * c)) & 0xFF);
  }
}

}  // namespace

void Surface::Blur(int radius, bool wrap) {
  if (radius < 1) return;
  Begin();
  // Cairo's stride is in bytes, but BoxLine steps in 32-bit words.
  const int strideWords = cairo_image_surface_get_stride(surface_) / 4;
  std::vector<uint32_t> tmp;
  uint32_t* base = Row(0);
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < height_; ++y) BoxLine(Row(y), width_, 1, radius, wrap, tmp);
    for (int x = 0; x < width_; ++x) BoxLine(base + x, height_, strideWords, radius, wrap, tmp);
  }
  End();
}

void Surface::Paint(const Surface& other, double x, double y, int op, double alpha) {
  cairo_save(cr_);
  // A negative op leaves the context's current operator in force.
  if (op >= 0) cairo_set_operator(cr_, static_cast<cairo_operator_t>(op));
  cairo_set_source_surface(cr_, other.surface_, x, y);
  cairo_paint_with_alpha(cr_, alpha);
  cairo_restore(cr_);
}

void Surface::PaintWrapped(const Surface& other, int op, double alpha) {
  ForEachWrap(width_, height_, [&](double dx, double dy) { Paint(other, dx, dy, op, alpha); });
}

plat::Pixels Surface::ToPixels() {
  Begin();
  return plat::Pixels::FromPremultiplied(Row(0), width_, height_,
                                         cairo_image_surface_get_stride(surface_) / 4);
}

}  // namespace pictures
