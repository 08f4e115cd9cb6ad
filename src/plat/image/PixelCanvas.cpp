#include "plat/image/PixelCanvas.h"

#include <cairo.h>

namespace plat {

PixelCanvas::PixelCanvas(Pixels& target) : target_(target) {
  int w = target.empty() ? 1 : target.width(), h = target.empty() ? 1 : target.height();
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_flush(surface_);
  auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_));
  int stride = cairo_image_surface_get_stride(surface_) / 4;
  if (data && !target.empty()) {
    target.toPremultiplied(data, stride);
    before_.resize(static_cast<size_t>(target.width()) * target.height());
    for (int y = 0; y < target.height(); ++y) {
      for (int x = 0; x < target.width(); ++x) {
        before_[static_cast<size_t>(y) * target.width() + x] = data[static_cast<size_t>(y) * stride + x];
      }
    }
  }
  cairo_surface_mark_dirty(surface_);
  cr_ = cairo_create(surface_);
}

PixelCanvas::~PixelCanvas() {
  commit();
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void PixelCanvas::commit() {
  if (target_.empty()) return;
  cairo_surface_flush(surface_);
  const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
  if (!data) return;
  int stride = cairo_image_surface_get_stride(surface_) / 4;
  int w = target_.width();
  for (int y = 0; y < target_.height(); ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t now = data[static_cast<size_t>(y) * stride + x];
      uint32_t& was = before_[static_cast<size_t>(y) * w + x];
      if (now != was) {
        target_.at(x, y) = Pixels::Unpremultiply(now);
        was = now;
      }
    }
  }
}

}  // namespace plat
