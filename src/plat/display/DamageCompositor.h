#pragma once
// Blends kept pictures straight into the stage's surface while it is being redrawn, clipped to
// the damaged parts: the same pixman operation Cairo does for a picture painted at whole pixels
// through that clip, without Cairo's set-up around every call, which costs more than the
// blending itself for the small pictures of an interface. Header-only, like PixelsSurface.h.
//
// Cairo must not believe the surface is clear while pictures are blended behind its back (it
// would turn its next blend into a copy): the stage marks the surface dirty after clearing it.
//
// A compositor may keep to a band of rows: compositors of different bands of one surface touch
// different pixels and can work on different threads, as long as the pictures are only read.

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "plat/display/DamageArea.h"
#include "plat/display/Picture.h"

namespace plat {

class DamageCompositor {
 public:
  // `surface`: an ARGB32 image surface without a device offset; `parts` may overlap. Only rows
  // from `y0` up to `y1` are touched.
  DamageCompositor(cairo_surface_t* surface, const std::vector<DamageRect>& parts,
                   int y0 = INT_MIN, int y1 = INT_MAX) {
    pixman_region32_init(&clip_);
    unsigned char* data = cairo_image_surface_get_data(surface);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || !data ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
      return;
    }
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(parts.size());
    for (const DamageRect& d : parts) {
      pixman_box32_t b{std::max(d.x0, 0), std::max({d.y0, y0, 0}), std::min(d.x1, w),
                       std::min({d.y1, y1, h})};
      if (b.x2 > b.x1 && b.y2 > b.y1) boxes.push_back(b);
    }
    // The union, as Cairo's clip made of the same rectangles: no pixel is blended twice.
    pixman_region32_fini(&clip_);
    if (!pixman_region32_init_rects(&clip_, boxes.data(), static_cast<int>(boxes.size()))) {
      pixman_region32_init(&clip_);
      return;
    }
    dest_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, reinterpret_cast<uint32_t*>(data),
                                     cairo_image_surface_get_stride(surface));
    if (dest_ && !pixman_image_set_clip_region32(dest_, &clip_)) {
      pixman_image_unref(dest_);
      dest_ = nullptr;
    }
  }
  ~DamageCompositor() {
    if (dest_) pixman_image_unref(dest_);
    pixman_region32_fini(&clip_);
  }
  DamageCompositor(const DamageCompositor&) = delete;
  DamageCompositor& operator=(const DamageCompositor&) = delete;

  // Blends `p` (premultiplied, OVER) with its top-left at device pixel (x, y). False when it
  // cannot, and the caller draws the picture with Cairo instead.
  bool over(const Picture& p, int x, int y) {
    pixman_image_t* src = p.image();
    if (!dest_ || !src) return false;
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dest_, 0, 0, 0, 0, x, y, p.width(),
                             p.height());
    return true;
  }

  // Makes every pixel of the clip transparent, as Cairo's CLEAR through the same clip does.
  void clear() {
    if (!dest_) return;
    auto* data = reinterpret_cast<uint8_t*>(pixman_image_get_data(dest_));
    int stride = pixman_image_get_stride(dest_);
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&clip_, &n);
    for (int i = 0; i < n; ++i) {
      const pixman_box32_t& b = boxes[i];
      for (int y = b.y1; y < b.y2; ++y) {
        std::memset(data + static_cast<ptrdiff_t>(y) * stride + ptrdiff_t{b.x1} * 4, 0,
                    static_cast<size_t>(b.x2 - b.x1) * 4);
      }
    }
  }

 private:
  pixman_image_t* dest_ = nullptr;
  pixman_region32_t clip_;
};

}  // namespace plat
