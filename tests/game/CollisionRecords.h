#pragma once
// Collision records written as the track world writes them, for the collision tests and the
// collision benchmark.

#include <algorithm>
#include <array>
#include <cmath>

#include "Vector3D.h"
#include "plat/Bytes.h"

namespace physics_test {

using Quad = std::array<Vector3D, 4>;

// A record with the given bounding sphere (the generators' own numbers, or a hostile one).
inline void WriteRecord(plat::Bytes& out, double radius, const Vector3D& centre, const Quad& q) {
  out.writeInt16(0);
  out.writeFloat32(radius);
  out.writeFloat32(centre.x);
  out.writeFloat32(centre.y);
  out.writeFloat32(centre.z);
  for (const Vector3D& p : q) {
    out.writeFloat32(p.x);
    out.writeFloat32(p.y);
    out.writeFloat32(p.z);
  }
}

// The track world's record: centre the mean of the corners, radius the farthest corner.
inline void WriteQuad(plat::Bytes& out, const Quad& q) {
  Vector3D c;
  for (const Vector3D& p : q) {
    c.x += p.x / 4;
    c.y += p.y / 4;
    c.z += p.z / 4;
  }
  double radius = 0;
  for (const Vector3D& p : q) {
    radius = std::max(radius, std::hypot(p.x - c.x, p.y - c.y, p.z - c.z));
  }
  WriteRecord(out, radius, c, q);
}

}  // namespace physics_test
