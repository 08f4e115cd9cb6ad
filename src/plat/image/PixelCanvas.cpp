/*
 * Copies an area of a straight-alpha bitmap into a premultiplied Cairo surface, lets callers draw
 * there, and carries the changes back. The constructor fills the surface and before_ with the same
 * values; commit() compares the two, converts the pixels that differ and updates before_, so a
 * later commit starts from there. The canvas holds a reference to the target, which must outlive
 * it and keep its size.
 */
#include "plat/image/PixelCanvas.h"

#include <cairo.h>

#include <algorithm>

namespace plat {

PixelCanvas::PixelCanvas(Pixels& target)
    : PixelCanvas(target, 0, 0, target.width(), target.height()) {}

PixelCanvas::PixelCanvas(Pixels& target, int x, int y, int w, int h) : target_(target) {
  // With x = -10 and w = 30 on a target 100 wide, x0_ is 0 and w_ is 20; an area wholly outside
  // gives 0.
  x0_ = std::clamp(x, 0, target.width());
  y0_ = std::clamp(y, 0, target.height());
  w_ = std::max(0, std::min(x + w, target.width()) - x0_);
  h_ = std::max(0, std::min(y + h, target.height()) - y0_);
  // Cairo needs a surface even when there is nothing to draw on.
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w_, 1), std::max(h_, 1));
  cairo_surface_flush(surface_);
  auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_));
  int stride = cairo_image_surface_get_stride(surface_) / 4;
  if (data && w_ > 0 && h_ > 0) {
    before_.resize(static_cast<size_t>(w_) * h_);
    for (int row = 0; row < h_; ++row) {
      const uint32_t* src = target.data() + static_cast<size_t>(y0_ + row) * target.width() + x0_;
      uint32_t* out = data + static_cast<size_t>(row) * stride;
      uint32_t* kept = before_.data() + static_cast<size_t>(row) * w_;
      for (int col = 0; col < w_; ++col) out[col] = kept[col] = Pixels::Premultiply(src[col]);
    }
  }
  cairo_surface_mark_dirty(surface_);
  // Drawing at the target's (x0_, y0_) lands on the surface's first pixel.
  cairo_surface_set_device_offset(surface_, -x0_, -y0_);
  cr_ = cairo_create(surface_);
  // The surface is at least 1x1, so an empty area needs an empty clip to discard drawing.
  if (w_ == 0 || h_ == 0) {
    cairo_rectangle(cr_, 0, 0, 0, 0);
    cairo_clip(cr_);
  }
}

PixelCanvas::~PixelCanvas() {
  // Must run while the surface still exists, since it reads its pixels.
  commit();
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void PixelCanvas::commit() {
  if (before_.empty()) return;
  cairo_surface_flush(surface_);
  const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
  if (!data) return;
  int stride = cairo_image_surface_get_stride(surface_) / 4;
  for (int row = 0; row < h_; ++row) {
    const uint32_t* now = data + static_cast<size_t>(row) * stride;
    uint32_t* was = before_.data() + static_cast<size_t>(row) * w_;
    uint32_t* out = target_.data() + static_cast<size_t>(y0_ + row) * target_.width() + x0_;
    for (int col = 0; col < w_; ++col) {
      if (now[col] != was[col]) {
        out[col] = Pixels::Unpremultiply(now[col]);
        was[col] = now[col];
      }
    }
  }
}

}  // namespace plat
