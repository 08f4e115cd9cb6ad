#pragma once
// A collision block decoded into numbers once, so that the sphere tests of every sub-step read
// plain fields instead of big-endian bytes. A block holds 66-byte records: a 16-bit type, the
// bounding radius, the centre and four corners p1..p4, all 32-bit floats. Each value here is that
// float widened to a double, exactly what plat::Bytes::readFloat32 gives for it. A record is read
// as the triangles (p1, p2, p3) and (p3, p2, p4); records decoded to be kept (a world's) come with
// those triangles prepared, records decoded for one check only leave them to the check.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Vector3D.h"
#include "game/CollisionTriangle.h"
#include "plat/Bytes.h"

struct CollisionRecord {
  int32_t type = 0;
  double radius = 0;
  Vector3D centre;
  std::array<Vector3D, 4> corners;
  // Of (p1, p2, p3) and (p3, p2, p4); set only where the records have triangles.
  std::array<CollisionTriangle, 2> triangles;
};

class CollisionRecords {
 public:
  static constexpr size_t kRecordBytes = 66;

  CollisionRecords() = default;
  // Every record of the block, with its triangles; a block that is not a whole number of records
  // throws plat::BytesError.
  explicit CollisionRecords(const plat::Bytes& block);

  // Replaces the records by those that begin within [start, start + length) of the block,
  // keeping the storage, with their triangles when asked. A range that leaves the block, or whose
  // last record the block cuts off, throws plat::BytesError and leaves the records as they were.
  void Assign(const plat::Bytes& block, size_t start, size_t length, bool withTriangles);

  // Throws plat::BytesError unless [start, start + length) of a block of `size` bytes holds the
  // records that begin within it whole.
  static void RequireWholeRecords(size_t size, size_t start, size_t length);

  size_t size() const { return Records.size(); }
  bool HasTriangles() const { return WithTriangles; }
  const CollisionRecord& operator[](size_t i) const { return Records[i]; }

 private:
  std::vector<CollisionRecord> Records;
  bool WithTriangles = false;
};
