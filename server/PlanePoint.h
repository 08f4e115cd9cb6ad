#pragma once
// A point or direction on the ground plane (x, z) of the track square, in track units.

#include <cmath>

namespace gameserver {

struct PlanePoint {
  double x = 0;
  double z = 0;

  PlanePoint operator+(PlanePoint o) const { return {x + o.x, z + o.z}; }
  PlanePoint operator-(PlanePoint o) const { return {x - o.x, z - o.z}; }
  PlanePoint operator*(double f) const { return {x * f, z * f}; }
  double dot(PlanePoint o) const { return x * o.x + z * o.z; }
  // Positive when `o` turns counter-clockwise from this (x to the right, z up).
  double cross(PlanePoint o) const { return x * o.z - z * o.x; }
  double length() const { return std::hypot(x, z); }
  PlanePoint unit() const { return *this * (1.0 / length()); }
  // This turned a quarter counter-clockwise.
  PlanePoint left() const { return {-z, x}; }
};

}  // namespace gameserver
