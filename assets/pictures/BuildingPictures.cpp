// Building fronts: the facade wall and the four window bands that the game lays over it.
//
// The game builds a front by copying the wall onto a 1024-pixel canvas and then eight copies of
// one window band, each 972 x 64 at x = 26 and y = 32 + 128 i. The wall's floor slabs and panel
// joints therefore sit on the 128-pixel rhythm of those bands, and the wall tiles both ways
// because fronts and side walls stack level on level and block beside block.
#include <cairo.h>

#include <cmath>

#include "Pictures.h"
#include "Rng.h"
#include "Surface.h"
#include "TileNoise.h"
#include "WallLayers.h"

namespace pictures {
namespace {

constexpr int kWall = 1024, kFloor = 128;
constexpr int kBandW = 972, kBandH = 64;

// A lit or dark pane: warm or cool interior light with a brighter ceiling strip and a shade of
// blinds, or night glass reflecting the sky.
void Pane(cairo_t* cr, Rng& rng, double x, double y, double w, double h, double litChance) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
  if (rng.Chance(litChance)) {
    Colour top = rng.Chance(0.7) ? Hex(0xFFE2A8) : Hex(0xD8F2FF);
    Colour bottom = Mix(top, Hex(0xB8763A), rng.Range(0.35, 0.6));
    double k = rng.Range(0.75, 1.0);
    top = Scale(top, k);
    bottom = Scale(bottom, k);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    if (rng.Chance(0.5)) {  // blinds part way down
      double drop = h * rng.Range(0.15, 0.6);
      SetSource(cr, Hex(0x8A6A48), 0.55);
      cairo_rectangle(cr, x, y, w, drop);
      cairo_fill(cr);
      SetSource(cr, Hex(0x000000), 0.15);
      for (double sy = y + 2; sy < y + drop; sy += 3) {
        cairo_rectangle(cr, x, sy, w, 1);
      }
      cairo_fill(cr);
    }
  } else {
    Colour top = Hex(0x2A3A5E), bottom = Hex(0x0D1322);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    // A diagonal sheen of reflected city light.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    SetSource(cr, Hex(0x9FB8FF), 0.12);
    double s = rng.Range(0, w);
    cairo_move_to(cr, x + s, y);
    cairo_line_to(cr, x + s + w * 0.3, y);
    cairo_line_to(cr, x + s + w * 0.1, y + h);
    cairo_line_to(cr, x + s - w * 0.2, y + h);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  cairo_pattern_destroy(p);
}

void Frame(cairo_t* cr, double x, double y, double w, double h, const Colour& c, double width) {
  SetSource(cr, c);
  cairo_set_line_width(cr, width);
  cairo_rectangle(cr, x + width / 2, y + width / 2, w - width, h - width);
  cairo_stroke(cr);
}

// Office ribbon: twelve framed windows with wall showing between them.
void OfficeBand(cairo_t* cr, Rng& rng) {
  const int n = 12;
  const double pitch = kBandW / double(n), pier = 12;
  for (int i = 0; i < n; ++i) {
    double x = i * pitch + pier / 2, w = pitch - pier;
    Pane(cr, rng, x, 6, w, kBandH - 12, 0.55);
    SetSource(cr, Hex(0x9AA3B2));
    cairo_rectangle(cr, x + w / 2 - 1.5, 6, 3, kBandH - 12);  // mullion
    cairo_fill(cr);
    Frame(cr, x, 6, w, kBandH - 12, Hex(0xB5BDC9), 3);
  }
  SetSource(cr, Hex(0x2B303A));  // sill shadow under the row
  cairo_rectangle(cr, 0, kBandH - 6, kBandW, 3);
  cairo_fill(cr);
  SetSource(cr, Hex(0xC9CFD8));
  cairo_rectangle(cr, 0, kBandH - 4, kBandW, 2);
  cairo_fill(cr);
}

// Curtain wall: one run of tinted glass with slim mullions, some panes lit cool white.
void CurtainBand(cairo_t* cr, Rng& rng) {
  const int n = 18;
  const double pitch = kBandW / double(n);
  cairo_pattern_t* glass = cairo_pattern_create_linear(0, 4, 0, kBandH - 4);
  cairo_pattern_add_color_stop_rgb(glass, 0, 0.16, 0.42, 0.5);
  cairo_pattern_add_color_stop_rgb(glass, 0.5, 0.06, 0.2, 0.28);
  cairo_pattern_add_color_stop_rgb(glass, 1, 0.03, 0.1, 0.16);
  cairo_set_source(cr, glass);
  cairo_rectangle(cr, 0, 4, kBandW, kBandH - 8);
  cairo_fill(cr);
  cairo_pattern_destroy(glass);
  for (int i = 0; i < n; ++i) {
    if (rng.Chance(0.45)) {
      double a = rng.Range(0.35, 0.7);
      cairo_pattern_t* lit = cairo_pattern_create_linear(0, 4, 0, kBandH - 4);
      cairo_pattern_add_color_stop_rgba(lit, 0, 0.85, 0.97, 1.0, a);
      cairo_pattern_add_color_stop_rgba(lit, 1, 0.5, 0.8, 0.95, a * 0.6);
      cairo_set_source(cr, lit);
      cairo_rectangle(cr, i * pitch, 4, pitch, kBandH - 8);
      cairo_fill(cr);
      cairo_pattern_destroy(lit);
    }
  }
  SetSource(cr, Hex(0x1C2630));
  for (int i = 0; i <= n; ++i) cairo_rectangle(cr, i * pitch - 1.5, 4, 3, kBandH - 8);
  cairo_rectangle(cr, 0, kBandH / 2.0 - 1, kBandW, 2);  // transom
  cairo_fill(cr);
  SetSource(cr, Hex(0x7FA6B8));
  cairo_rectangle(cr, 0, 4, kBandW, 2);
  cairo_rectangle(cr, 0, kBandH - 6, kBandW, 2);
  cairo_fill(cr);
}

// Flats: pairs of small windows with curtains in many colours and a little balcony ledge.
void ApartmentBand(cairo_t* cr, Rng& rng) {
  const Colour curtains[] = {Hex(0xC84B4B), Hex(0x3FA7A0), Hex(0xE0A640), Hex(0x7B5FC7),
                             Hex(0xE8E0D0)};
  const int pairs = 9;
  const double pitch = kBandW / double(pairs);
  for (int i = 0; i < pairs; ++i) {
    for (int k = 0; k < 2; ++k) {
      double w = 30, h = 40;
      double x = i * pitch + 14 + k * (w + 10), y = 8;
      Pane(cr, rng, x, y, w, h, 0.6);
      if (rng.Chance(0.6)) {
        Colour c = curtains[rng.Below(5)];
        SetSource(cr, c, 0.75);
        cairo_rectangle(cr, x, y, w * 0.3, h);
        cairo_rectangle(cr, x + w * 0.7, y, w * 0.3, h);
        cairo_fill(cr);
      }
      Frame(cr, x, y, w, h, Hex(0xD9D4CB), 2.5);
    }
    // Balcony: a glass rail over a concrete ledge in front of the pair.
    double bx = i * pitch + 8, bw = 2 * 30 + 10 + 12;
    SetSource(cr, Hex(0x9FD3E0), 0.35);
    cairo_rectangle(cr, bx, 34, bw, 18);
    cairo_fill(cr);
    SetSource(cr, Hex(0xCFD3D8));
    cairo_rectangle(cr, bx, 33, bw, 2);
    cairo_rectangle(cr, bx, 52, bw, 6);
    cairo_fill(cr);
  }
}

// Shop and club fronts: dark glass between two neon lines, most panes lit by signs and displays.
void NeonBand(cairo_t* cr, Rng& rng) {
  SetSource(cr, Hex(0x0B0A14), 0.92);
  cairo_rectangle(cr, 0, 6, kBandW, kBandH - 12);
  cairo_fill(cr);
  const Colour neon[] = {Hex(0xFF3BC8), Hex(0x2CE6FF), Hex(0xFFB35C), Hex(0x8D6BFF)};
  double x = 6;
  while (x < kBandW - 40) {
    double w = rng.Range(50, 130);
    if (x + w > kBandW - 6) w = kBandW - 6 - x;
    Colour c = neon[rng.Below(4)];
    if (rng.Chance(0.8)) {
      cairo_pattern_t* p = cairo_pattern_create_linear(0, 10, 0, kBandH - 10);
      cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 0.85);
      cairo_pattern_add_color_stop_rgba(p, 1, c.r * 0.45, c.g * 0.45, c.b * 0.45, 0.8);
      cairo_set_source(cr, p);
      cairo_rectangle(cr, x, 10, w, kBandH - 20);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
      // Sign strokes: rows of bright bars, like lettering seen from afar.
      SetSource(cr, Mix(c, Hex(0xFFFFFF), 0.75));
      for (double row : {17.0, 33.0}) {
        if (row > 17 && rng.Chance(0.5)) continue;
        double sx = x + 6;
        while (sx < x + w - 10) {
          double bw = rng.Range(4, 12);
          cairo_rectangle(cr, sx, row + rng.Range(0, 3), bw, rng.Range(7, 11));
          sx += bw + rng.Range(3, 7);
        }
      }
      cairo_fill(cr);
    }
    SetSource(cr, Hex(0x1A1A24));
    cairo_rectangle(cr, x + w, 6, 4, kBandH - 12);
    cairo_fill(cr);
    x += w + 4;
  }
  for (double y : {4.0, kBandH - 8.0}) {
    SetSource(cr, Hex(0xFF3BC8));
    cairo_rectangle(cr, 0, y, kBandW, 4);
    cairo_fill(cr);
    SetSource(cr, Hex(0xFFD6F4));
    cairo_rectangle(cr, 0, y + 1.5, kBandW, 1);
    cairo_fill(cr);
  }
}

}  // namespace

plat::Pixels WithWallUnderTransparency(plat::Pixels p) {
  const uint32_t wall =
      (Channel(kWallTone.r) << 16) | (Channel(kWallTone.g) << 8) | Channel(kWallTone.b);
  for (uint32_t& px : p.pixels()) {
    if ((px >> 24) == 0) px = wall;
  }
  return p;
}

plat::Pixels MakeWall() {
  TileNoise noise(0xA11, 8);
  const int panel = 128;
  Surface out(kWall, kWall);
  out.Shade([&](int x, int y) {
    double u = x / double(kWall), v = y / double(kWall);
    // The ledge of each floor straddles the picture's top edge, and the panels are set off by
    // half a panel across, so the picture's edges run through plain wall and ledge alike.
    int lx = (x + panel / 2) % panel, ly = (y + 6) % kFloor;
    int px = ((x + panel / 2) / panel) % (kWall / panel),
        py = ((y + 6) / kFloor) % (kWall / kFloor);
    if (ly < 10) return Scale(Hex(0x6C7382), 1 + 0.05 * noise.FbmXY(u, v, 64, 8, 2));  // ledge face
    double tone = (HashUnit(static_cast<uint32_t>(px), static_cast<uint32_t>(py), 5) - 0.5) * 0.08;
    double grime = 0.10 * noise.Fbm(u, v, 5);
    double streak = 0.05 * noise.FbmXY(u, v, 128, 4, 2) * (1 - ly / double(kFloor));  // rain
    Colour c = Scale(kWallTone, 1 + tone + grime + streak);
    if (lx == 0 || lx == panel - 1) c = Scale(c, 0.6);  // panel joints
    if (ly < 14) c = Scale(c, 0.7);                     // shadow under the ledge
    return c;
  });
  return out.ToPixels();
}

plat::Pixels MakeWindowBand(int style) {
  Surface out(kBandW, kBandH);
  Rng rng(0xB0ADull + static_cast<uint64_t>(style) * 7919);
  cairo_t* cr = out.cr();
  switch (style) {
    case 1:
      OfficeBand(cr, rng);
      break;
    case 2:
      CurtainBand(cr, rng);
      break;
    case 3:
      ApartmentBand(cr, rng);
      break;
    default:
      NeonBand(cr, rng);
      break;
  }
  return WithWallUnderTransparency(out.ToPixels());
}

}  // namespace pictures
