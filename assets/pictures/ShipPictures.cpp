// The player's hover ship: pearl-white panels with a cyan and magenta racing livery, a tinted
// canopy, a rear plate with two glowing thrusters and a dark underside with its hover glow.
//
// Every face of the model takes a whole picture, with the picture's top towards the ship's nose
// (or, for the rear plate and the underside walls, towards the top), so the livery stripes run
// down the middle of each picture and the panel lines frame it.
#include <cairo.h>

#include <cmath>

#include "Pictures.h"
#include "Surface.h"
#include "TileNoise.h"

namespace pictures {
namespace {

const Colour kCyan = Hex(0x2CE6FF);
const Colour kMagenta = Hex(0xFF3BC8);
const Colour kPearl = Hex(0xE4E9F0);

// Glossy body paint: a soft vertical light gradient with a little orange-peel noise.
void Paintwork(Surface& s, const Colour& base, uint32_t seed) {
  TileNoise noise(seed, 4);
  const int w = s.width(), h = s.height();
  s.Shade([&](int x, int y) {
    double u = (x + 0.5) / w, v = (y + 0.5) / h;
    double light = 1.08 - 0.22 * v - 0.08 * std::pow(2 * u - 1, 2);
    return Scale(base, light + 0.02 * noise.Fbm(u, v, 2));
  });
}

void Stripe(cairo_t* cr, double x, double w, double h, const Colour& c) {
  SetSource(cr, c);
  cairo_rectangle(cr, x, 0, w, h);
  cairo_fill(cr);
  SetSource(cr, Mix(c, Hex(0xFFFFFF), 0.5));
  cairo_rectangle(cr, x + w * 0.15, 0, w * 0.12, h);
  cairo_fill(cr);
}

void PanelLines(cairo_t* cr, double w, double h, double inset) {
  SetSource(cr, Hex(0x3C4250), 0.75);
  cairo_set_line_width(cr, 3);
  cairo_rectangle(cr, inset, inset, w - 2 * inset, h - 2 * inset);
  cairo_stroke(cr);
  SetSource(cr, Hex(0xFFFFFF), 0.5);
  cairo_set_line_width(cr, 1.5);
  cairo_rectangle(cr, inset + 2.5, inset + 2.5, w - 2 * inset - 5, h - 2 * inset - 5);
  cairo_stroke(cr);
}

// The livery shared by the hull pictures: a broad cyan stripe beside a thin magenta one.
void Livery(cairo_t* cr, double w, double h) {
  Stripe(cr, w * 0.34, w * 0.16, h, kCyan);
  Stripe(cr, w * 0.54, w * 0.05, h, kMagenta);
}

}  // namespace

plat::Pixels MakeShipHull() {
  constexpr int side = 512;
  Surface out(side, side);
  Paintwork(out, kPearl, 0x5417);
  cairo_t* cr = out.cr();
  Livery(cr, side, side);
  PanelLines(cr, side, side, 14);
  // Side vents near the back of the panel.
  for (int i = 0; i < 5; ++i) {
    double y = side * 0.66 + i * 22;
    SetSource(cr, Hex(0x1E222B));
    cairo_rectangle(cr, side * 0.7, y, side * 0.2, 10);
    cairo_fill(cr);
    SetSource(cr, kCyan, 0.5);
    cairo_rectangle(cr, side * 0.7, y + 8, side * 0.2, 2);
    cairo_fill(cr);
  }
  // Racing number roundel.
  SetSource(cr, Hex(0x171A22));
  cairo_arc(cr, side * 0.2, side * 0.3, 44, 0, 2 * M_PI);
  cairo_fill(cr);
  SetSource(cr, kCyan);
  cairo_set_line_width(cr, 5);
  cairo_arc(cr, side * 0.2, side * 0.3, 38, 0, 2 * M_PI);
  cairo_stroke(cr);
  SetSource(cr, Hex(0xFFFFFF));
  cairo_set_line_width(cr, 9);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, side * 0.2 - 12, side * 0.3 - 18);  // a chevron mark
  cairo_line_to(cr, side * 0.2 + 10, side * 0.3);
  cairo_line_to(cr, side * 0.2 - 12, side * 0.3 + 18);
  cairo_stroke(cr);
  return out.ToPixels();
}

// The nose and front flanks (also the buses' roofs): the livery and an arrow of panel lines.
plat::Pixels MakeShipNose() {
  constexpr int side = 512;
  Surface out(side, side);
  Paintwork(out, kPearl, 0x2057);
  cairo_t* cr = out.cr();
  Livery(cr, side, side);
  SetSource(cr, Hex(0x3C4250), 0.6);
  cairo_set_line_width(cr, 3);
  for (int i = 0; i < 3; ++i) {
    double y = side * (0.25 + 0.22 * i);
    cairo_move_to(cr, 20, y + 70);
    cairo_line_to(cr, side / 2.0, y);
    cairo_line_to(cr, side - 20.0, y + 70);
  }
  cairo_stroke(cr);
  PanelLines(cr, side, side, 14);
  // Intake slot and a headlight strip at the front edge.
  SetSource(cr, Hex(0x15181F));
  cairo_rectangle(cr, side * 0.15, 26, side * 0.7, 26);
  cairo_fill(cr);
  SetSource(cr, Hex(0xE8FDFF));
  cairo_rectangle(cr, side * 0.18, 34, side * 0.64, 8);
  cairo_fill(cr);
  return out.ToPixels();
}

plat::Pixels MakeWindshield() {
  constexpr int w = 256, h = 512;
  Surface out(w, h);
  cairo_t* cr = out.cr();
  cairo_pattern_t* glass = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(glass, 0, 0.1, 0.28, 0.38);
  cairo_pattern_add_color_stop_rgb(glass, 0.45, 0.04, 0.1, 0.18);
  cairo_pattern_add_color_stop_rgb(glass, 1, 0.02, 0.03, 0.07);
  cairo_set_source(cr, glass);
  cairo_paint(cr);
  cairo_pattern_destroy(glass);
  // Reflections of the city lights sweeping across the canopy.
  const double streaks[][3] = {{0.12, 0.08, 0.35}, {0.3, 0.03, 0.22}, {0.62, 0.05, 0.15}};
  for (const auto& s : streaks) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.7, 0.95, 1.0, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 0.7, 0.95, 1.0, s[2]);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.7, 0.95, 1.0, 0);
    cairo_set_source(cr, p);
    cairo_move_to(cr, 0, h * s[0]);
    cairo_line_to(cr, w, h * (s[0] - 0.1));
    cairo_line_to(cr, w, h * (s[0] - 0.1 + s[1]));
    cairo_line_to(cr, 0, h * (s[0] + s[1]));
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }
  // The frame, with a cyan seal line inside it.
  SetSource(cr, Hex(0xC9D1DC));
  cairo_set_line_width(cr, 14);
  cairo_rectangle(cr, 7, 7, w - 14, h - 14);
  cairo_stroke(cr);
  SetSource(cr, kCyan, 0.8);
  cairo_set_line_width(cr, 2);
  cairo_rectangle(cr, 15, 15, w - 30, h - 30);
  cairo_stroke(cr);
  return out.ToPixels();
}

plat::Pixels MakeShipBack() {
  constexpr int side = 512;
  Surface out(side, side);
  Paintwork(out, Hex(0x3A404C), 0xBAC);
  cairo_t* cr = out.cr();
  PanelLines(cr, side, side, 10);
  for (double cx : {side * 0.3, side * 0.7}) {
    const double cy = side * 0.52, r = side * 0.17;
    SetSource(cr, Hex(0x15171C));
    cairo_arc(cr, cx, cy, r + 14, 0, 2 * M_PI);
    cairo_fill(cr);
    SetSource(cr, Hex(0x8C95A3));
    cairo_set_line_width(cr, 6);
    cairo_arc(cr, cx, cy, r + 8, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_pattern_t* flame = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(flame, 0, 1.0, 1.0, 1.0);
    cairo_pattern_add_color_stop_rgb(flame, 0.35, 0.7, 0.97, 1.0);
    cairo_pattern_add_color_stop_rgb(flame, 0.75, 0.17, 0.75, 1.0);
    cairo_pattern_add_color_stop_rgb(flame, 1, 0.05, 0.2, 0.45);
    cairo_set_source(cr, flame);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(flame);
  }
  // Tail lights along the top edge and a magenta brake bar between the thrusters.
  SetSource(cr, Hex(0xFF2A4A));
  cairo_rectangle(cr, 30, 40, 110, 22);
  cairo_rectangle(cr, side - 140, 40, 110, 22);
  cairo_fill(cr);
  SetSource(cr, kMagenta);
  cairo_rectangle(cr, side * 0.44, side * 0.47, side * 0.12, side * 0.1);
  cairo_fill(cr);
  return out.ToPixels();
}

// The underside walls: dark armour, with the cyan glow of the hover field along the lower edge
// (2) or a pad of rings (1).
plat::Pixels MakeShipBottom(int kind) {
  constexpr int side = 256;
  Surface out(side, side);
  Paintwork(out, Hex(0x262A33), 0xB070 + static_cast<uint32_t>(kind));
  cairo_t* cr = out.cr();
  if (kind == 1) {
    for (int i = 4; i >= 1; --i) {
      SetSource(cr, Mix(Hex(0x0A1A24), kCyan, i % 2 ? 0.9 : 0.15));
      cairo_arc(cr, side / 2.0, side / 2.0, i * 26.0, 0, 2 * M_PI);
      cairo_fill(cr);
    }
    SetSource(cr, Hex(0xE8FDFF));
    cairo_arc(cr, side / 2.0, side / 2.0, 10, 0, 2 * M_PI);
    cairo_fill(cr);
  } else {
    cairo_pattern_t* glow = cairo_pattern_create_linear(0, side * 0.45, 0, side);
    cairo_pattern_add_color_stop_rgba(glow, 0, kCyan.r, kCyan.g, kCyan.b, 0);
    cairo_pattern_add_color_stop_rgba(glow, 0.8, kCyan.r, kCyan.g, kCyan.b, 0.85);
    cairo_pattern_add_color_stop_rgba(glow, 1, 0.9, 1.0, 1.0, 1);
    cairo_set_source(cr, glow);
    cairo_rectangle(cr, 0, side * 0.45, side, side * 0.55);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
  }
  SetSource(cr, Hex(0x3C4250));
  cairo_set_line_width(cr, 4);
  for (int i = 1; i < 4; ++i) {
    cairo_move_to(cr, i * side / 4.0, 0);
    cairo_line_to(cr, i * side / 4.0, side * 0.4);
  }
  cairo_stroke(cr);
  return out.ToPixels();
}

}  // namespace pictures
