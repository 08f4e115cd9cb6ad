// The frame rotations of the track: half-way frames by spherical interpolation along the shorter
// arc, and turning a frame about an axis through a pivot.

#include <gtest/gtest.h>

#include <cmath>

#include "KH.h"
#include "game/TrackRotation.h"

namespace {

// A point frame as the track makes it: z along the heading d, x horizontal to its right.
Matrix3D Heading(double degrees, double climb = 0, Vector3D pos = {}) {
  const double a = degrees * 0.01745329251994, c = climb * 0.01745329251994;
  const Vector3D d{std::sin(a) * std::cos(c), std::sin(c), std::cos(a) * std::cos(c)};
  const Vector3D x = KH::GetNormalVector(Vector3D{d.z, 0, -d.x});
  Vector3D y;
  KH::VectorCrossProduct(d, x, y);
  Matrix3D m;
  KH::AlignMatrixToAxis(m, &x, &y, &d, pos);
  return m;
}

void ExpectFrame(const Matrix3D& got, const Matrix3D& want, double eps) {
  for (size_t k = 0; k < 16; ++k) {
    ASSERT_TRUE(std::isfinite(got[k])) << k;
    EXPECT_NEAR(got[k], want[k], eps) << k;
  }
}

TEST(TrackRotation, HalfWayFramesBetweenTwoHeadings) {
  struct Case {
    double from, to, expect;
  };
  const Case cases[] = {{0, 90, 45}, {90, 0, 45}, {350, 10, 0}, {0, 180, 90}, {-170, 170, 180},
                        {30, 30.0000001, 30.00000005}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    const Vector3D pos{5, 6, 7};
    ExpectFrame(TrackRotation::HalfWay(Heading(c.from), Heading(c.to), pos),
                Heading(c.expect, 0, pos), 1e-12);
  }
}

// Two equal frames have no arc to divide by: the frame itself comes back.
TEST(TrackRotation, EqualFramesGiveThemselves) {
  for (double heading : {0.0, 45.0, 180.0, 271.0}) {
    const Matrix3D f = Heading(heading, 3);
    ExpectFrame(TrackRotation::HalfWay(f, f, {f[12], f[13], f[14]}), f, 1e-15);
  }
}

TEST(TrackRotation, QuaternionsGiveTheirFramesBack) {
  for (double heading : {0.0, 100.0, 180.0, 250.0}) {
    for (double climb : {-80.0, -5.0, 0.0, 30.0}) {
      const Matrix3D f = Heading(heading, climb, {1, 2, 3});
      ExpectFrame(TrackRotation::ToMatrix(TrackRotation::FromMatrix(f), {1, 2, 3}), f, 1e-12);
    }
  }
}

TEST(TrackRotation, TurnsAFrameAboutAnAxisThroughAPivot) {
  // The identity at (10, 0, 0), turned 90 degrees about +z through the origin: +x becomes +y.
  Matrix3D m;
  m[12] = 10;
  TrackRotation::RotateAbout(m, {0, 0, 1}, {0, 0, 0}, 90);
  const double e = 1e-12;
  EXPECT_NEAR(m[0], 0, e);
  EXPECT_NEAR(m[1], 1, e);
  EXPECT_NEAR(m[4], -1, e);
  EXPECT_NEAR(m[5], 0, e);
  EXPECT_NEAR(m[10], 1, e);
  EXPECT_NEAR(m[12], 0, 1e-9);
  EXPECT_NEAR(m[13], 10, 1e-9);
  // About a pivot on the frame's own origin the position stays.
  Matrix3D n;
  n[12] = 3;
  TrackRotation::RotateAbout(n, {0, 0, 1}, {3, 0, 0}, 11);
  EXPECT_EQ(n[12], 3);
  EXPECT_EQ(n[13], 0);
  EXPECT_NEAR(n[1], std::sin(11 * 0.01745329251994), e);
}

}  // namespace
