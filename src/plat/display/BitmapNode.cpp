/*
 * Draws shared pixels through a cached picture that is built on first use. Both drawing routes,
 * the direct copy offered by contentPicture() and the cairo fill in paintContent(), take it from
 * picture(). Replacing the pixels or calling redraw() drops the cache, and the next draw rebuilds
 * it.
 */
#include "plat/display/BitmapNode.h"

#include <cairo.h>

#include <cmath>

#include "plat/display/Picture.h"
#include "plat/display/PixelsSurface.h"

namespace plat {

void BitmapNode::setPixels(std::shared_ptr<const Pixels> p) {
  pixels_ = std::move(p);
  picture_.reset();
  markDirty();
}

// Pixels changed in place keep the same pointer, so only dropping the picture makes the change
// show.
void BitmapNode::redraw() {
  picture_.reset();
  Node::redraw();
}

// Smoothing affects just the filter chosen while painting, so the cached picture stays.
void BitmapNode::setSmoothing(bool s) {
  if (s == smooth_) return;
  smooth_ = s;
  markDirty();
}

Rect BitmapNode::contentBounds() const {
  if (!pixels_ || pixels_->empty()) return {};
  return {0, 0, double(pixels_->width()), double(pixels_->height())};
}

bool BitmapNode::hitContent(double lx, double ly) const { return contentBounds().contains(lx, ly); }

const Picture* BitmapNode::picture() const {
  if (!pixels_ || pixels_->empty()) return nullptr;
  if (!picture_) picture_ = Picture::Adopt(MakeSurface(*pixels_));
  return picture_.get();
}

// Unscaled at a whole pixel, smoothing changes nothing: the picture is copied as it is.
const Picture* BitmapNode::contentPicture(int* x, int* y) const {
  *x = 0;
  *y = 0;
  return picture();
}

void BitmapNode::paintContent(cairo_t* cr) const {
  const Picture* picture = this->picture();
  if (!picture) return;
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(picture->surface());
  // Unscaled at a whole pixel, smoothing changes nothing and the copy is much faster.
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // A shift by (10, 20) is exact; a shift by 10.5 or a scale of 2 is not, and then smoothing
  // selects bilinear.
  bool exact = m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == std::floor(m.x0) &&
               m.y0 == std::floor(m.y0);
  cairo_pattern_set_filter(pat, smooth_ && !exact ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_NONE);
  cairo_set_source(cr, pat);
  cairo_rectangle(cr, 0, 0, pixels_->width(), pixels_->height());
  cairo_fill(cr);
  cairo_pattern_destroy(pat);
}

}  // namespace plat
