#pragma once
// Colour values and the small arithmetic the picture generators share. Colours are straight
// (not premultiplied) sRGB components in 0..1.

#include <algorithm>
#include <cmath>
#include <cstdint>

typedef struct _cairo cairo_t;

namespace pictures {

struct Colour {
  double r = 0, g = 0, b = 0, a = 1;
};

constexpr Colour Hex(uint32_t rgb, double alpha = 1) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

inline double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline double Lerp(double a, double b, double t) { return a + (b - a) * t; }
inline double Smooth(double e0, double e1, double x) {
  double t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

inline Colour Mix(const Colour& a, const Colour& b, double t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
inline Colour Scale(const Colour& c, double k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Colour Add(const Colour& c, const Colour& d, double k = 1) {
  return {c.r + d.r * k, c.g + d.g * k, c.b + d.b * k, c.a};
}
inline Colour WithAlpha(const Colour& c, double a) { return {c.r, c.g, c.b, a}; }

// One 8-bit channel from 0..1; NaN and values out of range are held at the ends (a float-to-int
// conversion out of range is undefined, and the sanitizer builds stop on it).
inline uint32_t Channel(double v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<uint32_t>(v * 255.0 + 0.5);
}

// A multi-stop gradient lookup: stops sorted by position.
struct Stop {
  double at;
  Colour colour;
};
template <size_t N>
Colour Ramp(const Stop (&stops)[N], double t) {
  if (t <= stops[0].at) return stops[0].colour;
  for (size_t i = 1; i < N; ++i) {
    if (t <= stops[i].at) {
      double f = (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
      return Mix(stops[i - 1].colour, stops[i].colour, f);
    }
  }
  return stops[N - 1].colour;
}

void SetSource(cairo_t* cr, const Colour& c);
void SetSource(cairo_t* cr, const Colour& c, double alpha);

}  // namespace pictures
