// 3D vector and matrix helpers, their byte-block form and the easing curves. Every result is
// computed into locals before it is stored, so a target may be one of the inputs and no scratch
// state is kept between calls.

#include <cmath>
#include <stdexcept>

#include "KH.h"
#include "plat/Ecma.h"

namespace {

double Length(const Vector3D& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

double Dot(const Vector3D& a, const Vector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3D Cross(const Vector3D& a, const Vector3D& b) {
  // The order of the arguments sets the sign: x cross y gives +z, and y cross x gives -z.
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// x, y, z of v scaled to unit length; a zero-length vector stays (0, 0, 0). w is left alone.
void Normalise(Vector3D& v) {
  const double len = Length(v);
  // A NaN length is treated like zero, so one bad component clears the whole vector instead of
  // spreading NaN.
  if (len == 0 || std::isnan(len)) {
    v.x = v.y = v.z = 0;
    return;
  }
  v.x /= len;
  v.y /= len;
  v.z /= len;
}

// The target's w is left as it was, which holds for every function that stores its result through
// here.
void SetXYZ(Vector3D& target, const Vector3D& from) {
  target.x = from.x;
  target.y = from.y;
  target.z = from.z;
}

void NeedBytes(const plat::Bytes& block, size_t n, const char* what) {
  // The whole size is checked before the first read, so a block that is too short throws with the
  // target unchanged and nothing consumed.
  if (block.bytesLeft() < n) {
    throw plat::BytesError(std::string("reading a ") + what + " needs " + std::to_string(n) +
                           " bytes, " + std::to_string(block.bytesLeft()) + " left");
  }
}

}  // namespace

void KH::VectorCrossProduct(const Vector3D& vec1, const Vector3D& vec2, Vector3D& target) {
  SetXYZ(target, Cross(vec1, vec2));
}

Vector3D& KH::GetTriangleNormal(const Vector3D& p1, const Vector3D& p2, const Vector3D& p3,
                                Vector3D& target) {
  const Vector3D e1{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
  const Vector3D e2{p3.x - p1.x, p3.y - p1.y, p3.z - p1.z};
  // The order of the points decides which way the normal faces: (0,0,0), (1,0,0), (0,1,0) gives
  // (0,0,1), and swapping the last two reverses it. Points on one line give (0,0,0).
  Vector3D n = Cross(e1, e2);
  Normalise(n);
  SetXYZ(target, n);
  return target;
}

Vector3D KH::GetNormalVector(const Vector3D& vec, double scale) {
  Vector3D n{vec.x, vec.y, vec.z};
  // The length of vec is discarded, so the result is scale long; a zero vector stays zero.
  Normalise(n);
  n.x *= scale;
  n.y *= scale;
  n.z *= scale;
  return n;
}

Vector3D& KH::ProjectVector(const Vector3D& vec, const Vector3D& onto, Vector3D& target) {
  Vector3D n{onto.x, onto.y, onto.z};
  Normalise(n);
  // With onto at unit length, the dot product is the length of vec's shadow on it. (3,4,0) onto
  // (2,0,0) gives (3,0,0), and a zero onto gives zero.
  const double d = Dot(n, vec);
  SetXYZ(target, Vector3D{n.x * d, n.y * d, n.z * d});
  return target;
}

double KH::GetVectorAngleDiff(const Vector3D& vec1, const Vector3D& vec2, const Vector3D& up) {
  // The dot product is not divided by the lengths, so it is the cosine only if both vectors have
  // unit length.
  double dot = Dot(vec1, vec2);
  // Rounding can push the product of two unit vectors just past 1 or -1, where acos would return
  // NaN.
  if (dot > 1) dot = 1;
  if (dot < -1) dot = -1;
  const double angle = RadToDeg(std::acos(dot));
  // The angle is positive when the turn from vec1 to vec2 is counter-clockwise seen from the tip
  // of up. Opposite vectors have a zero cross product and give -180.
  return Dot(Cross(vec1, vec2), up) > 0 ? angle : -angle;
}

void KH::GetPerpendicularVector(const Vector3D& vec, Vector3D& target) {
  // The dot product with vec is z·x + z·y - (x + y)·z, which cancels to 0. For (0,0,2) this gives
  // (2,2,0) before scaling.
  Vector3D p{vec.z, vec.z, -vec.x - vec.y};
  Normalise(p);
  SetXYZ(target, p);
}

void KH::ScaleVector(Vector3D& vec, double sx, double sy, double sz) {
  vec.x *= sx;
  vec.y *= sy;
  vec.z *= sz;
}

void KH::RoundVector(Vector3D& vec, double digits) {
  const double d = plat::Ecma::ToInt32(digits);
  vec.x = Round(vec.x, d);
  vec.y = Round(vec.y, d);
  vec.z = Round(vec.z, d);
}

Vector3D& KH::GetVecDiff(const Vector3D& vec1, const Vector3D& vec2, Vector3D& target) {
  // The difference points from vec1 to vec2.
  SetXYZ(target, Vector3D{vec2.x - vec1.x, vec2.y - vec1.y, vec2.z - vec1.z});
  return target;
}

double KH::GetVecDiffLen(const Vector3D& vec1, const Vector3D& vec2) {
  return Length(Vector3D{vec2.x - vec1.x, vec2.y - vec1.y, vec2.z - vec1.z});
}

void KH::SetMatrixData(Matrix3D& mat, const std::array<double, 16>& data) { mat.m = data; }

Matrix3D& KH::AlignMatrixToAxis(Matrix3D& mat, const Vector3D* xaxis, const Vector3D* yaxis,
                                const Vector3D* zaxis, const Vector3D& pos) {
  const Vector3D none;
  Vector3D filled;
  // The missing axis is the cross product of the other two in cyclic order: x = y × z, y = z × x,
  // z = x × y. Reversing a pair would mirror the matrix.
  if (!xaxis) {
    filled = Cross(yaxis ? *yaxis : none, zaxis ? *zaxis : none);
    xaxis = &filled;
  } else if (!yaxis) {
    filled = Cross(zaxis ? *zaxis : none, *xaxis);
    yaxis = &filled;
  } else if (!zaxis) {
    filled = Cross(*xaxis, *yaxis);
    zaxis = &filled;
  }
  // More than one missing axis is a caller's fault; the others read as zero.
  const Vector3D& x = *xaxis;
  const Vector3D& y = yaxis ? *yaxis : none;
  const Vector3D& z = zaxis ? *zaxis : none;
  // The layout is column by column: the axes start at elements 0, 4 and 8 and the position at 12.
  // GetMatrixVec, TransformVector and SetMatrixPos depend on these places.
  SetMatrixData(mat,
                {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, pos.x, pos.y, pos.z, 1});
  return mat;
}

void KH::MatrixPointAt(Matrix3D& mat, std::string_view axis, const Vector3D& vec,
                       const Vector3D& pos) {
  Vector3D perp;
  // perp has no scale of its own, while vec enters the matrix at its full length. In each branch
  // the axis left null is filled with vec × perp.
  GetPerpendicularVector(vec, perp);
  if (axis == "x") {
    AlignMatrixToAxis(mat, &vec, &perp, nullptr, pos);
  } else if (axis == "y") {
    AlignMatrixToAxis(mat, nullptr, &vec, &perp, pos);
  } else if (axis == "z") {
    AlignMatrixToAxis(mat, &perp, nullptr, &vec, pos);
  } else {
    // An unknown axis throws before mat has been written to.
    throw std::invalid_argument("MatrixPointAt: axis must be \"x\", \"y\" or \"z\"");
  }
}

Vector3D& KH::GetMatrixVec(const Matrix3D& mat, std::string_view vec, Vector3D& target) {
  // An unknown axis name leaves this copy in place, so the target then simply has its own x, y and
  // z normalised.
  Vector3D v{target.x, target.y, target.z};
  if (vec == "x")
    v = {mat[0], mat[1], mat[2]};
  else if (vec == "y")
    v = {mat[4], mat[5], mat[6]};
  else if (vec == "z")
    v = {mat[8], mat[9], mat[10]};
  Normalise(v);
  SetXYZ(target, v);
  return target;
}

void KH::TransformVector(const Matrix3D& mat, const Vector3D& vec, Vector3D& target, bool delta) {
  // The inputs are copied first because target may be the same object as vec.
  const double x = vec.x, y = vec.y, z = vec.z;
  double tx = mat[0] * x + mat[4] * y + mat[8] * z + mat[12];
  double ty = mat[1] * x + mat[5] * y + mat[9] * z + mat[13];
  double tz = mat[2] * x + mat[6] * y + mat[10] * z + mat[14];
  // With delta the vector is handled as a direction or difference, which the matrix's position
  // must not shift.
  if (delta) {
    // Subtracted after the full transform, not left out: the rounding is part of the result.
    tx -= mat[12];
    ty -= mat[13];
    tz -= mat[14];
  }
  target.x = tx;
  target.y = ty;
  target.z = tz;
}

void KH::SetMatrixPosToVec(const Matrix3D& mat, Vector3D& target) {
  // Unlike the functions that go through SetXYZ, this one overwrites w as well.
  target = {mat[12], mat[13], mat[14], mat[15]};
}

void KH::SetMatrixPos(Matrix3D& mat, Vector3D& pos) {
  // The caller's vector is changed too: its w becomes 1, matching the matrix element set below.
  pos.w = 1;
  mat[12] = pos.x;
  mat[13] = pos.y;
  mat[14] = pos.z;
  mat[15] = 1;
}

void KH::WriteMatrix3dToBytearray(plat::Bytes& block, const Matrix3D& mat) {
  // The values are narrowed from double to 32-bit floats, so a matrix read back may differ
  // slightly from the one written.
  for (double v : mat.m) block.writeFloat32(v);
}

Matrix3D& KH::CopyMatrix3dFromBytearray(Matrix3D& mat, plat::Bytes& block) {
  // Sixteen floats of 4 bytes make 64.
  NeedBytes(block, 64, "matrix");
  for (double& v : mat.m) v = block.readFloat32();
  return mat;
}

void KH::WriteVector3dToBytearray(plat::Bytes& block, const Vector3D& vec) {
  block.writeFloat32(vec.x);
  block.writeFloat32(vec.y);
  block.writeFloat32(vec.z);
}

Vector3D& KH::CopyVector3dFromBytearray(Vector3D& vec, plat::Bytes& block) {
  // Three floats of 4 bytes make 12; w is neither stored nor read, so the target keeps its own.
  NeedBytes(block, 12, "vector");
  vec.x = block.readFloat32();
  vec.y = block.readFloat32();
  vec.z = block.readFloat32();
  return vec;
}

double KH::EaseIn(double t, double b, double c, double d) {
  // t is the elapsed time, b the start value, c the change and d the duration. At t = 0 the power
  // is still 2^-10, so without this line the curve would start c / 1024 away from b.
  if (t == 0) return b;
  return c * std::pow(2.0, 10 * (t / d - 1)) + b;
}

double KH::EaseOut(double t, double b, double c, double d) {
  // The curve reaches only 1023/1024 of the change at t = d, so the end value is returned
  // directly.
  if (t == d) return b + c;
  return c * (1 - std::pow(2.0, -10 * t / d)) + b;
}

double KH::EaseInOut(double t, double b, double c, double d) {
  if (t == 0) return b;
  if (t == d) return b + c;
  // s runs from 0 to 2, with one half of the curve on each side of 1. Both halves give b + c / 2
  // at s = 1, so they meet without a jump.
  const double s = t / (d / 2);
  if (s < 1) return c / 2 * std::pow(2.0, 10 * (s - 1)) + b;
  return c / 2 * (2 - std::pow(2.0, -10 * (s - 1))) + b;
}
