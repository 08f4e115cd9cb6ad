// The road and what carries and lines it.
//
// The road picture runs along the road one eighth per track segment (its x axis) and spans each
// half of the road once (its y axis): the top row lies at the left edge and at the centre line,
// the bottom row at the centre line and at the right edge. So it tiles both ways, its top and
// bottom edges carry the same edge marking, and a dashed lane line runs along its middle. The
// barrier pictures run four segments per picture along the road and are used upside down on
// the right-hand side, so their rows are symmetric about the middle.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "Pictures.h"
#include "Surface.h"
#include "TileNoise.h"

namespace pictures {
namespace {

constexpr int kTrack = 1024;
constexpr int kSegments = 8;  // track segments along one road picture
const Colour kCyan = Hex(0x2CE6FF);

// Asphalt: fine aggregate over broad patches of wear, dark enough that the game's brightening
// of the road keeps it below the markings.
Colour Asphalt(const TileNoise& noise, double u, double v, double base) {
  double patches = noise.FbmXY(u, v, 4, 4, 3);
  double grain = noise.FbmXY(u, v, 128, 128, 2);
  uint32_t id = 0;
  double stone = noise.Worley(u, v, 160, 160, &id);
  double speck = stone < 0.22 ? ((id >> 4) % 3 == 0 ? 0.12 : -0.06) : 0;
  double g = base * (1 + 0.16 * patches + 0.18 * grain + speck);
  return {g * 0.96, g * 0.98, g * 1.04, 1};
}

// How much paint is left at a point of a marking: mostly whole, worn in places.
double Paint(const TileNoise& noise, double u, double v) {
  return 0.82 + 0.18 * Smooth(-0.4, 0.4, noise.FbmXY(u, v, 32, 32, 2, 0.6));
}

}  // namespace

plat::Pixels MakeTrack() {
  TileNoise noise(0x7EAC, 4);
  const double px = 1.0 / kTrack;
  struct Band {
    double from, to;  // rows as fractions of the picture
    Colour colour;
    bool dashed;
  } bands[] = {
      {0.012, 0.024, kCyan, false},          // guide light along the barrier
      {0.045, 0.062, Hex(0xE9ECEF), false},  // edge line
      {0.938, 0.955, Hex(0xE9ECEF), false}, {0.976, 0.988, kCyan, false},
      {0.492, 0.508, Hex(0xE9ECEF), true},  // lane line
  };
  Surface out(kTrack, kTrack);
  out.Shade([&](int x, int y) {
    double u = (x + 0.5) * px, v = (y + 0.5) * px;
    Colour c = Asphalt(noise, u, v, 0.165);
    double seg = u * kSegments - std::floor(u * kSegments);
    // Joints, two pixels either side of the segment's end, so the tile's own edge sits in one.
    if (seg < 2 * px * kSegments || seg > 1 - 2 * px * kSegments) c = Scale(c, 0.72);
    for (const Band& b : bands) {
      double cover = Smooth(b.from - px, b.from + px, v) * (1 - Smooth(b.to - px, b.to + px, v));
      if (b.dashed) {
        double d = seg;  // dashes cover the middle half of every segment
        cover *= Smooth(0.25 - 2 * px * kSegments, 0.25, d) *
                 (1 - Smooth(0.75, 0.75 + 2 * px * kSegments, d));
      }
      if (cover <= 0) continue;
      c = Mix(c, Scale(b.colour, Paint(noise, u, v)), cover);
    }
    // A faint cyan spill of the guide lights onto the asphalt next to them.
    double spill = std::exp(-std::pow((std::min(v, 1 - v) - 0.018) / 0.03, 2));
    return Add(c, kCyan, 0.08 * spill);
  });
  return out.ToPixels();
}

// The barrier's sloping face: metal panels, one per segment, with a neon strip along the middle.
plat::Pixels MakeBarrierSlope() {
  constexpr int w = 512, h = 256;
  TileNoise noise(0x51DE, 4);
  Surface out(w, h);
  out.Shade([&](int x, int y) {
    double u = (x + 0.5) / w, v = (y + 0.5) / h;
    double mid = std::fabs(v - 0.5) * 2;  // 0 at the middle, 1 at the edges
    Colour c = Mix(Hex(0x5A6272), Hex(0x2C313C), Smooth(0.2, 1.0, mid));
    c = Scale(c, 1 + 0.06 * noise.FbmXY(u, v, 16, 64, 2) + 0.05 * noise.FbmXY(u, v, 4, 4, 3));
    int fx = x % (w / 4);
    if (fx < 3 || fx > w / 4 - 3) c = Scale(c, 0.55);  // panel joints
    double strip = 1 - Smooth(0.07, 0.1, mid);
    double core = 1 - Smooth(0.02, 0.04, mid);
    c = Mix(c, Mix(kCyan, Hex(0xE8FDFF), core), strip);
    double halo = std::exp(-std::pow(mid / 0.22, 2));
    c = Add(c, kCyan, 0.25 * halo * (1 - strip));
    // Rivet rows near both edges.
    double rx = std::fmod(x + 16.0, 32.0) - 16, ry = std::fabs(std::fabs(y - h / 2.0) - h * 0.36);
    if (rx * rx + ry * ry < 9) c = Scale(c, 1.45);
    return c;
  });
  return out.ToPixels();
}

// The barrier's flat top: tread plate with a marker light in every segment.
plat::Pixels MakeBarrierTop() {
  constexpr int w = 512, h = 256;
  TileNoise noise(0x70B, 4);
  Surface out(w, h);
  out.Shade([&](int x, int y) {
    double u = (x + 0.5) / w, v = (y + 0.5) / h;
    Colour c = Scale(Hex(0x3B404A), 1 + 0.08 * noise.FbmXY(u, v, 8, 4, 3));
    // Raised diamonds of the tread plate, in alternating directions.
    int cx = x / 16, cy = y / 16;
    double fx = (x % 16) - 7.5, fy = (y % 16) - 7.5;
    bool slant = ((cx + cy) & 1) == 0;
    double along = slant ? (fx + fy) : (fx - fy), across = slant ? (fx - fy) : (fx + fy);
    if (std::fabs(along) < 7 && std::fabs(across) < 1.6) c = Scale(c, along < 0 ? 1.35 : 0.8);
    double edge = std::min(v, 1 - v);
    if (edge < 0.05) c = Mix(c, Hex(0xD7DCE2), 1 - Smooth(0.035, 0.05, edge));
    return c;
  });
  cairo_t* cr = out.cr();
  for (int i = 0; i < 4; ++i) {
    double x = i * (w / 4.0) + w / 8.0, y = h / 2.0;
    cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, 0, x, y, 52);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0.72, 0.3, 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1.0, 0.72, 0.3, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    SetSource(cr, Hex(0x22252B));
    cairo_rectangle(cr, x - 22, y - 12, 44, 24);
    cairo_fill(cr);
    SetSource(cr, Hex(0xFFC46B));
    cairo_rectangle(cr, x - 17, y - 7, 34, 14);
    cairo_fill(cr);
    SetSource(cr, Hex(0xFFF1D6));
    cairo_rectangle(cr, x - 12, y - 3, 24, 5);
    cairo_fill(cr);
  }
  return out.ToPixels();
}

// Concrete: isotropic, because the road body's walls take it turned a quarter.
plat::Pixels MakeConcrete() {
  constexpr int w = 256, h = 128;
  TileNoise noise(0xC0C, 2);
  Surface out(w, h);
  out.Shade([&](int x, int y) {
    double u = (x + 0.5) / w, v = (y + 0.5) / h;
    double broad = noise.FbmXY(u, v, 4, 2, 3);
    double fine = noise.FbmXY(u, v, 64, 32, 2);
    double pore = noise.Worley(u, v, 48, 24);
    double g = 0.42 * (1 + 0.12 * broad + 0.08 * fine - (pore < 0.12 ? 0.18 : 0));
    return Colour{g * 0.96, g, g * 1.06, 1};
  });
  return out.ToPixels();
}

// The support under the road: board-marked concrete with a cyan light strip up its middle.
plat::Pixels MakeSupport() {
  constexpr int w = 256, h = 128;
  TileNoise noise(0x5A9, 2);
  Surface out(w, h);
  out.Shade([&](int x, int y) {
    double u = (x + 0.5) / w, v = (y + 0.5) / h;
    double g = 0.46 * (1 + 0.1 * noise.FbmXY(u, v, 4, 2, 3) + 0.07 * noise.FbmXY(u, v, 4, 64, 2));
    Colour c{g, g * 1.01, g * 1.04, 1};
    if (y % 32 < 2) c = Scale(c, 0.8);              // board joints
    c = Scale(c, 1 - 0.35 * Smooth(0.75, 1.0, v));  // dirt near the ground
    double mid = std::fabs(u - 0.5);
    if (mid < 0.018)
      c = Mix(kCyan, Hex(0xE8FDFF), 1 - Smooth(0, 0.012, mid));
    else
      c = Add(c, kCyan, 0.3 * std::exp(-std::pow(mid / 0.06, 2)));
    return c;
  });
  return out.ToPixels();
}

// The gate over the road: gunmetal with a lit border and a magenta band, which reads on every
// face of posts and beam however the face stretches it.
plat::Pixels MakeGate() {
  constexpr int w = 256, h = 128;
  TileNoise noise(0x6A7E, 2);
  Surface out(w, h);
  out.Shade([&](int x, int y) {
    double u = (x + 0.5) / w, v = (y + 0.5) / h;
    double brushed = noise.FbmXY(u, v, 2, 64, 2);
    Colour c = Scale(Hex(0x2A2F3A), 1 + 0.1 * brushed + 0.25 * (0.5 - v));
    double ex = std::min(x + 0.5, w - x - 0.5), ey = std::min(y + 0.5, h - y - 0.5);
    double edge = std::min(ex, ey * 2);  // the border looks even once stretched
    if (edge > 8 && edge < 14)
      c = Mix(kCyan, Hex(0xE8FDFF), edge > 10 && edge < 12 ? 0.6 : 0.0);
    else if (edge >= 14 && edge < 26)
      c = Add(c, kCyan, 0.25 * (1 - (edge - 14) / 12));
    else if (edge <= 8)
      c = Add(c, kCyan, 0.15 * (edge / 8));
    double band = std::fabs(v - 0.5);
    if (band < 0.08 && edge > 26) c = Mix(c, Hex(0xFF3BC8), 1 - Smooth(0.05, 0.08, band));
    return c;
  });
  return out.ToPixels();
}

}  // namespace pictures
