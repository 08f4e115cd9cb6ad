#include "gfx3d/Texture3D.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "KE.h"
#include "gfx3d/Gfx3DManager.h"
#include "plat/display/BitmapNode.h"
#include "plat/display/PixelsSurface.h"
#include "plat/display/Stage.h"
#include "sys/IM.h"

namespace {

constexpr int kRing = 8;  // the width of each frame of the border

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The picture (a premultiplied surface of sw x sh) stretched to w x h, smoothed. With `ring`
// only the pixels within kRing of an edge are worked out: the rest would be covered anyway.
Surface Stretch(cairo_surface_t* src, int sw, int sh, int w, int h, bool ring) {
  Surface out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  cairo_t* cr = cairo_create(out.get());
  if (ring) {
    cairo_rectangle(cr, 0, 0, w, kRing);
    cairo_rectangle(cr, 0, h - kRing, w, kRing);
    cairo_rectangle(cr, 0, kRing, kRing, h - 2 * kRing);
    cairo_rectangle(cr, w - kRing, kRing, kRing, h - 2 * kRing);
    cairo_clip(cr);
  }
  cairo_scale(cr, double(w) / sw, double(h) / sh);
  cairo_set_source_surface(cr, src, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, sw, sh);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(out.get());
  return out;
}

// Two 8-bit channels of a pixel, 16 bits apart, so that four of them add up without carrying.
inline uint32_t EvenLanes(uint32_t p) { return p & 0x00FF00FFu; }
inline uint32_t OddLanes(uint32_t p) { return (p >> 8) & 0x00FF00FFu; }

// The mean of four premultiplied pixels, rounded, channel by channel.
inline uint32_t Mean4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  const uint32_t even = EvenLanes(a) + EvenLanes(b) + EvenLanes(c) + EvenLanes(d) + 0x00020002u;
  const uint32_t odd = OddLanes(a) + OddLanes(b) + OddLanes(c) + OddLanes(d) + 0x00020002u;
  return ((even >> 2) & 0x00FF00FFu) | (((odd >> 2) & 0x00FF00FFu) << 8);
}

// The premultiplied surface halved: each 2 x 2 square averaged into one pixel. An odd last row
// or column counts its pixels twice.
Surface Halved(cairo_surface_t* src) {
  const int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
  const int w = (sw + 1) / 2, h = (sh + 1) / 2;
  Surface out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  const auto* in = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(src));
  auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(out.get()));
  if (!in || !data) throw Texture3D::AtlasError("CompileTexture: out of memory for a picture");
  const int inStride = cairo_image_surface_get_stride(src) / 4;
  const int stride = cairo_image_surface_get_stride(out.get()) / 4;
  for (int y = 0; y < h; ++y) {
    const uint32_t* top = in + size_t(2 * y) * inStride;
    const uint32_t* bottom = in + size_t(std::min(2 * y + 1, sh - 1)) * inStride;
    uint32_t* row = data + size_t(y) * stride;
    for (int x = 0; x < w; ++x) {
      const int x0 = 2 * x, x1 = std::min(2 * x + 1, sw - 1);
      row[x] = Mean4(top[x0], top[x1], bottom[x0], bottom[x1]);
    }
  }
  cairo_surface_mark_dirty(out.get());
  return out;
}

// The picture as a premultiplied surface, halved while it stays at least as large as the box:
// the smoothing then works from a few pixels per box pixel instead of many, as a mip level does.
Surface Prepared(const plat::Pixels& bitmap, int w, int h) {
  Surface s(plat::SourceSurface(bitmap));
  while (cairo_image_surface_get_width(s.get()) / 2 >= w &&
         cairo_image_surface_get_height(s.get()) / 2 >= h)
    s = Halved(s.get());
  return s;
}

uint32_t Tint(uint32_t argb, double brighten, double alpha) {
  auto scale = [](uint32_t c, double f) {
    double v = std::floor(c * f);
    return uint32_t(std::clamp(v, 0.0, 255.0));
  };
  return scale(argb >> 24, alpha) << 24 | scale((argb >> 16) & 255, brighten) << 16 |
         scale((argb >> 8) & 255, brighten) << 8 | scale(argb & 255, brighten);
}

}  // namespace

Texture3D::Texture3D(Gfx3DManager& manager, const std::string& textureId, int size, bool mipmap,
                     bool transparent)
    : TextureId(textureId),
      Size(size),
      MipMap(mipmap),
      Transparent(transparent),
      manager_(manager),
      TextBmd(size, size, transparent ? 0x00000000u : 0xFF000000u) {
  manager_.AddTexture(textureId, size);
}

Texture3D::~Texture3D() {
  if (view_) view_->removeFromParent();
}

void Texture3D::RequireDrawing(const char* what) const {
  if (final_) throw AtlasError(std::string(what) + ": atlas \"" + TextureId + "\" is final");
}

void Texture3D::UpdateTexture(bool clear) {
  RequireDrawing("UpdateTexture");
  manager_.SetTexture(TextureId, TextBmd, MipMap);
  if (clear) {
    TextBmd = plat::Pixels();
    final_ = true;
  }
}

void Texture3D::DisplayTexture(int /*miplevel*/, double scale) {
  RequireDrawing("DisplayTexture");
  plat::Stage* stage = KE::ITM ? KE::ITM->GetStage() : nullptr;
  if (!stage) return;
  if (view_) view_->removeFromParent();
  view_ = plat::BitmapNode::Create(std::make_shared<const plat::Pixels>(TextBmd), true);
  view_->setScale(scale, scale);
  stage->root()->addChild(view_);
}

// Replaces the atlas pixels under a stretched piece (no blending), tinted; with `ring` only its
// frame of kRing pixels. The parts outside the atlas are dropped.
void Texture3D::CopyInto(cairo_surface_t* piece, int x0, int y0, bool ring, double brighten,
                         double alpha) {
  const int w = cairo_image_surface_get_width(piece), h = cairo_image_surface_get_height(piece);
  const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(piece));
  const int stride = cairo_image_surface_get_stride(piece) / 4;
  if (!data) throw AtlasError("CompileTexture: out of memory for a piece of " + TextureId);
  const bool tinted = brighten != 1 || alpha != 1;
  for (int y = 0; y < h; ++y) {
    const int ty = y0 + y;
    if (ty < 0 || ty >= TextBmd.height()) continue;
    const bool wholeRow = !ring || y < kRing || y >= h - kRing;
    for (int x = 0; x < w; ++x) {
      if (!wholeRow && x == kRing) x = std::max(x, w - kRing);
      const int tx = x0 + x;
      if (tx < 0 || tx >= TextBmd.width()) continue;
      uint32_t p = plat::Pixels::Unpremultiply(data[static_cast<size_t>(y) * stride + x]);
      if (tinted) p = Tint(p, brighten, alpha);
      TextBmd.at(tx, ty) = Transparent ? p : (p | 0xFF000000u);
    }
  }
}

void Texture3D::CompileTexture(const std::string& uvid, const plat::Pixels& bitmap, double px,
                               double py, double pw, double ph, double brighten, double alpha) {
  RequireDrawing("CompileTexture");
  if (bitmap.empty()) throw AtlasError("CompileTexture \"" + uvid + "\": the bitmap is empty");
  if (!(pw > 32 && ph > 32) || !std::isfinite(pw) || !std::isfinite(ph) || pw > Size ||
      ph > Size || !std::isfinite(px) || !std::isfinite(py)) {
    throw AtlasError("CompileTexture \"" + uvid + "\": rectangle " + std::to_string(pw) + " x " +
                     std::to_string(ph) + " must be over 32 pixels a side and fit the atlas");
  }
  int x = int(px), y = int(py), w0 = int(pw), h0 = int(ph);
  // The picture is stretched to the region, then 4 pixels smaller on each side three times; of
  // all but the last only the outer frame is kept, so the picture's edge repeats outwards and
  // smoothing and mip levels never reach a neighbour's pixels.
  Surface source = Prepared(bitmap, w0, h0);
  const int sw = cairo_image_surface_get_width(source.get());
  const int sh = cairo_image_surface_get_height(source.get());
  for (int i = 0; i <= kBorder; i += 4) {
    const bool ring = i < kBorder;
    Surface piece = Stretch(source.get(), sw, sh, w0 - 2 * i, h0 - 2 * i, ring);
    CopyInto(piece.get(), x + i, y + i, ring, brighten, alpha);
  }
  double s = Size;
  UVS[uvid] = UVRect{(px + kBorder) / s, (px + pw - kBorder) / s, (py + kBorder) / s,
                     (py + ph - kBorder) / s};
}

const UVRect* Texture3D::GetUVRect(const std::string& uvid) const {
  auto it = UVS.find(uvid);
  return it == UVS.end() ? nullptr : std::get_if<UVRect>(&it->second);
}

const GlyphTable* Texture3D::GetGlyphTable(const std::string& uvid) const {
  auto it = UVS.find(uvid);
  return it == UVS.end() ? nullptr : std::get_if<GlyphTable>(&it->second);
}
