// Overlays of the side walls: solar panels, a vertical garden and a glass lift shaft, each a
// transparent 1024-pixel picture laid over the plain wall. Side walls stack level on level, so
// every overlay repeats exactly from its bottom edge to its top edge.
#include <cairo.h>

#include <cmath>

#include "Pictures.h"
#include "Rng.h"
#include "Surface.h"
#include "WallLayers.h"

namespace pictures {
namespace {

constexpr int kSide = 1024, kFloor = 128;

// One panel: blue cells behind a silver grid and frame, with a sky reflection across it.
void SolarPanel(cairo_t* cr, double x, double y, double w, double h) {
  cairo_pattern_t* cells = cairo_pattern_create_linear(x, y, x + w * 0.4, y + h);
  cairo_pattern_add_color_stop_rgb(cells, 0, 0.16, 0.24, 0.5);
  cairo_pattern_add_color_stop_rgb(cells, 0.55, 0.07, 0.1, 0.27);
  cairo_pattern_add_color_stop_rgb(cells, 1, 0.1, 0.16, 0.36);
  cairo_set_source(cr, cells);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_pattern_destroy(cells);
  SetSource(cr, Hex(0x8FA4C8), 0.55);
  const int across = 6, down = 4;
  for (int i = 1; i < across; ++i) cairo_rectangle(cr, x + w * i / across - 0.75, y, 1.5, h);
  for (int j = 1; j < down; ++j) cairo_rectangle(cr, x, y + h * j / down - 0.75, w, 1.5);
  cairo_fill(cr);
  SetSource(cr, Hex(0xC8D0DC));
  cairo_set_line_width(cr, 3);
  cairo_rectangle(cr, x + 1.5, y + 1.5, w - 3, h - 3);
  cairo_stroke(cr);
}

// One leaf: a pointed oval turned by `angle`, with a lighter half towards the light above.
void Leaf(cairo_t* cr, double x, double y, double size, double angle, const Colour& c) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  cairo_move_to(cr, -size, 0);
  cairo_curve_to(cr, -size * 0.4, -size * 0.55, size * 0.4, -size * 0.55, size, 0);
  cairo_curve_to(cr, size * 0.4, size * 0.55, -size * 0.4, size * 0.55, -size, 0);
  SetSource(cr, c);
  cairo_fill(cr);
  cairo_move_to(cr, -size, 0);
  cairo_curve_to(cr, -size * 0.4, -size * 0.55, size * 0.4, -size * 0.55, size, 0);
  cairo_close_path(cr);
  SetSource(cr, Mix(c, Hex(0xD8F5A0), 0.18));
  cairo_fill(cr);
  cairo_restore(cr);
}

// The garden's foliage: layers of leaves from dark (deep inside) to light (in front), a few
// flowers, all drawn again one picture height up and down so the top and bottom edges meet.
void Foliage(cairo_t* cr, double left, double right) {
  const Colour layers[] = {Hex(0x163D24), Hex(0x23603A), Hex(0x2F7A3A), Hex(0x468E3A),
                           Hex(0x5E9C44)};
  Rng rng(0x6A4D);
  // Hard edges: the picture is halved on its way into the atlas, which smooths them, and flat
  // colours keep the file small.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // A dark mat of growth behind the leaves, with ragged sides, so no wall shows inside it.
  SetSource(cr, layers[0]);
  for (double y = 0; y < kSide; y += 24) {
    double l = left + 14 + rng.Range(-8, 8), r = right - 14 + rng.Range(-8, 8);
    cairo_rectangle(cr, l, y, r - l, 24);
  }
  cairo_fill(cr);
  for (int layer = 0; layer < 5; ++layer) {
    const int count = layer == 0 ? 260 : 380;
    const double inset = 10 + layer * 6;
    for (int i = 0; i < count; ++i) {
      double x = rng.Range(left + inset, right - inset), y = rng.Range(0, kSide);
      double size = rng.Range(18, 30) * (layer == 0 ? 1.5 : 1.0);
      double angle = rng.Range(-2.4, -0.7) + (rng.Chance(0.5) ? 0 : M_PI + 3.1);
      const Colour& c = layers[layer];
      for (double dy : {-double(kSide), 0.0, double(kSide)}) Leaf(cr, x, y + dy, size, angle, c);
    }
  }
  const Colour blooms[] = {Hex(0xE86FA0), Hex(0xF2D35B), Hex(0xF4F0E8)};
  for (int i = 0; i < 60; ++i) {
    double x = rng.Range(left + 40, right - 40), y = rng.Range(0, kSide);
    Colour c = blooms[rng.Below(3)];
    for (double dy : {-double(kSide), 0.0, double(kSide)}) {
      SetSource(cr, c);
      cairo_arc(cr, x, y + dy, rng.Range(5, 8), 0, 2 * M_PI);
      cairo_fill(cr);
    }
  }
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

}  // namespace

plat::Pixels MakeSolarPanels() {
  Surface out(kSide, kSide);
  cairo_t* cr = out.cr();
  for (int f = 0; f < kSide / kFloor; ++f) {
    double y = f * kFloor + 22;
    // The rail the row hangs from, with a bracket under every panel.
    SetSource(cr, Hex(0x5E6672));
    cairo_rectangle(cr, 60, y + 86, kSide - 120, 6);
    cairo_fill(cr);
    for (int i = 0; i < 7; ++i) {
      double x = 64 + i * 130;
      SetSource(cr, Hex(0x434A55));
      cairo_rectangle(cr, x + 56, y + 80, 10, 14);
      cairo_fill(cr);
      SolarPanel(cr, x, y, 122, 80);
    }
  }
  return WithWallUnderTransparency(out.ToPixels());
}

plat::Pixels MakeVegetationWall() {
  const double left = 90, right = kSide - 90;
  Surface out(kSide, kSide);
  cairo_t* cr = out.cr();
  Foliage(cr, left, right);
  // Planter ledges every two floors, each with a warm uplight.
  for (int f = 0; f < kSide / (2 * kFloor); ++f) {
    double y = f * 2 * kFloor + 120;
    SetSource(cr, Hex(0x6B5A4A));
    cairo_rectangle(cr, left - 10, y, right - left + 20, 10);
    cairo_fill(cr);
    SetSource(cr, Hex(0x9A8672));
    cairo_rectangle(cr, left - 10, y, right - left + 20, 2);
    cairo_fill(cr);
    for (double x = left + 60; x < right; x += 140) {
      cairo_pattern_t* light = cairo_pattern_create_radial(x, y, 0, x, y, 60);
      cairo_pattern_add_color_stop_rgba(light, 0, 1.0, 0.85, 0.5, 0.45);
      cairo_pattern_add_color_stop_rgba(light, 1, 1.0, 0.85, 0.5, 0);
      cairo_set_source(cr, light);
      cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
      cairo_arc(cr, x, y, 60, M_PI, 2 * M_PI);
      cairo_fill(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      cairo_pattern_destroy(light);
    }
  }
  return WithWallUnderTransparency(out.ToPixels());
}

plat::Pixels MakeElevator() {
  const double x0 = 392, x1 = 632;  // the shaft
  Surface out(kSide, kSide);
  cairo_t* cr = out.cr();
  // Glass.
  cairo_pattern_t* glass = cairo_pattern_create_linear(x0, 0, x1, 0);
  cairo_pattern_add_color_stop_rgba(glass, 0, 0.35, 0.75, 0.85, 0.55);
  cairo_pattern_add_color_stop_rgba(glass, 0.5, 0.12, 0.35, 0.45, 0.45);
  cairo_pattern_add_color_stop_rgba(glass, 1, 0.3, 0.65, 0.8, 0.55);
  cairo_set_source(cr, glass);
  cairo_rectangle(cr, x0, 0, x1 - x0, kSide);
  cairo_fill(cr);
  cairo_pattern_destroy(glass);
  // The car, lit from inside, on its cables.
  const double carTop = 360, carH = 200;
  SetSource(cr, Hex(0x20252C));
  cairo_rectangle(cr, (x0 + x1) / 2 - 3, 0, 2, carTop);
  cairo_rectangle(cr, (x0 + x1) / 2 + 1, 0, 2, carTop);
  cairo_fill(cr);
  cairo_pattern_t* car = cairo_pattern_create_linear(0, carTop, 0, carTop + carH);
  cairo_pattern_add_color_stop_rgb(car, 0, 1.0, 0.92, 0.74);
  cairo_pattern_add_color_stop_rgb(car, 1, 0.85, 0.62, 0.35);
  cairo_set_source(cr, car);
  cairo_rectangle(cr, x0 + 24, carTop, x1 - x0 - 48, carH);
  cairo_fill(cr);
  cairo_pattern_destroy(car);
  SetSource(cr, Hex(0x3A3F48));
  cairo_set_line_width(cr, 8);
  cairo_rectangle(cr, x0 + 28, carTop + 4, x1 - x0 - 56, carH - 8);
  cairo_stroke(cr);
  SetSource(cr, Hex(0x3A3F48));
  cairo_rectangle(cr, x0 + 24, carTop + carH * 0.62, x1 - x0 - 48, 5);  // hand rail
  cairo_fill(cr);
  // Steel: two columns, a beam at every floor and cross bracing every two floors.
  SetSource(cr, Hex(0xA9B2BE));
  cairo_rectangle(cr, x0 - 14, 0, 18, kSide);
  cairo_rectangle(cr, x1 - 4, 0, 18, kSide);
  for (int f = 0; f <= kSide / kFloor; ++f) cairo_rectangle(cr, x0, f * kFloor - 4, x1 - x0, 8);
  cairo_fill(cr);
  cairo_set_line_width(cr, 4);
  SetSource(cr, Hex(0x8B95A3), 0.85);
  for (int f = 0; f < kSide / (2 * kFloor); ++f) {
    double y = f * 2 * kFloor;
    cairo_move_to(cr, x0, y);
    cairo_line_to(cr, x1, y + 2 * kFloor);
    cairo_move_to(cr, x1, y);
    cairo_line_to(cr, x0, y + 2 * kFloor);
  }
  cairo_stroke(cr);
  // Cyan guide lights along both columns.
  SetSource(cr, Hex(0x2CE6FF));
  for (double y = 16; y < kSide; y += 32) {
    cairo_rectangle(cr, x0 - 8, y, 6, 10);
    cairo_rectangle(cr, x1 + 2, y, 6, 10);
  }
  cairo_fill(cr);
  return WithWallUnderTransparency(out.ToPixels());
}

}  // namespace pictures
