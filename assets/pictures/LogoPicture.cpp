// The wordmark "HOVER RACER": the letters are Cairo paths of a bold geometric font set by Pango
// (so the outline stays crisp at any size), leaning forward, with a dark rim that keeps them
// legible on any backdrop and a soft neon glow on transparent ground.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <memory>
#include <stdexcept>

#include "Pictures.h"
#include "Surface.h"

namespace pictures {
namespace {

constexpr int kWidth = 1280, kHeight = 128;
constexpr double kLean = 0.24;       // horizontal shift per unit of height
constexpr double kCapHeight = 80.0;  // pixels from baseline to the top of the capitals

struct GObjectDeleter {
  void operator()(void* p) const { g_object_unref(p); }
};
struct FontDescriptionDeleter {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using FontMapPtr = std::unique_ptr<PangoFontMap, GObjectDeleter>;
using ContextPtr = std::unique_ptr<PangoContext, GObjectDeleter>;
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectDeleter>;
using DescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionDeleter>;

// A font map that knows the one font file and nothing of the machine's configuration, so the
// wordmark is the same wherever it is built.
FontMapPtr LogoFontMap() {
  FcConfig* config = FcConfigCreate();
  if (!config) throw std::runtime_error("fontconfig: cannot make a configuration");
  if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(KE_LOGO_FONT))) {
    FcConfigDestroy(config);
    throw std::runtime_error(std::string("cannot load the logo font ") + KE_LOGO_FONT);
  }
  FontMapPtr map(pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT));
  if (!map) {
    FcConfigDestroy(config);
    throw std::runtime_error("Pango has no FreeType font map");
  }
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map.get()), config);
  FcConfigDestroy(config);  // the font map holds its own reference
  return map;
}

ContextPtr OutlineContext(PangoFontMap* map) {
  ContextPtr context(pango_font_map_create_context(map));
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context.get(), options);
  cairo_font_options_destroy(options);
  return context;
}

LayoutPtr Word(PangoContext* context, const char* text, double pixelSize) {
  LayoutPtr layout(pango_layout_new(context));
  DescriptionPtr font(pango_font_description_from_string("League Spartan Black"));
  pango_font_description_set_absolute_size(font.get(), pixelSize * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), font.get());
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(
      attrs, pango_attr_letter_spacing_new(static_cast<int>(pixelSize * 0.04 * PANGO_SCALE)));
  pango_layout_set_attributes(layout.get(), attrs);
  pango_attr_list_unref(attrs);
  pango_layout_set_text(layout.get(), text, -1);
  return layout;
}

struct PlacedWord {
  LayoutPtr layout;
  double x = 0, y = 0;  // where the layout's origin goes before the lean
  double inkLeft = 0, inkRight = 0;
};

// Appends the word's outline, leaning forward about the baseline, to the current path.
void AddWordPath(cairo_t* cr, const PlacedWord& w, double baseline) {
  cairo_save(cr);
  cairo_matrix_t lean;
  cairo_matrix_init(&lean, 1, 0, -kLean, 1, kLean * baseline, 0);
  cairo_transform(cr, &lean);
  cairo_move_to(cr, w.x, w.y);
  pango_cairo_layout_path(cr, w.layout.get());
  cairo_restore(cr);
}

// Three speed streaks before the letters, fading out backwards.
void AddStreaks(cairo_t* cr, double right, double top, double capHeight) {
  const double bar = capHeight * 0.16;
  const double lengths[3] = {150, 210, 120};
  for (int i = 0; i < 3; ++i) {
    double y0 = top + capHeight * (0.12 + 0.3 * i);
    double len = lengths[i];
    double r = right - i * 14;
    cairo_pattern_t* fade = cairo_pattern_create_linear(r - len, 0, r, 0);
    cairo_pattern_add_color_stop_rgba(fade, 0, 0.15, 0.9, 1.0, 0);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0.35, 0.95, 1.0, 1);
    cairo_move_to(cr, r - len + kLean * bar, y0);
    cairo_line_to(cr, r + kLean * bar, y0);
    cairo_line_to(cr, r, y0 + bar);
    cairo_line_to(cr, r - len, y0 + bar);
    cairo_close_path(cr);
    cairo_set_source(cr, fade);
    cairo_fill(cr);
    cairo_pattern_destroy(fade);
  }
}

}  // namespace

plat::Pixels MakeLogo() {
  FontMapPtr map = LogoFontMap();
  ContextPtr context = OutlineContext(map.get());

  // Measure the capitals at a trial size, then set the size that gives the wanted cap height.
  double trial = 100;
  PangoRectangle ink, logical;
  {
    LayoutPtr probe = Word(context.get(), "H", trial);
    pango_layout_get_extents(probe.get(), &ink, &logical);
  }
  const double size = trial * kCapHeight / (ink.height / double(PANGO_SCALE));
  const double baseline = (kHeight + kCapHeight) / 2.0;

  PlacedWord words[2];
  const char* texts[2] = {"HOVER", "RACER"};
  double x = 250;
  for (int i = 0; i < 2; ++i) {
    words[i].layout = Word(context.get(), texts[i], size);
    pango_layout_get_extents(words[i].layout.get(), &ink, &logical);
    double inkX = ink.x / double(PANGO_SCALE), inkW = ink.width / double(PANGO_SCALE);
    double base = pango_layout_get_baseline(words[i].layout.get()) / double(PANGO_SCALE);
    words[i].x = x - inkX;
    words[i].y = baseline - base;
    words[i].inkLeft = x;
    words[i].inkRight = x + inkW;
    x += inkW + size * 0.30;
  }
  const double top = baseline - kCapHeight;

  auto addAll = [&](cairo_t* cr) {
    for (const PlacedWord& w : words) AddWordPath(cr, w, baseline);
  };

  Surface out(kWidth, kHeight);
  // Glow: the letters in cyan and magenta, blurred wide, under everything.
  {
    Surface glow(kWidth, kHeight);
    cairo_t* g = glow.cr();
    addAll(g);
    cairo_pattern_t* hue = cairo_pattern_create_linear(words[0].inkLeft, 0, words[1].inkRight, 0);
    cairo_pattern_add_color_stop_rgb(hue, 0, 0.1, 0.85, 1.0);
    cairo_pattern_add_color_stop_rgb(hue, 1, 1.0, 0.2, 0.85);
    cairo_set_source(g, hue);
    cairo_set_line_width(g, 10);
    cairo_set_line_join(g, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(g);
    cairo_fill(g);
    cairo_pattern_destroy(hue);
    glow.Blur(7, false);
    out.Paint(glow, 0, 0, -1, 0.85);
  }
  cairo_t* cr = out.cr();
  AddStreaks(cr, words[0].inkLeft - 22, top, kCapHeight);

  // Dark rim, then the faces: "HOVER" in cool white, "RACER" from cyan to magenta.
  addAll(cr);
  cairo_set_source_rgba(cr, 0.02, 0.02, 0.08, 0.9);
  cairo_set_line_width(cr, 7);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);

  AddWordPath(cr, words[0], baseline);
  cairo_pattern_t* white = cairo_pattern_create_linear(0, top, 0, baseline);
  cairo_pattern_add_color_stop_rgb(white, 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(white, 0.55, 0.88, 0.95, 1);
  cairo_pattern_add_color_stop_rgb(white, 1, 0.62, 0.78, 0.95);
  cairo_set_source(cr, white);
  cairo_fill(cr);
  cairo_pattern_destroy(white);

  AddWordPath(cr, words[1], baseline);
  cairo_pattern_t* neon =
      cairo_pattern_create_linear(words[1].inkLeft, top, words[1].inkRight, baseline);
  cairo_pattern_add_color_stop_rgb(neon, 0, 0.2, 0.92, 1.0);
  cairo_pattern_add_color_stop_rgb(neon, 0.5, 0.55, 0.55, 1.0);
  cairo_pattern_add_color_stop_rgb(neon, 1, 1.0, 0.25, 0.85);
  cairo_set_source(cr, neon);
  cairo_fill(cr);
  cairo_pattern_destroy(neon);

  // A thin highlight along the upper part of the letters.
  cairo_save(cr);
  addAll(cr);
  cairo_clip(cr);
  cairo_rectangle(cr, 0, top, kWidth, kCapHeight * 0.1);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
  cairo_fill(cr);
  cairo_restore(cr);
  return out.ToPixels();
}

}  // namespace pictures
