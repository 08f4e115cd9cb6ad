/*
 * Lays text out with Pango and paints it with cairo, caching both the layout and a rendered
 * picture of it. Setters drop the caches they make stale, and the const readers rebuild them on
 * demand, which is why those members are mutable. Painting copies the picture when the transform
 * is a whole-pixel move and otherwise draws the layout afresh.
 */
#include "plat/display/TextNode.h"

#include "plat/display/Picture.h"
#include "plat/display/WholePixel.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "plat/text/Fonts.h"

namespace plat {

TextNode::TextNode() = default;
TextNode::~TextNode() = default;

void TextNode::setText(std::string utf8) {
  if (utf8 == text_) return;
  // Pango needs valid UTF-8; broken bytes from outside become replacement characters.
  if (!g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) {
    gchar* valid = g_utf8_make_valid(utf8.data(), static_cast<gssize>(utf8.size()));
    utf8 = valid;
    g_free(valid);
  }
  text_ = std::move(utf8);
  layout_.reset();
  picture_.reset();
  markDirty();
}

void TextNode::setFont(FontSpec f) {
  font_ = std::move(f);
  layout_.reset();
  picture_.reset();
  markDirty();
}

void TextNode::setColor(uint32_t rgb) {
  // The top byte is cleared before comparing, so 0xFF112233 and 0x112233 count as the same colour.
  // The layout survives a colour change because the colour is applied only when drawing.
  rgb = rgb & 0xFFFFFF;
  if (rgb == rgb_) return;
  rgb_ = rgb;
  picture_.reset();
  markDirty();
}

void TextNode::ensureLayout() const {
  if (layout_) return;
  PangoContext* ctx = Fonts::NewContext();
  PangoLayout* layout = pango_layout_new(ctx);
  g_object_unref(ctx);
  PangoFontDescription* desc = Fonts::Describe(font_);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout, text_.data(), static_cast<int>(text_.size()));
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  // Extents come in Pango units, PANGO_SCALE (1024) to one: 10752 becomes 10.5.
  size_.width = static_cast<double>(logical.width) / PANGO_SCALE;
  size_.height = static_cast<double>(logical.height) / PANGO_SCALE;
  size_.lines = pango_layout_get_line_count(layout);
  layout_ = std::shared_ptr<void>(layout, [](void* p) { g_object_unref(p); });
}

TextSize TextNode::size() const {
  ensureLayout();
  return size_;
}

Rect TextNode::contentBounds() const {
  // Pango gives even an empty layout a line's height, so empty text is answered here with an empty
  // box.
  if (text_.empty()) return {};
  ensureLayout();
  return {0, 0, size_.width, size_.height};
}

bool TextNode::hitContent(double lx, double ly) const { return contentBounds().contains(lx, ly); }

const Picture* TextNode::picture() const {
  if (picture_) return picture_.get();
  ensureLayout();
  auto* layout = static_cast<PangoLayout*>(layout_.get());
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  // Ink may reach outside the logical box, so the picture covers both plus a pixel on each side.
  // With logical x 0, width 40 and ink x -1, width 43, x0 is -2, x1 is 43 and the picture is 45
  // wide.
  int x0 = std::min(ink.x, logical.x) - 1, y0 = std::min(ink.y, logical.y) - 1;
  int x1 = std::max(ink.x + ink.width, logical.x + logical.width) + 1;
  int y1 = std::max(ink.y + ink.height, logical.y + logical.height) + 1;
  cairo_surface_t* s =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, x1 - x0), std::max(1, y1 - y0));
  cairo_t* pc = cairo_create(s);
  cairo_translate(pc, -x0, -y0);
  cairo_set_source_rgb(pc, ((rgb_ >> 16) & 0xFF) / 255.0, ((rgb_ >> 8) & 0xFF) / 255.0,
                       (rgb_ & 0xFF) / 255.0);
  pango_cairo_show_layout(pc, layout);
  cairo_destroy(pc);
  cairo_surface_flush(s);
  picX_ = x0;
  picY_ = y0;
  picture_ = Picture::Adopt(s);
  return picture_.get();
}

const Picture* TextNode::contentPicture(int* x, int* y) const {
  if (text_.empty()) return nullptr;
  // picture() must run before the offsets are read, as it is what sets picX_ and picY_.
  const Picture* p = picture();
  *x = picX_;
  *y = picY_;
  return p;
}

void TextNode::paintContent(cairo_t* cr) const {
  if (text_.empty()) return;
  double dx = 0, dy = 0;
  if (WholePixelPlacement(cr, &dx, &dy)) {
    // Shaping and glyph drawing are done once; later frames copy the picture.
    const Picture* p = picture();
    cairo_save(cr);
    // dx and dy are already device pixels, so the transform is dropped. An origin at (100, 50)
    // with picX_ -2 and picY_ -1 puts the picture at (98, 49).
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, p->surface(), dx + picX_, dy + picY_);
    cairo_paint(cr);
    cairo_restore(cr);
    return;
  }
  ensureLayout();
  cairo_set_source_rgb(cr, ((rgb_ >> 16) & 0xFF) / 255.0, ((rgb_ >> 8) & 0xFF) / 255.0,
                       (rgb_ & 0xFF) / 255.0);
  cairo_move_to(cr, 0, 0);
  pango_cairo_show_layout(cr, static_cast<PangoLayout*>(layout_.get()));
}

}  // namespace plat
