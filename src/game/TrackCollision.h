#pragma once
// Collision quads as the simulation reads them: 66 bytes each, in the block's byte order (big-
// endian in the world data): type (16-bit, 0), bounding radius, centre, then the four corners,
// 32-bit floats. A quad stands for the triangles (p1, p2, p3) and (p3, p2, p4).

#include <cstddef>

#include "Vector3D.h"
#include "plat/Bytes.h"

class TrackCollision {
 public:
  static constexpr size_t kRecordBytes = 66;

  // Appends the quad at the block's position: centre = the mean of the corners, radius = the
  // largest distance of a corner from it.
  static void AddColDat(plat::Bytes& block, int type, const Vector3D& p1, const Vector3D& p2,
                        const Vector3D& p3, const Vector3D& p4);
};
