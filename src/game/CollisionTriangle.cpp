#include "game/CollisionTriangle.h"

#include <cmath>

#include "KH.h"

void CollisionTriangle::Set(const Vector3D& p1, const Vector3D& p2, const Vector3D& p3) {
  KH::GetTriangleNormal(p1, p2, p3, N);
  // The unit helper gives (0, 0, 0) for a cross product of zero or NaN length.
  HasNormal = N.x != 0 || N.y != 0 || N.z != 0;
  const Vector3D* edges[3][2] = {{&p1, &p2}, {&p2, &p3}, {&p3, &p1}};
  for (size_t i = 0; i < 3; ++i) {
    Vector3D d;
    KH::GetVecDiff(*edges[i][0], *edges[i][1], d);
    EdgeLength[i] = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    EdgeUnit[i] = KH::GetNormalVector(d);
  }
}
