#pragma once
// The sphere that Physics3DManager tests, with the contacts of its current pass. It points at the
// caller's own position and velocity rather than copying them, so that the correction moves them
// in place; the caller keeps both alive for as long as the sphere's pass runs.

#include <cstddef>
#include <vector>

#include "Matrix3D.h"
#include "Vector3D.h"
#include "game/PhysicsContact.h"

struct PhysicsSphere {
  double rad = 0;
  double damping = 1;  // carried for the caller; the tests do not use it
  Vector3D pos;        // the caller's position divided by the scale: the centre the tests use
  Vector3D vel;        // the caller's velocity divided by the scale
  Vector3D* objpos = nullptr;
  Vector3D* objvel = nullptr;
  Matrix3D trans;  // the caller's frame, kept for it
  double xs = 1;
  double ys = 1;
  double zs = 1;
  // Contacts of this pass are cols[0 .. numcols); entries beyond stay allocated for the next pass.
  size_t numcols = 0;
  std::vector<PhysicsContact> cols;
};
