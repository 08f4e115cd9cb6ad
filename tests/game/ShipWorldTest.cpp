// The world as the worker takes it from the world record: the derived frames of every point,
// their collision ranges, the refusal of records that would make the step read out of bounds or
// compute with garbage, and the wrapping of point indices.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "LogCapture.h"
#include "ShipRaceFixture.h"
#include "codec/RecordCodec.h"
#include "game/ShipWorld.h"
#include "game/WorldData.h"
#include "gfx3d/MatrixOps3D.h"

namespace {

using plat::Value;
using shiptest::RingWorld;

// Encodes a ring and decodes it again, so each call hands out a fresh record that a case may
// spoil. The figures in the table of bad worlds count on the default of 8 points.
Value RingRecord(int points = 8) {
  RingWorld ring;
  ring.points = points;
  return WorldData::Decode(*ring.Encoded());
}

// Gives a reference into the list the record holds, so a change made through it shows in the
// record. Entry i must exist.
const Value& Item(const Value& record, const char* key, size_t i) {
  return record.get(key).list()->items[i];
}

TEST(ShipWorld, TakesEveryPointsFramesAndCollisionRange) {
  RingWorld ring;
  ring.points = 8;
  const ShipWorld world = ShipWorld::FromRecord(WorldData::Decode(*ring.Encoded()));
  ASSERT_EQ(world.NumPoints(), 8);
  EXPECT_EQ(world.NumBuses(), 0);
  EXPECT_EQ(world.RoadWid, 8000);
  EXPECT_DOUBLE_EQ(world.BusSpeed, 1.0 / 3);
  EXPECT_EQ(world.TrackLen, 750000);
  for (int i = 0; i < 8; ++i) {
    const ShipPoint& p = world.Points[size_t(i)];
    const Vector3D c = ring.Centre(i), out = ring.Outward(i);
    // Frames arrive as 32-bit floats, hence the loose bound on positions. The axis length is held
    // to 1e-12, tighter than such a float can carry.
    EXPECT_NEAR(p.roadintmat[12], c.x, 0.01) << i;
    EXPECT_NEAR(p.roadintmat[14], c.z, 0.01) << i;
    EXPECT_NEAR(p.ghostpos.y, 100, 1e-9) << i;
    EXPECT_NEAR(p.resetpos.y, 300, 1e-9) << i;
    EXPECT_NEAR(p.roadxaxis.x, out.x, 1e-6) << i;
    EXPECT_NEAR(p.roadxaxis.z, out.z, 1e-6) << i;
    EXPECT_NEAR(shiptest::Length(p.roadxaxis), 1, 1e-12) << i;
    Matrix3D product;
    MatrixOps3D::Multiply(p.invroadintmat, p.roadintmat, product);
    // A default Matrix3D is the identity, so this asks that the derived inverse really undoes its
    // frame.
    for (size_t k = 0; k < 16; ++k) EXPECT_NEAR(product[k], Matrix3D{}[k], 1e-9) << i;
    // Ranges are byte offsets, not record numbers: with one 66-byte record per point, point 3
    // starts at 198.
    EXPECT_EQ(p.physStart, size_t(i) * 66);
    EXPECT_EQ(p.physLength, 66u);
  }
  EXPECT_EQ(world.PhysData->size(), 8u * 66);
}

// One way to break a good world: `spoil` changes the record in place, and `says` is a piece of
// text the refusal must contain. The name also becomes the test's name, so it has to be unique.
struct BadWorld {
  const char* name;
  // The const reference does not protect the contents: setting a key through it changes the record
  // the caller holds.
  std::function<void(const Value&)> spoil;
  const char* says;
};

// Cases are shown by their names.
void PrintTo(const BadWorld& c, std::ostream* os) { *os << c.name; }

// Zero-filled, as the cases using it turn on the length alone.
plat::BytesRef BytesOf(size_t n) { return plat::Bytes::Make(std::vector<uint8_t>(n, 0)); }

// The numbers follow from 8 points and 528 bytes of road records. 593 bytes is one short of nine
// records. Point 7 starts at 462, so a length of 132 ends at 594, past the block. An S of 70 lies
// inside the block but is no multiple of 66, while -66 is a multiple but negative.
const BadWorld kBadWorlds[] = {
    {"a torn road record", [](const Value& r) { r.set("PhysData", BytesOf(8 * 66 + 65)); },
     "PhysData is 593 bytes, not a whole number of 66-byte records"},
    {"a torn bus record", [](const Value& r) { r.set("BusColData", BytesOf(100)); },
     "BusColData is 100 bytes"},
    {"short frames", [](const Value& r) { Item(r, "TrackData", 3).set("matbytes", BytesOf(87)); },
     "point 3 matbytes is 87 bytes, not 88"},
    {"no Meter", [](const Value& r) { r.record()->remove("Meter"); }, "Meter is missing"},
    {"a Meter as text", [](const Value& r) { r.set("Meter", "100"); }, "Meter is a text"},
    {"an endless TrackLen",
     [](const Value& r) { r.set("TrackLen", std::numeric_limits<double>::infinity()); },
     "TrackLen is not finite"},
    {"one point",
     [](const Value& r) {
       // Both lists shrink together, so their counts still agree and only the minimum number of
       // points is broken.
       r.get("TrackData").list()->items.resize(1);
       r.get("PhysIndx").list()->items.resize(1);
     },
     "at least 2 points"},
    {"an index per point missing",
     [](const Value& r) { r.get("PhysIndx").list()->items.pop_back(); },
     "PhysIndx has 7 entries for 8 points"},
    {"a range past the road records", [](const Value& r) { Item(r, "PhysIndx", 7).set("L", 132); },
     "PhysIndx 7 reaches past"},
    {"a range off the records", [](const Value& r) { Item(r, "PhysIndx", 2).set("S", 70); },
     "PhysIndx 2 S does not fall on a record"},
    {"a negative range", [](const Value& r) { Item(r, "PhysIndx", 2).set("S", -66); },
     "PhysIndx 2 S is not a whole number"},
    {"a bus in lane 5",
     [](const Value& r) {
       // The ring has no buses of its own, so this one is bus 0. Its type is valid, which leaves
       // the lane as the only fault.
       Value bus = Value::NewRecord();
       bus.set("SP", 0);
       bus.set("L", 5);
       bus.set("T", 1);
       r.get("Buses").push(bus);
     },
     "bus 0 has no lane 1-4"},
    {"a bus of type 0",
     [](const Value& r) {
       // Here the lane is valid and the type lies just below its range.
       Value bus = Value::NewRecord();
       bus.set("SP", 0);
       bus.set("L", 2);
       bus.set("T", 0);
       r.get("Buses").push(bus);
     },
     "bus 0 has no type 1-3"},
    {"a frame that is not a number",
     [](const Value& r) {
       // The block is shared with the record, so writing into it spoils the record itself.
       // Overwriting the thirteenth float in place keeps the length at 88 bytes, and the size
       // check still passes.
       plat::BytesRef m = Item(r, "TrackData", 1).get("matbytes").bytes();
       m->setPosition(12 * 4);
       m->writeFloat32(std::numeric_limits<double>::quiet_NaN());
     },
     "point 1 has a number that is not finite"},
    {"a flat frame",
     [](const Value& r) {
       plat::BytesRef m = Item(r, "TrackData", 1).get("matbytes").bytes();
       m->setPosition(0);
       // Zeros are finite, so the record gets past the check for finite numbers and fails because
       // a frame without extent has no inverse.
       for (int i = 0; i < 12; ++i) m->writeFloat32(0);
     },
     "point 1 has a flat road frame"},
};

class ShipWorldRefuses : public ::testing::TestWithParam<BadWorld> {};

TEST_P(ShipWorldRefuses, WithTheReason) {
  const Value record = RingRecord();
  // Taking the record unspoiled first shows that the refusal below comes from the spoiling and not
  // from the ring.
  ASSERT_NO_THROW(ShipWorld::FromRecord(record));
  GetParam().spoil(record);
  try {
    ShipWorld::FromRecord(record);
    // FAIL records the failure and returns from the test; it throws nothing the handler below
    // could catch.
    FAIL() << "taken";
  } catch (const ShipWorld::Error& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().says), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Records, ShipWorldRefuses, ::testing::ValuesIn(kBadWorlds),
                         [](const auto& info) { return shiptest::TestName(info.param.name); });

// The race manager's world goes through the same check: a refused world leaves the worker
// without a world, its block emptied and the reason in the log.
TEST(ShipWorld, TheWorkerRefusesAWorldWithATornCollisionBlock) {
  const Value record = RingRecord();
  record.set("PhysData", BytesOf(8 * 66 + 1));
  shiptest::RaceBlocks blocks;
  blocks.world->assign(*RecordCodec::Encode(record, "zlib"));
  ShipManager ship(blocks.holder);
  // Capturing starts after the manager is built, so the single line expected below belongs to the
  // loading.
  LogCapture log;
  EXPECT_FALSE(ship.LoadWorkerMap());
  EXPECT_FALSE(ship.IsLoaded());
  EXPECT_TRUE(blocks.world->empty());
  // An ASSERT, because the next check indexes the first line.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("PhysData is 529 bytes"), std::string::npos) << log.lines()[0];
  // Both calls must be harmless without a world and leave the ship block empty.
  ship.ResetRace();
  ship.Step();
  EXPECT_TRUE(blocks.ship->empty()) << "no race without a world";
}

// These bytes do not even decode to a record, yet the outcome is the same: false, an emptied block
// and one line in the log.
TEST(ShipWorld, TheWorkerRefusesBytesThatAreNoRecord) {
  shiptest::RaceBlocks blocks;
  blocks.world->assign(*plat::Bytes::Make(std::vector<uint8_t>{1, 2, 3, 4, 5}));
  ShipManager ship(blocks.holder);
  LogCapture log;
  EXPECT_FALSE(ship.LoadWorkerMap());
  EXPECT_TRUE(blocks.world->empty());
  EXPECT_EQ(log.lines().size(), 1u);
}

// The index is a double so that fractions, NaN and infinity can be asked for as well.
struct BoundCase {
  double index;
  int bound;
};

// Ten points: whole indices wrap by mathematical modulo at any distance, fractions are cut
// towards zero first, and what no 32-bit whole number holds is cut the script's way.
TEST(ShipWorld, PointIndicesWrapAtAnyDistance) {
  const ShipWorld world = ShipWorld::FromRecord(RingRecord(10));
  // -25 leaves a remainder of -5, which becomes 5; -2.9 is cut to -2 and gives 8. 1e10 is reduced
  // modulo 2^32 to 1410065408, hence 8, and NaN and infinity count as 0.
  const BoundCase cases[] = {{0, 0},
                             {9, 9},
                             {10, 0},
                             {23, 3},
                             {-1, 9},
                             {-10, 0},
                             {-11, 9},
                             {-25, 5},
                             {-1e6 - 3, 7},
                             {2.9, 2},
                             {-2.9, 8},
                             {-0.5, 0},
                             {1e10, 8},
                             {std::nan(""), 0},
                             {std::numeric_limits<double>::infinity(), 0},
                             {2147483647, 7},
                             {-2147483648.0, 2}};
  for (const BoundCase& c : cases) {
    EXPECT_EQ(world.GetPointBound(c.index), c.bound) << c.index;
    // Comparing addresses shows that the point returned is the one in Points and not a copy.
    EXPECT_EQ(&world.GetCurPoint(c.index), &world.Points[size_t(c.bound)]) << c.index;
  }
  EXPECT_EQ(&world.GetNxtPoint(9), &world.Points[0]);
  EXPECT_EQ(&world.GetPrePoint(0), &world.Points[9]);
  EXPECT_EQ(&world.GetPrePoint(-11), &world.Points[8]);
  // Adding first would give 0.5, which is cut to 0 and names the wrong point.
  EXPECT_EQ(&world.GetNxtPoint(-0.5), &world.Points[1]) << "cut first, then the next";
  EXPECT_EQ(&world.GetPrePoint(-0.5), &world.Points[9]);
  // The sum 2147483648 ends in 8; wrapped to 32 bits it would be negative and give 2.
  EXPECT_EQ(&world.GetNxtPoint(2147483647), &world.Points[8]) << "no 32-bit overflow";
  // 2^40 modulo 10 is 6, whereas its low 32 bits are all zero and would give 0.
  EXPECT_EQ(world.Wrap(int64_t{1} << 40), int((int64_t{1} << 40) % 10));
}

}  // namespace
