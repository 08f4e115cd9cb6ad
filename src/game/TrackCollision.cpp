/*
 * Writes one collision quad into a block with its bounding sphere worked out from the corners. The
 * fields add up to 2 + 4 + 5 x 12 = 66 bytes, so their order and widths must stay as the record
 * layout has them.
 */
#include "game/TrackCollision.h"

#include <algorithm>

#include "KH.h"

void TrackCollision::AddColDat(plat::Bytes& block, int type, const Vector3D& p1,
                               const Vector3D& p2, const Vector3D& p3, const Vector3D& p4) {
  const Vector3D centre{(p1.x + p2.x + p3.x + p4.x) / 4, (p1.y + p2.y + p3.y + p4.y) / 4,
                        (p1.z + p2.z + p3.z + p4.z) / 4};
  // Corners (0,0,0), (4,0,0), (0,0,4) and (4,0,4) give the centre (2,0,2) and a radius of about
  // 2.83.
  const double radius = std::max({KH::GetVecDiffLen(centre, p1), KH::GetVecDiffLen(centre, p2),
                                  KH::GetVecDiffLen(centre, p3), KH::GetVecDiffLen(centre, p4)});
  block.writeInt16(type);
  block.writeFloat32(radius);
  KH::WriteVector3dToBytearray(block, centre);
  KH::WriteVector3dToBytearray(block, p1);
  KH::WriteVector3dToBytearray(block, p2);
  KH::WriteVector3dToBytearray(block, p3);
  KH::WriteVector3dToBytearray(block, p4);
}
