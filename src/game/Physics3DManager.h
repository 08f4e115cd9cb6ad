#pragma once
// Sphere-versus-quad collision of the ship. Collision blocks hold 66-byte big-endian records: a
// 16-bit type, the bounding radius, the centre and four corners p1..p4 (all 32-bit floats), read as
// the triangles (p1, p2, p3) and (p3, p2, p4). A triangle pushes only a sphere on the side its
// normal (p2 - p1) x (p3 - p1) points to. A pass runs SetSphereColObj, any number of block checks,
// then ApplySphereCollision. The checks run over decoded records (CollisionRecords); those given a
// byte block decode the range first and run the same checks, so both give the same contacts in the
// same order. The manager keeps no world data; its fields are the scratch state of one pass, so a
// pass allocates nothing once the sphere's contact list (and the decoding scratch of the byte
// checks) has reached its size.

#include <array>
#include <cstddef>

#include "Matrix3D.h"
#include "Vector3D.h"
#include "game/CollisionRecords.h"
#include "game/CollisionTriangle.h"
#include "game/PhysicsContact.h"
#include "game/PhysicsSphere.h"
#include "plat/Bytes.h"

class Physics3DManager {
 public:
  static constexpr size_t kRecordBytes = CollisionRecords::kRecordBytes;

  static PhysicsSphere CreateSphereColObj(double radius, double damping = 1);
  // Starts a pass: obj keeps pointers to position and velocity, which must outlive the pass. A
  // scale of zero or one that is not finite throws std::invalid_argument.
  void SetSphereColObj(PhysicsSphere& obj, Vector3D& position, Vector3D& velocity,
                       const Matrix3D& mat, double xs, double ys, double zs);
  // Records hit unless it lies within 2 on every axis of a contact of this pass, or the sphere's
  // centre is behind the current triangle.
  void AddSphereCollision(PhysicsContactKind kind, PhysicsSphere& obj, const Vector3D& hit);
  // Moves the caller's position and velocity by half the summed push-outs of the pass's contacts
  // and returns that correction (a field, valid until the next call); nullptr without contacts.
  const Vector3D* ApplySphereCollision(PhysicsSphere& obj);

  // The checks over decoded records. A range past the records' end throws std::out_of_range
  // before anything is recorded. A sphere without a pass (no SetSphereColObj) throws
  // std::logic_error.
  //
  // Every record, its centre and corners placed by mat.
  void SphereInCubeCheck(const CollisionRecords& records, const Matrix3D& mat, PhysicsSphere& obj);
  // The records first .. first + count - 1.
  void SphereInTriangleCheck(const CollisionRecords& records, size_t first, size_t count,
                             PhysicsSphere& obj);

  // The same checks over a byte block, read big-endian whatever the block's byte order; the
  // block's position and order are left alone. A block or range that would need bytes past the
  // block's end throws plat::BytesError before anything is recorded, a sphere without a pass
  // std::logic_error.
  //
  // Every record of the block, placed by mat.
  void SphereInCubeCheck(const plat::Bytes& block, const Matrix3D& mat, PhysicsSphere& obj);
  // The records that begin within [start, start + length).
  void SphereInTriangleCheck(const plat::Bytes& block, size_t start, size_t length,
                             PhysicsSphere& obj);

  void SetTriangleData(const Vector3D& p1, const Vector3D& p2, const Vector3D& p3);
  void SphereInTriangle(PhysicsSphere& obj);

 private:
  void CheckRecords(const CollisionRecords& records, size_t first, size_t count,
                    const Matrix3D* place, PhysicsSphere& obj);
  // The record's centre and corners, placed; false when its bounding sphere misses obj's.
  bool PlaceRecord(const CollisionRecord& record, const Matrix3D& place, const PhysicsSphere& obj);
  // Tests a record's triangles (c1, c2, c3) and (c3, c2, c4), with their prepared values when
  // there are any.
  void TestQuad(const std::array<Vector3D, 4>& c, const std::array<CollisionTriangle, 2>* prepared,
                PhysicsSphere& obj);
  // Makes (p1, p2, p3), with its values worked out before, the current triangle.
  void UseTriangle(const Vector3D& p1, const Vector3D& p2, const Vector3D& p3,
                   const CollisionTriangle& shape);
  bool FaceTest(PhysicsSphere& obj);
  bool EdgeTest(PhysicsSphere& obj);
  void VertexTest(PhysicsSphere& obj);
  bool IsDuplicate(const PhysicsSphere& obj, const Vector3D& hit) const;
  // The largest square of a distance within rad, kept for the last rad asked for.
  double SquareWithin(double rad);

  // The current triangle; a triangle of zero area has no normal and touches nothing.
  Vector3D P1, P2, P3;
  CollisionTriangle Tri;

  // Scratch of one record and of the tests.
  CollisionRecords Decoded;  // the byte checks' records
  Vector3D Centre;
  std::array<Vector3D, 4> Corners;
  Vector3D Foot;
  Vector3D Diff;
  Vector3D Correction;
  double SquareRad = 0;
  double SquareOfRad = 0;
};
