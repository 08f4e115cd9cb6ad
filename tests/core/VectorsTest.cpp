/*
 * Checks the KH vector and matrix helpers on small inputs whose results can be worked out by hand.
 * Many helpers write into a target passed by the caller, and the tests reuse one target over
 * several steps, often with a telltale w, so the order of the steps matters. A matrix is sixteen
 * numbers with the x, y and z axes starting at 0, 4 and 8 and the position at 12. The last test
 * sends both types through a byte block, where reads and writes move one shared position.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "KH.h"

namespace {

// Leaves w out, so tests that care about it compare whole vectors instead.
void ExpectNear(const Vector3D& v, double x, double y, double z, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-12) << what;
  EXPECT_NEAR(v.y, y, 1e-12) << what;
  EXPECT_NEAR(v.z, z, 1e-12) << what;
}

}  // namespace

TEST(KHVectors, ProductsNormalsAndProjections) {
  Vector3D t(9, 9, 9, 5);
  KH::VectorCrossProduct({1, 0, 0}, {0, 1, 0}, t);
  EXPECT_EQ(t, Vector3D(0, 0, 1, 5));  // w is never touched

  // The edges are (0, 0, 2) and (2, 0, 0), whose cross product (0, 4, 0) is scaled to length 1.
  KH::GetTriangleNormal({0, 0, 0}, {0, 0, 2}, {2, 0, 0}, t);  // (p2 − p1) × (p3 − p1)
  ExpectNear(t, 0, 1, 0, "normal");
  KH::GetTriangleNormal({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, t);
  EXPECT_EQ(t, Vector3D(0, 0, 0, 5)) << "degenerate triangle";

  Vector3D v(3, 0, 4, 7);
  // The length is 5, so reaching 10 doubles the vector. The result has w 0, and the input keeps
  // its own.
  Vector3D n = KH::GetNormalVector(v, 10);
  EXPECT_EQ(n, Vector3D(6, 0, 8, 0));
  EXPECT_EQ(v, Vector3D(3, 0, 4, 7));
  EXPECT_EQ(KH::GetNormalVector({0, 0, 0}), Vector3D());

  KH::ProjectVector({3, 4, 5}, {0, 2, 0}, t);
  ExpectNear(t, 0, 4, 0, "projection");

  KH::GetPerpendicularVector({1, 2, 3}, t);
  EXPECT_NEAR(t.x * 1 + t.y * 2 + t.z * 3, 0, 1e-12);
  ExpectNear(t, 3 / std::sqrt(27.0), 3 / std::sqrt(27.0), -3 / std::sqrt(27.0), "perpendicular");
  // The expected values match (z, z, -x - y) scaled to length 1, which is zero for this input and
  // must not turn into NaN.
  KH::GetPerpendicularVector({1, -1, 0}, t);
  ExpectNear(t, 0, 0, 0, "perpendicular of (a, -a, 0)");

  EXPECT_EQ(KH::GetVecDiffLen({1, 1, 1}, {4, 5, 1}), 5);
  KH::GetVecDiff({1, 1, 1}, {4, 5, 1}, t);
  ExpectNear(t, 3, 4, 0, "difference");

  Vector3D s(1, 2, 3);
  KH::ScaleVector(s, 2, 3, 4);
  EXPECT_EQ(s, Vector3D(2, 6, 12));
  // 1.005 is stored slightly below its written value, so it rounds to 1 and not to 1.01.
  Vector3D r(1.005, -2.55, 3.14159);
  KH::RoundVector(r, 2.9);  // whole: 2 digits
  EXPECT_EQ(r, Vector3D(1, -2.55, 3.14));
}

TEST(KHVectors, TargetsMayBeTheInputs) {
  Vector3D a(1, 0, 0);
  KH::VectorCrossProduct(a, {0, 1, 0}, a);
  EXPECT_EQ(a, Vector3D(0, 0, 1));
  Vector3D p(1, 2, 3);
  Matrix3D m;
  // x becomes -2 + 10 = 8 and y becomes 1 + 20 = 21. Storing x before y is computed would give y =
  // 28.
  KH::SetMatrixData(m, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1});
  KH::TransformVector(m, p, p);
  EXPECT_EQ(p, Vector3D(8, 21, 33));
}

TEST(KHVectors, SignedAngleAboutUp) {
  const Vector3D up(0, 1, 0);
  // The sign follows the cross product's direction along up. Without the clamp, the arccosine of
  // 1.0000001 would be NaN.
  struct Case {
    Vector3D a, b;
    double angle;
  } cases[] = {
      {{0, 0, 1}, {1, 0, 0}, 90},
      {{1, 0, 0}, {0, 0, 1}, -90},
      {{0, 0, 1}, {0, 0, -1}, -180},         // cross is zero: negative
      {{0, 0, 1}, {0, 0, 1.0000001}, -0.0},  // dot above 1 is clamped
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(KH::GetVectorAngleDiff(c.a, c.b, up), c.angle);
  double same = KH::GetVectorAngleDiff({0, 0, 1}, {0, 0, 1}, up);
  EXPECT_EQ(same, 0);
  // -0 equals 0, so the sign bit has to be tested separately.
  EXPECT_TRUE(std::signbit(same));
}

TEST(KHMatrices, AligningAndPointing) {
  Matrix3D m;
  const Vector3D y(0, 1, 0), z(0, 0, 1), pos(5, 6, 7);
  KH::AlignMatrixToAxis(m, nullptr, &y, &z, pos);
  EXPECT_EQ(m.m, (std::array<double, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}));
  const Vector3D x(2, 0, 0);
  KH::AlignMatrixToAxis(m, &x, nullptr, &z, pos);  // y = z × x, axes kept unnormalised
  EXPECT_EQ(m.m, (std::array<double, 16>{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}));
  // The missing axis is z = x × y = (0, 0, 2), so the length of x carries over.
  KH::AlignMatrixToAxis(m, &x, &y, nullptr, pos);
  EXPECT_EQ(m.m, (std::array<double, 16>{2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1}));

  for (const char* axis : {"x", "y", "z"}) {
    const Vector3D dir = KH::GetNormalVector({1, 2, 3});
    KH::MatrixPointAt(m, axis, dir, pos);
    Vector3D ax, ay, az;
    KH::GetMatrixVec(m, "x", ax);
    KH::GetMatrixVec(m, "y", ay);
    KH::GetMatrixVec(m, "z", az);
    Vector3D named = axis[0] == 'x' ? ax : axis[0] == 'y' ? ay : az;
    ExpectNear(named, dir.x, dir.y, dir.z, axis);
    // Orthonormal: each axis is the cross product of the next two.
    Vector3D c;
    KH::VectorCrossProduct(ay, az, c);
    ExpectNear(c, ax.x, ax.y, ax.z, axis);
    EXPECT_EQ(m[12], 5);
    EXPECT_EQ(m[15], 1);
  }
  EXPECT_THROW(KH::MatrixPointAt(m, "w", y, pos), std::invalid_argument);
}

TEST(KHMatrices, AxesPositionsAndTransforms) {
  Matrix3D m;
  KH::SetMatrixData(m, {0, 3, 0, 0, 0, 0, 1, 0, 4, 0, 0, 0, 1, 2, 3, 9});
  Vector3D t(0, 0, 2, 0);
  KH::GetMatrixVec(m, "x", t);
  EXPECT_EQ(t, Vector3D(0, 1, 0));
  t = {0, 0, 2};
  KH::GetMatrixVec(m, "q", t);  // another name only normalises the target
  EXPECT_EQ(t, Vector3D(0, 0, 1));

  KH::SetMatrixPosToVec(m, t);
  EXPECT_EQ(t, Vector3D(1, 2, 3, 9));
  Vector3D pos(7, 8, 9, 0);
  KH::SetMatrixPos(m, pos);
  // The helper also sets w to 1 in the vector it was given, not just in the matrix.
  EXPECT_EQ(pos.w, 1);
  EXPECT_EQ(m[12], 7);
  EXPECT_EQ(m[15], 1);

  KH::TransformVector(m, {1, 1, 1}, t);
  EXPECT_EQ(t, Vector3D(4 + 7, 3 + 8, 1 + 9, 9));  // w stays
  KH::TransformVector(m, {1, 1, 1}, t, true);
  EXPECT_EQ(t, Vector3D(4, 3, 1, 9));
  // As a direction the position is added and subtracted again, rounding included.
  KH::SetMatrixData(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1e17, 0, 0, 1});
  // Doubles near 1e17 are 16 apart, so 1 + 1e17 rounds back to 1e17 and subtracting the position
  // leaves 0.
  KH::TransformVector(m, {1, 0, 0}, t, true);
  EXPECT_EQ(t.x, 0);
}

TEST(KHMatrices, ByteBlocksHoldSinglePrecisionBigEndian) {
  Matrix3D m;
  for (size_t i = 0; i < 16; ++i) m[i] = 0.1 * static_cast<double>(i) - 0.7;
  plat::Bytes block;
  KH::WriteMatrix3dToBytearray(block, m);
  EXPECT_EQ(block.size(), 64u);
  EXPECT_EQ(block.position(), 64u);
  Vector3D v(1.1, -2.2, 3.3, 4);
  KH::WriteVector3dToBytearray(block, v);
  // A vector adds three 4-byte floats to the matrix's 64 bytes; w is not written, so reading keeps
  // the target's own w.
  EXPECT_EQ(block.size(), 76u);
  // 1.1f is 0x3F8CCCCD, big-endian.
  EXPECT_EQ(block[64], 0x3F);
  EXPECT_EQ(block[67], 0xCD);

  block.setPosition(0);
  Matrix3D back;
  KH::CopyMatrix3dFromBytearray(back, block);
  EXPECT_EQ(block.position(), 64u);
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(back[i], static_cast<double>(static_cast<float>(m[i])));
  Vector3D vb(0, 0, 0, 8);
  KH::CopyVector3dFromBytearray(vb, block);
  EXPECT_EQ(
      vb, Vector3D(static_cast<float>(1.1), static_cast<float>(-2.2), static_cast<float>(3.3), 8));

  // Too few bytes left: an error, and neither the target nor the position changes.
  block.setPosition(70);
  Vector3D untouched(1, 2, 3);
  EXPECT_THROW(KH::CopyVector3dFromBytearray(untouched, block), plat::BytesError);
  EXPECT_EQ(untouched, Vector3D(1, 2, 3));
  EXPECT_EQ(block.position(), 70u);
  // 56 of the 76 bytes are left, fewer than the 64 a matrix needs.
  block.setPosition(20);
  Matrix3D same = back;
  EXPECT_THROW(KH::CopyMatrix3dFromBytearray(same, block), plat::BytesError);
  EXPECT_EQ(same, back);
}
