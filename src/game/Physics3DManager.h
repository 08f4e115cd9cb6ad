#pragma once
// Sphere-versus-quad collision of the ship. Collision blocks hold 66-byte big-endian records: a
// 16-bit type, the bounding radius, the centre and four corners p1..p4 (all 32-bit floats), read as
// the triangles (p1, p2, p3) and (p3, p2, p4). A triangle pushes only a sphere on the side its
// normal (p2 - p1) x (p3 - p1) points to. A pass runs SetSphereColObj, any number of block checks,
// then ApplySphereCollision. The manager keeps no world data; its fields are the scratch state of
// one pass, so a pass allocates nothing once the sphere's contact list has reached its size.

#include <cstddef>

#include "Matrix3D.h"
#include "Vector3D.h"
#include "game/PhysicsContact.h"
#include "game/PhysicsSphere.h"
#include "plat/Bytes.h"

class Physics3DManager {
 public:
  static constexpr size_t kRecordBytes = 66;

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

  // The block checks read through the block's position and byte order and restore both. A block
  // or range that would need bytes past the block's end throws plat::BytesError before anything
  // is read or recorded. A sphere without a pass (no SetSphereColObj) throws std::logic_error.
  //
  // Every record of the block, its centre and corners placed by mat.
  void SphereInCubeCheck(plat::Bytes& block, const Matrix3D& mat, PhysicsSphere& obj);
  // The records that begin within [start, start + length).
  void SphereInTriangleCheck(plat::Bytes& block, size_t start, size_t length, PhysicsSphere& obj);

  void SetTriangleData(const Vector3D& p1, const Vector3D& p2, const Vector3D& p3);
  void SphereInTriangle(PhysicsSphere& obj);

 private:
  void CheckRecords(plat::Bytes& block, size_t start, size_t length, const Matrix3D* place,
                    PhysicsSphere& obj);
  // Reads the record at the block's position; false when its bounding sphere misses obj's.
  bool ReadRecord(plat::Bytes& block, const Matrix3D* place, const PhysicsSphere& obj);
  bool FaceTest(PhysicsSphere& obj);
  bool EdgeTest(PhysicsSphere& obj);
  void VertexTest(PhysicsSphere& obj);
  bool IsDuplicate(const PhysicsSphere& obj, const Vector3D& hit) const;

  // The current triangle; a triangle of zero area has no normal and touches nothing.
  Vector3D P1, P2, P3;
  Vector3D N;
  bool HasNormal = false;

  // Scratch of one record and of the tests.
  Vector3D Centre;
  Vector3D Corners[4];
  Vector3D Foot;
  Vector3D Diff;
  Vector3D Correction;
};
