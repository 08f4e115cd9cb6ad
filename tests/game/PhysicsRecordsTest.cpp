// Collision records decoded once, as the simulation keeps a world's: the decoded values are the
// block's floats bit for bit, and on a generated world the checks over them give the same
// contacts, in the same order, as the byte-block checks and as the triangles tested one by one,
// around a gate and around a bus.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "KH.h"
#include "PhysicsTestSupport.h"
#include "WorldFixture.h"
#include "game/BusTraffic.h"
#include "game/CollisionRecords.h"
#include "game/ShipWorld.h"

namespace {

using physics_test::Block;
using physics_test::Floor;
using physics_test::ShipPass;

constexpr size_t kRec = CollisionRecords::kRecordBytes;

bool SameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

bool SameBits(const Vector3D& a, const Vector3D& b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.w, b.w);
}

// Every value of every record is what reading the block through plat::Bytes gives, whatever
// the bytes: NaNs with payloads, infinities, subnormals, negative zero and a negative type.
TEST(PhysicsRecords, DecodedValuesAreTheBlocksFloats) {
  std::vector<uint8_t> bytes(7 * kRec);
  uint32_t seed = 7;
  for (uint8_t& b : bytes) {
    seed = seed * 1664525u + 1013904223u;
    b = uint8_t(seed >> 24);
  }
  const uint8_t specials[][4] = {{0x7f, 0xa0, 0x00, 0x01}, {0xff, 0xc0, 0x12, 0x34},
                                 {0x7f, 0x80, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x01},
                                 {0x80, 0x00, 0x00, 0x00}, {0xff, 0x80, 0x00, 0x00}};
  for (size_t i = 0; i < std::size(specials); ++i)
    std::copy(specials[i], specials[i] + 4, bytes.begin() + long(i * kRec + 2 + 4 * i));
  bytes[0] = 0x80;  // a negative type
  const plat::Bytes block(bytes);
  for (bool withTriangles : {true, false}) {
    SCOPED_TRACE(withTriangles ? "with triangles" : "without");
    CollisionRecords records;
    records.Assign(block, 0, block.size(), withTriangles);
    ASSERT_EQ(records.size(), 7u);
    EXPECT_EQ(records.HasTriangles(), withTriangles);
    plat::Bytes reader(bytes);
    reader.setPosition(0);
    for (size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "record " << i);
      const CollisionRecord& r = records[i];
      EXPECT_EQ(r.type, reader.readInt16());
      EXPECT_TRUE(SameBits(r.radius, reader.readFloat32()));
      for (const Vector3D* v :
           {&r.centre, &r.corners[0], &r.corners[1], &r.corners[2], &r.corners[3]}) {
        const double x = reader.readFloat32(), y = reader.readFloat32(), z = reader.readFloat32();
        EXPECT_TRUE(SameBits(*v, Vector3D{x, y, z}));
      }
    }
  }
  EXPECT_EQ(CollisionRecords(block).size(), 7u);
}

// A torn block, or a range the block cannot hold, is refused and the records stay as they were;
// a range past the decoded records is refused before anything is recorded.
TEST(PhysicsRecords, BadBlocksAndRangesAreRefused) {
  const plat::Bytes three =
      Block({Floor(-1000, 1000, -1000, 1000, -100), Floor(-1000, 1000, -1000, 1000, -150),
             Floor(-1000, 1000, -1000, 1000, -190)});
  plat::Bytes torn = three;
  torn.resize(3 * kRec - 1);
  EXPECT_THROW(CollisionRecords{torn}, plat::BytesError);

  CollisionRecords records(three);
  EXPECT_THROW(records.Assign(three, kRec, 3 * kRec, true), plat::BytesError);
  EXPECT_THROW(records.Assign(torn, 0, torn.size(), true), plat::BytesError);
  EXPECT_EQ(records.size(), 3u);

  struct Range {
    size_t first, count;
  };
  for (const Range& range : {Range{0, 4}, Range{2, 2}, Range{4, 0}, Range{1, SIZE_MAX}}) {
    SCOPED_TRACE(::testing::Message() << "records " << range.first << " + " << range.count);
    ShipPass pass;
    pass.Start({0, 0, 0});
    EXPECT_THROW(pass.manager.SphereInTriangleCheck(records, range.first, range.count, pass.sphere),
                 std::out_of_range);
    EXPECT_EQ(pass.sphere.numcols, 0u);
  }
  Physics3DManager manager;
  PhysicsSphere sphere = Physics3DManager::CreateSphereColObj(200);
  EXPECT_THROW(manager.SphereInTriangleCheck(records, 0, 3, sphere), std::logic_error);
  EXPECT_THROW(manager.SphereInCubeCheck(records, Matrix3D{}, sphere), std::logic_error);
}

// The contacts of one pass and what its correction did to the position and the velocity.
struct PassResult {
  std::vector<PhysicsContact> contacts;
  bool corrected = false;
  Vector3D correction, pos, vel;
};

void ExpectSame(const PassResult& got, const PassResult& want) {
  ASSERT_EQ(got.contacts.size(), want.contacts.size());
  for (size_t i = 0; i < got.contacts.size(); ++i) {
    EXPECT_EQ(got.contacts[i].T, want.contacts[i].T) << "contact " << i;
    EXPECT_TRUE(SameBits(got.contacts[i].H, want.contacts[i].H)) << "contact " << i;
  }
  EXPECT_EQ(got.corrected, want.corrected);
  EXPECT_TRUE(SameBits(got.correction, want.correction));
  EXPECT_TRUE(SameBits(got.pos, want.pos));
  EXPECT_TRUE(SameBits(got.vel, want.vel));
}

// The records of [start, start + length) of a block tested the long way: each record's floats
// read through the block, its bounding sphere compared, its two triangles set and tested one
// after the other.
void ByTriangles(ShipPass& pass, const plat::Bytes& block, size_t start, size_t length,
                 const Matrix3D* place) {
  plat::Bytes reader(block.vector());
  for (size_t at = start; at < start + length; at += kRec) {
    reader.setPosition(at);
    reader.readInt16();
    const double radius = reader.readFloat32();
    Vector3D centre, corners[4];
    KH::CopyVector3dFromBytearray(centre, reader);
    for (Vector3D& c : corners) KH::CopyVector3dFromBytearray(c, reader);
    if (place) {
      KH::TransformVector(*place, centre, centre);
      for (Vector3D& c : corners) KH::TransformVector(*place, c, c);
    }
    if (KH::GetVecDiffLen(centre, pass.pos) - radius - pass.sphere.rad >= 0) continue;
    pass.manager.SetTriangleData(corners[0], corners[1], corners[2]);
    pass.manager.SphereInTriangle(pass.sphere);
    pass.manager.SetTriangleData(corners[2], corners[1], corners[3]);
    pass.manager.SphereInTriangle(pass.sphere);
  }
}

enum class Way { Decoded, Bytes, ByTriangles };

class PhysicsWorldRecords : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    world = ShipWorld::FromRecord(Load(trackfixture::Ellipse(1000)));
    for (int i = 0; i < world.NumPoints(); ++i)
      if (world.Points[size_t(i)].physCount == 20) gate = i;
    ASSERT_GE(gate, 0) << "no point with a gate";
  }

  // The sub-step as the simulation runs it with the ship at point `point` (its records and the
  // previous point's), then the bus body placed by busFrame, done one of three ways.
  PassResult Pass(Way way, int point, const Vector3D& at, const Matrix3D& busFrame) {
    ShipPass pass;
    pass.Start(at, {3, -7, 40});
    const ShipPoint& before = world.GetPrePoint(point);
    const ShipPoint& here = world.GetCurPoint(point);
    switch (way) {
      case Way::Decoded:
        pass.manager.SphereInTriangleCheck(world.PhysRecords, before.physFirst, before.physCount,
                                           pass.sphere);
        pass.manager.SphereInTriangleCheck(world.PhysRecords, here.physFirst, here.physCount,
                                           pass.sphere);
        pass.manager.SphereInCubeCheck(world.BusColRecords, busFrame, pass.sphere);
        break;
      case Way::Bytes:
        pass.manager.SphereInTriangleCheck(*world.PhysData, before.physStart, before.physLength,
                                           pass.sphere);
        pass.manager.SphereInTriangleCheck(*world.PhysData, here.physStart, here.physLength,
                                           pass.sphere);
        pass.manager.SphereInCubeCheck(*world.BusColData, busFrame, pass.sphere);
        break;
      case Way::ByTriangles:
        ByTriangles(pass, *world.PhysData, before.physStart, before.physLength, nullptr);
        ByTriangles(pass, *world.PhysData, here.physStart, here.physLength, nullptr);
        ByTriangles(pass, *world.BusColData, 0, world.BusColData->size(), &busFrame);
        break;
    }
    PassResult r;
    r.contacts = pass.Contacts();
    const Vector3D* c = pass.manager.ApplySphereCollision(pass.sphere);
    r.corrected = c != nullptr;
    if (c) r.correction = *c;
    r.pos = pass.pos;
    r.vel = pass.vel;
    return r;
  }

  // Checks the three ways against each other; answers the number of contacts.
  size_t ExpectSameWays(int point, const Vector3D& at, const Matrix3D& busFrame) {
    const PassResult decoded = Pass(Way::Decoded, point, at, busFrame);
    {
      SCOPED_TRACE("against the byte blocks");
      ExpectSame(decoded, Pass(Way::Bytes, point, at, busFrame));
    }
    {
      SCOPED_TRACE("against the triangles one by one");
      ExpectSame(decoded, Pass(Way::ByTriangles, point, at, busFrame));
    }
    return decoded.contacts.size();
  }

  ShipWorld world;
  int gate = -1;
};

Vector3D Placed(const Matrix3D& frame, const Vector3D& local) {
  Vector3D v;
  KH::TransformVector(frame, local, v);
  return v;
}

struct Spot {
  std::string name;
  Vector3D local;  // in the frame of the gate point or of the bus
  bool touches;
};

// Around the gate (its posts stand on the barrier tops from 4400 to 4800 either side, its beam
// spans them from 1100 to 1500 up; the road surface is at 100), with a bus far away.
TEST_F(PhysicsWorldRecords, AroundAGateTheWaysAgree) {
  const std::vector<Spot> spots = {
      {"on the road under the beam", {0, 290, 0}, true},
      {"on the road half-way to the next point", {0, 290, 800}, true},
      {"on the road just before the gate", {0, 280, -60}, true},
      {"against the left post's inner side", {-4250, 700, 500}, true},
      {"against the right post's inner side", {4260, 650, 300}, true},
      {"at the left post's front edge", {-4300, 700, -110}, true},
      {"against the left post's front", {-4600, 800, -150}, true},
      {"inside the left post, behind every face", {-4600, 800, 200}, false},
      {"under the beam", {0, 950, 500}, true},
      {"at the beam's front edge", {1000, 980, -100}, true},
      {"on the left barrier slope", {-4050, 300, 400}, true},
      {"where post and beam meet", {-4350, 1000, -80}, true},
      {"on top of the beam", {-2000, 1650, 600}, true},
      {"high above", {0, 5000, 0}, false},
      {"far to the side", {20000, 300, 0}, false},
  };
  Matrix3D farBus;
  farBus[13] = 1e6;
  const Matrix3D& frame = world.Points[size_t(gate)].roadintmat;
  for (const Spot& s : spots) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(ExpectSameWays(gate, Placed(frame, s.local), farBus) > 0, s.touches);
  }
  // And a lattice through the whole gate, the points before and after it included.
  size_t touching = 0, spots3 = 0;
  for (int p : {gate - 1, gate, gate + 1}) {
    for (double x = -5000; x <= 5000; x += 625)
      for (double y = 0; y <= 1800; y += 150)
        for (double z = -400; z <= 400; z += 400) {
          SCOPED_TRACE(::testing::Message()
                       << "point " << p << " at " << x << ", " << y << ", " << z);
          touching +=
              ExpectSameWays(p, Placed(world.GetCurPoint(p).roadintmat, {x, y, z}), farBus) > 0;
          ++spots3;
        }
  }
  EXPECT_GT(touching, spots3 / 8);
}

// Around a bus standing by the gate (its body 900 wide at the middle, 450 at nose and tail,
// 1300 long and 700 high, in its own frame).
TEST_F(PhysicsWorldRecords, AroundABusTheWaysAgree) {
  const WorldData::Bus& bus = world.Buses[size_t(gate / 8)];
  BusTraffic traffic;
  Matrix3D frame;
  traffic.GetBuseMat(world, bus.SP, int(bus.L), frame);
  // The bus stands on the road, and the ship meets the road's records too when it is low.
  const int point = world.GetPointBound(bus.SP);
  const std::vector<Spot> spots = {
      {"beside its right side", {600, 350, 0}, true},
      {"beside its left side", {-640, 200, 100}, true},
      {"ahead of its nose", {0, 350, 800}, true},
      {"behind its tail", {100, 500, -820}, true},
      {"at a cut corner", {420, 350, 520}, true},
      {"at its top edge", {520, 760, -100}, true},
      {"pressed into its side", {500, 350, 0}, true},
      {"inside it", {0, 350, 0}, false},
      {"far beside it", {3000, 600, 0}, false},
  };
  for (const Spot& s : spots) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(ExpectSameWays(point, Placed(frame, s.local), frame) > 0, s.touches);
  }
  size_t touching = 0, spots3 = 0;
  for (double x = -900; x <= 900; x += 150)
    for (double y = -100; y <= 1000; y += 220)
      for (double z = -1000; z <= 1000; z += 250) {
        SCOPED_TRACE(::testing::Message() << "at " << x << ", " << y << ", " << z);
        touching += ExpectSameWays(point, Placed(frame, {x, y, z}), frame) > 0;
        ++spots3;
      }
  EXPECT_GT(touching, spots3 / 4);
}

}  // namespace
