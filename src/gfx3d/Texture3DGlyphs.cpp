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

  // Where the ink of the whole character set lies, from the line's top. The cell shows the
  // character box from the line's descent down, so a font whose capitals reach up to its ascent
  // would lose their tops; the drawing alone is then moved down (the box, and with it every
  // glyph's size and advance, stays the text field's own).
  void FitInk(const char* chars, int count) {
    double top = 0, bottom = 0;
    bool any = false;
    for (int k = 0; k < count; ++k) {
      pango_layout_set_text(layout_, &chars[k], 1);
      PangoRectangle ink;
      pango_layout_get_extents(layout_, &ink, nullptr);
      if (ink.height <= 0) continue;
      double y0 = double(ink.y) / PANGO_SCALE, y1 = double(ink.y + ink.height) / PANGO_SCALE;
      top = any ? std::min(top, y0) : y0;
      bottom = any ? std::max(bottom, y1) : y1;
      any = true;
    }
    if (!any) return;
    pango_layout_set_text(layout_, "0", 1);
    PangoRectangle line;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(layout_, 0), nullptr, &line);
    double descent = double(line.y + line.height) / PANGO_SCALE;
    double height = double(line.height) / PANGO_SCALE;
    // The cell shows the line from descent to descent + height: the shifts that keep all the ink
    // inside are lowest..highest. When the placement as it is fits, it stays; otherwise the ink
    // is centred, which shares any shortfall between the tallest and the deepest glyph.
    double lowest = descent - top, highest = descent + height - bottom;
    if (lowest <= 0 && 0 <= highest) return;
    shift_ = (lowest + highest) / 2;
  }

  CharBox Set(char c) {
    pango_layout_set_text(layout_, &c, 1);
    PangoRectangle pos;
    pango_layout_index_to_pos(layout_, 0, &pos);
    CharBox box;
    box.x = kGutter + double(pos.x) / PANGO_SCALE;
    box.y = kGutter + double(pos.y) / PANGO_SCALE;
    box.width = double(pos.width) / PANGO_SCALE;
    box.height = double(pos.height) / PANGO_SCALE;
    PangoRectangle line;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(layout_, 0), nullptr, &line);
    box.descent = double(line.y + line.height) / PANGO_SCALE;  // line.y is minus the ascent
    return box;
  }

  // Draws the field into cr, whose transform places it.
  void Draw(cairo_t* cr) {
    cairo_move_to(cr, kGutter, kGutter + shift_);
    pango_cairo_update_layout(cr, layout_);
    pango_cairo_show_layout(cr, layout_);
  }

 private:
  PangoContext* ctx_ = nullptr;
  PangoLayout* layout_ = nullptr;
  double shift_ = 0;  // the drawing's offset below the field's own place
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
  field.FitInk(kGlyphChars, kGlyphCount);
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
