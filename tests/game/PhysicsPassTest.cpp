// Whole test passes as the ship simulation runs them: the correction that moves the caller's
// position and velocity, passes without contacts, and the reuse of the contact list.

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "PhysicsTestSupport.h"

namespace {

using physics_test::Block;
using physics_test::ExpectNear;
using physics_test::Floor;
using physics_test::IsFinite;
using physics_test::Quad;
using physics_test::ShipPass;

// A wall in the plane x = x0 over y in [-1000, 1000] and z in [-1000, 1000], its front towards
// +x when facing is +1 and towards -x when it is -1.
Quad Wall(double x0, int facing) {
  const Vector3D a{x0, 1000, 1000}, b{x0, 1000, -1000}, c{x0, -1000, 1000}, d{x0, -1000, -1000};
  return facing > 0 ? Quad{b, a, d, c} : Quad{a, b, c, d};
}

struct CorrectionCase {
  std::string name;
  std::vector<Quad> quads;
  Vector3D centre;
  Vector3D correction;
};

void PrintTo(const CorrectionCase& c, std::ostream* os) { *os << c.name; }

class PhysicsCorrectionTest : public ::testing::TestWithParam<CorrectionCase> {};

// The sphere is pushed out by half the summed push-outs of its contacts, and its velocity gets
// the same correction.
TEST_P(PhysicsCorrectionTest, MovesPositionAndVelocityByHalfTheSum) {
  const CorrectionCase& c = GetParam();
  plat::Bytes block = Block(c.quads);
  ShipPass pass;
  pass.Start(c.centre, {1, 2, 3});
  pass.manager.SphereInTriangleCheck(block, 0, block.size(), pass.sphere);
  const Vector3D* got = pass.manager.ApplySphereCollision(pass.sphere);
  ASSERT_NE(got, nullptr);
  ExpectNear(*got, c.correction, 1e-9);
  ExpectNear(pass.pos, {c.centre.x + c.correction.x, c.centre.y + c.correction.y,
                        c.centre.z + c.correction.z},
             1e-9);
  ExpectNear(pass.vel, {1 + c.correction.x, 2 + c.correction.y, 3 + c.correction.z}, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Pass, PhysicsCorrectionTest,
    ::testing::Values(
        // One floor 10 into the sphere moves it by 5.
        CorrectionCase{"OneFloor", {Floor(-1000, 1000, -1000, 1000, -190)}, {0, 0, 0}, {0, 5, 0}},
        // Floors 50 and 10 into it: 60 in all, moved by 30.
        CorrectionCase{"TwoFloors",
                       {Floor(-1000, 1000, -1000, 1000, -150),
                        Floor(-1000, 1000, -1000, 1000, -190)},
                       {0, 0, 0},
                       {0, 30, 0}},
        // Between two walls that push equally from either side: a zero correction.
        CorrectionCase{"Squeezed", {Wall(-150, 1), Wall(150, -1)}, {0, 0, 0}, {0, 0, 0}},
        // In the corner of the road and its barrier: up by 10 / 2, away from the wall by 40 / 2.
        CorrectionCase{"RoadAndBarrier",
                       {Floor(-1000, 1000, -1000, 1000, 0), Wall(-160, -1)},
                       {-320, 190, 0},
                       {-20, 5, 0}}),
    [](const auto& info) { return info.param.name; });

// Contacts of a pass push whatever their hit points: two that push by 10 in the same direction
// move the sphere by 10 (one of them lies beyond the surface, |rad - |v|| counts it outwards).
TEST(PhysicsPass, TwoPushesOfTenMoveTen) {
  ShipPass pass;
  pass.Start({0, 0, 0});
  pass.manager.SetTriangleData({-1000, 0, 1000}, {1000, 0, 1000}, {-1000, 0, -1000});
  pass.manager.AddSphereCollision(PhysicsContactKind::Normal, pass.sphere, {0, -190, 0});
  pass.manager.AddSphereCollision(PhysicsContactKind::Normal, pass.sphere, {0, -210, 0});
  ASSERT_EQ(pass.sphere.numcols, 2u);
  const Vector3D* c = pass.manager.ApplySphereCollision(pass.sphere);
  ASSERT_NE(c, nullptr);
  ExpectNear(*c, {0, 10, 0});
  ExpectNear(pass.pos, {0, 10, 0});
}

// The centre is the position divided by the scale and the correction is multiplied by it.
TEST(PhysicsPass, ScaleDividesTheCentreAndMultipliesTheCorrection) {
  ShipPass pass(110);
  pass.Start({-30, 200, 40}, {}, 2);  // centre (-15, 100, 20): 100 above the floor
  EXPECT_EQ(pass.sphere.pos, (Vector3D{-15, 100, 20}));
  pass.manager.SetTriangleData({-1000, 0, 1000}, {1000, 0, 1000}, {-1000, 0, -1000});
  pass.manager.SphereInTriangle(pass.sphere);
  const Vector3D* c = pass.manager.ApplySphereCollision(pass.sphere);
  ASSERT_NE(c, nullptr);
  ExpectNear(*c, {0, 10, 0});  // a push of 10, times the scale 2, halved
  ExpectNear(pass.pos, {-30, 210, 40});
}

TEST(PhysicsPass, UnusableScaleIsRefused) {
  for (double s : {0.0, std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    Physics3DManager manager;
    PhysicsSphere sphere = Physics3DManager::CreateSphereColObj(200);
    Vector3D pos, vel;
    EXPECT_THROW(manager.SetSphereColObj(sphere, pos, vel, Matrix3D{}, 1, s, 1),
                 std::invalid_argument);
  }
}

// A pass that finds nothing returns none and moves nothing, also right after a pass that did.
TEST(PhysicsPass, PassWithoutContactsReturnsNoneAndMovesNothing) {
  plat::Bytes block = Block({Floor(-1000, 1000, -1000, 1000, -190)});
  ShipPass pass;
  pass.Start({0, 0, 0});
  pass.manager.SphereInTriangleCheck(block, 0, block.size(), pass.sphere);
  ASSERT_NE(pass.manager.ApplySphereCollision(pass.sphere), nullptr);

  const Vector3D above{12.5, 400, -7.25, 1};
  const Vector3D velocity{0.5, -3, 9, 0};
  pass.Start(above, velocity);
  EXPECT_EQ(pass.sphere.numcols, 0u);
  pass.manager.SphereInTriangleCheck(block, 0, block.size(), pass.sphere);
  EXPECT_EQ(pass.manager.ApplySphereCollision(pass.sphere), nullptr);
  EXPECT_EQ(pass.pos, above);
  EXPECT_EQ(pass.vel, velocity);
}

TEST(PhysicsPass, CorrectionIsOneVectorAcrossPasses) {
  plat::Bytes block = Block({Floor(-1000, 1000, -1000, 1000, -190)});
  ShipPass pass;
  pass.Start({0, 0, 0});
  pass.manager.SphereInTriangleCheck(block, 0, block.size(), pass.sphere);
  const Vector3D* first = pass.manager.ApplySphereCollision(pass.sphere);
  pass.Start({0, -20, 0});
  pass.manager.SphereInTriangleCheck(block, 0, block.size(), pass.sphere);
  const Vector3D* second = pass.manager.ApplySphereCollision(pass.sphere);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first, second);
  ExpectNear(*second, {0, 15, 0});
}

TEST(PhysicsPass, CorrectionWithoutAPassIsRefused) {
  Physics3DManager manager;
  PhysicsSphere sphere = Physics3DManager::CreateSphereColObj(200);
  manager.SetTriangleData({-1000, 0, 1000}, {1000, 0, 1000}, {-1000, 0, -1000});
  manager.AddSphereCollision(PhysicsContactKind::Normal, sphere, {0, -100, 0});
  ASSERT_EQ(sphere.numcols, 1u);
  EXPECT_THROW(manager.ApplySphereCollision(sphere), std::logic_error);
}

// A road point as the simulation meets it: the road, its barriers, its base and a gate post
// around the ship, and the side and roof of a bus beside it.
struct RoadScene {
  plat::Bytes track = Block({
      Floor(-4000, 0, 0, 2000, 0), Floor(0, 4000, 0, 2000, 0),       // road
      Wall(-4000, 1), Wall(4000, -1),                                 // barriers' inner faces
      Floor(-4400, -4000, 0, 2000, 400), Floor(4000, 4400, 0, 2000, 400),  // barrier tops
      Floor(-4000, 4000, 0, 2000, -800),                              // base
      Wall(-3600, -1), Wall(-3400, 1),                                // a gate post
  });
  plat::Bytes bus = Block({Wall(-3150, -1), Floor(-3150, -2700, 0, 1300, 700)});
  Matrix3D busFrame;
};

// Once the contact list has grown to its size, passes allocate nothing at all.
TEST(PhysicsPass, PassAllocatesNothingOnceTheListHasGrown) {
  RoadScene scene;
  ShipPass pass;
  const auto run = [&](const Vector3D& at) {
    pass.Start(at, {0, 0, 30});
    pass.manager.SphereInTriangleCheck(scene.track, 0, scene.track.size(), pass.sphere);
    pass.manager.SphereInTriangleCheck(scene.track, 2 * 66, 5 * 66, pass.sphere);
    pass.manager.SphereInCubeCheck(scene.bus, scene.busFrame, pass.sphere);
    return pass.manager.ApplySphereCollision(pass.sphere);
  };
  // Between the gate post and the bus, on the road: three contacts.
  const Vector3D corner{-3300, 150, 500};
  ASSERT_NE(run(corner), nullptr);
  const size_t grown = pass.sphere.numcols;
  ASSERT_GE(grown, 3u);

  const int64_t before = allocations::Count();
  for (int i = 0; i < 100; ++i) {
    run(corner);
    run({0, 150, 1000});
    run({0, 5000, 1000});
  }
  const int64_t after = allocations::Count();
  EXPECT_EQ(after - before, 0);
  EXPECT_EQ(pass.sphere.cols.size(), grown);
  EXPECT_TRUE(IsFinite(pass.pos));
}

}  // namespace
