#pragma once
// One triangle of the sphere tests with what they derive from its corners alone: the unit normal
// of (p2 - p1) x (p3 - p1), and each edge's length and unit direction (p1 to p2, p2 to p3, p3 to
// p1). The road's triangles never move, so their values are worked out once when the records are
// decoded; a placed (bus) triangle gets them when it is placed. A triangle of zero area has no
// normal and touches nothing.

#include <array>

#include "Vector3D.h"

struct CollisionTriangle {
  Vector3D N;
  bool HasNormal = false;
  std::array<double, 3> EdgeLength{};
  std::array<Vector3D, 3> EdgeUnit;

  void Set(const Vector3D& p1, const Vector3D& p2, const Vector3D& p3);
};
