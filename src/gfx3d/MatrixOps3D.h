#pragma once
// The 4x4 arithmetic of the 3D layer that the helper class does not offer: products over all four
// rows (the projection needs the fourth) and the full inverse. Matrices are column by column.

#include "Matrix3D.h"

class MatrixOps3D {
 public:
  // out = a x b (b acts first); out may be a or b.
  static void Multiply(const Matrix3D& a, const Matrix3D& b, Matrix3D& out);
  // out = inverse of m; answers false (out unchanged) for a singular matrix. out may be m.
  static bool Invert(const Matrix3D& m, Matrix3D& out);
  // (x, y, z, 1) through all four rows, without division by w.
  static void Transform4(const Matrix3D& m, double x, double y, double z, double out[4]);
};
