#include "gfx3d/Texture3D.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "KE.h"
#include "gfx3d/Gfx3DManager.h"
#include "plat/display/BitmapNode.h"
#include "plat/display/PixelsSurface.h"
#include "plat/display/Stage.h"
#include "sys/IM.h"

namespace {

// The bitmap stretched to w x h, smoothed, into a new transparent bitmap.
plat::Pixels Stretch(const plat::Pixels& bitmap, int w, int h) {
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(out);
  cairo_surface_t* src = plat::MakeSurface(bitmap);
  cairo_scale(cr, double(w) / bitmap.width(), double(h) / bitmap.height());
  cairo_set_source_surface(cr, src, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, bitmap.width(), bitmap.height());
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(src);
  plat::Pixels p = plat::SurfaceToPixels(out);
  cairo_surface_destroy(out);
  return p;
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

// Replaces the pixels under the piece (no blending); the parts outside the atlas are dropped.
void Texture3D::CopyInto(const plat::Pixels& piece, int x0, int y0) {
  for (int y = 0; y < piece.height(); ++y) {
    int ty = y0 + y;
    if (ty < 0 || ty >= TextBmd.height()) continue;
    for (int x = 0; x < piece.width(); ++x) {
      int tx = x0 + x;
      if (tx < 0 || tx >= TextBmd.width()) continue;
      uint32_t p = piece.at(x, y);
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
  for (int i = 0; i <= kBorder; i += 4) {
    int w = w0 - 2 * i, h = h0 - 2 * i;
    plat::Pixels piece = Stretch(bitmap, w, h);
    if (i < kBorder) {
      // Only the 8-pixel ring along the edges: the middle is cleared.
      for (int yy = 8; yy < h - 8; ++yy)
        for (int xx = 8; xx < w - 8; ++xx) piece.at(xx, yy) = 0;
    }
    if (brighten != 1 || alpha != 1)
      for (uint32_t& p : piece.pixels()) p = Tint(p, brighten, alpha);
    CopyInto(piece, x + i, y + i);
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
