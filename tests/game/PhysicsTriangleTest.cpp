// One triangle against the ship's sphere: which part of it is touched, from which side, and
// what is recorded.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "KH.h"
#include "PhysicsTestSupport.h"

namespace {

using physics_test::ExpectNear;
using physics_test::IsFinite;
using physics_test::ShipPass;

// A level triangle at y = 0 whose front faces up (+y): P1 at the origin, P2 along +x, P3 along -z.
const Vector3D kP1{0, 0, 0};
const Vector3D kP2{1000, 0, 0};
const Vector3D kP3{0, 0, -1000};

struct TouchCase {
  std::string name;
  Vector3D centre;
  size_t contacts;
  PhysicsContactKind kind;  // of the first contact, when there is one
  Vector3D hit;
};

void PrintTo(const TouchCase& c, std::ostream* os) { *os << c.name; }

class PhysicsTouchTest : public ::testing::TestWithParam<TouchCase> {};

TEST_P(PhysicsTouchTest, RecordsThePartTouched) {
  const TouchCase& c = GetParam();
  ShipPass pass;
  pass.Start(c.centre);
  pass.manager.SetTriangleData(kP1, kP2, kP3);
  pass.manager.SphereInTriangle(pass.sphere);
  const auto contacts = pass.Contacts();
  ASSERT_EQ(contacts.size(), c.contacts);
  if (c.contacts == 0) return;
  EXPECT_STREQ(PhysicsContactKindName(contacts[0].T), PhysicsContactKindName(c.kind));
  ExpectNear(contacts[0].H, c.hit);
}

INSTANTIATE_TEST_SUITE_P(
    Triangle, PhysicsTouchTest,
    ::testing::Values(
        // The face: a centre exactly the radius above it touches; a hair further does not.
        TouchCase{"FaceAtRadius", {100, 200, -100}, 1, PhysicsContactKind::Normal, {100, 0, -100}},
        TouchCase{"FaceBeyondRadius", {100, 200.001, -100}, 0, {}, {}},
        TouchCase{"FaceInside", {100, 150, -100}, 1, PhysicsContactKind::Normal, {100, 0, -100}},
        // A foot on the hypotenuse is on the border, which belongs to the face.
        TouchCase{"FaceOnBorder", {500, 100, -500}, 1, PhysicsContactKind::Normal, {500, 0, -500}},
        // Edge P1-P2 runs along +x; a centre beside it (z > 0) misses the face.
        TouchCase{"EdgeMiddle", {500, 120, 160}, 1, PhysicsContactKind::Edge, {500, 0, 0}},
        TouchCase{"EdgeOutOfReach", {500, 120, 161}, 0, {}, {}},
        // The foot at the edge's end (s = l) matches the edge ...
        TouchCase{"EdgeEndMatches", {1000, 120, 160}, 1, PhysicsContactKind::Edge, {1000, 0, 0}},
        // ... at its start (s = 0) it does not, and the corner takes the contact instead.
        TouchCase{"EdgeStartIsTheCorner", {0, 120, 160}, 1, PhysicsContactKind::Vertex, {0, 0, 0}},
        // Past the end of every edge only a corner is near.
        TouchCase{"Corner", {1100, 100, 100}, 1, PhysicsContactKind::Vertex, {1000, 0, 0}},
        TouchCase{"CornerOutOfReach", {1120, 120, 120}, 0, {}, {}},
        // Behind the face, within the radius: the face matches, records nothing and keeps its
        // edges and corners from being tried; behind an edge or a corner nothing is pushed either.
        TouchCase{"BehindFace", {100, -150, -100}, 0, {}, {}},
        TouchCase{"BehindFaceNearCorner", {10, -100, -10}, 0, {}, {}},
        TouchCase{"BehindEdge", {500, -120, 160}, 0, {}, {}},
        TouchCase{"BehindCorner", {1100, -100, 100}, 0, {}, {}}),
    [](const auto& info) { return info.param.name; });

// Every edge within reach is recorded, and then the corners are not tried, even the one between
// them that is within reach too.
TEST(PhysicsTriangle, EdgesWithinReachAreAllRecordedAndHideTheCorners) {
  ShipPass pass;
  // Outside the 45-degree corner at P1, beside both of its edges; P1 is 150 away.
  pass.Start({100, 100, 50});
  pass.manager.SetTriangleData({0, 0, 0}, {1000, 0, 0}, {1000, 0, -1000});
  pass.manager.SphereInTriangle(pass.sphere);
  const auto contacts = pass.Contacts();
  ASSERT_EQ(contacts.size(), 2u);
  EXPECT_EQ(contacts[0].T, PhysicsContactKind::Edge);
  ExpectNear(contacts[0].H, {100, 0, 0}, 1e-6);
  EXPECT_EQ(contacts[1].T, PhysicsContactKind::Edge);
  ExpectNear(contacts[1].H, {25, 0, -25}, 1e-6);
}

// Right at the reach of the sphere, to the last bit: a corner, or the foot on an edge, counts
// exactly when its distance from the centre, as KH gives it, is within the radius. The centres
// lie a few units of the last place either side of the radius, in all directions beyond the
// corner P1 (where only that corner is near) and beside the edge P1-P2 (whose foot is exact).
TEST(PhysicsTriangle, ReachIsDecidedByTheDistanceToTheLastBit) {
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return double(seed >> 8) / double(1 << 24);
  };
  size_t within = 0, beyond = 0;
  for (int i = 0; i < 4000; ++i) {
    const double rad = i % 2 ? 200 : 50 + 250 * next();
    const double ulps = std::round(8 * next()) - 4;
    const double reach = rad * (1 + ulps * std::numeric_limits<double>::epsilon());
    // A direction with every part above zero, from the corner or from the edge's foot.
    const double a = 0.05 + next(), h = 0.05 + next(), b = 0.05 + next();
    const double n = std::sqrt(a * a + h * h + b * b);
    const bool atCorner = i % 3 != 0;
    const Vector3D from = atCorner ? kP1 : Vector3D{50 + 400 * next(), 0, 0};
    const Vector3D centre = atCorner ? Vector3D{-a / n * reach, h / n * reach, b / n * reach}
                                     : Vector3D{from.x, h / n * reach, b / n * reach};
    ShipPass pass(rad);
    pass.Start(centre);
    pass.manager.SetTriangleData(kP1, kP2, kP3);
    pass.manager.SphereInTriangle(pass.sphere);
    const bool touches = KH::GetVecDiffLen(from, centre) <= rad;
    (touches ? within : beyond) += 1;
    ASSERT_EQ(pass.sphere.numcols, touches ? 1u : 0u)
        << "radius " << rad << ", " << (atCorner ? "corner" : "edge") << ", centre " << centre.x
        << " " << centre.y << " " << centre.z;
    if (touches) {
      EXPECT_EQ(pass.sphere.cols[0].T,
                atCorner ? PhysicsContactKind::Vertex : PhysicsContactKind::Edge);
      EXPECT_EQ(pass.sphere.cols[0].H, from);
    }
  }
  EXPECT_GT(within, 1000u);
  EXPECT_GT(beyond, 1000u);

  // A radius whose square is beyond the doubles reaches no corner whose distance is beyond them.
  ShipPass huge(1e200);
  huge.Start({-1e199, 1e199, 1e199});
  huge.manager.SetTriangleData(kP1, kP2, kP3);
  huge.manager.SphereInTriangle(huge.sphere);
  EXPECT_EQ(huge.sphere.numcols, 0u);
}

struct DegenerateCase {
  std::string name;
  Vector3D p1, p2, p3;
};

void PrintTo(const DegenerateCase& c, std::ostream* os) { *os << c.name; }

class PhysicsZeroAreaTest : public ::testing::TestWithParam<DegenerateCase> {};

// A triangle of zero area has no front: nothing it could touch is recorded, neither by the test
// nor by a contact handed in while it is the current triangle.
TEST_P(PhysicsZeroAreaTest, RecordsNothing) {
  const DegenerateCase& c = GetParam();
  ShipPass pass;
  // Every corner and edge of these triangles lies within reach of this centre.
  pass.Start({500, 100, 0});
  pass.manager.SetTriangleData(c.p1, c.p2, c.p3);
  pass.manager.SphereInTriangle(pass.sphere);
  pass.manager.AddSphereCollision(PhysicsContactKind::Vertex, pass.sphere, c.p1);
  EXPECT_EQ(pass.sphere.numcols, 0u);
  EXPECT_EQ(pass.manager.ApplySphereCollision(pass.sphere), nullptr);
  EXPECT_EQ(pass.pos, (Vector3D{500, 100, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Triangle, PhysicsZeroAreaTest,
    ::testing::Values(DegenerateCase{"TwoCornersEqual", {400, 0, 0}, {400, 0, 0}, {600, 0, 0}},
                      DegenerateCase{"Collinear", {400, 0, 0}, {500, 0, 0}, {600, 0, 0}},
                      DegenerateCase{"OnePoint", {500, 0, 0}, {500, 0, 0}, {500, 0, 0}},
                      DegenerateCase{"NotANumber",
                                     {std::numeric_limits<double>::quiet_NaN(), 0, 0},
                                     {500, 0, 0},
                                     {600, 0, 0}}),
    [](const auto& info) { return info.param.name; });

// A centre in the triangle's plane, or exactly the radius away from it, touches with no push at
// all: the correction is the zero vector, never NaN, and nothing moves.
TEST(PhysicsTriangle, ContactWithoutPenetrationCorrectsByZero) {
  for (const Vector3D& centre : {Vector3D{100, 0, -100}, Vector3D{100, 200, -100},
                                 Vector3D{1200, 0, 0}, Vector3D{500, 0, 200}}) {
    SCOPED_TRACE(::testing::Message() << "centre " << centre.x << " " << centre.y << " "
                                      << centre.z);
    ShipPass pass;
    pass.Start(centre, {3, 4, 5});
    pass.manager.SetTriangleData(kP1, kP2, kP3);
    pass.manager.SphereInTriangle(pass.sphere);
    ASSERT_EQ(pass.sphere.numcols, 1u);
    const Vector3D* c = pass.manager.ApplySphereCollision(pass.sphere);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(IsFinite(*c));
    EXPECT_EQ(c->x, 0);
    EXPECT_EQ(c->y, 0);
    EXPECT_EQ(c->z, 0);
    EXPECT_EQ(pass.pos, centre);
    EXPECT_EQ(pass.vel, (Vector3D{3, 4, 5}));
  }
}

struct DuplicateCase {
  Vector3D offset;
  size_t contacts;
};

// Two hit points are one contact when they differ by less than 2 on every axis.
TEST(PhysicsTriangle, HitPointsCloserThanTwoOnEveryAxisAreOneContact) {
  const std::vector<DuplicateCase> cases = {
      {{1.9, 0, 0}, 1},   {{2, 0, 0}, 2},     {{-1.9, 0, 0}, 1},    {{-2, 0, 0}, 2},
      {{0, 1.9, 0}, 1},   {{0, 0, -2}, 2},    {{1.9, 1.9, 1.9}, 1}, {{1.9, 2, 1.9}, 2},
      {{0, 0, 0}, 1},
  };
  for (const DuplicateCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "offset " << c.offset.x << " " << c.offset.y << " "
                                      << c.offset.z);
    ShipPass pass;
    pass.Start({100, 150, -100});
    pass.manager.SetTriangleData(kP1, kP2, kP3);
    const Vector3D first{100, 0, -100};
    const Vector3D second{first.x + c.offset.x, first.y + c.offset.y, first.z + c.offset.z};
    pass.manager.AddSphereCollision(PhysicsContactKind::Normal, pass.sphere, first);
    pass.manager.AddSphereCollision(PhysicsContactKind::Edge, pass.sphere, second);
    EXPECT_EQ(pass.sphere.numcols, c.contacts);
  }
}

// A contact handed in is refused when the centre is behind the current triangle.
TEST(PhysicsTriangle, ContactBehindTheCurrentTriangleIsRefused) {
  ShipPass pass;
  pass.manager.SetTriangleData(kP1, kP2, kP3);
  pass.Start({100, -50, -100});
  pass.manager.AddSphereCollision(PhysicsContactKind::Normal, pass.sphere, {100, 0, -100});
  EXPECT_EQ(pass.sphere.numcols, 0u);
  // The same triangle the other way round faces down: now the centre is in front.
  pass.manager.SetTriangleData(kP1, kP3, kP2);
  pass.manager.AddSphereCollision(PhysicsContactKind::Normal, pass.sphere, {100, 0, -100});
  EXPECT_EQ(pass.sphere.numcols, 1u);
}

}  // namespace
