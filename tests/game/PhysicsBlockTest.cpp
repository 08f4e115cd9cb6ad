// Collision blocks as the simulation hands them over: byte ranges of the track's block, and the
// bus body's block placed by a bus frame.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "KH.h"
#include "PhysicsTestSupport.h"
#include "gfx3d/Gfx3DManager.h"
#include "gfx3d/Mesh3D.h"
#include "plat/gpu/GpuRecording.h"
#include "plat/loop/Loop.h"

namespace {

using physics_test::Block;
using physics_test::ExpectNear;
using physics_test::Floor;
using physics_test::Quad;
using physics_test::ShipPass;
using physics_test::WriteQuad;
using physics_test::WriteRecord;

constexpr size_t kRec = Physics3DManager::kRecordBytes;

// A bounding sphere exactly rad + R away is skipped; one a little nearer is read and its corner,
// exactly rad away, is touched.
TEST(PhysicsBlock, BoundingSphereMustOverlapStrictly) {
  // Corners (+-3, 0, +-4) around the origin: R = 5. The centre lies on the ray through the
  // corner (3, 0, 4), 15 from the record's centre and 10 from the corner.
  const Quad q = Floor(-3, 3, -4, 4, 0);
  plat::Bytes block;
  WriteRecord(block, 5, {0, 0, 0}, q);
  struct Case {
    double rad;
    size_t contacts;
  };
  for (const Case& c : {Case{10, 0}, Case{10.001, 1}}) {
    SCOPED_TRACE(::testing::Message() << "rad " << c.rad);
    ShipPass pass(c.rad);
    pass.Start({9, 0, 12});
    pass.manager.SphereInTriangleCheck(block, 0, block.size(), pass.sphere);
    ASSERT_EQ(pass.sphere.numcols, c.contacts);
    if (c.contacts == 0) continue;
    EXPECT_EQ(pass.sphere.cols[0].T, PhysicsContactKind::Vertex);
    ExpectNear(pass.sphere.cols[0].H, {3, 0, 4});
  }
}

// The bounding test uses the record's own centre and radius: a record whose corners would touch
// but whose bounding sphere is far is not read further.
TEST(PhysicsBlock, FarBoundingSphereHidesItsCorners) {
  plat::Bytes block;
  WriteRecord(block, 10, {0, 5000, 0}, Floor(-1000, 1000, -1000, 1000, 0));
  ShipPass pass;
  pass.Start({0, 100, 0});
  pass.manager.SphereInTriangleCheck(block, 0, block.size(), pass.sphere);
  EXPECT_EQ(pass.sphere.numcols, 0u);
}

// Above the diagonal that the record's two triangles share, each triangle alone touches at the
// same point; the record as a whole counts it once.
TEST(PhysicsBlock, SharedDiagonalIsOneContact) {
  const Quad q = Floor(-1000, 1000, -1000, 1000, 0);
  for (const Vector3D& centre : {Vector3D{0, 150, 0}, Vector3D{500, 150, 500}}) {
    SCOPED_TRACE(::testing::Message() << "centre x " << centre.x);
    ShipPass pass;
    pass.Start(centre);
    pass.manager.SetTriangleData(q[0], q[1], q[2]);
    pass.manager.SphereInTriangle(pass.sphere);
    ASSERT_EQ(pass.sphere.numcols, 1u);
    pass.Start(centre);
    pass.manager.SetTriangleData(q[2], q[1], q[3]);
    pass.manager.SphereInTriangle(pass.sphere);
    ASSERT_EQ(pass.sphere.numcols, 1u);

    plat::Bytes block = Block({q});
    pass.Start(centre);
    pass.manager.SphereInTriangleCheck(block, 0, block.size(), pass.sphere);
    ASSERT_EQ(pass.sphere.numcols, 1u);
    EXPECT_EQ(pass.sphere.cols[0].T, PhysicsContactKind::Normal);
    ExpectNear(pass.sphere.cols[0].H, {centre.x, 0, centre.z});
  }
}

// Three stacked floors under the ship at heights -100, -150 and -190: each one it reaches adds a
// contact of its own.
plat::Bytes StackedFloors() {
  return Block({Floor(-1000, 1000, -1000, 1000, -100), Floor(-1000, 1000, -1000, 1000, -150),
                Floor(-1000, 1000, -1000, 1000, -190)});
}

// The records read are those that begin within the range, whole.
TEST(PhysicsBlock, RangeTakesTheRecordsThatBeginWithinIt) {
  struct Case {
    size_t start, length;
    std::vector<double> heights;
  };
  const std::vector<Case> cases = {
      {0, 3 * kRec, {-100, -150, -190}},
      {kRec, kRec, {-150}},
      {kRec, 1, {-150}},
      {kRec, kRec + 1, {-150, -190}},
      {kRec, 0, {}},
      {3 * kRec, 0, {}},
      {2 * kRec, kRec, {-190}},
  };
  plat::Bytes block = StackedFloors();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "range " << c.start << " + " << c.length);
    ShipPass pass;
    pass.Start({0, 0, 0});
    pass.manager.SphereInTriangleCheck(block, c.start, c.length, pass.sphere);
    const auto contacts = pass.Contacts();
    ASSERT_EQ(contacts.size(), c.heights.size());
    for (size_t i = 0; i < contacts.size(); ++i) EXPECT_EQ(contacts[i].H.y, c.heights[i]);
  }
}

// The same records tested again in the pass, as when the ranges of two points overlap, add no
// contacts: every hit point is a duplicate.
TEST(PhysicsBlock, SameRecordTwiceAddsNothing) {
  plat::Bytes block = StackedFloors();
  ShipPass pass;
  pass.Start({0, 0, 0});
  pass.manager.SphereInTriangleCheck(block, 0, 2 * kRec, pass.sphere);
  ASSERT_EQ(pass.sphere.numcols, 2u);
  pass.manager.SphereInTriangleCheck(block, kRec, 2 * kRec, pass.sphere);
  EXPECT_EQ(pass.sphere.numcols, 3u);  // only the third floor is new
  pass.manager.SphereInTriangleCheck(block, 0, 3 * kRec, pass.sphere);
  EXPECT_EQ(pass.sphere.numcols, 3u);
}

struct BadBlockCase {
  std::string name;
  size_t blockBytes;  // the stacked floors cut or padded to this size
  size_t start;
  size_t length;  // SIZE_MAX: to the block's end
};

void PrintTo(const BadBlockCase& c, std::ostream* os) { *os << c.name; }

class PhysicsBadBlockTest : public ::testing::TestWithParam<BadBlockCase> {};

// A block cut short, or a range past the block's end, is refused before anything is read: the
// pass records none of the (touching) records before the fault, and the block is as it was.
TEST_P(PhysicsBadBlockTest, IsRefusedBeforeReading) {
  const BadBlockCase& c = GetParam();
  plat::Bytes block = StackedFloors();
  block.resize(c.blockBytes);
  block.setPosition(7);
  const size_t length = c.length == SIZE_MAX ? c.blockBytes - c.start : c.length;
  ShipPass pass;
  pass.Start({0, 0, 0});
  EXPECT_THROW(pass.manager.SphereInTriangleCheck(block, c.start, length, pass.sphere),
               plat::BytesError);
  EXPECT_EQ(pass.sphere.numcols, 0u);
  EXPECT_EQ(block.position(), 7u);
  EXPECT_EQ(block.size(), c.blockBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, PhysicsBadBlockTest,
    ::testing::Values(BadBlockCase{"LastRecordCut", 3 * kRec - 1, 0, SIZE_MAX},
                      BadBlockCase{"TrailingBytes", 2 * kRec + 10, 0, SIZE_MAX},
                      BadBlockCase{"RangeStopsInsideCutRecord", 3 * kRec - 20, 0, 2 * kRec + 5},
                      BadBlockCase{"RangePastEnd", 3 * kRec, 0, 4 * kRec},
                      BadBlockCase{"StartPastEnd", 3 * kRec, 3 * kRec + 1, 0},
                      BadBlockCase{"LengthOverflows", 3 * kRec, kRec,
                                   std::numeric_limits<size_t>::max() - 10},
                      BadBlockCase{"ShorterThanARecord", 65, 0, SIZE_MAX},
                      BadBlockCase{"EmptyBlockWithRange", 0, 0, 1}),
    [](const auto& info) { return info.param.name; });

// A tail beyond the range is not read, so it does not matter; the bus body's block is read whole,
// so there any tail is refused.
TEST(PhysicsBlock, TailOutsideTheRangeIsNotRead) {
  plat::Bytes block = StackedFloors();
  block.resize(2 * kRec + 30);
  ShipPass pass;
  pass.Start({0, 0, 0});
  pass.manager.SphereInTriangleCheck(block, 0, 2 * kRec, pass.sphere);
  EXPECT_EQ(pass.sphere.numcols, 2u);
  pass.Start({0, 0, 0});
  EXPECT_THROW(pass.manager.SphereInCubeCheck(block, Matrix3D{}, pass.sphere), plat::BytesError);
  EXPECT_EQ(pass.sphere.numcols, 0u);
}

// Records are big-endian whatever byte order the block was left in, and the block's position and
// order are its own again afterwards.
TEST(PhysicsBlock, ReadsBigEndianAndLeavesTheBlockAsItWas) {
  plat::Bytes block = StackedFloors();
  block.setLittleEndian(true);
  ShipPass pass;
  pass.Start({0, 0, 0});
  pass.manager.SphereInTriangleCheck(block, 0, block.size(), pass.sphere);
  EXPECT_EQ(pass.sphere.numcols, 3u);
  EXPECT_TRUE(block.littleEndian());
  EXPECT_EQ(block.position(), block.size());
}

TEST(PhysicsBlock, CheckWithoutAPassIsRefused) {
  Physics3DManager manager;
  PhysicsSphere sphere = Physics3DManager::CreateSphereColObj(200);
  plat::Bytes block = StackedFloors();
  EXPECT_THROW(manager.SphereInTriangleCheck(block, 0, block.size(), sphere), std::logic_error);
  EXPECT_THROW(manager.SphereInCubeCheck(block, Matrix3D{}, sphere), std::logic_error);
}

// The bus body as the mesh builder's box writes it (900 wide, 700 high, 1300 long, centred on
// its own origin), placed by a bus frame turned a quarter about the vertical and moved.
class PhysicsBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto manager = std::make_unique<Gfx3DManager>(layer, [] {});
    loop.runPending();
    auto mesh = Mesh3D::Create(*manager);
    mesh->AddMeshCube(900, 700, 1300, 0, nullptr, &bus);
    ASSERT_EQ(bus.size(), 6 * kRec);
    // Turned by 90 degrees: its x axis is the world's -z, its z axis the world's x.
    frame.m = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5000, 350, 20000, 1};
  }

  Vector3D Place(const Vector3D& local) const {
    Vector3D world;
    KH::TransformVector(frame, local, world);
    return world;
  }

  plat::Loop loop{plat::Loop::Clock::Virtual};
  plat::RecordingGpuLayer layer{loop};
  plat::Bytes bus;
  Matrix3D frame;
};

TEST_F(PhysicsBusTest, TouchesThePlacedBody) {
  struct Case {
    std::string name;
    Vector3D local;  // the sphere's centre in the bus's own coordinates
    size_t contacts;
    PhysicsContactKind kind;
    Vector3D hit;  // in the bus's own coordinates
  };
  const std::vector<Case> cases = {
      {"Side", {600, 0, 0}, 1, PhysicsContactKind::Normal, {450, 0, 0}},
      {"Roof", {100, 500, -200}, 1, PhysicsContactKind::Normal, {100, 350, -200}},
      {"RoofEdge", {550, 450, 100}, 1, PhysicsContactKind::Edge, {450, 350, 100}},
      {"Corner", {550, 450, 750}, 1, PhysicsContactKind::Vertex, {450, 350, 650}},
      {"Beside", {651, 0, 0}, 0, {}, {}},
      {"Inside", {0, 0, 0}, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShipPass pass;
    pass.Start(Place(c.local));
    pass.manager.SphereInCubeCheck(bus, frame, pass.sphere);
    const auto contacts = pass.Contacts();
    ASSERT_EQ(contacts.size(), c.contacts);
    if (c.contacts == 0) continue;
    EXPECT_EQ(contacts[0].T, c.kind);
    ExpectNear(contacts[0].H, Place(c.hit), 1e-6);
  }
}

// The ship against the bus's side is pushed out along the side's world normal (the bus's x axis,
// the world's -z) by half its penetration, and so is its velocity.
TEST_F(PhysicsBusTest, PushesOutAlongThePlacedSide) {
  ShipPass pass;
  pass.Start(Place({550, 0, 0}), {0, 0, 40});
  pass.manager.SphereInCubeCheck(bus, frame, pass.sphere);
  const Vector3D* c = pass.manager.ApplySphereCollision(pass.sphere);
  ASSERT_NE(c, nullptr);
  ExpectNear(*c, {0, 0, -50}, 1e-6);
  ExpectNear(pass.pos, Place({600, 0, 0}), 1e-6);
  ExpectNear(pass.vel, {0, 0, -10}, 1e-6);
}

}  // namespace
