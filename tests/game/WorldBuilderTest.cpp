// The track world built from track data on the recording GPU facility: render sections and their
// drawables, gates, the collision index, road frames and banking, hills, the building layout and
// the bus table, read back from the builder and from the world data it returns.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "game/TrackConstants.h"
#include "gfx3d/MatTransPrograms.h"
#include "gfx3d/Mesh3D.h"
#include "gfx3d/Obj3D.h"

namespace {

using namespace trackfixture;
using worldtest::Items;
using worldtest::VectorAt;
using worldtest::FloatAt;

constexpr double kDegToRad = 0.01745329251994;

class WorldBuild : public worldtest::WorldFixture {
 protected:
  // S and L of every point's collision index entry.
  struct Range {
    double S, L;
  };
  static std::vector<Range> PhysIndx(const plat::Value& world) {
    std::vector<Range> out;
    for (const plat::Value& e : Items(world, "PhysIndx"))
      out.push_back({e.get("S").number(), e.get("L").number()});
    return out;
  }
  // The points whose collision records include a gate.
  static std::vector<int> GatePoints(const plat::Value& world) {
    std::vector<int> gates;
    const std::vector<Range> index = PhysIndx(world);
    for (size_t i = 0; i < index.size(); ++i)
      if (index[i].L == 20 * 66) gates.push_back(int(i));
    return gates;
  }
  static const plat::Bytes& MatBytes(const plat::Value& world, int i) {
    return *Items(world, "TrackData")[size_t(i)].get("matbytes").bytes();
  }
  int MeshVertices(int slot) const {
    int total = 0;
    for (const WorldBuilder::RenderSection& s : builder->RenSecs) total += s.OL[size_t(slot)]->GetMesh()->VertCount;
    return total;
  }
};

struct SectionCase {
  int points, sections, perSection, last;
};

TEST_F(WorldBuild, SplitsTheTrackIntoRenderSections) {
  const SectionCase cases[] = {{1000, 35, 29, 14}, {2000, 71, 28, 40}, {76, 2, 38, 38}};
  for (const SectionCase& c : cases) {
    SCOPED_TRACE(c.points);
    Load(Ellipse(c.points));
    ASSERT_EQ(builder->NumRendSecs, c.sections);
    EXPECT_EQ(builder->PointPerSec, c.perSection);
    ASSERT_EQ(builder->RenSecs.size(), size_t(c.sections));
    for (int k = 0; k < c.sections; ++k) {
      const WorldBuilder::RenderSection& s = builder->RenSecs[size_t(k)];
      EXPECT_EQ(s.SS, k * c.perSection);
      EXPECT_EQ(s.ES - s.SS, k + 1 < c.sections ? c.perSection : c.last) << k;
    }
    EXPECT_EQ(builder->RenSecs.back().ES, c.points);
  }
}

TEST_F(WorldBuild, EveryAllowedPointCountGivesSectionsThatCoverTheTrack) {
  for (int n = 76; n <= 2000; n += 4) {
    const WorldBuilder::SectionPlan plan = WorldBuilder::PlanSections(n);
    ASSERT_GE(plan.NumRendSecs, 1) << n;
    const int last = n - (plan.NumRendSecs - 1) * plan.PointPerSec;
    EXPECT_GE(last, 1) << n;
    EXPECT_LE(std::abs(last - plan.PointPerSec), plan.NumRendSecs) << n;
  }
}

TEST_F(WorldBuild, EachSectionHasItsNineDrawablesWithBuiltMeshes) {
  Load(Ellipse(1000));
  const char* textures[] = {"Road", "RoadSide", "RoadBase", "Piller", "Tree",
                            "Building", "BuildingSide", "Building", "Grass"};
  for (const WorldBuilder::RenderSection& s : builder->RenSecs) {
    ASSERT_EQ(s.NO, 9);
    ASSERT_EQ(s.OL.size(), 9u);
    EXPECT_EQ(s.SRO, s.OL[0]);
    for (size_t d = 0; d < 9; ++d) {
      const Obj3D& o = *s.OL[d];
      EXPECT_EQ(o.Type, "3d");
      EXPECT_EQ(o.ShaderId, MatTransPrograms::kMipMapId);
      EXPECT_EQ(o.Textures().at(0).T, textures[d]) << d;
      EXPECT_EQ(o.Culling, d == 4 ? "none" : "back") << d;
    }
    const int count = s.ES - s.SS;
    const Mesh3D& road = *s.OL[0]->GetMesh();
    EXPECT_TRUE(road.HasBounds());
    EXPECT_EQ(road.VertCount, 8 * count);
    EXPECT_TRUE(road.VertexBuffer.valid()) << "uploaded";
    EXPECT_EQ(road.Vertices().size(), 0u) << "its CPU stream dropped once built";
    EXPECT_EQ(s.OL[1]->GetMesh()->VertCount, 16 * count);  // barrier slopes and tops
    EXPECT_EQ(s.OL[2]->GetMesh()->VertCount, 12 * count);  // walls and underside
    for (size_t d = 1; d < 4; ++d) EXPECT_FALSE(s.OL[d]->GetMesh()->HasBounds()) << d;
  }
}

// The road image takes one eighth along the road per segment, the tile by point number; u runs
// along the road and v across each half.
TEST_F(WorldBuild, RoadTakesItsTileOfTheTrackImage) {
  Load(Ellipse(1000));
  const UVRect track = worldtest::RegionRect(0);
  const double w = track[1] - track[0];
  const WorldBuilder::RenderSection& s = builder->RenSecs[1];  // first point 29: tile 5
  const plat::RecordingGpuContext::Buffer* vb =
      layer.recording()->buffer(s.OL[0]->GetMesh()->VertexBuffer.id);
  ASSERT_NE(vb, nullptr);
  auto floatLE = [&](int vertex, int k) {
    float f;
    std::memcpy(&f, vb->data.data() + 20 * vertex + 4 * k, 4);
    return double(f);
  };
  // Vertices 0 to 3: the left half (c1, c1', c0, c0') of point 29.
  EXPECT_FLOAT_EQ(floatLE(0, 3), track[0] + w * 5 / 8);
  EXPECT_FLOAT_EQ(floatLE(1, 3), track[0] + w * 6 / 8);
  EXPECT_FLOAT_EQ(floatLE(0, 4), track[2]);
  EXPECT_FLOAT_EQ(floatLE(2, 4), track[3]);
  const Vector3D c1 = builder->GetSectionPoint(29, {-4000, 100, 0});
  EXPECT_FLOAT_EQ(floatLE(0, 0), c1.x);
  EXPECT_FLOAT_EQ(floatLE(0, 2), c1.z);
}

// Gates stand ceil(N / 30) to a track, at the points where the running count, grown by N over
// that number in repeated 64-bit additions, is first reached: 17 of those steps on a 1000-point
// track come to a little over 500, so that gate stands at 501.
TEST_F(WorldBuild, GatesFollowTheRunningCount) {
  // No building reaches level 1 of the nearest row: no bridge, every gate has its posts.
  const plat::Value world = Load(Ellipse(1000), ConstantTable(0));
  const std::vector<int> expect = {0,   30,  59,  89,  118, 148, 177, 206, 236, 265, 295, 324,
                                   353, 383, 412, 442, 471, 501, 530, 559, 589, 618, 648, 677,
                                   706, 736, 765, 795, 824, 853, 883, 912, 942, 971};
  EXPECT_EQ(GatePoints(world), expect);
  EXPECT_EQ(MeshVertices(3), 34 * (12 * 4 + 18)) << "twelve faces and a support per gate";

  const plat::Value big = Load(Ellipse(2000), ConstantTable(0));
  EXPECT_EQ(GatePoints(big).size(), 67u);
}

// With the nearest rows of every building point at level 1 on both sides, bridges span the road
// near all of them: no gate gets posts, a beam or collision, but every gate keeps its support and
// the gates are counted as before.
TEST_F(WorldBuild, BridgesTakeTheGatePostsButLeaveTheSupports) {
  // 400: the first row is built (0) and reaches 0 + 2 levels.
  const plat::Value world = Load(Ellipse(1000), ConstantTable(400));
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(builder->GetCurPoint(i).hasoverpass) << i;
  EXPECT_TRUE(GatePoints(world).empty());
  EXPECT_EQ(MeshVertices(3), 34 * 18);
}

TEST_F(WorldBuild, CollisionIndexIsContiguousOverTheWholeTrack) {
  for (int n : {1000, 2000}) {
    SCOPED_TRACE(n);
    const plat::Value world = Load(Ellipse(n), RandomTable(3));
    const std::vector<Range> index = PhysIndx(world);
    ASSERT_EQ(index.size(), size_t(n));
    EXPECT_EQ(index[0].S, 0);
    size_t gates = 0;
    for (size_t i = 0; i < index.size(); ++i) {
      if (i > 0) {
        ASSERT_EQ(index[i].S, index[i - 1].S + index[i - 1].L) << i;
      }
      ASSERT_TRUE(index[i].L == 528 || index[i].L == 1320) << i << ": " << index[i].L;
      if (index[i].L == 1320) {
        ++gates;
        EXPECT_FALSE(builder->GetCurPoint(int(i)).hasoverpass) << i;
      }
    }
    EXPECT_EQ(index.back().S + index.back().L, double(world.get("PhysData").bytes()->size()));
    EXPECT_LE(gates, size_t(std::ceil(n / 30.0)));
    EXPECT_GT(gates, 0u);
  }
}

// Each point's road frame goes to the simulation as 88 bytes: the banked frame, then the road
// centre 100 and the reset point 300 along the banked y axis from the banked origin.
TEST_F(WorldBuild, RoadFramesCarryTheBankedFrameAndItsTwoPoints) {
  const plat::Value world = Load(Circle(100, 100));
  ASSERT_EQ(Items(world, "TrackData").size(), 100u);
  for (int i : {0, 37, 99}) {
    SCOPED_TRACE(i);
    const plat::Bytes& m = MatBytes(world, i);
    ASSERT_EQ(m.size(), 88u);
    const Matrix3D& f = builder->GetCurPoint(i).roadintmat;
    for (size_t k = 0; k < 16; ++k) EXPECT_EQ(FloatAt(m, 4 * k), float(f[k])) << k;
    const Vector3D origin{f[12], f[13], f[14]}, up{f[4], f[5], f[6]};
    const Vector3D centre = VectorAt(m, 64), reset = VectorAt(m, 76);
    for (auto [p, h] : {std::pair{centre, 100.0}, std::pair{reset, 300.0}}) {
      EXPECT_NEAR(p.x, origin.x + h * up.x, 0.05);
      EXPECT_NEAR(p.y, origin.y + h * up.y, 0.05);
      EXPECT_NEAR(p.z, origin.z + h * up.z, 0.05);
    }
    // Banked by 11 degrees about the left edge: the banked origin is far from the track point,
    // and the centre is not 100 straight above it.
    const Vector3D& pos = builder->GetCurPoint(i).pos;
    EXPECT_GT(std::hypot(origin.x - pos.x, origin.y - pos.y, origin.z - pos.z), 500);
    EXPECT_GT(std::fabs(centre.y - (pos.y + 100)), 500);
  }
}

// A tight left-hand circle banks at the cap of 11 degrees; the same circle driven the other way
// banks as far as the average gives (5 x 70 turns of 3.6 degrees / 70 = 18), with no cap.
TEST_F(WorldBuild, BanksLeftHandTurnsAtMostElevenDegreesAndRightHandOnesFully) {
  struct Case {
    bool left;
    double bank;
    double edge;  // the outer barrier edge that stays where it was
  };
  for (const Case& c : {Case{true, 11, -4800}, Case{false, -18, 4800}}) {
    SCOPED_TRACE(c.left ? "left" : "right");
    const plat::Value world = Load(Circle(100, 100, c.left));
    for (int i = 0; i < 100; ++i) {
      const TrackPoint& p = builder->GetCurPoint(i);
      // The points arrive as 32-bit floats, so the turns are 3.6 degrees to a few 1e-4.
      EXPECT_NEAR(p.angdiff, c.left ? 3.6 : -3.6, 1e-3) << i;
      if (c.left) {
        ASSERT_EQ(p.torsionang, 11) << i;
      } else {
        ASSERT_NEAR(p.torsionang, -18, 0.01) << i;
      }
    }
    // The road's x axis as the simulation reads it rises by the bank angle.
    const double rise = FloatAt(MatBytes(world, 10), 4);
    const double bank = builder->GetCurPoint(10).torsionang;
    EXPECT_NEAR(std::asin(rise) / kDegToRad, bank, 1e-4);
    EXPECT_NEAR(bank, c.bank, 0.01);
    // The road turns about the barrier edge on the inside of the bank.
    const Vector3D still = builder->GetSectionPoint(10, {c.edge, 0, 0});
    const Vector3D flat = builder->GetSectionPoint(10, {c.edge, 0, 0}, {}, false);
    EXPECT_NEAR(std::hypot(still.x - flat.x, still.y - flat.y, still.z - flat.z), 0, 1e-6);
    const Vector3D lifted = builder->GetSectionPoint(10, {-c.edge, 0, 0});
    const Vector3D level = builder->GetSectionPoint(10, {-c.edge, 0, 0}, {}, false);
    EXPECT_NEAR(lifted.y - level.y, 9600 * std::sin(std::fabs(bank) * kDegToRad), 1e-6);
  }
}

TEST_F(WorldBuild, WithoutHeightAPointLiesOnTheGround) {
  Load(Ellipse(1000));
  for (int i : {0, 250, 999}) {
    const Vector3D g = builder->GetSectionPoint(i, {1000, 0, 0}, {}, false, false);
    const Vector3D h = builder->GetSectionPoint(i, {1000, 0, 0}, {}, false, true);
    EXPECT_NEAR(g.y, h.y - builder->GetCurPoint(i).intmat[13], 1e-9) << i;
    EXPECT_EQ(builder->GetSectionPoint(i, {0, 0, 0}, {}, true, false).y, 0) << i;
  }
}

// Ten hills of 20 metres: the tent is 2000 - (|j| / 75) x 2000 (the fraction first), each point
// keeps the highest of the tents over it and of its own height.
TEST_F(WorldBuild, HillsRaiseThePointsUnderTheirTents) {
  Points flat = Circle(1000, 200, true, 0);
  flat[520].y = 2;  // 3000 world units: above any tent
  Table table = ConstantTable(0);
  const double centres[10] = {100, 110, 300, 500, 520, 700, 990, 900, 900, 900};
  for (int k = 0; k < 10; ++k) table[size_t(k)] = centres[k];
  Load(flat, table);
  auto y = [&](int i) { return builder->GetCurPoint(i).pos.y; };
  // Entry 100 of 999 points: 99.9 + 0.5 rounds down to 100.
  EXPECT_EQ(y(100), 2000);
  EXPECT_EQ(y(300 + 14), 2000 - (14.0 / 75) * 2000);
  EXPECT_NE(y(300 + 14), 2000 - 14.0 * 2000 / 75) << "the other order rounds differently";
  EXPECT_EQ(y(300 - 75), 0);
  EXPECT_EQ(y(300 + 76), 0);
  // Centres 100 and 110 (entry 110: 109.89 -> 110) overlap: the higher tent wins.
  EXPECT_EQ(y(103), 2000 - (3.0 / 75) * 2000);
  EXPECT_EQ(y(107), 2000 - (3.0 / 75) * 2000);
  EXPECT_EQ(y(520), double(float(2)) * 1500);
  // The hill at 989 (entry 990) reaches round the end of the loop.
  EXPECT_EQ(y(10), 2000 - (21.0 / 75) * 2000);
}

// A hill's centre is min + floor((max - min) x r + 0.5) with r the entry over 1000 taken first:
// on 76 points the entry 820 gives 75 x 0.82 = 61.499..., point 61, where 75 x 820 / 1000
// would round to 62.
TEST_F(WorldBuild, HillCentresRoundTheProductOfTheFraction) {
  Table table = ConstantTable(0);
  for (int k = 0; k < 10; ++k) table[size_t(k)] = 820;
  Load(Circle(76, 30, true, 0), table);
  EXPECT_EQ(builder->GetCurPoint(61).pos.y, 2000);
  EXPECT_LT(builder->GetCurPoint(62).pos.y, 2000);
}

// Point 0's left side: BuildType from entry 0, then the side's first row 1 (entry 1 = 1000), so
// row 0 is empty; row 1 rises 1 + 3 (entry 2 = 750) = 4 levels and row 2 4 + 2 + 4 = 10 levels,
// of which 9 are kept.
TEST_F(WorldBuild, BuildingLayoutStacksEachRowOnTheOneInFront) {
  Table table = ConstantTable(0);
  table[0] = 667;  // BuildType 2
  table[1] = 1000;
  table[2] = 750;
  table[3] = 1000;
  Load(Ellipse(1000), table);
  EXPECT_EQ(builder->GetCurPoint(0).BuildType, 2);
  const std::string left = "LBuild";
  for (int level = 0; level < 10; ++level) {
    EXPECT_FALSE(builder->HasBuilding(0, 0, level, left)) << level;
    EXPECT_EQ(builder->HasBuilding(0, 1, level, left), level < 4) << level;
    EXPECT_EQ(builder->HasBuilding(0, 2, level, left), level < 9) << level;
  }
  // The right side starts at entry 4 (0: first row 0, rows of 0, 1 and 3 levels).
  EXPECT_FALSE(builder->HasBuilding(0, 0, 0, "RBuild"));
  EXPECT_TRUE(builder->HasBuilding(0, 1, 0, "RBuild"));
  EXPECT_FALSE(builder->HasBuilding(0, 1, 1, "RBuild"));
  EXPECT_TRUE(builder->HasBuilding(0, 2, 2, "RBuild"));
  EXPECT_FALSE(builder->HasBuilding(0, 2, 3, "RBuild"));
  // Points between building points have no layout.
  EXPECT_FALSE(builder->HasBuilding(2, 2, 0, left));
  EXPECT_FALSE(builder->GetCurPoint(0).hasoverpass);
}

TEST_F(WorldBuild, ABridgeBuildingMarksThePointsAroundIt) {
  // Point 8 (the third building point, entries 18 to 26): both first rows start at once and
  // reach two levels (400); every other draw is 0.
  Table table = ConstantTable(0);
  for (int k = 18; k < 27; ++k) table[size_t(k)] = 400;
  Load(Ellipse(1000), table);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(builder->GetCurPoint(i).hasoverpass, i >= 7 && i <= 13) << i;
}

TEST_F(WorldBuild, BusesEveryEightPointsWithLaneAndTypeFromOneEntry) {
  Table table = RandomTable(5);
  table[0] = 0;
  table[1] = 500;
  table[2] = 1000;
  table[3] = 166;
  const plat::Value world = Load(Ellipse(1000), table);
  const std::vector<plat::Value>& buses = Items(world, "Buses");
  ASSERT_EQ(buses.size(), 125u);
  const double lanes[] = {1, 3, 4, 1}, types[] = {1, 2, 3, 1};
  for (size_t b = 0; b < 125; ++b) {
    EXPECT_EQ(buses[b].get("SP").number(), 8.0 * double(b)) << b;
    const double lane = buses[b].get("L").number(), type = buses[b].get("T").number();
    EXPECT_TRUE(lane >= 1 && lane <= 4) << b;
    EXPECT_TRUE(type >= 1 && type <= 3) << b;
    if (b < 4) {
      EXPECT_EQ(buses[b].get("L").number(), lanes[b]) << b;
      EXPECT_EQ(buses[b].get("T").number(), types[b]) << b;
    }
  }
  EXPECT_EQ(world.get("BusSpeed").number(), 1.0 / 3);

  // 1004 points also have 125 buses, 8.032 points apart: SP is b x (1004 / 125), which for
  // bus 7 is not the same double as 7 x 1004 / 125.
  const plat::Value wider = Load(Ellipse(1004), table);
  const std::vector<plat::Value>& more = Items(wider, "Buses");
  ASSERT_EQ(more.size(), 125u);
  EXPECT_EQ(more[7].get("SP").number(), 7 * (1004.0 / 125));
  EXPECT_NE(more[7].get("SP").number(), 7 * 1004.0 / 125);
  EXPECT_NEAR(more[124].get("SP").number(), 124 * 8.032, 1e-9);
}

TEST_F(WorldBuild, PointsWrapOnceAroundTheLoop) {
  Load(Ellipse(1000));
  EXPECT_EQ(&builder->GetNxtPoint(999), &builder->GetCurPoint(0));
  EXPECT_EQ(&builder->GetPrePoint(0), &builder->GetCurPoint(999));
  EXPECT_EQ(&builder->GetCurPoint(-1), &builder->GetCurPoint(999));
  EXPECT_EQ(builder->GetPointBound(1000), 0);
  EXPECT_EQ(builder->GetPointBound(-1000), 0);
  EXPECT_THROW(builder->GetCurPoint(2000), std::out_of_range);
}

TEST_F(WorldBuild, LoadsOneTrackAndDisposeLetsGoOfIt) {
  Load(Ellipse(1000));
  plat::BytesRef again = TrackBytes(Ellipse(1000));
  EXPECT_THROW(builder->LoadMap(*again), std::logic_error);
  builder->Dispose();
  EXPECT_EQ(builder->NumPoints(), 0);
  EXPECT_TRUE(builder->RenSecs.empty());
  EXPECT_THROW(builder->GetCurPoint(0), std::out_of_range);
}

TEST_F(WorldBuild, TheTrackBlockIsEmptiedOnceDecoded) {
  plat::BytesRef track = TrackBytes(Ellipse(1000));
  builder = NewBuilder();
  builder->LoadMap(*track);
  EXPECT_TRUE(track->empty());
}

TEST_F(WorldBuild, AMissingRoadAtlasIsNamed) {
  WorldBuilder::Atlases atlases = worldtest::MakeAtlases(*manager);
  atlases.erase("SideTex");
  WorldBuilder world(*manager, atlases);
  plat::BytesRef track = TrackBytes(Ellipse(1000));
  try {
    world.LoadMap(*track);
    ADD_FAILURE() << "loaded";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("SideTex"), std::string::npos) << e.what();
  }
  EXPECT_EQ(manager->MeshRegistrySize(), 0u);
}

}  // namespace
