#pragma once
// A premultiplied ARGB32 picture kept for drawing again: a Cairo image surface, and a pixman
// image over the same pixels, so that the stage can composite it at whole pixels without
// Cairo's set-up for every call (see DamageCompositor). Header-only, like PixelsSurface.h.

#include <cairo.h>
#include <pixman.h>

#include <memory>

namespace plat {

class Picture {
 public:
  // Takes over the reference to `surface` (an ARGB32 image surface).
  explicit Picture(cairo_surface_t* surface)
      : surface_(surface),
        width_(cairo_image_surface_get_width(surface)),
        height_(cairo_image_surface_get_height(surface)) {}
  ~Picture() {
    if (image_) pixman_image_unref(image_);
    cairo_surface_destroy(surface_);
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  static std::shared_ptr<Picture> Adopt(cairo_surface_t* surface) {
    return std::make_shared<Picture>(surface);
  }

  cairo_surface_t* surface() const { return surface_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // The same pixels for pixman; null when the surface is not a usable ARGB32 image. Drawing into
  // the surface after this is seen here too (the pixels are shared), once the surface is flushed.
  pixman_image_t* image() const {
    if (!image_ && !failed_) {
      cairo_surface_flush(surface_);
      unsigned char* data = cairo_image_surface_get_data(surface_);
      if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS || !data ||
          cairo_image_surface_get_format(surface_) != CAIRO_FORMAT_ARGB32) {
        failed_ = true;
        return nullptr;
      }
      image_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, width(), height(),
                                        reinterpret_cast<uint32_t*>(data),
                                        cairo_image_surface_get_stride(surface_));
      failed_ = image_ == nullptr;
      if (image_) settle(image_);
    }
    return image_;
  }

 private:
  // pixman works out an image's properties when it is first used and keeps them in the image:
  // done here, on the thread that makes the picture, so that later uses on other threads only read.
  static void settle(pixman_image_t* image) {
    uint32_t pixel = 0;
    pixman_image_t* scratch = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, &pixel, 4);
    if (!scratch) return;
    pixman_image_composite32(PIXMAN_OP_OVER, image, nullptr, scratch, 0, 0, 0, 0, 0, 0, 1, 1);
    pixman_image_unref(scratch);
  }

  cairo_surface_t* surface_;
  int width_, height_;
  mutable pixman_image_t* image_ = nullptr;
  mutable bool failed_ = false;
};

// A picture placed with its top-left at device pixel (x, y), w x h pixels.
struct PicturePlacement {
  const Picture* picture = nullptr;
  int x = 0, y = 0, w = 0, h = 0;
};

}  // namespace plat
