/*
 * Each call builds a throwaway Pango layout in the calling thread's own context and reads its
 * logical extents. Pango answers in units of 1/PANGO_SCALE pixel, so results are divided back to
 * fractional pixels. No wrap width is set, so only breaks in the text start new lines.
 */
#include "plat/text/TextMetrics.h"

#include <pango/pangocairo.h>

#include <memory>

#include "plat/text/Fonts.h"

namespace plat {
namespace {

struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// One context per thread; measuring does not change it.
PangoContext* ThreadContext() {
  // The destructor runs when the thread ends and drops that thread's context.
  struct Holder {
    PangoContext* ctx = nullptr;
    ~Holder() {
      if (ctx) g_object_unref(ctx);
    }
  };
  thread_local Holder holder;
  if (!holder.ctx) holder.ctx = Fonts::NewContext();
  return holder.ctx;
}

LayoutPtr MakeLayout(const FontSpec& font, std::string_view utf8) {
  LayoutPtr layout(pango_layout_new(ThreadContext()));
  PangoFontDescription* desc = Fonts::Describe(font);
  // Pango keeps its own copy of the description, so ours is freed at once.
  pango_layout_set_font_description(layout.get(), desc);
  pango_font_description_free(desc);
  // Text from outside may be broken UTF-8; Pango wants it valid.
  if (g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) {
    pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
  } else {
    gchar* valid = g_utf8_make_valid(utf8.data(), static_cast<gssize>(utf8.size()));
    // The repaired string is NUL-terminated, hence the length of -1.
    pango_layout_set_text(layout.get(), valid, -1);
    g_free(valid);
  }
  return layout;
}

}  // namespace

LineMetrics TextMetrics::Line(const FontSpec& font) {
  // An empty text still has one line as high as the font.
  LayoutPtr layout = MakeLayout(font, "");
  PangoRectangle logical;
  pango_layout_get_extents(layout.get(), nullptr, &logical);
  LineMetrics m;
  m.ascent = static_cast<double>(pango_layout_get_baseline(layout.get())) / PANGO_SCALE;
  // Descent is what the baseline leaves of the height: a height of 15 with the baseline at 12
  // gives 3.
  m.descent = static_cast<double>(logical.height) / PANGO_SCALE - m.ascent;
  m.leading = 0;
  return m;
}

TextSize TextMetrics::Measure(const FontSpec& font, std::string_view utf8) {
  LayoutPtr layout = MakeLayout(font, utf8);
  PangoRectangle logical;
  pango_layout_get_extents(layout.get(), nullptr, &logical);
  TextSize s;
  s.width = static_cast<double>(logical.width) / PANGO_SCALE;
  s.height = static_cast<double>(logical.height) / PANGO_SCALE;
  s.lines = pango_layout_get_line_count(layout.get());
  return s;
}

}  // namespace plat
