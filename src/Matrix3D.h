#pragma once
// A 3D placement: sixteen numbers stored column by column. m[0..3] is the x axis column, m[4..7]
// the y axis, m[8..11] the z axis and m[12..15] the position (x, y, z, 1 for a rigid placement).
// A point p becomes x' = m0·x + m4·y + m8·z + m12, y' = m1·x + m5·y + m9·z + m13 and
// z' = m2·x + m6·y + m10·z + m14; the fourth row is carried along but never divided by.
// A new matrix is the identity.

#include <array>
#include <cstddef>

struct Matrix3D {
  std::array<double, 16> m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  double& operator[](size_t i) { return m[i]; }
  double operator[](size_t i) const { return m[i]; }

  bool operator==(const Matrix3D&) const = default;
};
