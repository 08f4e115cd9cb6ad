// Tree crowns and trunks.
//
// A crown is drawn on a disc whose texture coordinates follow the circle inscribed in the
// picture, in an atlas without alpha: the foliage fills that whole circle, and the corners
// outside it carry the crown's own dark colour so filtering at the rim never pulls in a foreign
// colour. The pictures are therefore fully opaque.
#include <cairo.h>

#include <cmath>

#include "Pictures.h"
#include "Rng.h"
#include "Surface.h"
#include "TileNoise.h"

namespace pictures {
namespace {

constexpr int kCrown = 256;

struct CrownStyle {
  Colour shadow, mid, light, accent;
  double accentChance;
  double blob;  // size of the leaf clusters
};

CrownStyle Style(int kind) {
  switch (kind) {
    case 1:
      return {Hex(0x14361C), Hex(0x2C6A30), Hex(0x5FA044), Hex(0x8CC85A), 0.08, 15};
    case 2:
      return {Hex(0x4A2044), Hex(0xB0557F), Hex(0xE58FB4), Hex(0xFFD4E6), 0.2, 12};
    default:
      return {Hex(0x0F2A22), Hex(0x1F5140), Hex(0x3B7D5A), Hex(0x5EA07A), 0.05, 18};
  }
}

// Clusters of leaves inside the circle, from the back (dark, low) to the front (lit from above).
void DrawCrown(cairo_t* cr, const CrownStyle& s, Rng& rng) {
  const double c = kCrown / 2.0, r = kCrown / 2.0;
  SetSource(cr, s.shadow);
  cairo_paint(cr);
  for (int layer = 0; layer < 4; ++layer) {
    const int count = 90 + layer * 40;
    for (int i = 0; i < count; ++i) {
      double a = rng.Range(0, 2 * M_PI), d = std::sqrt(rng.Unit()) * r * (1.0 - layer * 0.1);
      double x = c + std::cos(a) * d, y = c + std::sin(a) * d;
      double size = s.blob * rng.Range(0.7, 1.3) * (1.0 - layer * 0.12);
      // Light from above and a little to the left.
      double lit = Clamp01(0.5 - (y - c) / (2 * r) - (x - c) / (5 * r) + layer * 0.12);
      Colour col = lit < 0.5 ? Mix(s.shadow, s.mid, lit * 2) : Mix(s.mid, s.light, (lit - 0.5) * 2);
      col = Scale(col, rng.Range(0.9, 1.08));
      if (layer == 3 && rng.Chance(s.accentChance)) col = s.accent;
      // A cluster: a handful of leaves around its centre, the lighter ones on top.
      for (int k = 0; k < 7; ++k) {
        double la = rng.Range(0, 2 * M_PI), ld = rng.Range(0, size * 0.8);
        double lx = x + std::cos(la) * ld, ly = y + std::sin(la) * ld;
        Colour leaf = Mix(col, k < 4 ? s.shadow : s.light, k < 4 ? 0.15 : 0.2 * (k - 3));
        cairo_save(cr);
        cairo_translate(cr, lx, ly);
        cairo_rotate(cr, rng.Range(0, M_PI));
        cairo_scale(cr, size * 0.55, size * 0.3);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        SetSource(cr, leaf);
        cairo_fill(cr);
      }
    }
  }
  // Shade towards the rim so the crown reads round.
  cairo_pattern_t* rim = cairo_pattern_create_radial(c, c * 0.85, r * 0.45, c, c, r);
  cairo_pattern_add_color_stop_rgba(rim, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(rim, 1, s.shadow.r * 0.5, s.shadow.g * 0.5, s.shadow.b * 0.5,
                                    0.55);
  cairo_set_source(cr, rim);
  cairo_paint(cr);
  cairo_pattern_destroy(rim);
}

}  // namespace

plat::Pixels MakeTreeCrown(int kind) {
  Surface out(kCrown, kCrown);
  Rng rng(0x7EE0ull + static_cast<uint64_t>(kind) * 104729);
  DrawCrown(out.cr(), Style(kind), rng);
  // Outside the circle: the crown's shadow colour, opaque.
  const Colour outside = Style(kind).shadow;
  out.Modify([&](int x, int y, Colour p) {
    double dx = x + 0.5 - kCrown / 2.0, dy = y + 0.5 - kCrown / 2.0;
    double d = std::sqrt(dx * dx + dy * dy) - kCrown / 2.0;
    return WithAlpha(Mix(p, outside, Smooth(-1, 1, d)), 1);
  });
  return out.ToPixels();
}

// Bark running up the trunk: ridged dark brown, or the pale bark of a birch with dark marks.
plat::Pixels MakeTrunk(int kind) {
  constexpr int w = 128, h = 256;
  TileNoise noise(0xB4C + static_cast<uint32_t>(kind), 2);
  Surface out(w, h);
  out.Shade([&](int x, int y) {
    double u = (x + 0.5) / w, v = (y + 0.5) / h;
    double ridges = noise.FbmXY(u, v, 12, 3, 3, 0.55);
    double round = 0.65 + 0.35 * std::sin(M_PI * u);  // darker at the sides of the trunk
    if (kind == 1) {
      Colour c = Mix(Hex(0x2A1D14), Hex(0x6A4C34), Smooth(-0.4, 0.5, ridges));
      return Scale(c, round);
    }
    double marks = noise.FbmXY(u, v, 2, 24, 3, 0.6);
    Colour c = Mix(Hex(0xD9D6CC), Hex(0x9D9990), Smooth(-0.3, 0.4, ridges));
    if (marks > 0.32) c = Mix(c, Hex(0x26231F), Smooth(0.32, 0.4, marks));
    return Scale(c, round);
  });
  return out.ToPixels();
}

}  // namespace pictures
