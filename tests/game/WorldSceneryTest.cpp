// The city around the track: building blocks and the faces they leave out, bridges and walkways
// over the road, trees and their random draws, grass, the sky dome and the ship and bus models,
// read back from what the builder uploads to the recording GPU facility.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "gfx3d/Mesh3D.h"
#include "gfx3d/Obj3D.h"

namespace {

using namespace trackfixture;
using worldtest::Items;
using worldtest::RegionRect;

// The drawables of a section, in drawing order.
enum Slot { kTrees = 4, kBuildings = 5, kSides = 6, kBridges = 7, kGrass = 8 };

struct Vertex {
  Vector3D p;
  double u, v;
};

uint64_t Fnv1a(const std::vector<uint8_t>& bytes, uint64_t h = 1469598103934665603ull) {
  for (uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

class WorldScenery : public worldtest::WorldFixture {
 protected:
  const plat::RecordingGpuContext::Buffer* VertexBuffer(const Mesh3D& mesh) const {
    return layer.recording()->buffer(mesh.VertexBuffer.id);
  }
  std::vector<Vertex> Vertices(const Mesh3D& mesh) const {
    std::vector<Vertex> out;
    const plat::RecordingGpuContext::Buffer* vb = VertexBuffer(mesh);
    if (!vb) return out;
    for (size_t at = 0; at + 20 <= vb->data.size(); at += 20) {
      float f[5];
      std::memcpy(f, vb->data.data() + at, sizeof f);
      out.push_back({{f[0], f[1], f[2]}, f[3], f[4]});
    }
    return out;
  }
  std::vector<Vertex> SlotVertices(int section, Slot slot) const {
    return Vertices(*builder->RenSecs[size_t(section)].OL[size_t(slot)]->GetMesh());
  }
  // The stream hash of a built mesh: its vertex bytes, then its index bytes.
  uint64_t StreamHash(const Mesh3D& mesh) const {
    const plat::RecordingGpuContext::Buffer* vb = VertexBuffer(mesh);
    const plat::RecordingGpuContext::Buffer* ib = layer.recording()->buffer(mesh.IndexBuffer.id);
    if (!vb || !ib) return 0;
    return Fnv1a(ib->data, Fnv1a(vb->data));
  }
  // A point of the unbanked ground frame of point i.
  Vector3D G(int i, double x, double y, double z = 0) const {
    return builder->GetSectionPoint(i, {x, y, z}, {}, false, false);
  }
};

bool Near(const Vector3D& a, const Vector3D& b, double tolerance = 1) {
  return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance &&
         std::fabs(a.z - b.z) < tolerance;
}

// Whether the quad with these corners in this order was added (each AddPoly is four vertices).
bool HasQuad(const std::vector<Vertex>& v, const Vector3D& p1, const Vector3D& p2,
             const Vector3D& p3, const Vector3D& p4) {
  for (size_t k = 0; k + 4 <= v.size(); k += 4)
    if (Near(v[k].p, p1) && Near(v[k + 1].p, p2) && Near(v[k + 2].p, p3) && Near(v[k + 3].p, p4))
      return true;
  return false;
}

bool Inside(const Vertex& v, const UVRect& r) {
  return v.u >= r[0] - 1e-6 && v.u <= r[1] + 1e-6 && v.v >= r[2] - 1e-6 && v.v <= r[3] + 1e-6;
}

// ---- a city laid out through the random table ----

// The table entry that makes GetRandom(min, max) give v.
double EntryFor(double min, double max, double v) { return (v - min) * 1000 / (max - min); }

// The draws of one side at a building point: row 0 is built only when first is 0; each built row
// adds its number plus its draw to the height of the one in front.
void AddSide(Table& t, int first, std::vector<int> rises) {
  t.push_back(EntryFor(0, 1, first));
  for (int r : rises) t.push_back(EntryFor(0, 4, r));
}

// 76 flat points, 19 building points. Unless listed, both sides of a point have row 0 at level 0,
// row 1 at levels 0 to 1 and row 2 at levels 0 to 3. Point 0 has no row 0 on its right; point 8
// has rows 0 of three levels on both sides (a bridge at levels 1 and 2), point 12 of two (a bridge
// at level 1); point 20 has rows 1 of three levels. Then the draws of the trees.
struct City {
  Table table;
  size_t treeDraws = 0;  // where the trees' draws begin
};
City MakeCity(const std::vector<double>& trees) {
  City c;
  Table& t = c.table;
  for (int b = 0; b < 19; ++b) {
    const int i = 4 * b;
    t.push_back(b == 1 ? 1000 : 0);  // BuildType (point 4 takes the fourth facade)
    const int row0 = i == 8 ? 3 : i == 12 ? 2 : 1;
    const int row1 = i == 20 ? 1 : 0;
    AddSide(t, 0, {row0, row1, 0});
    if (i == 0) {
      AddSide(t, 1, {0, 0});
    } else {
      AddSide(t, 0, {row0, row1, 0});
    }
  }
  c.treeDraws = t.size();
  for (double e : trees) t.push_back(e);
  t.resize(1000, 0);
  return c;
}

const std::vector<double> kTreeEntries = {1000, 1000, 1000, 500, 1000, 0, 500,  // tree 1
                                          0,    0,    0,    0,   0,    0, 0,    // tree 2
                                          250,  750,  500,  0,   0,    0, 0};   // tree 3

class WorldCity : public WorldScenery {
 protected:
  void SetUp() override {
    WorldScenery::SetUp();
    city = MakeCity(kTreeEntries);
    Load(Circle(76, 100), city.table);
  }
  City city;
};

TEST_F(WorldCity, BuildingCellsKnowTheirNeighbours) {
  ASSERT_EQ(city.treeDraws, 170u);
  struct Case {
    int point, row, level;
    const char* side;
    bool F, T, L, R;
  };
  const Case cases[] = {
      {8, 0, 0, "LBuild", false, true, true, true},     // between two row-0 blocks
      {8, 0, 2, "LBuild", false, false, false, false},  // the top of the bridge block
      {4, 1, 0, "LBuild", true, true, true, true},
      {4, 1, 1, "RBuild", false, false, false, true},   // point 0's right row 1 is one level
      {0, 0, 0, "RBuild", false, false, true, true},    // no block; the last point is before it
      {0, 1, 0, "RBuild", false, false, true, true},
      {20, 2, 2, "RBuild", true, true, true, true},
      {20, 1, 2, "RBuild", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.point) + " " + c.side + " row " + std::to_string(c.row) +
                 " level " + std::to_string(c.level));
    const WorldBuilder::Surround s = builder->GetBuildingSurround(c.point, c.row, c.level, c.side);
    EXPECT_EQ(s.F, c.F);
    EXPECT_EQ(s.T, c.T);
    EXPECT_EQ(s.L, c.L);
    EXPECT_EQ(s.R, c.R);
  }
}

TEST_F(WorldCity, BlocksLeaveOutTheFacesOthersClose) {
  const std::vector<Vertex> facades = SlotVertices(0, kBuildings);
  const std::vector<Vertex> sides = SlotVertices(0, kSides);
  auto leftFacade = [&](int i, double x, int k) {
    return HasQuad(facades, G(i, x, 5000.0 * (k + 1)), G(i + 4, x, 5000.0 * (k + 1)),
                   G(i, x, 5000.0 * k), G(i + 4, x, 5000.0 * k));
  };
  auto rightFacade = [&](int i, double x, int k) {
    return HasQuad(facades, G(i + 4, x, 5000.0 * (k + 1)), G(i, x, 5000.0 * (k + 1)),
                   G(i + 4, x, 5000.0 * k), G(i, x, 5000.0 * k));
  };
  // The three-level block under the bridge shows its road facade at level 0 only.
  EXPECT_TRUE(leftFacade(8, -7000, 0));
  EXPECT_FALSE(leftFacade(8, -7000, 1));
  EXPECT_FALSE(leftFacade(8, -7000, 2));
  EXPECT_TRUE(rightFacade(8, 7000, 0));
  EXPECT_FALSE(rightFacade(8, 7000, 1));
  // Row 1 shows its facade only above row 0.
  EXPECT_FALSE(leftFacade(4, -12000, 0));
  EXPECT_TRUE(leftFacade(4, -12000, 1));
  EXPECT_TRUE(rightFacade(0, 12000, 0)) << "nothing in front on point 0's right";
  EXPECT_FALSE(rightFacade(0, 7000, 0)) << "no block";

  auto prevWall = [&](int i, double xo, double xi, int k) {
    return HasQuad(sides, G(i, xo, 5000.0 * (k + 1)), G(i, xi, 5000.0 * (k + 1)),
                   G(i, xo, 5000.0 * k), G(i, xi, 5000.0 * k));
  };
  auto nextWall = [&](int i, double xi, double xo, int k) {
    return HasQuad(sides, G(i + 4, xi, 5000.0 * (k + 1)), G(i + 4, xo, 5000.0 * (k + 1)),
                   G(i + 4, xi, 5000.0 * k), G(i + 4, xo, 5000.0 * k));
  };
  auto roof = [&](int i, double a, double b, int k) {
    const double y = 5000.0 * (k + 1);
    return HasQuad(sides, G(i + 4, a, y), G(i + 4, b, y), G(i, a, y), G(i, b, y));
  };
  EXPECT_FALSE(prevWall(8, -12000, -7000, 0)) << "point 4's block closes it";
  EXPECT_TRUE(prevWall(8, -12000, -7000, 2));
  EXPECT_TRUE(nextWall(8, -7000, -12000, 2));
  EXPECT_FALSE(roof(8, -12000, -7000, 0)) << "level 1 stands on it";
  EXPECT_TRUE(roof(8, -12000, -7000, 2));
  // The right side runs its corners the other way round.
  EXPECT_TRUE(roof(8, 7000, 12000, 2));
  EXPECT_FALSE(roof(8, 12000, 7000, 2));
  EXPECT_TRUE(prevWall(8, 7000, 12000, 2));
  // Roofs take the whole side atlas.
  for (size_t k = 0; k + 4 <= sides.size(); k += 4) {
    if (Near(sides[k].p, G(12, -12000, 15000)) && Near(sides[k + 3].p, G(8, -7000, 15000))) {
      EXPECT_FLOAT_EQ(sides[k].u, 0);
      EXPECT_FLOAT_EQ(sides[k + 3].v, 1);
    }
  }
}

TEST_F(WorldCity, BridgesSpanTheRoadOnlyWhereBothNearestRowsReachTheLevel) {
  const std::vector<Vertex> bridges = SlotVertices(0, kBridges);
  const std::vector<Vertex> sides = SlotVertices(0, kSides);
  auto prevFacade = [&](int i, int k) {
    const double t = 5000.0 * (k + 1), b = 5000.0 * k;
    return HasQuad(bridges, G(i, -7000, t), G(i, 0, t), G(i, -7000, b), G(i, 0, b)) &&
           HasQuad(bridges, G(i, 0, t), G(i, 7000, t), G(i, 0, b), G(i, 7000, b));
  };
  auto nextFacade = [&](int i, int k) {
    const double t = 5000.0 * (k + 1), b = 5000.0 * k;
    return HasQuad(bridges, G(i + 4, 0, t), G(i + 4, -7000, t), G(i + 4, 0, b),
                   G(i + 4, -7000, b)) &&
           HasQuad(bridges, G(i + 4, 7000, t), G(i + 4, 0, t), G(i + 4, 7000, b),
                   G(i + 4, 0, b));
  };
  auto underside = [&](int i, int k) {
    const double b = 5000.0 * k;
    return HasQuad(sides, G(i, -7000, b), G(i, 0, b), G(i + 4, -7000, b), G(i + 4, 0, b));
  };
  EXPECT_TRUE(prevFacade(8, 1));
  EXPECT_FALSE(nextFacade(8, 1)) << "point 12's bridge continues level 1";
  EXPECT_TRUE(prevFacade(8, 2));
  EXPECT_TRUE(nextFacade(8, 2));
  EXPECT_FALSE(prevFacade(12, 1));
  EXPECT_TRUE(nextFacade(12, 1));
  EXPECT_FALSE(prevFacade(12, 2)) << "point 12's rows 0 stop at level 1";
  EXPECT_TRUE(underside(8, 1));
  EXPECT_FALSE(underside(8, 2));
  EXPECT_TRUE(underside(12, 1));
  EXPECT_FALSE(prevFacade(4, 1)) << "one row 0 of one level";
  // The bridge takes the facade of its point's building type (point 8: the first).
  for (const Vertex& v : bridges)
    if (Near(v.p, G(8, -7000, 10000))) {
      EXPECT_TRUE(Inside(v, RegionRect(0)));
    }
}

TEST_F(WorldCity, WalkwaysHangBetweenTheRowsFurtherOut) {
  const std::vector<Vertex> bridges = SlotVertices(0, kBridges);
  const std::vector<Vertex> sides = SlotVertices(0, kSides);
  // The walkway's level comes from the table entry at its point (0 here: levels 2 and 3).
  auto walkway = [&](int a, int b, double x, double floor, double ceiling) {
    return HasQuad(bridges, G(a, -x, ceiling), G(a, 0, ceiling), G(a, -x, floor),
                   G(a, 0, floor)) &&
           HasQuad(bridges, G(b, x, ceiling), G(b, 0, ceiling), G(b, x, floor), G(b, 0, floor)) &&
           HasQuad(sides, G(a, 0, floor), G(a, x, floor), G(b, 0, floor), G(b, x, floor));
  };
  EXPECT_TRUE(walkway(20, 24, 12000, 11250, 13750)) << "inner, at level 2";
  EXPECT_FALSE(walkway(21, 23, 17000, 16250, 18750)) << "the inner one stands instead";
  EXPECT_TRUE(walkway(5, 7, 17000, 16250, 18750)) << "outer, at level 3";
  EXPECT_TRUE(walkway(13, 15, 17000, 16250, 18750)) << "a bridge leaves the outer one";
  EXPECT_FALSE(walkway(1, 3, 17000, 16250, 18750)) << "point 0's right row 2 is too low";
  // Walkway facades take the middle half of the facade image (point 4: the fourth).
  const UVRect r = RegionRect(3);
  for (const Vertex& v : bridges) {
    if (Near(v.p, G(5, -17000, 18750))) {
      EXPECT_FLOAT_EQ(v.u, float(r[0]));
      EXPECT_FLOAT_EQ(v.v, float(r[2] + (r[3] - r[2]) * 0.25));
    }
  }
}

TEST_F(WorldCity, TreesGrowOnlyOnFreeGroundWithSevenDrawsEach) {
  // Only point 0's right has no row 0: three trees there, none anywhere else.
  const std::vector<Vertex> trees = SlotVertices(0, kTrees);
  ASSERT_EQ(trees.size(), 3u * 62);
  EXPECT_TRUE(SlotVertices(1, kTrees).empty());
  const Vector3D from = G(0, 9500, 0), to = G(4, 9500, 0);
  const double d = std::hypot(to.x - from.x, to.z - from.z);
  struct Tree {
    double jitter, trunkWidth, trunkHeight, crownHeight, crownWidth;
    size_t crownRegion, trunkRegion;
  };
  const double j = 5000.0 / 3;
  const Tree expected[] = {{-j + 3333, 200, 1100, 2000, 1400, 2, 4},  // a crown draw of 4: tree3
                           {-j, 100, 800, 2000, 1200, 0, 3},
                           {-j + 833, 100, 800, 2000, 1200, 2, 4}};
  for (size_t t = 0; t < 3; ++t) {
    SCOPED_TRACE(t);
    const Tree& e = expected[t];
    const Vertex* v = &trees[62 * t];
    const Vector3D foot = G(0, 9500 + e.jitter, 0, d / 5 * double(t + 1));
    // The trunk's foot edge: 2 x its width across, centred on the foot.
    const Vector3D mid{(v[2].p.x + v[3].p.x) / 2, 0, (v[2].p.z + v[3].p.z) / 2};
    EXPECT_NEAR(mid.x, foot.x, 1);
    EXPECT_NEAR(mid.z, foot.z, 1);
    EXPECT_NEAR(std::hypot(v[3].p.x - v[2].p.x, v[3].p.z - v[2].p.z), 2 * e.trunkWidth, 0.1);
    EXPECT_NEAR(std::hypot(v[1].p.x - v[0].p.x, v[1].p.z - v[0].p.z), 1.5 * e.trunkWidth, 0.1);
    EXPECT_FLOAT_EQ(v[0].p.y, float(e.trunkHeight));
    double top = -1e9, bottom = 1e9, wide = 0;
    for (int k = 8; k < 62; ++k) {
      top = std::max(top, v[k].p.y);
      bottom = std::min(bottom, v[k].p.y);
      wide = std::max(wide, std::hypot(v[k].p.x - foot.x, v[k].p.z - foot.z));
      EXPECT_TRUE(Inside(v[k], RegionRect(e.crownRegion))) << k;
    }
    for (int k = 0; k < 8; ++k) EXPECT_TRUE(Inside(v[k], RegionRect(e.trunkRegion))) << k;
    EXPECT_NEAR(top, e.trunkHeight + e.crownHeight - 100, 0.5);
    EXPECT_NEAR(bottom, e.trunkHeight - 100, 0.5);
    EXPECT_NEAR(wide, e.crownWidth / 2, 1);
  }
  // The two trunk planes stand at 45 degrees to the road, crossed.
  const Vector3D along = builder->GetCurPoint(2).dirvec;
  const Vector3D plane{trees[3].p.x - trees[2].p.x, 0, trees[3].p.z - trees[2].p.z};
  const double cosine = (along.x * plane.x + along.z * plane.z) /
                        (std::hypot(along.x, along.z) * std::hypot(plane.x, plane.z));
  EXPECT_NEAR(std::fabs(cosine), std::sqrt(0.5), 1e-4);
}

TEST_F(WorldCity, GrassCoversTheGroundUnderTheTrack) {
  const std::vector<Vertex> grass = SlotVertices(0, kGrass);
  ASSERT_EQ(grass.size(), 10u * 2 * 4);  // two quads at each of the section's 10 building points
  const UVRect g = RegionRect(0);
  for (int i : {0, 4, 24}) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(HasQuad(grass, G(i, 0, 0), G(i + 4, 0, 0), G(i, 30000, 0), G(i + 4, 30000, 0)));
    EXPECT_TRUE(HasQuad(grass, G(i, -30000, 0), G(i + 4, -30000, 0), G(i, 0, 0), G(i + 4, 0, 0)));
    const double t = (i / 4) % 5;
    const Vertex& first = grass[size_t(i / 4) * 8];
    EXPECT_FLOAT_EQ(first.u, float(g[0] + (g[1] - g[0]) * t / 5));
    EXPECT_FLOAT_EQ(grass[size_t(i / 4) * 8 + 1].u, float(g[0] + (g[1] - g[0]) * (t + 1) / 5));
  }
}

// ---- the models ----

TEST_F(WorldScenery, ShipAndBusesAreTheirFixedModels) {
  const plat::Value world = Load(Ellipse(1000));
  struct Model {
    const char* name;
    const Obj3D* obj;
    int vertices, triangles;
    uint64_t hash;
    double bottom, top, nose;  // lowest and highest y, largest z
  };
  const Model models[] = {{"ship", builder->ShipObj.get(), 122, 66, 0xc9a4953e0a212943ull, -30, 400.0 / 6, 200},
      {"bus 1", builder->BusObj1.get(), 120, 56, 0xbe93099a54e73f63ull, -50, 750, 650},
      {"bus 2", builder->BusObj2.get(), 120, 56, 0x1500fe08a3df79a3ull, -50, 750, 650},
      {"bus 3", builder->BusObj3.get(), 120, 56, 0x6eccb7f75a731ba3ull, -50, 750, 650}};
  for (const Model& m : models) {
    SCOPED_TRACE(m.name);
    ASSERT_NE(m.obj, nullptr);
    const Mesh3D& mesh = *m.obj->GetMesh();
    EXPECT_EQ(mesh.VertCount, m.vertices);
    EXPECT_EQ(mesh.IndexCount, 3 * m.triangles);
    EXPECT_EQ(m.obj->Culling, "back");
    EXPECT_EQ(StreamHash(mesh), m.hash);
    double bottom = 1e9, top = -1e9, nose = -1e9;
    for (const Vertex& v : Vertices(mesh)) {
      bottom = std::min(bottom, v.p.y);
      top = std::max(top, v.p.y);
      nose = std::max(nose, v.p.z);
    }
    EXPECT_NEAR(bottom, m.bottom, 1e-3);
    EXPECT_NEAR(top, m.top, 1e-3);
    EXPECT_NEAR(nose, m.nose, 1e-3);
  }
  // The bus body's collision walls are in the world data once.
  EXPECT_EQ(world.get("BusColData").bytes()->size(), size_t(8 * Mesh3D::kCollisionRecordBytes));
}

TEST_F(WorldScenery, SkyDomeArchesOverTheMapSquare) {
  Load(Ellipse(1000));
  ASSERT_NE(builder->SkyObj, nullptr);
  EXPECT_EQ(builder->SkyObj->Culling, "none");
  const std::vector<Vertex> sky = Vertices(*builder->SkyObj->GetMesh());
  ASSERT_EQ(sky.size(), 40u * 40 * 4);
  double lowest = 1e12, highest = -1e12, west = 1e12, east = -1e12;
  for (const Vertex& v : sky) {
    lowest = std::min(lowest, v.p.y);
    highest = std::max(highest, v.p.y);
    west = std::min(west, v.p.x);
    east = std::max(east, v.p.x);
    EXPECT_NEAR(std::hypot(v.p.x - 375000, v.p.y, v.p.z - 375000), 750000, 1);
  }
  EXPECT_NEAR(lowest, 0, 1);
  EXPECT_NEAR(highest, 750000, 1);
  EXPECT_NEAR(west, -375000, 1);
  EXPECT_NEAR(east, 1125000, 1);
}

// A shell without a scenery region still gets its race; the faces show the whole atlas.
TEST_F(WorldScenery, MissingSceneryRegionTakesTheWholeAtlas) {
  WorldBuilder::Atlases atlases = worldtest::MakeAtlases(*manager);
  atlases.erase("GrassTex");
  builder = std::make_unique<WorldBuilder>(*manager, atlases);
  plat::BytesRef track = TrackBytes(Circle(76, 100));
  ASSERT_NO_THROW(builder->LoadMap(*track));
  const std::vector<Vertex> grass = SlotVertices(0, kGrass);
  ASSERT_FALSE(grass.empty());
  EXPECT_FLOAT_EQ(grass[0].u, 0);
  EXPECT_FLOAT_EQ(grass[1].u, 0.2f);
  EXPECT_FLOAT_EQ(grass[2].v, 1);
}

// ---- outline extrusion ----

TEST_F(WorldScenery, ExtrudeRaisesLeansOrClosesAnOutline) {
  const std::vector<Vector3D> square = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}};
  struct Case {
    double cap;
    int vertices;
    Vector3D first, third;
  };
  const Case cases[] = {{0, 16, {0, 10, 0}, {100, 10, 100}},
                        {0.5, 16, {25, 10, 25}, {75, 10, 75}},
                        {1, 12, {50, 10, 50}, {50, 10, 50}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cap);
    std::shared_ptr<Mesh3D> mesh = Mesh3D::Create(*manager);
    const std::vector<Vector3D> top =
        WorldBuilder::Extrude(*mesh, square, UVRect{0, 1, 0, 1}, 10, c.cap);
    ASSERT_EQ(top.size(), 4u);
    EXPECT_TRUE(Near(top[0], c.first, 1e-9));
    EXPECT_TRUE(Near(top[2], c.third, 1e-9));
    EXPECT_EQ(mesh->VertCount, c.vertices);
    // The first face runs from the first point to the second, the last one back to the first.
    const plat::Bytes& v = mesh->Vertices();
    auto at = [&](size_t vertex) {
      float f[3];
      std::memcpy(f, v.data() + 20 * vertex, sizeof f);
      return Vector3D{f[0], f[1], f[2]};
    };
    EXPECT_TRUE(Near(at(1), square[1], 1e-6));
    const size_t step = c.cap == 1 ? 3 : 4;
    EXPECT_TRUE(Near(at(3 * step + 1), square[0], 1e-6));
    EXPECT_TRUE(Near(at(3 * step + 2), top[3], 1e-4)) << "the last wall's top";
  }
}

}  // namespace
