// Drawing the display tree with Cairo. Plain nodes draw straight into the target; a node with
// alpha below 1, a colour transform, filters, a mask or a cache is drawn into a group clipped to
// its device bounds, which is then worked on and composited.

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "plat/display/DamageCompositor.h"
#include "plat/display/Node.h"
#include "plat/display/Picture.h"
#include "plat/display/WholePixel.h"

namespace plat {
namespace {

// Antialiasing and glyph overhang reach a little past the recorded area.
constexpr double kFringe = 4;

cairo_matrix_t ToCairo(const Matrix2D& m) {
  cairo_matrix_t c;
  cairo_matrix_init(&c, m.a, m.b, m.c, m.d, m.tx, m.ty);
  return c;
}

// Whether `q` places things as `p` does, moved by whole device pixels (the shift in `dx`, `dy`):
// drawing is then the same pixels, moved.
bool WholePixelShift(const Matrix2D& p, const Matrix2D& q, int& dx, int& dy) {
  if (p.a != q.a || p.b != q.b || p.c != q.c || p.d != q.d) return false;
  double sx = q.tx - p.tx, sy = q.ty - p.ty;
  if (sx != std::floor(sx) || sy != std::floor(sy)) return false;
  if (std::abs(sx) > 1e7 || std::abs(sy) > 1e7) return false;
  dx = static_cast<int>(sx);
  dy = static_cast<int>(sy);
  return true;
}

// Whether `m` only moves by whole device pixels (to dx, dy), near enough to the surface that
// pixel coordinates stay far from overflowing.
bool WholePixelTranslation(const Matrix2D& m, int& dx, int& dy) {
  if (m.a != 1 || m.b != 0 || m.c != 0 || m.d != 1) return false;
  if (!(std::abs(m.tx) < 1 << 24) || !(std::abs(m.ty) < 1 << 24)) return false;
  if (m.tx != std::floor(m.tx) || m.ty != std::floor(m.ty)) return false;
  dx = static_cast<int>(m.tx);
  dy = static_cast<int>(m.ty);
  return true;
}

// Straight channels through the transform, on premultiplied pixels.
void ApplyColorTransform(cairo_surface_t* s, const ColorTransform& ct) {
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  if (!data) return;
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];
      uint32_t a = p >> 24;
      uint32_t straight = 0;
      if (a > 0) {
        auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        straight = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) |
                   un(p & 0xFF);
      }
      uint32_t t = ct.apply(straight);
      uint32_t ta = t >> 24;
      auto pre = [ta](uint32_t c) { return (c * ta + 127) / 255; };
      row[x] = (ta << 24) | (pre((t >> 16) & 0xFF) << 16) | (pre((t >> 8) & 0xFF) << 8) |
               pre(t & 0xFF);
    }
  }
  cairo_surface_mark_dirty(s);
}

struct CachedPicture {
  cairo_pattern_t* pattern = nullptr;
  Matrix2D matrix;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ~CachedPicture() {
    if (pattern) cairo_pattern_destroy(pattern);
  }
};

}  // namespace

void Node::render(cairo_t* cr, const Matrix2D& m) const {
  renderSubtree(cr, m, false, nullptr, nullptr);
}

void Node::paintContent(cairo_t*) const {}

const Picture* Node::contentPicture(int*, int*) const { return nullptr; }

Matrix2D Node::maskMatrix(const Matrix2D& m) const {
  return m * globalMatrix().inverted() * mask_->globalMatrix();
}

Point Node::blurReach() const {
  Point r;
  for (const GlowFilter& f : filters_) {
    r.x += f.reachX();
    r.y += f.reachY();
  }
  Point most;
  for (const auto& c : children_) {
    if (!c->visible_ || c->maskOf_) continue;
    Point cr = c->blurReach();
    most.x = std::max(most.x, cr.x);
    most.y = std::max(most.y, cr.y);
  }
  return {r.x + most.x, r.y + most.y};
}

void Node::renderSubtree(cairo_t* cr, const Matrix2D& m, bool opaque, const DamageArea* cull,
                         DamageCompositor* direct) const {
  if (!visible_) return;
  if (!opaque && alpha_ <= 0) return;
  if (cull && !cull->touches(painted_, kFringe)) return;
  bool effects = mask_ || (!opaque && (alpha_ < 1 || !ct_.identity() || !filters_.empty() ||
                                       cached_));
  if (effects) {
    renderEffects(cr, m, opaque, cull);
  } else {
    renderPlain(cr, m, opaque, cull, direct);
  }
}

void Node::renderPlain(cairo_t* cr, const Matrix2D& m, bool opaque, const DamageArea* cull,
                       DamageCompositor* direct) const {
  int dx = 0, dy = 0;
  if (direct && !opaque && WholePixelTranslation(m, dx, dy)) {
    paintOwnDirect(cr, m, *direct, dx, dy);
  } else if (!pen_.empty() || contentBounds().w > 0) {
    paintOwn(cr, m, opaque, true, true);
  }
  for (const auto& c : children_) {
    if (c->maskOf_) continue;  // masks shape others and are not drawn
    c->renderSubtree(cr, m * c->localMatrix(), opaque, cull, direct);
  }
}

void Node::paintOwnDirect(cairo_t* cr, const Matrix2D& m, DamageCompositor& direct, int dx,
                          int dy) const {
  bool penDone = pen_.empty();
  if (!penDone) {
    const Picture* p = penPicture();
    penDone = p && direct.over(*p, dx + penPicX_, dy + penPicY_);
  }
  // The content comes after the pen: once the pen went through Cairo, so does the content.
  bool contentDone = false;
  if (penDone) {
    int cx = 0, cy = 0;
    const Picture* c = contentPicture(&cx, &cy);
    contentDone = c ? direct.over(*c, dx + cx, dy + cy) : contentBounds().w <= 0;
  }
  if (!penDone || !contentDone) paintOwn(cr, m, false, !penDone, !contentDone);
}

bool Node::collectPictures(const Matrix2D& m, const DamageArea& cull,
                           std::vector<PicturePlacement>& out) const {
  // The same choices as renderSubtree and renderPlain make with a compositor.
  if (!visible_ || alpha_ <= 0) return true;
  if (!cull.touches(painted_, kFringe)) return true;
  if (mask_ || alpha_ < 1 || !ct_.identity() || !filters_.empty() || cached_) return false;
  int dx = 0, dy = 0;
  const bool whole = WholePixelTranslation(m, dx, dy);
  auto place = [&out](const Picture* p, int x, int y) {
    if (!p->image()) return false;
    out.push_back({p, x, y, p->width(), p->height()});
    return true;
  };
  if (!pen_.empty()) {
    const Picture* p = whole ? penPicture() : nullptr;
    if (!p || !place(p, dx + penPicX_, dy + penPicY_)) return false;
  }
  int cx = 0, cy = 0;
  const Picture* c = whole ? contentPicture(&cx, &cy) : nullptr;
  if (c ? !place(c, dx + cx, dy + cy) : contentBounds().w > 0) return false;
  for (const auto& child : children_) {
    if (child->maskOf_) continue;
    if (!child->collectPictures(m * child->localMatrix(), cull, out)) return false;
  }
  return true;
}

void Node::paintOwn(cairo_t* cr, const Matrix2D& m, bool opaque, bool pen, bool content) const {
  cairo_save(cr);
  cairo_matrix_t cm = ToCairo(m);
  cairo_set_matrix(cr, &cm);
  if (pen && opaque) {
    pen_.paintOpaque(cr);
  } else if (pen && !paintPenPicture(cr)) {
    pen_.paint(cr);
  }
  if (content) paintContent(cr);
  cairo_restore(cr);
}

namespace {
// Pictures of pens larger than this are not kept (a big plain fill draws fast anyway).
constexpr int kMaxPenPicturePixels = 512 * 512;
}  // namespace

const Picture* Node::penPicture() const {
  if (penPicture_) return penPicture_.get();
  Rect b = pen_.bounds();
  // Checked before any conversion to whole pixels: a huge or non-finite outline is drawn
  // directly instead.
  if (!(b.w * b.h <= kMaxPenPicturePixels) || !(std::abs(b.x) < 1e9) || !(std::abs(b.y) < 1e9))
    return nullptr;
  int x0 = static_cast<int>(std::floor(b.x)) - 2, y0 = static_cast<int>(std::floor(b.y)) - 2;
  int x1 = static_cast<int>(std::ceil(b.right())) + 2;
  int y1 = static_cast<int>(std::ceil(b.bottom())) + 2;
  if (int64_t{x1 - x0} * (y1 - y0) > kMaxPenPicturePixels) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0);
  cairo_t* pc = cairo_create(s);
  cairo_translate(pc, -x0, -y0);
  pen_.paint(pc);
  cairo_destroy(pc);
  cairo_surface_flush(s);
  penPicX_ = x0;
  penPicY_ = y0;
  penPicture_ = Picture::Adopt(s);
  return penPicture_.get();
}

bool Node::paintPenPicture(cairo_t* cr) const {
  if (pen_.empty()) return true;
  double dx = 0, dy = 0;
  if (!WholePixelPlacement(cr, &dx, &dy)) return false;
  const Picture* p = penPicture();
  if (!p) return false;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, p->surface(), dx + penPicX_, dy + penPicY_);
  cairo_paint(cr);
  cairo_restore(cr);
  return true;
}

void Node::renderEffects(cairo_t* cr, const Matrix2D& m, bool opaque,
                         const DamageArea* cull) const {
  cairo_save(cr);
  cairo_identity_matrix(cr);
  Rect dev = subtreeBounds(m, !opaque);
  double cx1, cy1, cx2, cy2;
  cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
  Rect clip{cx1, cy1, cx2 - cx1, cy2 - cy1};
  Point reach = opaque ? Point{} : blurReach();
  bool glow = reach.x > 0 || reach.y > 0;
  if (glow) {
    // A blur here or below reads pixels up to its reach outside the part that is redrawn: the
    // group takes them in, whatever the clip, and the whole subtree is drawn into it.
    clip = {clip.x - reach.x, clip.y - reach.y, clip.w + 2 * reach.x, clip.h + 2 * reach.y};
    cull = nullptr;
  }
  // A kept picture is made of the whole subtree on the surface, not of the part being redrawn
  // now: a later redraw of another part reuses it.
  const bool keep = !opaque && cached_;
  if (keep) {
    cairo_save(cr);
    cairo_reset_clip(cr);
    cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
    cairo_restore(cr);
    clip = {cx1 - reach.x, cy1 - reach.y, cx2 - cx1 + 2 * reach.x, cy2 - cy1 + 2 * reach.y};
    cull = nullptr;
  }
  const bool whole = glow || keep;
  dev = dev.intersected(clip);
  if (dev.empty()) {
    cairo_restore(cr);
    return;
  }
  int x0 = static_cast<int>(std::floor(dev.x)), y0 = static_cast<int>(std::floor(dev.y));
  int x1 = static_cast<int>(std::ceil(dev.right())), y1 = static_cast<int>(std::ceil(dev.bottom()));

  cairo_pattern_t* content = nullptr;
  // Where the content is set as the source: a kept picture made elsewhere is moved into place.
  int shiftX = 0, shiftY = 0;
  auto* cache = static_cast<CachedPicture*>(cache_.get());
  // Anything that changes inside the subtree throws the picture away (markAncestorsDirty), so a
  // picture still here shows the subtree as it is. It is reused when the same part of the subtree
  // is wanted at a whole-pixel offset: the same area of it, not more (a part that was clipped off
  // was never drawn) and not less (a glow near the picture's edge would differ).
  if (!opaque && cached_ && cache && WholePixelShift(cache->matrix, m, shiftX, shiftY) &&
      cache->x0 + shiftX == x0 && cache->y0 + shiftY == y0 && cache->x1 + shiftX == x1 &&
      cache->y1 + shiftY == y1) {
    content = cairo_pattern_reference(cache->pattern);
  } else {
    shiftX = shiftY = 0;
    if (whole) {
      cairo_save(cr);
      cairo_reset_clip(cr);
    }
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
    cairo_push_group_with_content(cr, CAIRO_CONTENT_COLOR_ALPHA);
    renderPlain(cr, m, opaque, cull, nullptr);  // into the group: Cairo's target is not the stage's
    content = cairo_pop_group(cr);
    if (whole) cairo_restore(cr);  // the caller's clip again for compositing
    cairo_surface_t* s = nullptr;
    if (cairo_pattern_get_surface(content, &s) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE && !opaque) {
      if (!ct_.identity()) ApplyColorTransform(s, ct_);
      for (const GlowFilter& f : filters_) {
        cairo_surface_flush(s);
        ApplyGlow(reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s)),
                  cairo_image_surface_get_width(s), cairo_image_surface_get_height(s),
                  cairo_image_surface_get_stride(s) / 4, f);
        cairo_surface_mark_dirty(s);
      }
      if (cached_) {
        auto pic = std::make_shared<CachedPicture>();
        pic->pattern = cairo_pattern_reference(content);
        pic->matrix = m;
        pic->x0 = x0;
        pic->y0 = y0;
        pic->x1 = x1;
        pic->y1 = y1;
        cache_ = pic;
      }
    }
  }

  // Cairo takes the source's placement from the matrix in force when it is set.
  auto setContent = [cr, shiftX, shiftY](cairo_pattern_t* p) {
    cairo_translate(cr, shiftX, shiftY);
    cairo_set_source(cr, p);
    cairo_identity_matrix(cr);
  };
  if (mask_) {
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    mask_->renderSubtree(cr, maskMatrix(m), true, nullptr, nullptr);
    cairo_pattern_t* shape = cairo_pop_group(cr);
    if (!opaque && alpha_ < 1) {
      cairo_push_group(cr);
      setContent(content);
      cairo_mask(cr, shape);
      cairo_pattern_destroy(content);
      content = cairo_pop_group(cr);
      cairo_set_source(cr, content);
      cairo_paint_with_alpha(cr, alpha_);
    } else {
      setContent(content);
      cairo_mask(cr, shape);
    }
    cairo_pattern_destroy(shape);
  } else {
    setContent(content);
    cairo_paint_with_alpha(cr, opaque ? 1.0 : alpha_);
  }
  cairo_pattern_destroy(content);
  cairo_restore(cr);
}

}  // namespace plat
