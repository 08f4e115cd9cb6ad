// The track world drawn in a frame, on the recording GPU facility: which render sections are
// chosen around the ship on tracks made for it (straights, bends, S-bends, a figure of eight),
// the draw calls of the world, the ship and the buses with their textures, blending and
// matrices, where a bus sits on its lane, and the mini-map picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "game/TrackConstants.h"
#include "gfx3d/MatTransPrograms.h"
#include "gfx3d/Mesh3D.h"
#include "gfx3d/Obj3D.h"
#include "plat/Pixels.h"
#include "plat/loop/SharedBytes.h"

namespace {

using namespace trackfixture;
using plat::GpuBlend;
using Draws = std::vector<plat::RecordingGpuContext::Draw>;

constexpr double kDegToRad = 0.01745329251994;

// A loop from the heading of every step, in degrees from +z towards +x, one track unit a step,
// flat above the hills; the last step is the one back to the first point.
Points FromHeadings(const std::vector<double>& headings, Vector3D at = {250, 2, 1000}) {
  Points points;
  for (double h : headings) {
    points.push_back(at);
    at.x += std::sin(h * kDegToRad);
    at.z += std::cos(h * kDegToRad);
  }
  return points;
}

// The heading turns linearly to `to` over `length` steps from step `from`.
struct Bend {
  int from, length;
  double to;
};

// A loop of n points whose first half heads along +z, takes the bends and finally turns round to
// 180 at turnFrom; the second half repeats every step turned round, so the loop always closes.
// With no bends between: a stadium, the start in the middle of a straight.
Points Loop(int n, int turnFrom, int turnLength, std::vector<Bend> bends = {}) {
  bends.push_back({turnFrom, turnLength, 180});
  std::vector<double> headings(static_cast<size_t>(n));
  double now = 0;
  size_t b = 0;
  for (int k = 0; k < n / 2; ++k) {
    while (b < bends.size() && k >= bends[b].from + bends[b].length) now = bends[b++].to;
    double h = now;
    if (b < bends.size() && k >= bends[b].from)
      h = now + (bends[b].to - now) * (k - bends[b].from + 1.0) / bends[b].length;
    headings[size_t(k)] = h;
    headings[size_t(k + n / 2)] = h + 180;
  }
  return FromHeadings(headings);
}

// Two circles of 38 points each, right-handed then left-handed, meeting at the first point:
// every section boundary heads the same way.
Points FigureOfEight() {
  std::vector<double> headings;
  for (int k = 0; k < 38; ++k) headings.push_back((k + 0.5) * 360 / 38);
  for (int k = 0; k < 38; ++k) headings.push_back(360 - (k + 0.5) * 360 / 38);
  return FromHeadings(headings);
}

Points Stadium2000(std::vector<Bend> bends = {}) { return Loop(2000, 450, 100, std::move(bends)); }

class WorldRender : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    manager->AddShader(MatTransPrograms::kMipMapId, MatTransPrograms::kVertex,
                       MatTransPrograms::kFragment);
    manager->AddTexture("Ship", 16);
  }
  plat::RecordingGpuContext& gpu() { return *layer.recording(); }

  std::vector<int> Selected(int curSection) {
    builder->SelectSections(curSection);
    return {builder->SecUpdateLst.begin(), builder->SecUpdateLst.begin() + builder->SecUpdateCount};
  }
  static plat::GpuId IndexBufferOf(const std::shared_ptr<Obj3D>& obj) {
    return obj->GetMesh()->IndexBuffer.id;
  }
  static std::vector<plat::GpuId> IndexBuffers(const Draws& draws) {
    std::vector<plat::GpuId> ids;
    for (const auto& d : draws) ids.push_back(d.indexBuffer);
    return ids;
  }
  // The placement a 3D draw was made with, read back from its matrix constant (row by row).
  static Vector3D DrawnPosition(const plat::RecordingGpuContext::Draw& d) {
    const auto& r = d.vertexRegisters0to3;
    return {r[3], r[7], r[11]};
  }
};

void ExpectNear(const Vector3D& a, const Vector3D& b, double tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}
double Dot(const Vector3D& a, const Vector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3D Column(const Matrix3D& m, int c) {
  return {m[size_t(4 * c)], m[size_t(4 * c + 1)], m[size_t(4 * c + 2)]};
}
// The angle in degrees of the rotation that takes frame a to frame b.
double TurnBetween(const Matrix3D& a, const Matrix3D& b) {
  double trace = 0;
  for (int c = 0; c < 3; ++c) trace += Dot(Column(a, c), Column(b, c));
  return std::acos(std::clamp((trace - 1) / 2, -1.0, 1.0)) / kDegToRad;
}

// ---- which sections are drawn ----

struct SelectionCase {
  const char* name;
  Points points;
  int perSection;  // as planned for the track
  int cur;
  int overridePerSection;  // 0: as planned
  std::vector<int> expected;
};

TEST_F(WorldRender, ChainsOfSectionsRunBothWaysUntilTheirReachOrABend) {
  const std::vector<int> straight = {5, 4, 6, 3, 7, 2, 8, 1, 9, 0, 10, 70, 11, 69, 12};
  const std::vector<int> forwardStopsAtSection8 = {5, 4, 6, 3, 7, 2, 1, 0, 70, 69};
  const std::vector<SelectionCase> cases = {
      {"28 a section: seven each way", Stadium2000(), 28, 140, 0, straight},
      {"at point 1990 of 2000 the ship is in section 0 and the last is behind it",
       Stadium2000(), 28, 1990, 0, {0, 70, 1, 69, 2, 68, 3, 67, 4, 66, 5, 65, 6, 64, 7}},
      {"forward over the end of the table", Stadium2000(), 28, 1960, 0,
       {70, 69, 0, 68, 1, 67, 2, 66, 3, 65, 4, 64, 5, 63, 6}},
      {"201 a section: one each way", Stadium2000(), 28, 1700, 201, {8, 7, 9}},
      {"101 a section: one each way", Stadium2000(), 28, 400, 101, {3, 2, 4}},
      {"100 a section: two each way", Stadium2000(), 28, 400, 100, {4, 3, 5, 2, 6}},
      {"29 a section: six each way", Loop(780, 180, 35), 29, 0, 0,
       {0, 26, 1, 25, 2, 24, 3, 23, 4, 22, 5, 21, 6}},
      {"a bend of 95 degrees is followed", Stadium2000({{200, 10, -95}}), 28, 140, 0, straight},
      {"a left bend of 105 degrees ends the chain", Stadium2000({{200, 10, -105}}), 28, 140, 0,
       forwardStopsAtSection8},
      {"a right bend of 105 degrees ends the chain", Stadium2000({{200, 10, 105}}), 28, 140, 0,
       forwardStopsAtSection8},
      {"an S-bend counts from the far side of its first bend",
       Stadium2000({{200, 10, -60}, {260, 10, 45}}), 28, 140, 0,
       {5, 4, 6, 3, 7, 2, 8, 1, 9, 0, 70, 69}},
      {"an S-bend of less than 100 degrees' swing is followed",
       Stadium2000({{200, 10, -60}, {260, 10, 35}}), 28, 140, 0, straight},
      {"turns are compared along the shorter arc", Stadium2000({{200, 10, 95}, {230, 10, 190}}),
       28, 140, 0, straight},
      {"on a track of two sections the chains run round it", FigureOfEight(), 38, 0, 0,
       {0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1}},
  };
  Points loaded;
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.points != loaded) Load(loaded = c.points);  // one world for the cases on one track
    const int planned = builder->PointPerSec;
    ASSERT_EQ(planned, c.perSection);
    if (c.overridePerSection) builder->PointPerSec = c.overridePerSection;
    EXPECT_EQ(Selected(c.cur), c.expected);
    builder->PointPerSec = planned;
  }
}

TEST_F(WorldRender, ABackwardChainEndsAtTheFirstSectionBehindTheCamera) {
  Load(Stadium2000());
  // A camera that sees everything beyond the far end of section 3's road, along +z.
  const Mesh3D& third = *builder->RenSecs[3].SRO->GetMesh();
  manager->CamMat = Matrix3D{};
  manager->CamMat[14] = -(third.CentPnt.z + third.SizeRad + 1);
  ASSERT_FALSE(third.IsVisible());
  ASSERT_TRUE(builder->RenSecs[4].SRO->GetMesh()->IsVisible());
  EXPECT_EQ(Selected(140), (std::vector<int>{5, 4, 6, 7, 8, 9, 10, 11, 12}));
}

// ---- the draw calls ----

TEST_F(WorldRender, WorldDrawsTheChosenSectionsInOrderThenTheSkyWithTheCameraAlone) {
  Load(Stadium2000());
  Matrix3D camera;
  camera[12] = 5;
  camera[13] = -7;
  manager->CamMat = camera;
  std::vector<int> listed;
  const int* room = nullptr;
  for (int cur : {140, 1990, 700, 141}) {
    SCOPED_TRACE(cur);
    gpu().clearRecord();
    builder->RenderWorld(cur);
    listed.assign(builder->SecUpdateLst.begin(),
                  builder->SecUpdateLst.begin() + builder->SecUpdateCount);
    ASSERT_EQ(listed.size(), 15u);
    std::vector<plat::GpuId> expected;
    for (int s : listed) {
      const WorldBuilder::RenderSection& section = builder->RenSecs[size_t(s)];
      ASSERT_EQ(section.OL.size(), 9u);
      for (const auto& obj : section.OL)
        if (obj->GetMesh()->IndexCount > 0) expected.push_back(IndexBufferOf(obj));
    }
    expected.push_back(IndexBufferOf(builder->SkyObj));
    EXPECT_EQ(IndexBuffers(gpu().draws()), expected);
    for (const auto& d : gpu().draws())
      for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
          ASSERT_FLOAT_EQ(d.vertexRegisters0to3[size_t(row * 4 + col)],
                          float(camera[size_t(col * 4 + row)]));
    // The list is written in place: a frame asks for no new room.
    if (!room) room = builder->SecUpdateLst.data();
    EXPECT_EQ(builder->SecUpdateLst.data(), room);
  }
}

TEST_F(WorldRender, ShipIsLoweredToItsModelAndDrawnSeeThroughOrOpaque) {
  Load(Ellipse(1000));
  struct Case {
    bool seeThrough;
    const char* texture;
    GpuBlend destination;
  };
  const Case cases[] = {{true, "ShipAlpha", GpuBlend::OneMinusSourceAlpha},
                        {false, "Ship", GpuBlend::Zero},
                        {true, "ShipAlpha", GpuBlend::OneMinusSourceAlpha}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texture);
    Matrix3D ship;
    ship[12] = 1000;
    ship[13] = 2000;
    ship[14] = 3000;
    gpu().clearRecord();
    builder->RenderShip(ship, c.seeThrough);
    EXPECT_DOUBLE_EQ(ship[13], 2000 - 400.0 / 3);  // the caller's matrix moved down by 133.33
    EXPECT_EQ(ship[12], 1000);
    ASSERT_EQ(gpu().draws().size(), 1u);
    const auto& d = gpu().draws()[0];
    EXPECT_EQ(d.indexBuffer, IndexBufferOf(builder->ShipObj));
    EXPECT_EQ(d.textures[0], manager->GetTexture(c.texture).id);
    EXPECT_EQ(d.destination, c.destination);
    ExpectNear(DrawnPosition(d), {1000, 2000 - 400.0 / 3, 3000}, 1e-2);
  }
}

TEST_F(WorldRender, BusesAreDrawnByTypeOnTheirLanesAndAnUnknownTypeIsLeftOut) {
  Load(Ellipse(1000));
  struct Entry {
    int type, lane;
    double pos;
  };
  const Entry entries[] = {{1, 1, 12.5}, {3, 4, 100}, {7, 2, 40}, {2, 2, 999.75}, {0, 1, 5},
                           {-1, 3, 6}, {1, 3, 500.25}};
  plat::SharedBytes block;
  size_t at = 0;
  for (const Entry& e : entries) {
    block.writeInt8(at, e.type);
    block.writeInt8(at + 1, e.lane);
    block.writeFloat32(at + 2, e.pos);
    at += WorldBuilder::kBusEntryBytes;
  }
  block.writeInt8(at, 1);  // a torn last entry is not read
  builder->UpdateBuses(block);
  ASSERT_EQ(builder->VisBuses, 7);

  gpu().clearRecord();
  builder->RenderBuses();
  const std::vector<plat::GpuId> expected = {
      IndexBufferOf(builder->BusObj1), IndexBufferOf(builder->BusObj3),
      IndexBufferOf(builder->BusObj2), IndexBufferOf(builder->BusObj1)};
  ASSERT_EQ(IndexBuffers(gpu().draws()), expected);
  const Entry drawn[] = {entries[0], entries[1], entries[3], entries[6]};
  for (size_t k = 0; k < 4; ++k) {
    Matrix3D m;
    builder->GetBuseMat(drawn[k].pos, drawn[k].lane, m);
    ExpectNear(DrawnPosition(gpu().draws()[k]), {m[12], m[13], m[14]}, 0.5);
  }
}

// ---- where a bus sits ----

// Point i's road frame moved out to a lane offset and 150 up along the road's own y axis.
Vector3D LanePlace(const TrackPoint& p, double offset) {
  const double up = 150;
  return {p.roadintmat[12] + p.roadxaxis.x * offset + p.roadyaxis.x * up,
          p.roadintmat[13] + p.roadxaxis.y * offset + p.roadyaxis.y * up,
          p.roadintmat[14] + p.roadxaxis.z * offset + p.roadyaxis.z * up};
}

TEST_F(WorldRender, BusMatrixLiesBetweenTheLanePlacesOfItsTwoPoints) {
  Load(Ellipse(1000));
  // The road is banked here, so up along the road frame is not world up.
  ASSERT_GT(std::fabs(builder->GetCurPoint(12).torsionang), 0.5);
  struct Case {
    double pos;
    int lane;
    int a, b;  // the two points
    double f;
    double offset;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {12.5, 1, 12, 13, 0.5, -3000}, {12.0, 1, 12, 13, 0, -3000}, {12.25, 2, 12, 13, 0.25, -1000},
      {300.75, 3, 300, 301, 0.75, 1000}, {300.5, 4, 300, 301, 0.5, 3000},
      {999.5, 4, 999, 0, 0.5, 3000},   // the last point leads to the first
      {1012.5, 1, 12, 13, 0.5, -3000},  // a whole lap on
      {-0.5, 2, 999, 0, 0.5, -1000},   // behind the start
      {12.5, 0, 12, 13, 0.5, -3000},   // lanes outside 1 to 4 take the nearest
      {12.5, 9, 12, 13, 0.5, 3000},    {12.5, -128, 12, 13, 0.5, -3000},
      {nan, 1, 0, 1, 0, -3000},        // no position: the start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pos << " lane " << c.lane);
    Matrix3D m;
    builder->GetBuseMat(c.pos, c.lane, m);
    const TrackPoint& a = builder->GetCurPoint(c.a);
    const TrackPoint& b = builder->GetCurPoint(c.b);
    const Vector3D pa = LanePlace(a, c.offset), pb = LanePlace(b, c.offset);
    ExpectNear({m[12], m[13], m[14]},
               {pa.x + (pb.x - pa.x) * c.f, pa.y + (pb.y - pa.y) * c.f, pa.z + (pb.z - pa.z) * c.f},
               1e-3);
    // The rotation turns from the one frame towards the other by the same fraction.
    const double whole = TurnBetween(a.roadintmat, b.roadintmat);
    ASSERT_GT(whole, 0.1);
    EXPECT_NEAR(TurnBetween(a.roadintmat, m), c.f * whole, 1e-4);
    EXPECT_NEAR(TurnBetween(m, b.roadintmat), (1 - c.f) * whole, 1e-4);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Dot(Column(m, i), Column(m, i)), 1, 1e-9);
  }
  // Positions of a float's size still land on the track (the last is one whose wrap, done
  // naively, leaves the range of a point index).
  for (double far : {3.0e38, -3.0e38, 3.8008628414319984e25}) {
    Matrix3D m;
    builder->GetBuseMat(far, 2, m);
    for (double v : m.m) ASSERT_TRUE(std::isfinite(v)) << far;
    double nearest = std::numeric_limits<double>::infinity();
    for (const TrackPoint& p : builder->Points().Points)
      nearest = std::min(nearest, std::hypot(m[12] - p.roadintmat[12], m[13] - p.roadintmat[13],
                                             m[14] - p.roadintmat[14]));
    EXPECT_LT(nearest, 2000) << far;
  }
  // At 12.5 in lane 1: 3000 to the left of the centre line and 150 up, in the road's frame.
  Matrix3D m;
  builder->GetBuseMat(12.0, 1, m);
  const TrackPoint& p = builder->GetCurPoint(12);
  const Vector3D from{m[12] - p.roadintmat[12], m[13] - p.roadintmat[13], m[14] - p.roadintmat[14]};
  EXPECT_NEAR(Dot(from, p.roadxaxis), -3000, 1e-6);
  EXPECT_NEAR(Dot(from, p.roadyaxis), 150, 1e-6);
}

// ---- the mini-map picture ----

struct MapPlace {
  double x, y;
};
MapPlace OnMap(const Vector3D& world) {
  return {25.6 + world.x / 750000 * 460.8, 512 - 25.6 - world.z / 750000 * 460.8};
}
uint32_t Alpha(uint32_t argb) { return argb >> 24; }
uint32_t Brightest(uint32_t argb) {
  return std::max({(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF});
}

TEST_F(WorldRender, MapPictureIsAWhiteOutlineWithAStartLineInADarkGlow) {
  Load(Ellipse(1000));
  const std::shared_ptr<plat::Pixels> map = builder->CreateMapBmd();
  ASSERT_EQ(map->width(), 512);
  ASSERT_EQ(map->height(), 512);
  auto pixel = [&](MapPlace p, double dx = 0, double dy = 0) {
    return map->get(int(std::floor(p.x + dx)), int(std::floor(p.y + dy)));  // the pixel holding it
  };
  // The line: white through every tenth point; the line is a little see-through, the glow
  // behind it only makes it more opaque.
  for (int i = 0; i < 1000; i += 10) {
    SCOPED_TRACE(i);
    const uint32_t on = pixel(OnMap(builder->GetCurPoint(i).pos));
    EXPECT_GE(Alpha(on), 242u);
    EXPECT_GE((on >> 16) & 0xFF, 0xF0u);
    EXPECT_GE(on & 0xFF, 0xF0u);
  }
  // Across the track at points 0 and 500 (both run along z, drawn up and down the picture):
  // the start line lies across point 0 only, and beside the line elsewhere lies a dark glow.
  const MapPlace start = OnMap(builder->GetCurPoint(0).pos);
  const MapPlace half = OnMap(builder->GetCurPoint(500).pos);
  for (double side : {-7.0, 7.0}) {
    SCOPED_TRACE(side);
    EXPECT_GE(Brightest(pixel(start, side)), 0xF0u);
    EXPECT_GT(Alpha(pixel(start, side)), 200u);
    const uint32_t glow = pixel(half, side * 5.5 / 7);  // one to two pixels beyond its edge
    EXPECT_GT(Alpha(glow), 100u);
    EXPECT_LT(Brightest(glow), 0x40u);
    EXPECT_EQ(Alpha(pixel(half, 3 * side)), 0u);  // beyond the glow's reach
  }
  // Far from the line: transparent.
  for (MapPlace far : {MapPlace{256, 256}, MapPlace{3, 3}, MapPlace{508, 508}, MapPlace{256, 30}})
    EXPECT_EQ(Alpha(pixel(far)), 0u);
}

}  // namespace
