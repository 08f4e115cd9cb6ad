// The world data record the simulation receives: its constants and keys, the collision quads of
// the road, the gates and the bus body, and its bytes, which are a pure function of the track
// data (a golden hash of a fixed track, checked in).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "codec/RecordCodec.h"
#include "game/TrackCollision.h"

namespace {

using namespace trackfixture;
using worldtest::FloatAt;
using worldtest::Items;
using worldtest::VectorAt;

// A collision record read back: type, radius, centre and corners.
struct Quad {
  int type;
  float radius;
  Vector3D centre, p[4];
};
Quad QuadAt(const plat::Bytes& b, size_t record) {
  const size_t o = record * 66;
  Quad q;
  q.type = int16_t(uint16_t(b[o] << 8 | b[o + 1]));
  q.radius = FloatAt(b, o + 2);
  q.centre = VectorAt(b, o + 6);
  for (size_t k = 0; k < 4; ++k) q.p[k] = VectorAt(b, o + 18 + 12 * k);
  return q;
}
Vector3D Float(const Vector3D& v) { return {AsFloat(v.x), AsFloat(v.y), AsFloat(v.z)}; }

TEST(WorldCollisionQuad, CentreIsTheMeanAndRadiusTheFarthestCorner) {
  plat::Bytes block;
  TrackCollision::AddColDat(block, 0, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {10, 2, 10});
  TrackCollision::AddColDat(block, 0, {-4, 1, -2}, {4, 1, -2}, {-4, 1, 2}, {4, 1, 2});
  ASSERT_EQ(block.size(), 2 * 66u);
  // Big-endian throughout: a 16-bit 0, then floats.
  EXPECT_EQ(block[0], 0);
  EXPECT_EQ(block[1], 0);
  const Quad skew = QuadAt(block, 0);
  EXPECT_EQ(skew.type, 0);
  EXPECT_EQ(skew.centre, Vector3D(2.75, 0.5, 2.75));
  EXPECT_FLOAT_EQ(skew.radius, float(std::sqrt(7.25 * 7.25 * 2 + 1.5 * 1.5)));
  EXPECT_EQ(skew.p[3], Vector3D(10, 2, 10));
  const Quad flat = QuadAt(block, 1);
  EXPECT_EQ(flat.centre, Vector3D(0, 1, 0));
  EXPECT_FLOAT_EQ(flat.radius, float(std::sqrt(20.0)));
  EXPECT_EQ(flat.p[0], Vector3D(-4, 1, -2));
}

class WorldRecord : public worldtest::WorldFixture {
 protected:
  // Corner k of the cross-section at point i, banked and with height.
  Vector3D C(int i, double x, double y) const {
    return Float(builder->GetSectionPoint(i, {x, y, 0}));
  }
  void ExpectCorners(const Quad& q, const Vector3D (&corners)[4], const char* what) {
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(q.p[k], corners[k]) << what << " corner " << k + 1;
  }
};

TEST_F(WorldRecord, HoldsTheWorldConstantsAndItsKeysInOrder) {
  const plat::Value world = Load(Ellipse(1000));
  std::vector<std::string> keys;
  for (const auto& [key, value] : world.record()->entries()) keys.push_back(key);
  const std::vector<std::string> expect = {"Meter",    "ScaleMult", "ShipSize", "RoadWid",
                                           "RoadSideHei", "TrackData", "TrackLen", "PhysIndx",
                                           "PhysData", "Buses",     "BusSpeed", "BusColData"};
  EXPECT_EQ(keys, expect);
  EXPECT_EQ(world.get("Meter").number(), 100);
  EXPECT_EQ(world.get("ScaleMult").number(), 1500);
  EXPECT_EQ(world.get("ShipSize").number(), 400);
  EXPECT_EQ(world.get("RoadWid").number(), 8000);
  EXPECT_EQ(world.get("RoadSideHei").number(), 400);
  EXPECT_EQ(world.get("BusSpeed").number(), 0.3333333333333333);
  // The loop's length, the last point back to the first included.
  double length = 0;
  for (int i = 0; i < 1000; ++i) {
    const Vector3D& a = builder->GetCurPoint(i).pos;
    const Vector3D& b = builder->GetNxtPoint(i).pos;
    length += std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
  }
  EXPECT_NEAR(world.get("TrackLen").number(), length, 1e-6 * length);
  EXPECT_NEAR(world.get("TrackLen").number(), 2 * 3.14159 * 175 * 1500, 0.01 * length);
}

TEST_F(WorldRecord, BusBodyHasItsEightWallsInItsOwnCoordinates) {
  const plat::Value world = Load(Ellipse(1000));
  const plat::Bytes& bus = *world.get("BusColData").bytes();
  ASSERT_EQ(bus.size(), 8 * 66u);
  // Front: T2, T1, Q2, Q1; right: T6, T4, Q6, Q4 (T at the roof, 700, Q on the ground).
  ExpectCorners(QuadAt(bus, 0), {{225, 700, 650}, {-225, 700, 650}, {225, 0, 650}, {-225, 0, 650}},
                "front");
  const float third = float(1300.0 / 3);
  ExpectCorners(QuadAt(bus, 3), {{450, 700, -third}, {450, 700, third}, {450, 0, -third}, {450, 0, third}},
                "right");
  ExpectCorners(QuadAt(bus, 5), {{-225, 700, -650}, {225, 700, -650}, {-225, 0, -650}, {225, 0, -650}},
                "back");
}

// Point 0 of a track without bridges has a gate: its records are the two road halves, the twelve
// gate faces, the barrier slopes and tops and the two outer walls, in that order, each with the
// corners of the quad drawn there, except for two gate faces.
TEST_F(WorldRecord, RoadAndGateRecordsFollowTheCrossSection) {
  const plat::Value world = Load(Ellipse(1000), ConstantTable(0));
  const plat::Bytes& phys = *world.get("PhysData").bytes();
  ASSERT_EQ(Items(world, "PhysIndx")[0].get("L").number(), 20 * 66);
  const int i = 0, n = 1;
  ExpectCorners(QuadAt(phys, 0), {C(i, -4000, 100), C(n, -4000, 100), C(i, 0, 100), C(n, 0, 100)},
                "left road half");
  ExpectCorners(QuadAt(phys, 1), {C(i, 0, 100), C(n, 0, 100), C(i, 4000, 100), C(n, 4000, 100)},
                "right road half");
  ExpectCorners(QuadAt(phys, 2), {C(i, -4800, 1100), C(i, -4400, 1100), C(i, -4800, 500), C(i, -4400, 500)},
                "left post");
  // The beam's backward face has its last corner on the right post's inner top corner.
  ExpectCorners(QuadAt(phys, 3), {C(i, -4800, 1500), C(i, 4800, 1500), C(i, -4800, 1100), C(i, 4400, 1100)},
                "beam facing back");
  // The beam's underside only spans the posts' inner sides.
  ExpectCorners(QuadAt(phys, 7), {C(i, -4400, 1100), C(i, 4400, 1100), C(n, -4400, 1100), C(n, 4400, 1100)},
                "beam underside");
  ExpectCorners(QuadAt(phys, 13), {C(n, 4800, 1100), C(n, 4400, 1100), C(n, 4800, 500), C(n, 4400, 500)},
                "right post facing forward");
  ExpectCorners(QuadAt(phys, 14), {C(i, -4400, 500), C(n, -4400, 500), C(i, -4000, 100), C(n, -4000, 100)},
                "left barrier slope");
  ExpectCorners(QuadAt(phys, 17), {C(i, 4400, 500), C(n, 4400, 500), C(i, 4800, 500), C(n, 4800, 500)},
                "right barrier top");
  ExpectCorners(QuadAt(phys, 19), {C(i, 4800, 0), C(i, 4800, 500), C(n, 4800, 0), C(n, 4800, 500)},
                "right outer wall");
  // Point 1 has no gate: eight records from 20 on, road first.
  ExpectCorners(QuadAt(phys, 20), {C(1, -4000, 100), C(2, -4000, 100), C(1, 0, 100), C(2, 0, 100)},
                "next point's road");
}

// ---- determinism ----

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kData = std::string(KE_TEST_DATA_DIR) + "/world/";

// The fixed track is checked in as the server would send it (an ellipse of 1000 points with
// hills, random table of seed 11). The hash is over the world record before compression, so a
// different zlib cannot change it; it holds in the normal, sanitizer and -O3 builds alike.
TEST_F(WorldRecord, FixedTrackGivesTheCheckedInWorld) {
  const std::vector<uint8_t> track = ReadFile(kData + "fixed-track.lzma");
  ASSERT_FALSE(track.empty()) << "missing " << kData << "fixed-track.lzma";
  const plat::Value world = Load(plat::Bytes::Make(track));
  const std::vector<uint8_t> plain = RecordCodec::EncodeUncompressed(world);
  const std::vector<uint8_t> golden = ReadFile(kData + "fixed-track.worldhash");
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(plain)));
  EXPECT_EQ(std::string(golden.begin(), golden.end()).substr(0, 16), hash)
      << "world record of " << plain.size() << " bytes";
}

TEST_F(WorldRecord, TheSameTrackGivesTheSameBytes) {
  const plat::BytesRef track = TrackBytes(Ellipse(2000), RandomTable(9));
  Load(std::make_shared<plat::Bytes>(*track));
  const std::vector<uint8_t> once = encoded->vector();
  Load(std::make_shared<plat::Bytes>(*track));
  EXPECT_EQ(encoded->vector(), once);
  // A different table changes it.
  Load(Ellipse(2000), RandomTable(10));
  EXPECT_NE(encoded->vector(), once);
}

}  // namespace
