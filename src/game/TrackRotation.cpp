/*
 * Converts frames to quaternions and back, blends them, and rotates frames in place. HalfWay
 * chains the parts: both matrices go through FromMatrix, Slerp blends them at 0.5, and ToMatrix
 * writes the result with the given position. RotateAbout needs no quaternions; it applies Turned
 * to the three axes and to the origin. Matrices are stored by column: elements 0-2, 4-6 and 8-10
 * are the axes, 12-14 the position.
 */
#include "game/TrackRotation.h"

#include <cmath>

#include "KH.h"

namespace {

using Quaternion = TrackRotation::Quaternion;

Quaternion Normalised(const Quaternion& q) {
  const double len = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  return {q.w / len, q.x / len, q.y / len, q.z / len};
}

// v turned about the unit axis k by the angle whose cosine and sine are c and s (Rodrigues).
Vector3D Turned(const Vector3D& v, const Vector3D& k, double c, double s) {
  const double dot = k.x * v.x + k.y * v.y + k.z * v.z;
  const Vector3D cross{k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
  // Restores what the cosine takes from the part of v along k: for v parallel to k the cross
  // product is zero and v * c + k * dot * (1 - c) gives v back.
  const double d = dot * (1 - c);
  return {v.x * c + cross.x * s + k.x * d, v.y * c + cross.y * s + k.y * d,
          v.z * c + cross.z * s + k.z * d};
}

}  // namespace

// Shepperd's method: the largest of w, x, y, z is taken from the diagonal, so no branch divides
// by a small number.
TrackRotation::Quaternion TrackRotation::FromMatrix(const Matrix3D& m) {
  const double r00 = m[0], r10 = m[1], r20 = m[2];
  const double r01 = m[4], r11 = m[5], r21 = m[6];
  const double r02 = m[8], r12 = m[9], r22 = m[10];
  const double trace = r00 + r11 + r22;
  Quaternion q;
  if (trace > 0) {
    // For a rotation the trace is 4w² - 1, so s is 4w; the identity has trace 3, which gives s = 4
    // and w = 1. In the other branches s is four times the component read from the diagonal.
    const double s = std::sqrt(trace + 1) * 2;
    q = {s / 4, (r21 - r12) / s, (r02 - r20) / s, (r10 - r01) / s};
  } else if (r00 > r11 && r00 > r22) {
    const double s = std::sqrt(1 + r00 - r11 - r22) * 2;
    q = {(r21 - r12) / s, s / 4, (r01 + r10) / s, (r02 + r20) / s};
  } else if (r11 > r22) {
    const double s = std::sqrt(1 + r11 - r00 - r22) * 2;
    q = {(r02 - r20) / s, (r01 + r10) / s, s / 4, (r12 + r21) / s};
  } else {
    const double s = std::sqrt(1 + r22 - r00 - r11) * 2;
    q = {(r10 - r01) / s, (r02 + r20) / s, (r12 + r21) / s, s / 4};
  }
  return q;
}

Matrix3D TrackRotation::ToMatrix(const Quaternion& q, const Vector3D& pos) {
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  Matrix3D m;
  m[0] = 1 - 2 * (y * y + z * z);
  m[1] = 2 * (x * y + z * w);
  m[2] = 2 * (x * z - y * w);
  m[3] = 0;
  m[4] = 2 * (x * y - z * w);
  m[5] = 1 - 2 * (x * x + z * z);
  m[6] = 2 * (y * z + x * w);
  m[7] = 0;
  m[8] = 2 * (x * z + y * w);
  m[9] = 2 * (y * z - x * w);
  m[10] = 1 - 2 * (x * x + y * y);
  m[11] = 0;
  m[12] = pos.x;
  m[13] = pos.y;
  m[14] = pos.z;
  m[15] = 1;
  return m;
}

TrackRotation::Quaternion TrackRotation::Slerp(const Quaternion& a, Quaternion b, double t) {
  double dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
  // q and -q describe the same rotation, so negating b changes only the path: without it a
  // negative dot would blend the long way round.
  if (dot < 0) {
    b = {-b.w, -b.x, -b.y, -b.z};
    dot = -dot;
  }
  // Besides avoiding 0 / 0 for equal frames, this keeps a dot that rounding pushed just above 1
  // away from acos, which would return NaN.
  if (dot > kLinearAbove) {
    return Normalised({a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                       a.z + (b.z - a.z) * t});
  }
  const double theta = std::acos(dot);
  const double sine = std::sin(theta);
  const double fa = std::sin((1 - t) * theta) / sine;
  const double fb = std::sin(t * theta) / sine;
  return {a.w * fa + b.w * fb, a.x * fa + b.x * fb, a.y * fa + b.y * fb, a.z * fa + b.z * fb};
}

Matrix3D TrackRotation::HalfWay(const Matrix3D& a, const Matrix3D& b, const Vector3D& pos) {
  return ToMatrix(Slerp(FromMatrix(a), FromMatrix(b), 0.5), pos);
}

void TrackRotation::RotateAbout(Matrix3D& m, const Vector3D& axis, const Vector3D& pivot,
                                double degrees) {
  const double a = KH::DegToRad(degrees);
  const double c = std::cos(a), s = std::sin(a);
  for (int col = 0; col < 3; ++col) {
    const size_t o = size_t(col) * 4;
    const Vector3D v = Turned({m[o], m[o + 1], m[o + 2]}, axis, c, s);
    m[o] = v.x;
    m[o + 1] = v.y;
    m[o + 2] = v.z;
  }
  // The axes above turn as plain directions; only the origin depends on the pivot, so it is made
  // relative to it, turned and moved back.
  const Vector3D rel{m[12] - pivot.x, m[13] - pivot.y, m[14] - pivot.z};
  const Vector3D turned = Turned(rel, axis, c, s);
  m[12] = pivot.x + turned.x;
  m[13] = pivot.y + turned.y;
  m[14] = pivot.z + turned.z;
}
