// The race's picture as the GPU receives it: the frame's drawing order (opaque ship first, the
// see-through one after the world, the ghost domes last, the HUD and mini-map over them only
// while no menu or box covers the race), the ghost domes by kind and their drawables kept from
// frame to frame, the mini-map's marker, the programs made once per run and the mini-map
// compiled into the HUD atlas at every race load; a race without a HUD atlas still runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "WorldManagerFixture.h"
#include "cmp/Kit.h"
#include "gfx3d/MatTransPrograms.h"
#include "gfx3d/MatrixOps3D.h"
#include "gfx3d/Mesh3D.h"
#include "gfx3d/Obj3D.h"

// Under a sanitizer the program keeps the sanitizer's own operators new and delete: the GL
// driver's allocations have to meet them, and the counting replacement would split the pairs.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DRAW_TEST_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DRAW_TEST_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef DRAW_TEST_COUNTS_ALLOCATIONS
#define DRAW_TEST_COUNTS_ALLOCATIONS 1
#include "AllocationCounter.h"
#endif

namespace {

using racetest::FakeStep;
using Draw = plat::RecordingGpuContext::Draw;

constexpr bool kCountsAllocations = DRAW_TEST_COUNTS_ALLOCATIONS;

int64_t AllocationsSoFar() {
#if DRAW_TEST_COUNTS_ALLOCATIONS
  return allocations::Count();
#else
  return 0;
#endif
}

struct GhostEntry {
  int32_t kind;
  Vector3D pos;
};

std::vector<uint8_t> Ghosts(const std::vector<GhostEntry>& ghosts) {
  plat::Bytes b;
  for (const GhostEntry& g : ghosts) {
    b.writeInt32(g.kind);
    b.writeFloat32(g.pos.x);
    b.writeFloat32(g.pos.y);
    b.writeFloat32(g.pos.z);
  }
  return b.vector();
}

std::vector<uint8_t> OneBus() {
  plat::Bytes b;
  b.writeInt8(2);
  b.writeInt8(3);
  b.writeFloat32(4.5);
  return b.vector();
}

// A racing step: the ship on the track's first points, a bus and two ghosts in view.
FakeStep RacingStep(bool seeThrough, std::vector<GhostEntry> ghosts = {{0, {100, 50, 200}},
                                                                        {1, {300, 50, 400}}}) {
  FakeStep s{racetest::Block(WorldManager::kRacing, 40), {}, Ghosts(ghosts), OneBus()};
  s.block.CurSection = 3;
  s.block.ShipIsTrans = seeThrough;
  return s;
}

// A script of segments, each step repeated `count` times; a step is told apart by its race time.
std::vector<FakeStep> Script(const std::vector<std::pair<FakeStep, int>>& segments) {
  std::vector<FakeStep> steps;
  for (const auto& [step, count] : segments) steps.insert(steps.end(), size_t(count), step);
  return steps;
}

FakeStep Timed(FakeStep s, int32_t racetime) {
  s.block.RaceTime = racetime;
  return s;
}

// Vertex i of a 2D overlay's stream as uploaded: x, y (upwards), u, v.
struct Vertex {
  double x, y, u, v;
};

class RaceDrawing : public racetest::RaceProgram {
 protected:
  plat::RecordingGpuContext& Gpu() { return *host->layer.recording(); }

  std::string TextureOf(const Draw& d) const {
    for (const auto& [id, entry] : host->manager->Textures)
      if (entry.T.id == d.textures[0] && d.textures[0] != 0) return id;
    return "(none)";
  }
  // What a draw belongs to, by its texture.
  std::string Role(const Draw& d) const {
    const std::string t = TextureOf(d);
    if (t == "Ship" || t == "ShipAlpha") return "ship";
    if (t == "Bus") return "buses";
    if (t.rfind("Ghost", 0) == 0) return "ghosts";
    if (t == "Hud" || t == "TxtChars") return "overlay";
    return "world";
  }
  // The draws of one frame, grouped: consecutive draws of the same role count once.
  std::vector<std::string> Roles(const std::vector<Draw>& draws) const {
    std::vector<std::string> roles;
    for (const Draw& d : draws)
      if (roles.empty() || roles.back() != Role(d)) roles.push_back(Role(d));
    return roles;
  }
  // Frames until the ship block read says so (the script runs ahead of the frames).
  template <typename Pred>
  void RunUntil(Pred pred, const char* what) {
    for (int i = 0; i < 60 && !pred(wm->GetShipData()); ++i) Frame();
    ASSERT_TRUE(pred(wm->GetShipData())) << what;
  }
  void RunUntilTime(int32_t racetime) {
    RunUntil([racetime](const ShipBlock& b) { return b.RaceTime == racetime; }, "race time");
  }
  std::vector<Draw> FrameDraws() {
    Gpu().clearRecord();
    Frame();
    return Gpu().draws();
  }
  std::vector<Draw> DrawsOf(const std::vector<Draw>& draws, const std::string& role) const {
    std::vector<Draw> out;
    for (const Draw& d : draws)
      if (Role(d) == role) out.push_back(d);
    return out;
  }
  const Draw* HudDraw(const std::vector<Draw>& draws) const {
    for (const Draw& d : draws)
      if (TextureOf(d) == "Hud") return &d;
    return nullptr;
  }
  std::vector<Vertex> Vertices(const Draw& d) const {
    const plat::RecordingGpuContext::Buffer* b = host->layer.recording()->buffer(d.attributes[0].buffer);
    std::vector<Vertex> out;
    if (!b) return out;
    auto at = [&](size_t i) {
      float f;
      std::memcpy(&f, b->data.data() + i * 4, 4);
      return double(f);
    };
    for (int i = 0; i < b->count; ++i) {
      const size_t o = size_t(i) * 5;
      out.push_back({at(o), at(o + 1), at(o + 3), at(o + 4)});
    }
    return out;
  }
  const UVRect& Region(const char* id) const {
    const UVRect* r = host->atlases.at("HudTex")->GetUVRect(id);
    EXPECT_NE(r, nullptr) << id;
    static const UVRect none{0, 0, 0, 0};
    return r ? *r : none;
  }
  int HudUploads() const {
    const std::string line =
        "upload texture " + std::to_string(host->manager->Textures.at("Hud").T.id) + " level 0";
    return int(std::count(host->layer.recording()->calls().begin(),
                          host->layer.recording()->calls().end(), line));
  }
};

// ---- the frame's order ----

struct OrderCase {
  const char* name;
  bool seeThrough;
  bool covered;  // a box shows over the race
  std::vector<std::string> roles;
};

TEST_F(RaceDrawing, AFrameDrawsInItsOrderBetweenOneClearAndOnePresent) {
  const std::vector<OrderCase> cases = {
      {"opaque ship", false, false, {"ship", "buses", "world", "ghosts", "overlay"}},
      {"covered: the 3D scene without the overlays", false, true,
       {"ship", "buses", "world", "ghosts"}},
      {"see-through ship", true, false, {"buses", "world", "ship", "ghosts", "overlay"}},
      {"covered, see-through", true, true, {"buses", "world", "ship", "ghosts"}}};
  race->steps = Script({{Timed(RacingStep(false), 40), 12}, {Timed(RacingStep(true), 41), 12}});
  Start();
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunUntilTime(c.seeThrough ? 41 : 40);
    if (c.covered) IntCtx().DisplayAcknowledge(Interface::PlainCallback{}, "covered");
    const std::vector<Draw> draws = FrameDraws();
    EXPECT_EQ(wm->GetShipData().ShipIsTrans, c.seeThrough);
    EXPECT_EQ(Roles(draws), c.roles);

    const std::vector<std::string>& calls = Gpu().calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().rfind("clear", 0), 0u) << "the frame starts with a clear";
    EXPECT_EQ(calls.back(), "present") << "and ends presenting it";
    EXPECT_EQ(Gpu().presents(), 1);

    const std::vector<Draw> ship = DrawsOf(draws, "ship");
    ASSERT_EQ(ship.size(), 1u);
    EXPECT_EQ(TextureOf(ship[0]), c.seeThrough ? "ShipAlpha" : "Ship");
    EXPECT_EQ(ship[0].destination,
              c.seeThrough ? plat::GpuBlend::OneMinusSourceAlpha : plat::GpuBlend::Zero);
    EXPECT_EQ(DrawsOf(draws, "ghosts").size(), 2u);
    for (const Draw& g : DrawsOf(draws, "ghosts"))
      EXPECT_EQ(g.destination, plat::GpuBlend::OneMinusSourceAlpha) << "the domes blend";
    if (!c.covered) {
      const Draw* hud = HudDraw(draws);
      ASSERT_NE(hud, nullptr) << "the mini-map is drawn";
      EXPECT_EQ(hud->triangleCount, 4) << "map and marker in one call";
      EXPECT_FALSE(hud->depthWrite);
    }
    if (c.covered) PressOk();
  }
}

// The matrix handed to the ship's drawing is moved by it: the next frames must not move the
// ship block's own matrix, paused or not.
TEST_F(RaceDrawing, DrawingTheShipLeavesTheShipBlockAsTheWorkerWroteIt) {
  race->steps = {RacingStep(false)};
  Start();
  Frames(3);
  const Matrix3D written = RacingStep(false).block.ShipTrans;
  EXPECT_EQ(wm->GetShipData().ShipTrans, written);
  IntCtx().DisplayAcknowledge(Interface::PlainCallback{}, "paused");
  std::vector<std::array<float, 16>> shipRegisters;
  for (int i = 0; i < 3; ++i) {
    const std::vector<Draw> ship = DrawsOf(FrameDraws(), "ship");
    ASSERT_EQ(ship.size(), 1u);
    shipRegisters.push_back(ship[0].vertexRegisters0to3);
  }
  EXPECT_EQ(wm->GetShipData().ShipTrans, written);
  EXPECT_EQ(shipRegisters[0], shipRegisters[1]) << "a paused ship stays where it is";
  EXPECT_EQ(shipRegisters[1], shipRegisters[2]);
}

// ---- the ghost domes ----

TEST_F(RaceDrawing, GhostDomesTakeTheirKindsTextureAndSitBelowTheGhost) {
  struct GhostFrame {
    std::vector<GhostEntry> ghosts;
    std::vector<std::string> textures;
  };
  const std::vector<GhostFrame> frames = {
      {{{1, {10, 20, 30}}}, {"Ghost2"}},
      {{{0, {1000, 50, 2000}}, {1, {-500, 0, 7}}, {2, {3, 4, 5}}}, {"Ghost1", "Ghost2", "Ghost3"}},
      {{{2, {0, 0, 0}}, {0, {9, 9, 9}}}, {"Ghost3", "Ghost1"}},
      {{}, {}},
      {{{7, {1, 2, 3}}, {-1, {4, 5, 6}}, {1, {7, 8, 9}}, {0, {1, 1, 1}}},
       {"Ghost3", "Ghost3", "Ghost2", "Ghost1"}}};
  std::vector<std::pair<FakeStep, int>> script;
  for (size_t f = 0; f < frames.size(); ++f)
    script.push_back({Timed(RacingStep(false, frames[f].ghosts), int32_t(100 + f)), 3});
  race->steps = Script(script);
  Start();
  for (size_t f = 0; f < frames.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    RunUntilTime(int32_t(100 + f));
    const std::vector<Draw> domes = DrawsOf(FrameDraws(), "ghosts");
    EXPECT_EQ(wm->GetVisGhosts(), int(frames[f].ghosts.size()));
    ASSERT_EQ(domes.size(), frames[f].textures.size());
    for (size_t n = 0; n < domes.size(); ++n) {
      EXPECT_EQ(TextureOf(domes[n]), frames[f].textures[n]) << "ghost " << n;
      Matrix3D place;
      place[12] = frames[f].ghosts[n].pos.x;
      place[13] = frames[f].ghosts[n].pos.y - 80;
      place[14] = frames[f].ghosts[n].pos.z;
      Matrix3D expected;
      MatrixOps3D::Multiply(host->manager->CamMat, place, expected);
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          EXPECT_NEAR(domes[n].vertexRegisters0to3[size_t(r * 4 + c)], expected.m[size_t(c * 4 + r)],
                      1e-3 * (1 + std::abs(expected.m[size_t(c * 4 + r)])))
              << "ghost " << n << " row " << r << " column " << c;
      // The dome: the upper half of a 7 x 7 sphere, two triangles a quad.
      EXPECT_EQ(domes[n].triangleCount, 7 * 7 * 2);
    }
  }
}

// Once the most ghosts seen so far have drawables, a frame's ghosts cost only their draws: four
// ghosts add to a frame without ghosts exactly what four dome draws cost in the recording layer
// (its trace lines), nothing for drawables or records.
TEST_F(RaceDrawing, GhostDrawablesAreKeptFromFrameToFrame) {
  if (!kCountsAllocations) GTEST_SKIP() << "allocations are not counted under a sanitizer";
  const std::vector<GhostEntry> four = {
      {0, {100, 0, 100}}, {1, {200, 0, 200}}, {2, {300, 0, 300}}, {1, {400, 0, 400}}};
  const std::vector<GhostEntry> fourOther = {
      {2, {110, 0, 100}}, {0, {210, 0, 200}}, {1, {310, 0, 300}}, {0, {410, 0, 400}}};
  std::vector<std::pair<FakeStep, int>> script = {{RacingStep(false, four), 10},
                                                  {RacingStep(false, {}), 20}};
  for (int i = 0; i < 8; ++i) script.push_back({RacingStep(false, i % 2 ? fourOther : four), 1});
  script.push_back({RacingStep(false, four), 20});
  race->steps = Script(script);
  Start();
  // A frame's count is taken as the least over a few frames: the rest of the frame may now and
  // then grow a list of its own.
  constexpr int kFrames = 6;
  auto ghostsRead = [&] { return wm->GetVisibleGhosts().size(); };
  auto measure = [&](size_t count) {
    for (int i = 0; i < 60 && ghostsRead() != count; ++i) Frame();
    EXPECT_EQ(ghostsRead(), count);
    int64_t least = INT64_MAX;
    for (int i = 0; i < kFrames; ++i) {
      Gpu().clearRecord();  // the record keeps its room: its own growth is not counted
      const int64_t before = AllocationsSoFar();
      Frame();
      least = std::min(least, AllocationsSoFar() - before);
      EXPECT_EQ(ghostsRead(), count);
    }
    return least;
  };
  measure(four.size());  // the most ghosts so far: their drawables are made
  const int64_t none = measure(0);
  const int64_t ghosts = measure(four.size());
  EXPECT_EQ(wm->GetVisGhosts(), 4);

  // What four dome draws cost the recording layer, with a drawable of the same kind.
  std::shared_ptr<Mesh3D> mesh = Mesh3D::Create(*host->manager);
  mesh->AddMeshSphere(Vector3D(0, 0, 0), 720, 7, 7, std::nullopt, std::nullopt, 0, nullptr, true);
  mesh->Build();
  Obj3D dome(*host->manager, "3d", mesh, MatTransPrograms::kMipMapId, "Ghost2");
  dome.SetAlphaBlend(true);
  Matrix3D place;
  auto drawFour = [&] {
    Gpu().clearRecord();
    const int64_t before = AllocationsSoFar();
    for (int i = 0; i < 4; ++i) {
      dome.Update3DObj(&place);
      dome.Draw();
    }
    return AllocationsSoFar() - before;
  };
  drawFour();
  const int64_t drawCost = drawFour();
  EXPECT_EQ(Gpu().draws().size(), 4u);
  EXPECT_EQ(ghosts - none, drawCost) << "allocations in a frame: " << ghosts
                                      << " with four ghosts, " << none << " without, "
                                      << drawCost << " for four draws";
}

// ---- the mini-map ----

struct MarkerCase {
  const char* name;
  Vector3D mapPos;
  double fx, fy;      // the marker's centre as fractions of the inner square, from its lower left
  double dirx, diry;  // the picture's right (the arrow) on the screen, y upwards
};

TEST_F(RaceDrawing, TheMarkerSitsOnTheMapAtTheShipsPlaceTurnedToItsHeading) {
  const std::vector<MarkerCase> cases = {
      {"origin, heading 0: lower left, arrow up", {0, 0, 90}, 0, 0, 0, 1},
      {"far corner, heading 90: upper right, arrow right", {1, 1, 0}, 1, 1, 1, 0},
      {"middle, heading 270: arrow left", {0.5, 0.25, 180}, 0.5, 0.25, -1, 0},
      {"heading 180: arrow down", {0.75, 0.5, -90}, 0.75, 0.5, 0, -1}};
  std::vector<std::pair<FakeStep, int>> script;
  for (size_t n = 0; n < cases.size(); ++n) {
    FakeStep s = Timed(RacingStep(false), int32_t(200 + n));
    s.block.MapPos = cases[n].mapPos;
    script.push_back({s, 3});
  }
  race->steps = Script(script);
  Start();
  const double its = kit::ITS(), side = 6 * its, margin = side / 20, inner = side - 2 * margin;
  const double cw = kStageW;
  ASSERT_GT(its, 0);
  for (size_t n = 0; n < cases.size(); ++n) {
    const MarkerCase& c = cases[n];
    SCOPED_TRACE(c.name);
    RunUntilTime(int32_t(200 + n));
    const std::vector<Draw> draws = FrameDraws();
    const Draw* hud = HudDraw(draws);
    ASSERT_NE(hud, nullptr);
    const std::vector<Vertex> v = Vertices(*hud);
    ASSERT_EQ(v.size(), 8u) << "the map quad, then the marker quad";

    // The map: the top right square of the stage, the whole "map" region.
    const UVRect& map = Region("map");
    EXPECT_NEAR(v[0].x, cw - side, 1e-3);
    EXPECT_NEAR(v[0].y, 0, 1e-3);
    EXPECT_NEAR(v[3].x, cw, 1e-3);
    EXPECT_NEAR(v[3].y, -side, 1e-3);
    EXPECT_NEAR(v[0].u, map[0], 1e-6);
    EXPECT_NEAR(v[3].u, map[1], 1e-6);
    EXPECT_NEAR(v[0].v, map[2], 1e-6);
    EXPECT_NEAR(v[3].v, map[3], 1e-6);

    // The marker: ITS / 2 wide, centred on the ship's place in the inner square.
    const Vertex* m = &v[4];
    const double cx = (m[0].x + m[1].x + m[2].x + m[3].x) / 4;
    const double cy = (m[0].y + m[1].y + m[2].y + m[3].y) / 4;
    EXPECT_NEAR(cx, cw - side + margin + c.fx * inner, 1e-3);
    EXPECT_NEAR(-cy, side - margin - c.fy * inner, 1e-3) << "screen y, downwards";
    // Along the picture's top edge (its u growing) the arrow points.
    const double ex = m[1].x - m[0].x, ey = m[1].y - m[0].y;
    EXPECT_NEAR(std::hypot(ex, ey), its / 2, 1e-3);
    EXPECT_NEAR(ex / (its / 2), c.dirx, 1e-4);
    EXPECT_NEAR(ey / (its / 2), c.diry, 1e-4);
    const UVRect& pnt = Region("mappnt");
    EXPECT_NEAR(m[0].u, pnt[0], 1e-6);
    EXPECT_NEAR(m[1].u, pnt[1], 1e-6);
    EXPECT_NEAR(m[0].v, pnt[2], 1e-6);
    EXPECT_NEAR(m[3].v, pnt[3], 1e-6);
  }
}

// A layout moves the map with the stage's corner and the overlay's transform to the new stage;
// it draws nothing itself: drawing belongs between a frame's clear and its present.
TEST_F(RaceDrawing, ALayoutMovesTheMapAndDrawsNothingOutsideAFrame) {
  race->steps = {RacingStep(false)};
  Start();
  Frames(2);
  Gpu().clearRecord();
  stage->injectResize(640, 400);
  EXPECT_TRUE(Gpu().draws().empty()) << "no draw from the layout";
  EXPECT_EQ(Gpu().presents(), 0);

  const std::vector<Draw> draws = FrameDraws();
  const Draw* hud = HudDraw(draws);
  ASSERT_NE(hud, nullptr);
  const std::vector<Vertex> v = Vertices(*hud);
  ASSERT_EQ(v.size(), 8u);
  const double side = 6 * kit::ITS();
  EXPECT_NEAR(v[0].x, 640 - side, 1e-3);
  EXPECT_NEAR(v[3].x, 640, 1e-3);
  EXPECT_NEAR(v[3].y, -side, 1e-3);
  // Stage pixels to the view: x' = 2x / 640 - 1 and y' = 2y / 400 + 1 (y upwards, from the top).
  const std::array<float, 16>& r = hud->vertexRegisters0to3;
  EXPECT_NEAR(r[0], 2.0 / 640, 1e-7);
  EXPECT_NEAR(r[3], -1, 1e-6);
  EXPECT_NEAR(r[5], 2.0 / 400, 1e-7);
  EXPECT_NEAR(r[7], 1, 1e-6);
}

// ---- once per run, once per race ----

TEST_F(RaceDrawing, ProgramsAreMadeOnceAndTheMapIsCompiledAtEveryRaceLoad) {
  race->steps = {RacingStep(false)};
  auto programs = [&] {
    int n = 0;
    for (const std::string& line : Gpu().calls()) n += line.rfind("program ", 0) == 0;
    return n;
  };
  auto markerPixel = [&] {
    const auto* t = Gpu().texture(host->manager->Textures.at("Hud").T.id);
    return t ? t->levels.at(0)[size_t(1024 + 256) * 2048 + 256] : 0u;
  };
  const uint32_t marker = markerPixel();
  int made = 0;
  Gpu().clearRecord();
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE("race " + std::to_string(load));
    const int uploadsBefore = HudUploads();
    Start(RaceData(kValKey, racetest::Rec({}), Track(load == 0 ? 400 : 560)));
    Frames(2);
    made += programs();
    EXPECT_EQ(HudUploads(), uploadsBefore + 1) << "the HUD atlas is uploaded with the new map";
    EXPECT_EQ(markerPixel(), marker) << "the marker region stays";
    EXPECT_NE(Gpu().texture(host->manager->Textures.at("Hud").T.id), nullptr);
    EXPECT_NE(HudDraw(FrameDraws()), nullptr);
    wm->Shutdown();
    ExpectReleased();
  }
  EXPECT_EQ(made, 2) << "two programs for the whole run";
  for (const char* id : {MatTransPrograms::kMipMapId, MatTransPrograms::kMipMapAlphaId}) {
    ASSERT_TRUE(host->manager->HasShader(id)) << id;
    const auto* p = Gpu().program(host->manager->GetShader(id).id);
    ASSERT_NE(p, nullptr) << id;
    EXPECT_EQ(p->vertexText, MatTransPrograms::kVertex);
  }
  EXPECT_EQ(Gpu().program(host->manager->GetShader(MatTransPrograms::kMipMapAlphaId).id)
                ->fragmentText,
            MatTransPrograms::kFragmentAlpha);
}

// ---- a shell without HUD atlases ----

struct MissingCase {
  const char* name;
  std::vector<const char*> removed;
  bool finalHud;  // the HUD atlas was uploaded as final: nothing can be compiled into it
  bool map;       // a mini-map is drawn
};

TEST_F(RaceDrawing, ARaceWithoutAUsableHudAtlasRunsWithoutAMap) {
  const std::vector<MissingCase> cases = {
      {"no HUD atlas", {"HudTex"}, false, false},
      {"no atlases for the HUD at all", {"HudTex", "TxtCharsTex"}, false, false},
      {"a final HUD atlas", {}, true, true},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.name);
    host->AddHudAtlases();
    for (const char* key : c.removed) host->atlases.erase(key);
    if (c.finalHud) host->atlases.at("HudTex")->UpdateTexture(true);
    race->steps = {RacingStep(false)};
    Start();
    const std::vector<Draw> draws = [&] {
      Frames(2);
      return FrameDraws();
    }();
    EXPECT_EQ(HudDraw(draws) != nullptr, c.map);
    EXPECT_FALSE(DrawsOf(draws, "ghosts").empty()) << "the 3D scene is drawn";
    wm->Shutdown();
    ExpectReleased();
  }
}

}  // namespace
