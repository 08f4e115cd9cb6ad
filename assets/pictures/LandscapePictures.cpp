// Sky and ground.
//
// The sky dome takes the top half of the sky picture: its top row is the zenith, its middle row
// the horizon, and its x axis runs once around the horizon, so the picture wraps left to right.
// A pixel there covers twice as much sky across as down at the horizon (and less towards the
// zenith), so round things are drawn narrower by that factor. The ground picture tiles both ways.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "Pictures.h"
#include "Rng.h"
#include "Surface.h"
#include "TileNoise.h"

namespace pictures {
namespace {

constexpr int kSky = 1024;
constexpr double kHorizonRow = kSky / 2.0;

// Height above the horizon in degrees of a row of the sky picture.
double Elevation(double y) { return 90.0 - 180.0 * y / kSky; }

// The width a round spot of height 1 needs at row y, on the dome.
double Narrowing(double y) {
  double fromZenith = (90.0 - Elevation(y)) * M_PI / 180;
  return 0.5 / std::max(std::sin(fromZenith), 0.08);
}

Colour SkyColour(const TileNoise& noise, double u, double y) {
  static const Stop stops[] = {{-10, Hex(0x120A22)}, {0, Hex(0x9C3F7E)},  {2.5, Hex(0x6B2A78)},
                               {8, Hex(0x3A1C68)},   {20, Hex(0x1C1548)}, {45, Hex(0x0C1034)},
                               {90, Hex(0x04071A)}};
  double e = Elevation(y);
  Colour c = Ramp(stops, e);
  // Thin bands of cloud low over the city, lit from below.
  if (e > -2 && e < 30) {
    double n = noise.FbmXY(u, y / kSky, 6, 12, 4);
    double wisps = Smooth(0.05, 0.45, n) * Smooth(-2, 3, e) * (1 - Smooth(10, 30, e));
    c = Mix(c, Mix(Hex(0xC45A8E), Hex(0x3A2A6A), Smooth(0, 18, e)), 0.55 * wisps);
  }
  return c;
}

void DrawStars(cairo_t* cr) {
  Rng rng(0x57A25);
  for (int i = 0; i < 900; ++i) {
    double x = rng.Range(0, kSky), y = rng.Range(0, kHorizonRow);
    double e = Elevation(y);
    double a = Smooth(12, 35, e) * (1 - Smooth(84, 88, e)) * rng.Range(0.3, 1.0);
    double r = rng.Chance(0.06) ? 1.6 : rng.Range(0.7, 1.1);
    if (a <= 0.02) continue;
    SetSource(cr, rng.Chance(0.25) ? Hex(0xCDE6FF) : Hex(0xFFFFFF), a);
    for (double dx : {-double(kSky), 0.0, double(kSky)}) {
      cairo_save(cr);
      cairo_translate(cr, x + dx, y);
      cairo_scale(cr, Narrowing(y), 1);
      cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
      cairo_restore(cr);
      cairo_fill(cr);
    }
  }
}

void DrawMoon(cairo_t* cr) {
  const double x = 700, y = kSky * (90 - 32) / 180.0, r = 14;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, Narrowing(y), 1);
  cairo_pattern_t* halo = cairo_pattern_create_radial(0, 0, r, 0, 0, r * 6);
  cairo_pattern_add_color_stop_rgba(halo, 0, 0.75, 0.8, 1.0, 0.35);
  cairo_pattern_add_color_stop_rgba(halo, 1, 0.75, 0.8, 1.0, 0);
  cairo_set_source(cr, halo);
  cairo_arc(cr, 0, 0, r * 6, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(halo);
  SetSource(cr, Hex(0xF2F0E6));
  cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
  cairo_fill(cr);
  SetSource(cr, Hex(0xC9C6BC));
  cairo_arc(cr, -4, -3, 3.5, 0, 2 * M_PI);
  cairo_arc(cr, 5, 4, 2.5, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_restore(cr);
}

// A far city all around the horizon: dark blocks with a few lit windows and red beacons on
// the tallest. Drawn at three shifts so the blocks crossing the picture's sides wrap.
void DrawFarCity(cairo_t* cr) {
  Rng rng(0xC17E);
  double x = 0;
  while (x < kSky) {
    double w = rng.Range(6, 22);
    double tall = rng.Chance(0.12) ? rng.Range(24, 44) : rng.Range(6, 22);
    double y = kHorizonRow - tall;
    Colour body = Mix(Hex(0x1A0E2E), Hex(0x2A1442), rng.Range(0, 1));
    uint64_t seed = rng.Next();
    for (double dx : {-double(kSky), 0.0, double(kSky)}) {
      SetSource(cr, body);
      cairo_rectangle(cr, x + dx, y, w, tall + 8);
      cairo_fill(cr);
      Rng lights(seed);
      for (double wy = y + 3; wy < kHorizonRow - 1; wy += 3) {
        for (double wx = x + 1.5; wx < x + w - 1.5; wx += 2.5) {
          if (!lights.Chance(0.12)) continue;
          SetSource(cr, lights.Chance(0.6) ? Hex(0xFFC47A) : Hex(0x9FEFFF), lights.Range(0.4, 0.9));
          cairo_rectangle(cr, wx + dx, wy, 1, 1.2);
          cairo_fill(cr);
        }
      }
      if (tall > 30) {
        SetSource(cr, Hex(0xFF3B3B));
        cairo_rectangle(cr, x + dx + w / 2 - 0.75, y - 2, 1.5, 1.5);
        cairo_fill(cr);
      }
    }
    x += w + rng.Range(0, 3);
  }
  // Haze over the lower part of the city.
  cairo_pattern_t* haze = cairo_pattern_create_linear(0, kHorizonRow - 40, 0, kHorizonRow);
  cairo_pattern_add_color_stop_rgba(haze, 0, 0.6, 0.25, 0.5, 0);
  cairo_pattern_add_color_stop_rgba(haze, 1, 0.6, 0.25, 0.5, 0.45);
  cairo_set_source(cr, haze);
  cairo_rectangle(cr, 0, kHorizonRow - 40, kSky, 40);
  cairo_fill(cr);
  cairo_pattern_destroy(haze);
  // Below the horizon nothing is seen; fill it with the city's dark so filtering finds no edge.
  SetSource(cr, Hex(0x1A0E2E));
  cairo_rectangle(cr, 0, kHorizonRow + 6, kSky, kSky - kHorizonRow);
  cairo_fill(cr);
}

}  // namespace

plat::Pixels MakeSky() {
  TileNoise noise(0x5C1, 4);
  Surface out(kSky, kSky);
  out.Shade([&](int x, int y) { return SkyColour(noise, (x + 0.5) / kSky, y + 0.5); });
  cairo_t* cr = out.cr();
  DrawStars(cr);
  DrawMoon(cr);
  DrawFarCity(cr);
  return out.ToPixels();
}

// Night grass: dark green with broad patches of lighter and drier growth and a fine blade grain.
plat::Pixels MakeGrass() {
  constexpr int side = 1024;
  TileNoise noise(0x6A55, 4);
  Surface out(side, side);
  out.Shade([&](int x, int y) {
    double u = (x + 0.5) / side, v = (y + 0.5) / side;
    double broad = noise.Fbm(u, v, 4);
    double dry = Smooth(0.15, 0.55, noise.FbmXY(u, v, 3, 3, 3, 0.6));
    double blades = noise.FbmXY(u, v, 256, 256, 1);
    Colour c = Mix(Hex(0x1E4A26), Hex(0x3E5A2A), dry);
    c = Scale(c, 1 + 0.22 * broad + 0.12 * blades);
    return c;
  });
  return out.ToPixels();
}

}  // namespace pictures
