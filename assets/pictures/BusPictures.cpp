// The sides of the three kinds of city bus. Every wall of a bus (front, back and the long and
// cut sides) takes the whole picture, top at the roof: a livery body, two decks of windows with
// lit interiors and the hover skirt's glow along the bottom.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "Pictures.h"
#include "Rng.h"
#include "Surface.h"
#include "TileNoise.h"

namespace pictures {
namespace {

struct BusStyle {
  Colour body, trim, glow;
  int windowsAcross;
};

BusStyle Style(int kind) {
  switch (kind) {
    case 1:
      return {Hex(0x1598B0), Hex(0xE9F2F5), Hex(0x2CE6FF), 3};
    case 2:
      return {Hex(0xF0A22A), Hex(0x2A2D35), Hex(0xFFD36B), 3};
    default:
      return {Hex(0x8C2FB8), Hex(0xF1E6F8), Hex(0xFF3BC8), 1};
  }
}

void Deck(cairo_t* cr, Rng& rng, const BusStyle& s, double w, double top, double height) {
  const double margin = 18, gap = 12;
  const double pw = (w - 2 * margin - (s.windowsAcross - 1) * gap) / s.windowsAcross;
  for (int i = 0; i < s.windowsAcross; ++i) {
    double x = margin + i * (pw + gap);
    cairo_pattern_t* inside = cairo_pattern_create_linear(0, top, 0, top + height);
    cairo_pattern_add_color_stop_rgb(inside, 0, 1.0, 0.95, 0.82);
    cairo_pattern_add_color_stop_rgb(inside, 0.5, 0.98, 0.8, 0.55);
    cairo_pattern_add_color_stop_rgb(inside, 1, 0.7, 0.48, 0.3);
    cairo_set_source(cr, inside);
    cairo_rectangle(cr, x, top, pw, height);
    cairo_fill(cr);
    cairo_pattern_destroy(inside);
    // Passengers: heads and shoulders against the light, each in a seat of its own.
    cairo_save(cr);
    cairo_rectangle(cr, x, top, pw, height);
    cairo_clip(cr);
    const int seats = std::max(2, static_cast<int>(pw / (height * 0.45)));
    for (int seat = 0; seat < seats; ++seat) {
      if (!rng.Chance(0.55)) continue;
      double px = x + pw * (seat + 0.5 + rng.Range(-0.12, 0.12)) / seats;
      double py = top + height * rng.Range(0.56, 0.64);
      SetSource(cr, Hex(0x2A1E1A), 0.7);
      cairo_arc(cr, px, py, height * 0.1, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_rectangle(cr, px - height * 0.16, py + height * 0.12, height * 0.32, height * 0.4);
      cairo_fill(cr);
    }
    cairo_restore(cr);
    // Tinted glass over it with a reflection.
    SetSource(cr, Hex(0x0C1C2A), 0.15);
    cairo_rectangle(cr, x, top, pw, height);
    cairo_fill(cr);
    SetSource(cr, Hex(0xFFFFFF), 0.12);
    cairo_move_to(cr, x + pw * 0.1, top);
    cairo_line_to(cr, x + pw * 0.35, top);
    cairo_line_to(cr, x + pw * 0.15, top + height);
    cairo_line_to(cr, x, top + height);
    cairo_close_path(cr);
    cairo_fill(cr);
    SetSource(cr, Hex(0x1B1E25));
    cairo_set_line_width(cr, 5);
    cairo_rectangle(cr, x, top, pw, height);
    cairo_stroke(cr);
  }
}

}  // namespace

plat::Pixels MakeBusSide(int kind) {
  const BusStyle s = Style(kind);
  const int w = kind == 3 ? 256 : 512, h = 512;
  TileNoise noise(0xB05 + static_cast<uint32_t>(kind), 4);
  Surface out(w, h);
  out.Shade([&](int x, int y) {
    double u = (x + 0.5) / w, v = (y + 0.5) / h;
    return Scale(s.body, 1.05 - 0.2 * v + 0.02 * noise.Fbm(u, v, 2));
  });
  cairo_t* cr = out.cr();
  Rng rng(0xB0500ull + static_cast<uint64_t>(kind));
  // Roof edge with the destination display.
  SetSource(cr, s.trim);
  cairo_rectangle(cr, 0, 0, w, 22);
  cairo_fill(cr);
  SetSource(cr, Hex(0x111318));
  cairo_rectangle(cr, w * 0.2, 30, w * 0.6, 26);
  cairo_fill(cr);
  SetSource(cr, Hex(0xFF9A2E));
  for (double x = w * 0.2 + 8; x < w * 0.8 - 8; x += 6) {
    if (rng.Chance(0.55)) cairo_rectangle(cr, x, 36 + rng.Below(3) * 5, 4, 4);
  }
  cairo_fill(cr);
  Deck(cr, rng, s, w, 72, 120);
  SetSource(cr, s.trim);
  cairo_rectangle(cr, 0, 206, w, 14);  // belt line between the decks
  cairo_fill(cr);
  Deck(cr, rng, s, w, 234, 120);
  // Skirt with its glow and a row of side lights.
  SetSource(cr, Hex(0x1C1F26));
  cairo_rectangle(cr, 0, 400, w, h - 400);
  cairo_fill(cr);
  cairo_pattern_t* glow = cairo_pattern_create_linear(0, 430, 0, h);
  cairo_pattern_add_color_stop_rgba(glow, 0, s.glow.r, s.glow.g, s.glow.b, 0);
  cairo_pattern_add_color_stop_rgba(glow, 1, s.glow.r, s.glow.g, s.glow.b, 0.95);
  cairo_set_source(cr, glow);
  cairo_rectangle(cr, 0, 430, w, h - 430);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
  SetSource(cr, Hex(0xFFC46B));
  for (double x = 24; x < w - 20; x += 64) cairo_rectangle(cr, x, 410, 22, 8);
  cairo_fill(cr);
  return out.ToPixels();
}

}  // namespace pictures
