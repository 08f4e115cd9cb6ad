// The glyph sheet of the 3D text: 74 characters in cells of a tenth of the sheet, each character's
// box scaled to fill its cell, in the given colour with a black glow around it.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "KE.h"
#include "gfx3d/Texture3D.h"
#include "plat/text/Fonts.h"
#include "plat/display/GlowFilter.h"
#include "plat/display/PixelsSurface.h"

namespace {

// The text field the character is set in: a 2-pixel gutter around its text, as text fields have.
constexpr double kGutter = 2;

struct CharBox {
  double x = 0, y = 0, width = 0, height = 0;  // in the field
  double descent = 0;                          // of the field's first line
};

double Metric(const char* key) {
  plat::Value v = KE::DAT.get(key);
  if (!v.isNumber() || !(v.number() > 0) || !std::isfinite(v.number()))
    throw Texture3D::AtlasError(std::string("glyph sheet needs the interface metric ") + key);
  return v.number();
}

class GlyphField {
 public:
  GlyphField(const std::string& font, double size, double side) {
    plat::Fonts::Ensure();
    ctx_ = plat::Fonts::NewContext();
    layout_ = pango_layout_new(ctx_);
    plat::FontSpec face;
    face.family = font;
    face.size = size;
    PangoFontDescription* desc = plat::Fonts::Describe(face);
    pango_layout_set_font_description(layout_, desc);
    pango_font_description_free(desc);
    pango_layout_set_width(layout_, int(std::max(1.0, side - 2 * kGutter) * PANGO_SCALE));
  }
  ~GlyphField() {
    g_object_unref(layout_);
    g_object_unref(ctx_);
  }
  GlyphField(const GlyphField&) = delete;
  GlyphField& operator=(const GlyphField&) = delete;

  // The line's ascent is raised where the font's own is too small for its tallest glyph plus the
  // descent: the cell shows the box shifted up by the descent, which would otherwise cut the tops
  // of capitals off in fonts with a tight ascent.
  void FitAscent(const char* chars, int count) {
    double inkTop = 0;
    for (int k = 0; k < count; ++k) {
      pango_layout_set_text(layout_, &chars[k], 1);
      PangoRectangle ink;
      pango_layout_get_extents(layout_, &ink, nullptr);
      double baseline = double(pango_layout_get_baseline(layout_)) / PANGO_SCALE;
      inkTop = std::max(inkTop, baseline - double(ink.y) / PANGO_SCALE);
    }
    pango_layout_set_text(layout_, "0", 1);
    PangoRectangle line;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(layout_, 0), nullptr, &line);
    double ascent = -double(line.y) / PANGO_SCALE;
    double descent = double(line.y + line.height) / PANGO_SCALE;
    raise_ = std::max(0.0, inkTop + descent - ascent);
  }

  CharBox Set(char c) {
    pango_layout_set_text(layout_, &c, 1);
    PangoRectangle pos;
    pango_layout_index_to_pos(layout_, 0, &pos);
    CharBox box;
    box.x = kGutter + double(pos.x) / PANGO_SCALE;
    box.y = kGutter + double(pos.y) / PANGO_SCALE;
    box.width = double(pos.width) / PANGO_SCALE;
    box.height = double(pos.height) / PANGO_SCALE + raise_;
    PangoRectangle line;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(layout_, 0), nullptr, &line);
    box.descent = double(line.y + line.height) / PANGO_SCALE;  // line.y is minus the ascent
    return box;
  }

  // Draws the field into cr, whose transform places it.
  void Draw(cairo_t* cr) {
    cairo_move_to(cr, kGutter, kGutter + raise_);
    pango_cairo_update_layout(cr, layout_);
    pango_cairo_show_layout(cr, layout_);
  }

 private:
  PangoContext* ctx_ = nullptr;
  PangoLayout* layout_ = nullptr;
  double raise_ = 0;  // added to the line's ascent
};

}  // namespace

void Texture3D::CreateTextCharsTexture(const std::string& uvid, int texsize, double px,
                                       double py, double pw, double ph, const std::string& font,
                                       bool /*isembeded*/, const plat::Value& color) {
  RequireDrawing("CreateTextCharsTexture");
  if (texsize < 10 || texsize > plat::Pixels::kMaxSide)
    throw AtlasError("CreateTextCharsTexture: sheet side " + std::to_string(texsize));
  double fieldSide = 2 * Metric("ITS");
  double fontSize = Metric("TXS");
  double R = color.get("R").numberOr(255), G = color.get("G").numberOr(255);
  double B = color.get("B").numberOr(255), A = color.get("A").numberOr(100);

  const int c = texsize / 10;
  const double cf = double(c) / texsize;
  plat::Pixels sheet(texsize, texsize);
  GlyphField field(font, fontSize, fieldSide);
  field.FitAscent(kGlyphChars, kGlyphCount);
  plat::GlowFilter glow;
  glow.color = 0x000000;
  glow.alpha = std::clamp(A / 100, 0.0, 1.0);
  glow.blurX = glow.blurY = 3;
  glow.strength = 3;
  glow.quality = 3;
  GlyphTable table;

  cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(c, 1),
                                                     std::max(c, 1));
  for (int k = 0; k < kGlyphCount; ++k) {
    const char ch = kGlyphChars[k];
    const int col = k % 10, row = k / 10;
    CharBox r = field.Set(ch);
    double extent = std::max(r.width, r.height);
    Glyph g;
    if (extent > 0 && c > 0) {  // a character without a box leaves its cell empty
      double s = c / extent;
      cairo_t* cr = cairo_create(cell);
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      cairo_paint(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      cairo_scale(cr, s, s);
      cairo_translate(cr, -r.x, -r.y - r.descent);
      cairo_set_source_rgba(cr, std::clamp(R / 255, 0.0, 1.0), std::clamp(G / 255, 0.0, 1.0),
                            std::clamp(B / 255, 0.0, 1.0), std::clamp(A / 100, 0.0, 1.0));
      field.Draw(cr);
      cairo_destroy(cr);
      cairo_surface_flush(cell);
      auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(cell));
      int stride = cairo_image_surface_get_stride(cell) / 4;
      plat::ApplyGlow(data, c, c, stride, glow);
      cairo_surface_mark_dirty(cell);
      plat::Pixels piece = plat::SurfaceToPixels(cell);
      for (int y = 0; y < c; ++y)
        for (int x = 0; x < c; ++x) sheet.at(col * c + x, row * c + y) = piece.at(x, y);
      g.xs = r.width * s / c;
      g.ys = r.height / c;
    }
    g.uvs = {cf * col, cf * col + cf * g.xs, cf * row, cf * (row + 1)};
    table[static_cast<unsigned char>(ch)] = g;
  }
  cairo_surface_destroy(cell);

  int w = std::min(int(pw), texsize), h = std::min(int(ph), texsize);
  for (int y = 0; y < h; ++y) {
    int ty = int(py) + y;
    if (ty < 0 || ty >= TextBmd.height()) continue;
    for (int x = 0; x < w; ++x) {
      int tx = int(px) + x;
      if (tx < 0 || tx >= TextBmd.width()) continue;
      TextBmd.at(tx, ty) = Transparent ? sheet.at(x, y) : (sheet.at(x, y) | 0xFF000000u);
    }
  }
  UVS[uvid] = std::move(table);
}
