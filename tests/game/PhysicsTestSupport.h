#pragma once
// Collision records as the track world writes them, and one ship sphere with its own position
// and velocity, ready for test passes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "CollisionRecords.h"
#include "Matrix3D.h"
#include "Vector3D.h"
#include "game/Physics3DManager.h"
#include "plat/Bytes.h"

namespace physics_test {

// A level quad at height y over [x0, x1] x [z0, z1], seen as drawn from above (its front).
inline Quad Floor(double x0, double x1, double z0, double z1, double y) {
  return {Vector3D{x0, y, z1}, Vector3D{x1, y, z1}, Vector3D{x0, y, z0}, Vector3D{x1, y, z0}};
}

inline plat::Bytes Block(const std::vector<Quad>& quads) {
  plat::Bytes block;
  for (const Quad& q : quads) WriteQuad(block, q);
  return block;
}

// The ship's sphere (radius 200, as ShipSize / 2) over the caller-visible position and velocity.
struct ShipPass {
  Physics3DManager manager;
  PhysicsSphere sphere = Physics3DManager::CreateSphereColObj(200);
  Vector3D pos;
  Vector3D vel;
  Matrix3D frame;

  explicit ShipPass(double rad = 200) { sphere.rad = rad; }

  void Start(const Vector3D& at, const Vector3D& velocity = {}, double scale = 1) {
    pos = at;
    vel = velocity;
    manager.SetSphereColObj(sphere, pos, vel, frame, scale, scale, scale);
  }

  std::vector<PhysicsContact> Contacts() const {
    return {sphere.cols.begin(), sphere.cols.begin() + static_cast<std::ptrdiff_t>(sphere.numcols)};
  }
};

inline void ExpectNear(const Vector3D& got, const Vector3D& want, double tol = 1e-9) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

inline bool IsFinite(const Vector3D& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace physics_test
