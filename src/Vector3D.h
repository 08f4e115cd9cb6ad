#pragma once
// A 3D vector of the world: x, y, z and a fourth component w that only the matrix position helpers
// of KH touch. Lengths, dot products and normalisation use x, y and z only. The arithmetic lives in
// KH so that the per-step simulation code reads the same everywhere and allocates nothing.

struct Vector3D {
  double x = 0;
  double y = 0;
  double z = 0;
  double w = 0;

  Vector3D() = default;
  Vector3D(double x_, double y_, double z_, double w_ = 0) : x(x_), y(y_), z(z_), w(w_) {}

  bool operator==(const Vector3D&) const = default;
};
