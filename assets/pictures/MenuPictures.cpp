// The menus' backdrop and the panel texture of the top strip and the menu frames.
//
// The backdrop is a night city seen down a neon road: a vanishing point in the middle, skylines
// framing it, a glowing ground grid. Menus sit over the middle, so the middle is dimmed and kept
// calm, and the composition works for any crop from tall phone screens to wide monitors.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "Pictures.h"
#include "Rng.h"
#include "Surface.h"
#include "TileNoise.h"

namespace pictures {
namespace {

constexpr int kBackW = 2048, kBackH = 1536;
constexpr double kHorizon = kBackH * 0.6;
constexpr double kVanishX = kBackW / 2.0;

const Colour kCyan = Hex(0x2CE6FF);
const Colour kMagenta = Hex(0xFF3BC8);
const Colour kAmber = Hex(0xFFB35C);

double Gauss(double dx, double dy) { return std::exp(-(dx * dx + dy * dy)); }

Colour SkyAndGround(int x, int y) {
  static const Stop sky[] = {
      {0.0, Hex(0x03030C)}, {0.45, Hex(0x0B0A26)}, {0.8, Hex(0x22104A)}, {1.0, Hex(0x4A1665)}};
  const Colour glow = Hex(0xFF4F9A);
  if (y < kHorizon) {
    Colour c = Ramp(sky, y / kHorizon);
    double g = Gauss((x - kVanishX) / (0.42 * kBackW), (kHorizon - y) / (0.2 * kBackH));
    return Add(c, glow, 0.6 * g);
  }
  double d = (y - kHorizon) / (kBackH - kHorizon);
  Colour c = Mix(Hex(0x2A0E3E), Hex(0x05040B), Smooth(0, 0.35, d));
  double g = Gauss((x - kVanishX) / (0.38 * kBackW), d / 0.12);
  return Add(c, glow, 0.3 * g);
}

void DrawStars(cairo_t* cr, Rng& rng) {
  for (int i = 0; i < 700; ++i) {
    double x = rng.Range(0, kBackW), y = rng.Range(0, kHorizon * 0.85);
    double fade = 1 - y / (kHorizon * 0.85);
    double r = rng.Chance(0.08) ? rng.Range(1.2, 1.8) : rng.Range(0.5, 1.0);
    double a = fade * rng.Range(0.25, 0.9);
    Colour c = rng.Chance(0.3) ? Hex(0xBFE8FF) : Hex(0xFFFFFF);
    SetSource(cr, c, a);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

struct SkylineStyle {
  double baseHeight;  // at the middle
  double edgeHeight;  // extra towards the sides
  double jitter;      // random extra height
  double minWidth, maxWidth;
  Colour body;
  double windowChance;
  double windowAlpha;
  double neonChance;
};

// One row of buildings standing on the horizon, taller towards the sides so the middle stays
// open; `glow` receives the lit windows and roof lines for the bloom pass.
void DrawSkyline(cairo_t* cr, cairo_t* glow, Rng& rng, const SkylineStyle& s) {
  double x = -rng.Range(0, s.maxWidth);
  while (x < kBackW) {
    double w = rng.Range(s.minWidth, s.maxWidth);
    double side = std::fabs((x + w / 2 - kVanishX) / (kBackW / 2.0));
    double h = s.baseHeight + s.edgeHeight * std::pow(side, 1.6) + rng.Range(0, s.jitter);
    double top = kHorizon - h;
    cairo_pattern_t* body = cairo_pattern_create_linear(0, top, 0, kHorizon);
    cairo_pattern_add_color_stop_rgb(body, 0, s.body.r, s.body.g, s.body.b);
    Colour low = Mix(s.body, Hex(0x3A1656), 0.35);
    cairo_pattern_add_color_stop_rgb(body, 1, low.r, low.g, low.b);
    cairo_set_source(cr, body);
    cairo_rectangle(cr, x, top, w, h + 2);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    SetSource(cr, s.body);
    if (rng.Chance(0.25)) {  // a setback crown
      double cw = w * rng.Range(0.3, 0.6), ch = rng.Range(10, 40);
      cairo_rectangle(cr, x + (w - cw) / 2, top - ch, cw, ch + 1);
      cairo_fill(cr);
      if (rng.Chance(0.5)) {
        cairo_rectangle(cr, x + w / 2 - 1, top - ch - rng.Range(20, 60), 2, 60);
        cairo_fill(cr);
      }
    }
    // Windows on a grid of floors.
    const double cellW = 7, cellH = 9;
    Colour tint = rng.Chance(0.5) ? kAmber : Hex(0x8FEFFF);
    for (double wy = top + 6; wy < kHorizon - 4; wy += cellH) {
      for (double wx = x + 4; wx < x + w - 5; wx += cellW) {
        if (!rng.Chance(s.windowChance)) continue;
        double a = s.windowAlpha * rng.Range(0.4, 1.0);
        SetSource(cr, tint, a);
        cairo_rectangle(cr, wx, wy, 3, 4);
        cairo_fill(cr);
        SetSource(glow, tint, a * 0.6);
        cairo_rectangle(glow, wx, wy, 3, 4);
        cairo_fill(glow);
      }
    }
    if (rng.Chance(s.neonChance)) {
      Colour n = rng.Chance(0.5) ? kCyan : kMagenta;
      for (cairo_t* c : {cr, glow}) {
        SetSource(c, n, 0.9);
        cairo_rectangle(c, x, top, w, 2);
        cairo_rectangle(c, x, top, 2, std::min(h, 80.0));
        cairo_fill(c);
      }
    }
    x += w + rng.Range(-4, 10);
  }
}

// Screen row of a ground line `z` units away (z = 1 at the picture's bottom edge).
double GroundY(double z) { return kHorizon + (kBackH - kHorizon) / z; }

void DrawGround(cairo_t* cr) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  // Cross lines, fading into the distance.
  for (double z = 0.8; z < 16; z *= 1.2) {
    double y = GroundY(z);
    double a = std::min(1.0, 1.6 / z) * (1 - z / 16);
    SetSource(cr, kMagenta, 0.75 * a);
    cairo_set_line_width(cr, std::max(1.0, 3.0 / z));
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, kBackW, y);
    cairo_stroke(cr);
  }
  // Lines running to the vanishing point, faded towards it.
  cairo_pattern_t* fade = cairo_pattern_create_linear(0, kHorizon, 0, kBackH);
  cairo_pattern_add_color_stop_rgba(fade, 0, kMagenta.r, kMagenta.g, kMagenta.b, 0);
  cairo_pattern_add_color_stop_rgba(fade, 0.35, kMagenta.r, kMagenta.g, kMagenta.b, 0.5);
  cairo_pattern_add_color_stop_rgba(fade, 1, kMagenta.r, kMagenta.g, kMagenta.b, 0.85);
  cairo_set_source(cr, fade);
  cairo_set_line_width(cr, 2.5);
  for (int i = -24; i <= 24; ++i) {
    if (std::abs(i) <= 2) continue;  // the road runs here
    cairo_move_to(cr, kVanishX, kHorizon);
    cairo_line_to(cr, kVanishX + i * 230.0, kBackH);
    cairo_stroke(cr);
  }
  cairo_pattern_destroy(fade);
}

// The road down the middle: a dark band with cyan edges and white dashes, and two light trails.
void DrawRoad(cairo_t* cr, cairo_t* glow) {
  const double half = 520;
  cairo_move_to(cr, kVanishX, kHorizon);
  cairo_line_to(cr, kVanishX + half, kBackH);
  cairo_line_to(cr, kVanishX - half, kBackH);
  cairo_close_path(cr);
  SetSource(cr, Hex(0x07060E));
  cairo_fill(cr);
  for (cairo_t* c : {cr, glow}) {
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, kHorizon, 0, kBackH);
    cairo_pattern_add_color_stop_rgba(fade, 0, kCyan.r, kCyan.g, kCyan.b, 0.1);
    cairo_pattern_add_color_stop_rgba(fade, 1, kCyan.r, kCyan.g, kCyan.b, 1);
    cairo_set_source(c, fade);
    for (int s = -1; s <= 1; s += 2) {
      cairo_move_to(c, kVanishX, kHorizon);
      cairo_line_to(c, kVanishX + s * half, kBackH);
      cairo_line_to(c, kVanishX + s * (half - 16), kBackH);
      cairo_close_path(c);
      cairo_fill(c);
    }
    cairo_pattern_destroy(fade);
  }
  // Centre dashes, evenly spaced along the ground.
  for (double z = 1.0; z < 40; z += 1.2) {
    double y0 = GroundY(z), y1 = GroundY(z + 0.6);
    double w0 = 9 / z, w1 = 9 / (z + 0.6);
    double a = std::min(1.0, 2.0 / z);
    SetSource(cr, Hex(0xE8F4FF), 0.8 * a);
    cairo_move_to(cr, kVanishX - w0, y0);
    cairo_line_to(cr, kVanishX + w0, y0);
    cairo_line_to(cr, kVanishX + w1, y1);
    cairo_line_to(cr, kVanishX - w1, y1);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  // Long-exposure trails of two ships, each holding its lane into the distance.
  struct Trail {
    double lane;  // across the road at the bottom edge, as a fraction of the half width
    double sway;  // sideways bow of the trail in pixels
    Colour colour;
  } trails[] = {{-0.55, -40, kCyan}, {0.42, 30, kMagenta}};
  for (const Trail& t : trails) {
    const double x0 = kVanishX + t.lane * half;
    for (cairo_t* c : {cr, glow}) {
      cairo_pattern_t* fade = cairo_pattern_create_linear(0, kBackH, 0, kHorizon);
      cairo_pattern_add_color_stop_rgba(fade, 0, t.colour.r, t.colour.g, t.colour.b, 0.95);
      cairo_pattern_add_color_stop_rgba(fade, 0.7, t.colour.r, t.colour.g, t.colour.b, 0.35);
      cairo_pattern_add_color_stop_rgba(fade, 1, t.colour.r, t.colour.g, t.colour.b, 0);
      cairo_set_source(c, fade);
      const double mx = (x0 + kVanishX) / 2 + t.sway, my = (kBackH + kHorizon) / 2;
      cairo_move_to(c, x0 - 6, kBackH);
      cairo_curve_to(c, x0 - 6, kBackH - 120, mx - 2, my + 60, mx - 1.5, my);
      cairo_curve_to(c, mx - 1, my - 80, kVanishX, kHorizon + 60, kVanishX, kHorizon + 4);
      cairo_curve_to(c, kVanishX, kHorizon + 60, mx + 1, my - 80, mx + 1.5, my);
      cairo_curve_to(c, mx + 2, my + 60, x0 + 6, kBackH - 120, x0 + 6, kBackH);
      cairo_close_path(c);
      cairo_fill(c);
      cairo_pattern_destroy(fade);
    }
  }
}

// Dims and softens the middle (where menus sit) and darkens the corners.
Colour CalmAndVignette(int x, int y, Colour c) {
  double dx = (x - kBackW / 2.0) / (0.34 * kBackW), dy = (y - kBackH * 0.52) / (0.38 * kBackH);
  double e = dx * dx + dy * dy;
  double calm = 0.5 * std::exp(-e * e);
  double grey = (c.r + c.g + c.b) / 3;
  c = Mix(c, {grey, grey, grey, 1}, calm * 0.5);
  c = Scale(c, 1 - calm);
  double vx = (x - kBackW / 2.0) / (kBackW / 2.0), vy = (y - kBackH / 2.0) / (kBackH / 2.0);
  double v = std::sqrt(vx * vx * 0.6 + vy * vy);
  c = Scale(c, 1 - 0.5 * Smooth(0.7, 1.5, v));
  double grain =
      (HashUnit(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 77) - 0.5) * (3.0 / 255);
  return {c.r + grain, c.g + grain, c.b + grain, 1};
}

}  // namespace

plat::Pixels MakeBackground() {
  Surface out(kBackW, kBackH);
  out.Shade(SkyAndGround);
  Surface glow(kBackW, kBackH);
  Rng rng(0x4E30);
  cairo_t* cr = out.cr();
  DrawStars(cr, rng);
  // A hazy far row, then a dark near row with more lights and a few neon roof lines.
  DrawSkyline(cr, glow.cr(), rng,
              {.baseHeight = 40,
               .edgeHeight = 200,
               .jitter = 90,
               .minWidth = 24,
               .maxWidth = 70,
               .body = Hex(0x2A1450),
               .windowChance = 0.05,
               .windowAlpha = 0.45,
               .neonChance = 0});
  DrawSkyline(cr, glow.cr(), rng,
              {.baseHeight = 20,
               .edgeHeight = 420,
               .jitter = 120,
               .minWidth = 50,
               .maxWidth = 150,
               .body = Hex(0x0C0818),
               .windowChance = 0.16,
               .windowAlpha = 0.95,
               .neonChance = 0.3});
  {
    Surface grid(kBackW, kBackH);
    DrawGround(grid.cr());
    out.Paint(grid);   // the crisp lines
    glow.Paint(grid);  // and their bloom
  }
  DrawRoad(cr, glow.cr());
  glow.Blur(9, false);
  out.Paint(glow, 0, 0, CAIRO_OPERATOR_ADD, 0.9);
  out.Modify(CalmAndVignette);
  return out.ToPixels();
}

// Carbon-fibre twill: tows of 8 pixels woven two over, two under, in diagonal bands; the weave
// repeats every 32 pixels, so the 1024-pixel tile wraps in both directions.
plat::Pixels MakeFrame() {
  constexpr int kSide = 1024, kTow = 8;
  TileNoise noise(0xF7A3E, 4);
  Surface out(kSide, kSide);
  const Colour dark = Hex(0x0E1118), light = Hex(0x3A4358);
  out.Shade([&](int x, int y) {
    // Set off by half a tow, so the tile's edges cut through the middle of tows.
    const int sx = x + kTow / 2, sy = y + kTow / 2;
    int i = (sx / kTow) % (kSide / kTow), j = (sy / kTow) % (kSide / kTow);
    double fx = (sx % kTow + 0.5) / kTow, fy = (sy % kTow + 0.5) / kTow;
    bool across = (((i + j) >> 1) & 1) == 0;
    double t = across ? fy : fx;  // position across the tow
    double u = x / double(kSide), v = y / double(kSide);
    double lift = std::sin(M_PI * t);  // round tow: brightest along its middle
    double edge = Smooth(0, 0.14, t) * Smooth(0, 0.14, 1 - t);
    double fibre = across ? noise.FbmXY(u, v, 16, 512, 2) : noise.FbmXY(u, v, 512, 16, 2);
    double shine = (across ? 0.85 : 0.45) * lift * edge + 0.04 * fibre;
    double patch = 0.07 * noise.Fbm(u, v, 3);
    Colour c = Mix(dark, light, Clamp01(shine + patch));
    return Add(c, Hex(0x0A2030), 0.25 * lift * edge);
  });
  return out.ToPixels();
}

}  // namespace pictures
