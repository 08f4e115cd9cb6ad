/*
 * Checks Gfx3DManager's UV helpers, context handling, registries, texture uploads and camera
 * matrix, and the MipChain3D builder. Tests on the fixture start with a context already delivered,
 * while the lifecycle tests build their own loop, layer and manager to watch what happens before
 * delivery. Contexts arrive through the loop, so a new manager or a simulated loss is followed by
 * runPending. The mip chain tests call the builder directly and collect its rows in a map by
 * level, whereas the manager tests read the levels back from the recording context.
 */
#include <cmath>

#include "Gfx3DFixture.h"
#include "KH.h"
#include "gfx3d/MatrixOps3D.h"
#include "gfx3d/Mesh3D.h"
#include "gfx3d/MipChain3D.h"
#include "plat/display/BandWorkers.h"

#include <map>

namespace {

struct SubCase {
  UVRect uvs, suvs, expect;
};

// A selector picks a part of uvs, per axis, as start + selector * span. In the first case u runs
// from 0.5 to 1, so 0.25 and 0.75 become 0.5 + 0.25 * 0.5 = 0.625 and 0.5 + 0.75 * 0.5 = 0.875.
TEST(UVHelpers, SubRectangles) {
  const SubCase cases[] = {
      {{0.5, 1, 0, 0.5}, {0.25, 0.75, 0, 1}, {0.625, 0.875, 0, 0.5}},
      {{0.25, 0.5, 0, 0.5}, {0, 1, 0, 1}, {0.25, 0.5, 0, 0.5}},  // whole selector: uvs itself
      {{0, 0.5, 0, 0.5}, {-1, 2, 0, 1}, {-0.5, 1, 0, 0.5}},      // selectors may reach beyond
      {{0.25, 0.5, 0, 0.5}, {0, 0.5, 0.5, 1}, {0.25, 0.375, 0.25, 0.5}},
  };
  for (const auto& c : cases) {
    UVRect t{};
    EXPECT_EQ(&Gfx3DManager::GetSubUVs(t, c.uvs, c.suvs), &t);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(t[i], c.expect[i]) << i;
  }
}

struct FracCase {
  double uf, up, vf, vp;
  UVRect expect;
};

// uf and vf are tile counts; up and vp are positions that lose their fraction and wrap round,
// negatives included. With 8 tiles, 11 becomes tile 3 and gives 3/8 to 4/8, and -17 becomes tile 7
// (-17 + 24).
TEST(UVHelpers, TileSelectors) {
  const FracCase cases[] = {
      {8, 11, 1, 0, {0.375, 0.5, 0, 1}},
      {8, -1, 1, 0, {0.875, 1, 0, 1}},   // tile 7
      {5, 2.25, 1, 0, {0.4, 0.6, 0, 1}},  // tile 2
      {4, 0, 2, 3, {0, 0.25, 0.5, 1}},
      {8, -17, 1, 0, {0.875, 1, 0, 1}},
  };
  for (const auto& c : cases) {
    UVRect t{};
    Gfx3DManager::GetFracSubUVs(t, c.uf, c.up, c.vf, c.vp);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(t[i], c.expect[i], 1e-12) << c.up << " " << i;
  }
}

using ManagerTest = RecordingFixture;

TEST_F(ManagerTest, ContextCreationsAndLoss) {
  EXPECT_EQ(readyCalls, 1);
  int lost = 0;
  manager->AddEventListener(Gfx3DManager::kContextLost, [&] { ++lost; });
  auto first = manager->GetCtx3D();
  layer.simulateLoss();
  loop.runPending();
  EXPECT_EQ(lost, 1);
  // A replacement context does not call the ready callback again; after a loss, kContextLost is
  // the signal to act on.
  EXPECT_EQ(readyCalls, 1);
  EXPECT_TRUE(first->lost());
  EXPECT_NE(manager->GetCtx3D(), first);
  layer.simulateLoss();
  loop.runPending();
  EXPECT_EQ(lost, 2);
  EXPECT_EQ(readyCalls, 1);
}

TEST(ManagerLifecycle, ContextArrivesOnTheLoopAndScaleBeforeItOnlyStores) {
  plat::Loop loop{plat::Loop::Clock::Virtual};
  plat::RecordingGpuLayer layer{loop};
  int ready = 0;
  Gfx3DManager m(layer, [&] { ++ready; });
  EXPECT_EQ(ready, 0);  // never from inside the constructor
  m.Scale(640, 480);
  EXPECT_EQ(m.CW, 640);
  EXPECT_EQ(m.CH, 480);
  loop.runPending();
  EXPECT_EQ(ready, 1);
  // The size stored earlier is not applied when the context arrives; the back buffer gets one at
  // the next Scale.
  EXPECT_EQ(layer.recording()->backBufferWidth(), 0);  // not configured yet
  m.Scale(320, 200);
  EXPECT_EQ(layer.recording()->backBufferWidth(), 320);
  EXPECT_EQ(layer.recording()->calls().back(), "backbuffer 320x200 depth");
}

// The announcement is still pending on the loop when the manager is destroyed, so running the loop
// must not call into it.
TEST(ManagerLifecycle, AnnouncementAfterTheManagerIsGoneIsDropped) {
  plat::Loop loop{plat::Loop::Clock::Virtual};
  plat::RecordingGpuLayer layer{loop};
  int ready = 0;
  { Gfx3DManager m(layer, [&] { ++ready; }); }
  loop.runPending();
  EXPECT_EQ(ready, 0);
}

TEST_F(ManagerTest, RegistriesAndClear) {
  EXPECT_FALSE(manager->HasShader("MatTrans-MipMap"));
  manager->AddShader("MatTrans-MipMap", "v", "f");
  EXPECT_TRUE(manager->HasShader("MatTrans-MipMap"));
  auto firstProgram = manager->GetShader("MatTrans-MipMap");
  manager->AddShader("MatTrans-MipMap", "v2", "f2");
  EXPECT_TRUE(gpu().exists(firstProgram.id));  // drawables that took it still draw with it
  EXPECT_EQ(gpu().program(manager->GetShader("MatTrans-MipMap").id)->vertexText, "v2");

  UVRect target{};
  EXPECT_TRUE(manager->GetUVProjection(target, Matrix3D{}, {0, 1, 0, 1}).empty());

  manager->Scale(8, 8);
  manager->Clear();
  EXPECT_EQ(gpu().calls().back(), "clear 0.000000 0.000000 0.000000 1.000000 1.000000 0");
  manager->Render();
  EXPECT_EQ(gpu().presents(), 1);
  manager->Hide(true);
  EXPECT_FALSE(layer.visible());
  manager->Hide(false);
  EXPECT_TRUE(layer.visible());
}

TEST_F(ManagerTest, MeshNumbersRestartAfterDeleteCGObjs) {
  auto a = Mesh3D::Create(*manager);
  auto b = Mesh3D::Create(*manager);
  EXPECT_EQ(a->GetMeshId(), 1);
  EXPECT_EQ(b->GetMeshId(), 2);
  a->AddTri({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  a->Build();
  // The id is copied while the buffer exists, so the context can be asked about it after the
  // deletion.
  auto vb = a->VertexBuffer.id;
  EXPECT_TRUE(gpu().exists(vb));
  manager->DeleteCGObjs();
  EXPECT_FALSE(gpu().exists(vb));  // disposed with the registry
  EXPECT_EQ(a->VertCount, 0);
  EXPECT_EQ(manager->MeshRegistrySize(), 0u);
  EXPECT_EQ(Mesh3D::Create(*manager)->GetMeshId(), 1);
}

struct MipCase {
  int side;
  int levels;
};

TEST_F(ManagerTest, MipChainUploadsEveryLevel) {
  // Each level halves the side until it is 1, so side 2^n gives n + 1 levels: 1024 = 2^10 gives
  // 11.
  const MipCase cases[] = {{1024, 11}, {64, 7}, {2, 2}, {1, 1}};
  for (const auto& c : cases) {
    std::string id = "t" + std::to_string(c.side);
    manager->AddTexture(id, c.side);
    std::vector<uint32_t> px(size_t(c.side) * size_t(c.side), 0xFF336699);
    manager->SetTexture(id, px.data(), c.side, c.side, c.side, true);
    const auto* t = gpu().texture(manager->GetTexture(id).id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(int(t->levels.size()), c.levels) << c.side;
    EXPECT_EQ(t->levels.rbegin()->second.size(), 1u);
    // A one-colour source keeps its colour on every level.
    EXPECT_EQ(t->levels.rbegin()->second[0], 0xFF336699u) << c.side;
  }
  manager->AddTexture("flat", 64);
  std::vector<uint32_t> px(64 * 64, 0xFF000000);
  manager->SetTexture("flat", px.data(), 64, 64, 64, false);
  EXPECT_EQ(gpu().texture(manager->GetTexture("flat").id)->levels.size(), 1u);
}

TEST_F(ManagerTest, MipLevelsAverageInLinearLightWeightedByAlpha) {
  manager->AddTexture("m", 2);
  // Black and white columns: the mean in linear light is 0.5, sRGB byte 188 (not 128).
  std::vector<uint32_t> px = {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF};
  manager->SetTexture("m", px.data(), 2, 2, 2, true);
  const auto& levels = gpu().texture(manager->GetTexture("m").id)->levels;
  EXPECT_EQ(levels.at(1)[0], 0xFFBCBCBCu);

  // A transparent texel does not darken: half-covered red stays red at half alpha,
  // uploaded premultiplied.
  manager->AddTexture("a", 2);
  std::vector<uint32_t> red = {0xFFFF0000, 0x00000000, 0xFFFF0000, 0x00000000};
  manager->SetTexture("a", red.data(), 2, 2, 2, true);
  const auto& l1 = gpu().texture(manager->GetTexture("a").id)->levels.at(1)[0];
  // Two of four texels are opaque: 255 / 2 = 127.5 rounds to 128, and premultiplied red comes to
  // the same value.
  EXPECT_EQ(l1 >> 24, 128u);
  EXPECT_EQ((l1 >> 16) & 255, 128u);
  EXPECT_EQ(l1 & 0xFFFF, 0u);
  // Level 0 is the source itself, premultiplied.
  std::vector<uint32_t> half = {0x80FF0000, 0x80FF0000, 0x80FF0000, 0x80FF0000};
  manager->SetTexture("a", half.data(), 2, 2, 2, false);
  // Red becomes 255 * 128 / 255 = 128, or 0x80, beside the unchanged alpha 0x80.
  EXPECT_EQ(gpu().texture(manager->GetTexture("a").id)->levels.at(0)[0], 0x80800000u);
}

// The clip z / w of a camera-space point through CamMat.
double DepthOf(const Matrix3D& camMat, double x, double y, double z) {
  double out[4];
  MatrixOps3D::Transform4(camMat, x, y, z, out);
  return out[2] / out[3];
}

TEST_F(ManagerTest, CameraDepthRunsFromNearToFar) {
  manager->Scale(200, 100);
  manager->SetCamMat(Matrix3D{}, 90, 100, 1500000, "V");
  EXPECT_NEAR(DepthOf(manager->CamMat, 0, 0, 100), 0, 1e-12);
  EXPECT_NEAR(DepthOf(manager->CamMat, 0, 0, 1500000), 1, 1e-12);
  // Depth is not linear in distance: at 1000 it is already about 0.9, though the range ends at
  // 1500000.
  EXPECT_GT(DepthOf(manager->CamMat, 0, 0, 1000), 0);
  // fov 90 vertical at 2:1: sy = 1, sx = 0.5
  EXPECT_NEAR(manager->CamMat.m[5], 1, 1e-9);
  EXPECT_NEAR(manager->CamMat.m[0], 0.5, 1e-9);
  // "H" applies the angle to the width, so sx is 1 and sy grows by the 2:1 aspect to 2.
  manager->SetCamMat(Matrix3D{}, 90, 1, 10, "H");
  EXPECT_NEAR(manager->CamMat.m[0], 1, 1e-9);
  EXPECT_NEAR(manager->CamMat.m[5], 2, 1e-9);
}

TEST_F(ManagerTest, RotatedAndMovedCamera) {
  manager->Scale(100, 100);
  // The camera stands at (10, 0, 5) turned 90 degrees about y: it looks along world +x, and its
  // right (+x) is world -z.
  Matrix3D cam;
  // Values go column by column: right, up, forward, then position. SetCamMat takes this as
  // camera-to-world, so CamMat must contain its inverse.
  cam.m = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 10, 0, 5, 1};
  manager->SetCamMat(cam, 90, 1, 101, "V");
  // World (30, 4, 2): camera space x = -(2 - 5) = 3, y = 4, z = 30 - 10 = 20.
  // By hand: clip = (3, 4, 101 * (20 - 1) / 100, 20).
  double out[4];
  MatrixOps3D::Transform4(manager->CamMat, 30, 4, 2, out);
  EXPECT_NEAR(out[0], 3, 1e-9);
  EXPECT_NEAR(out[1], 4, 1e-9);
  EXPECT_NEAR(out[2], 101.0 * 19 / 100, 1e-9);
  EXPECT_NEAR(out[3], 20, 1e-9);
}

}  // namespace

namespace {

TEST(MipChain, SourceSmallerThanTheTextureLeavesTheRestTransparent) {
  // 3 x 2 opaque white at the top-left of a side-4 texture.
  std::vector<uint32_t> src(6, 0xFFFFFFFF);
  std::map<int, std::vector<uint32_t>> levels;
  MipChain3D::Build(4, src.data(), 3, 2, 3, true,
                    [&](int level, int side, int first, int rows, const uint32_t* p) {
                      // A level may arrive in several chunks of rows; resizing to the size it
                      // already has keeps the rows copied before.
                      levels[level].resize(size_t(side) * side);
                      std::copy(p, p + side * rows, levels[level].begin() + first * side);
                    });
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0][0], 0xFFFFFFFFu);
  EXPECT_EQ(levels[0][3], 0u);       // (3, 0) lies outside the source
  EXPECT_EQ(levels[0][2 * 4], 0u);   // row 2 too
  EXPECT_EQ(levels[1][0], 0xFFFFFFFFu);
  // This texel averages columns 2 and 3 of rows 0 and 1, and only column 2 is in the source.
  EXPECT_EQ(levels[1][1], 0x80808080u);  // half covered: white at half alpha, premultiplied
  EXPECT_EQ(levels[1][2], 0u);
  // 0.375 * 255 = 95.6 rounds to 96.
  EXPECT_EQ(levels[2][0] >> 24, 96u);   // 6 of 16 pixels: alpha 0.375
  EXPECT_EQ(levels[2][0] & 0xFF, 96u);  // still white under it
}

TEST(MipChain, SharedOutAmongHelpersEveryLevelComesOutTheSame) {
  // A busy picture, smaller than its texture, so every kind of row is there.
  const int side = 1024, w = 1000, h = 700;
  std::vector<uint32_t> src(size_t(w) * h);
  // A fixed seed gives the same picture on every run; the multiplication wraps in 32 bits, and
  // alpha varies along with the colours.
  uint32_t seed = 12345;
  for (uint32_t& p : src) {
    seed = seed * 1664525u + 1013904223u;
    p = seed;
  }
  auto build = [&](plat::BandWorkers* workers) {
    std::map<int, std::vector<uint32_t>> levels;
    int calls = 0;
    MipChain3D::Build(side, src.data(), w, h, w, true,
                      [&](int level, int s, int first, int rows, const uint32_t* p) {
                        ++calls;
                        levels[level].resize(size_t(s) * s);
                        std::copy(p, p + size_t(s) * rows, levels[level].begin() + size_t(first) * s);
                      },
                      workers);
    // Side 1024 has 11 levels, so more than 11 calls means at least one level was split.
    EXPECT_GT(calls, 11) << "the large levels come in chunks of rows";
    return levels;
  };
  plat::BandWorkers helpers(3);
  const auto alone = build(nullptr);
  const auto shared = build(&helpers);
  ASSERT_EQ(alone.size(), 11u);
  // Exact equality: sharing out the rows must not change even the rounding of a texel.
  EXPECT_TRUE(alone == shared);
}

}  // namespace
