#pragma once
// Rotations of the track frames: the spherical interpolation of two frames through their unit
// quaternions (along the shorter arc), and the turn of a frame about an axis through a pivot.

#include "Matrix3D.h"
#include "Vector3D.h"

class TrackRotation {
 public:
  struct Quaternion {
    double w = 1;
    double x = 0;
    double y = 0;
    double z = 0;
  };

  // The rotation of a frame whose axis columns are orthonormal and right-handed.
  static Quaternion FromMatrix(const Matrix3D& m);
  // The rotation as axis columns, with position pos (and 1 below it).
  static Matrix3D ToMatrix(const Quaternion& q, const Vector3D& pos);
  // From a at t = 0 to b at t = 1 along the shorter arc. Frames too close for the arc's sine
  // (equal ones included) are blended linearly and normalised instead.
  static Quaternion Slerp(const Quaternion& a, Quaternion b, double t);
  // The rotation half-way between those of a and b, placed at pos.
  static Matrix3D HalfWay(const Matrix3D& a, const Matrix3D& b, const Vector3D& pos);
  // Turns m (axes and position) by degrees about the unit axis through pivot, right-hand rule.
  static void RotateAbout(Matrix3D& m, const Vector3D& axis, const Vector3D& pivot,
                          double degrees);

 private:
  // Above this cosine between the two quaternions (half the turn between the frames, some 3.6
  // degrees of turn) the arc's sine is too small to divide by safely; such frames are blended.
  static constexpr double kLinearAbove = 0.9995;
};
