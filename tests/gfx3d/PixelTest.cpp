// The 3D layer drawn for real: OpenGL ES 3.0 on Mesa's software renderer, read back pixel by pixel.

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>

#include "GlFixture.h"
#include "gfx3d/Gfx3DManager.h"
#include "gfx3d/MatTransPrograms.h"
#include "gfx3d/Mesh3D.h"
#include "gfx3d/Obj3D.h"
#include "plat/display/GlContext.h"
#include "plat/gpu/GlesGpuLayer.h"
#include "plat/loop/Loop.h"
#include "plat/display/Node.h"
#include "plat/display/Stage.h"
#include "TestPng.h"

namespace {

constexpr int kW = 64;
constexpr int kH = 48;

uint32_t Channel(uint32_t argb, int shift) { return (argb >> shift) & 255; }

class PixelTest : public GlFixture {
 protected:
  void SetUp() override {
    StartGl(kW, kH);
    if (HasFatalFailure()) return;
    manager->Clear();
  }

  void AddTexture(const std::string& id, int side, const std::vector<uint32_t>& px, bool mips) {
    manager->AddTexture(id, side);
    manager->SetTexture(id, px.data(), side, side, side, mips);
  }
  void Solid(const std::string& id, uint32_t argb) {
    AddTexture(id, 2, std::vector<uint32_t>(4, argb), true);
  }
  // A quad filling the clip square at depth z of a camera with CamMat = identity.
  std::shared_ptr<Mesh3D> ClipQuad(double left, double top, double right, double bottom, double z,
                                   const UVRect& uvs = {0, 1, 0, 1}, bool swap = false) {
    auto m = Mesh3D::Create(*manager);
    Vector3D tl{left, top, z}, tr{right, top, z}, bl{left, bottom, z}, br{right, bottom, z};
    if (swap) std::swap(tr, bl);
    m->AddPoly(tl, tr, bl, br, uvs);
    m->Build();
    return m;
  }
  std::unique_ptr<Obj3D> Draw3D(const std::shared_ptr<Mesh3D>& mesh, const std::string& tex,
                                const std::string& culling = "back", bool alpha = false) {
    auto o = std::make_unique<Obj3D>(*manager, "3d", mesh, MatTransPrograms::kMipMapId, tex);
    o->SetCulling(culling);
    o->SetAlphaBlend(alpha);
    o->Update3DObj();
    o->Draw();
    return o;
  }
  uint32_t Pixel(int x, int y) {
    if (frame.empty()) frame = manager->GetCtx3D()->readBackBuffer();
    return frame[size_t(y) * kW + size_t(x)];
  }
  void Refresh() { frame.clear(); }

  std::vector<uint32_t> frame;
};

TEST_F(PixelTest, TexturedQuadRepeatsItsTexture) {
  // Side 4: two red columns, then two blue ones.
  std::vector<uint32_t> px(16);
  for (int i = 0; i < 16; ++i) px[size_t(i)] = i % 4 < 2 ? 0xFFFF0000 : 0xFF0000FF;
  AddTexture("T", 4, px, true);
  manager->CamMat = Matrix3D{};
  auto mesh = ClipQuad(-1, 1, 1, -1, 0.5, {0, 2, 0, 1});  // u runs twice over the texture
  Draw3D(mesh, "T");
  manager->Render();
  SavePng(manager->GetCtx3D()->readBackBuffer(), kW, kH, "repeat.png", true);
  const int xs[] = {8, 24, 40, 56};
  const uint32_t expect[] = {0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Pixel(xs[i], 24), expect[i]) << xs[i];
}

TEST_F(PixelTest, MinifiedTextureSamplesItsMipLevels) {
  // A one-texel black and white checker of side 64 drawn 8 pixels wide: the level of side 8
  // gives the linear-light mean, sRGB 188, on every pixel (level 0 alone would give black and
  // white or their byte mean 128).
  std::vector<uint32_t> px(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) px[size_t(y) * 64 + x] = (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000;
  AddTexture("C", 64, px, true);
  manager->CamMat = Matrix3D{};
  // 8 x 8 pixels at the centre: clip half sizes 8/64*2 and 8/48*2.
  double hw = 8.0 / kW, hh = 8.0 / kH;
  auto mesh = ClipQuad(-hw, hh, hw, -hh, 0.5);
  Draw3D(mesh, "C");
  for (int y = 21; y < 27; ++y) {
    for (int x = 29; x < 35; ++x) {
      uint32_t p = Pixel(x, y);
      EXPECT_NEAR(double(Channel(p, 16)), 188, 3) << x << "," << y;
      EXPECT_NEAR(double(Channel(p, 0)), 188, 3) << x << "," << y;
    }
  }
}

TEST_F(PixelTest, BackFacesAreCulled) {
  Solid("G", 0xFF00FF00);
  manager->CamMat = Matrix3D{};
  struct Case {
    bool swap;
    const char* culling;
    bool visible;
  };
  const Case cases[] = {{false, "back", true}, {true, "back", false}, {true, "none", true}};
  for (const auto& c : cases) {
    manager->Clear();
    Refresh();
    Draw3D(ClipQuad(-0.5, 0.5, 0.5, -0.5, 0.5, {0, 1, 0, 1}, c.swap), "G", c.culling);
    EXPECT_EQ(Pixel(32, 24) == 0xFF00FF00, c.visible) << c.swap << c.culling;
    EXPECT_EQ(Pixel(2, 2), 0xFF000000u);
  }
}

TEST_F(PixelTest, HalfAlphaTexelBlendsPremultiplied) {
  Solid("Red", 0xFFFF0000);
  Solid("Half", 0x80FFFFFF);  // white at alpha 0.5, uploaded as (128, 128, 128, 128)
  manager->CamMat = Matrix3D{};
  Draw3D(ClipQuad(-1, 1, 1, -1, 0.9), "Red");
  Draw3D(ClipQuad(-1, 1, 0, -1, 0.5), "Half", "back", true);
  // src + (1 - 0.5) * dst: red 128 + 127, green and blue 128.
  uint32_t p = Pixel(16, 24);
  EXPECT_NEAR(double(Channel(p, 16)), 255, 1);
  EXPECT_NEAR(double(Channel(p, 8)), 128, 1);
  EXPECT_NEAR(double(Channel(p, 0)), 128, 1);
  EXPECT_EQ(Pixel(48, 24), 0xFFFF0000u);
}

TEST_F(PixelTest, DepthRunsFromNearToFarAndCutsAtTheNearPlane) {
  Solid("Red", 0xFFFF0000);
  Solid("Blue", 0xFF0000FF);
  Matrix3D cam;  // at the origin looking along +z
  manager->SetCamMat(cam, 90, 10, 1000, "V");
  // Camera-space quads; the one nearer the camera wins whatever the drawing order.
  auto quadAt = [&](double z, double half) {
    return ClipQuad(-half * z, half * z, half * z, -half * z, z);
  };
  Draw3D(quadAt(100, 0.5), "Red");
  Draw3D(quadAt(500, 2), "Blue");
  EXPECT_EQ(Pixel(32, 24), 0xFFFF0000u);  // red is nearer, drawn first
  EXPECT_EQ(Pixel(2, 24), 0xFF0000FFu);   // blue outside the red square
  manager->Clear();
  Refresh();
  Draw3D(quadAt(5, 1), "Red");  // in front of the near plane: cut away
  EXPECT_EQ(Pixel(32, 24), 0xFF000000u);
  Draw3D(quadAt(999, 2), "Blue");  // just inside the far plane: drawn
  Refresh();
  EXPECT_EQ(Pixel(32, 24), 0xFF0000FFu);
}

TEST_F(PixelTest, OverlayQuadLandsOnExactPixels) {
  Solid("White", 0xFFFFFFFF);
  auto mesh = Mesh3D::Create(*manager);
  mesh->AddMesh2DQuad(kW, kH, 10, 5, 20, 8, 0);
  mesh->Build();
  Obj3D hud(*manager, "2d", mesh, MatTransPrograms::kMipMapId, "White");
  hud.Update2DObj(0, 0, kW, kH, 0);
  // A world drawable with back-face culling goes first (beyond the far plane, so unseen): the
  // overlay keeps its culling and its clockwise quads still show.
  manager->CamMat = Matrix3D{};
  Draw3D(ClipQuad(-1, 1, 1, -1, 2), "White", "back");
  hud.Draw();
  manager->Render();
  SavePng(manager->GetCtx3D()->readBackBuffer(), kW, kH, "overlay.png", true);
  struct Case {
    int x, y;
    bool inside;
  };
  const Case cases[] = {{10, 5, true},   {29, 12, true}, {9, 5, false},
                        {30, 5, false},  {10, 4, false}, {10, 13, false}};
  for (const auto& c : cases)
    EXPECT_EQ(Pixel(c.x, c.y) == 0xFFFFFFFF, c.inside) << c.x << "," << c.y;
}

TEST_F(PixelTest, ShownBeneathTheDisplayTreeAndGoneAfterLoss) {
  Solid("Green", 0xFF00FF00);
  manager->CamMat = Matrix3D{};
  auto mesh = ClipQuad(-1, 1, 1, -1, 0.5);
  auto obj = Draw3D(mesh, "Green");
  manager->Render();
  gl->makeCurrent();
  layer->compositeInto(*gl);
  EXPECT_EQ(gl->readPixels()[24 * kW + 32], 0xFF00FF00u);

  layer->simulateLoss();
  loop.runPending();
  manager->Scale(kW, kH);
  manager->Clear();
  obj->Draw();  // its objects died with the old context: nothing is drawn
  EXPECT_EQ(manager->GetCtx3D()->readBackBuffer()[24 * kW + 32], 0xFF000000u);
}

// A mesh rewritten every frame (kept for rewriting, its buffer dynamic) shows each frame's
// vertices, with the frames before it still presented from the same buffer.
TEST_F(PixelTest, RewrittenMeshShowsEachFramesVertices) {
  Solid("Green", 0xFF00FF00);
  manager->CamMat = Matrix3D{};
  auto mesh = Mesh3D::Create(*manager);
  mesh->AddPoly({-1, 1, 0.5}, {-0.5, 1, 0.5}, {-1, -1, 0.5}, {-0.5, -1, 0.5});
  mesh->Build(false, false);
  Obj3D o(*manager, "3d", mesh, MatTransPrograms::kMipMapId, "Green");
  o.Update3DObj();
  for (int frame = 0; frame < 6; ++frame) {
    double left = -1 + 0.5 * (frame % 4);  // a quarter of the width, moving right
    mesh->SetVertPosition(0);
    mesh->AddPoly({left, 1, 0.5}, {left + 0.5, 1, 0.5}, {left, -1, 0.5}, {left + 0.5, -1, 0.5},
                  std::nullopt, std::nullopt, 0, nullptr, true);
    mesh->UpdateVertextBuffer();
    manager->Clear();
    o.Draw();
    manager->Render();
    Refresh();
    for (int q = 0; q < 4; ++q) {
      EXPECT_EQ(Pixel(8 + 16 * q, 24) == 0xFF00FF00u, q == frame % 4) << frame << " " << q;
    }
  }
}

TEST_F(PixelTest, CompileErrorsAreReported) {
  manager->AddShader("bad", MatTransPrograms::kVertex, "#version 300 es\nvoid main() { nope; }\n");
  EXPECT_NE(manager->GetCtx3D()->lastProgramLog().find("fragment"), std::string::npos);
  manager->AddShader("alpha", MatTransPrograms::kVertex, MatTransPrograms::kFragmentAlpha);
  EXPECT_EQ(manager->GetCtx3D()->lastProgramLog(), "");
}

TEST_F(PixelTest, AlphaProgramKeepsOnlyFullyTransparentSamples) {
  manager->AddShader(MatTransPrograms::kMipMapAlphaId, MatTransPrograms::kVertex,
                     MatTransPrograms::kFragmentAlpha);
  Solid("Opaque", 0xFFFFFFFF);
  manager->CamMat = Matrix3D{};
  auto mesh = ClipQuad(-1, 1, 1, -1, 0.5);
  Obj3D o(*manager, "3d", mesh, MatTransPrograms::kMipMapAlphaId, "Opaque");
  o.Update3DObj();
  o.Draw();
  EXPECT_EQ(Pixel(32, 24), 0xFF000000u);  // every sample has alpha > 0: all discarded
}

}  // namespace

namespace {

// A headless stage whose scene renderer composites a real GL layer, with one green texture.
struct StageWithLayer {
  std::unique_ptr<plat::Stage> stage;
  plat::Loop loop{plat::Loop::Clock::Virtual};
  std::unique_ptr<plat::GlesGpuLayer> layer;
  std::unique_ptr<Gfx3DManager> manager;

  StageWithLayer() {
    plat::StageOptions options;
    options.headless = true;
    options.width = kW;
    options.height = kH;
    stage = plat::Stage::Create(options);
    layer = std::make_unique<plat::GlesGpuLayer>(loop, stage->gl());
    plat::GlesGpuLayer* shown = layer.get();
    stage->setSceneRenderer([shown](plat::GlContext& g) { shown->compositeInto(g); });
    manager = std::make_unique<Gfx3DManager>(*layer, [] {});
    loop.runPending();
    manager->Scale(kW, kH);
    manager->AddShader(MatTransPrograms::kMipMapId, MatTransPrograms::kVertex,
                       MatTransPrograms::kFragment);
    manager->AddTexture("Green", 2);
    std::vector<uint32_t> green(4, 0xFF00FF00);
    manager->SetTexture("Green", green.data(), 2, 2, 2, true);
  }
  ~StageWithLayer() {
    manager.reset();
    stage->setSceneRenderer(nullptr);
  }
};

// The whole path a player sees: the 3D layer drawn by the stage's scene renderer, the display
// tree composited over it.
TEST(StagePixels, DisplayTreeIsCompositedOverThe3DLayer) {
  StageWithLayer scene;
  plat::Stage* stage = scene.stage.get();
  Gfx3DManager& manager = *scene.manager;
  auto mesh = Mesh3D::Create(manager);
  mesh->AddPoly({-1, 1, 0.5}, {1, 1, 0.5}, {-1, -1, 0.5}, {1, -1, 0.5});
  mesh->Build();
  Obj3D world(manager, "3d", mesh, MatTransPrograms::kMipMapId, "Green");
  world.Update3DObj();
  manager.Clear();
  world.Draw();
  manager.Render();

  auto box = plat::Node::Create();
  box->pen().fill(0xFF0000, 1);
  box->pen().rect(0, 0, 16, 16);
  box->pen().endFill();
  stage->root()->addChild(box);
  stage->draw();
  std::vector<uint32_t> seen = stage->readFrame();
  SavePng(seen, kW, kH, "stage-composite.png", true);
  EXPECT_EQ(seen[size_t(8 * kW + 8)], 0xFFFF0000u);    // the display tree on top
  EXPECT_EQ(seen[size_t(30 * kW + 40)], 0xFF00FF00u);  // the 3D layer beneath
  manager.Hide(true);
  stage->draw();
  EXPECT_NE(stage->readFrame()[size_t(30 * kW + 40)], 0xFF00FF00u);  // hidden: not shown
}

// The display tree is drawn on the 3D layer's GL context whether the layer shows or not. A 3D
// draw after that must set up its own state again (its back buffer, program, textures,
// attributes), or it lands in the stage's framebuffer with the stage's program.
TEST(StagePixels, DrawsAfterAHiddenCompositeSetTheirStateAgain) {
  StageWithLayer scene;
  plat::Stage* stage = scene.stage.get();
  Gfx3DManager& manager = *scene.manager;
  auto quad = [&](double left, double right) {
    auto m = Mesh3D::Create(manager);
    m->AddPoly({left, 1, 0.5}, {right, 1, 0.5}, {left, -1, 0.5}, {right, -1, 0.5});
    m->Build();
    return m;
  };
  Obj3D leftHalf(manager, "3d", quad(-1, 0), MatTransPrograms::kMipMapId, "Green");
  Obj3D rightHalf(manager, "3d", quad(0, 1), MatTransPrograms::kMipMapId, "Green");
  leftHalf.Update3DObj();
  rightHalf.Update3DObj();

  manager.Hide(true);
  manager.Clear();
  leftHalf.Draw();
  stage->draw();  // hidden: nothing of the 3D layer is shown, the display tree is drawn
  rightHalf.Draw();
  std::vector<uint32_t> back = manager.GetCtx3D()->readBackBuffer();
  EXPECT_EQ(back[size_t(24 * kW + 16)], 0xFF00FF00u);
  EXPECT_EQ(back[size_t(24 * kW + 48)], 0xFF00FF00u) << "the draw after the hidden composite";
  manager.Render();
  manager.Hide(false);
  stage->draw();
  EXPECT_EQ(stage->readFrame()[size_t(24 * kW + 48)], 0xFF00FF00u);
}

}  // namespace

namespace {

TEST_F(PixelTest, ReRegisteredTextureLeavesEarlierDrawablesAsTheyWere) {
  Solid("Ship", 0xFF00FF00);
  manager->CamMat = Matrix3D{};
  auto mesh = ClipQuad(-1, 1, 1, -1, 0.5);
  Obj3D o(*manager, "3d", mesh, MatTransPrograms::kMipMapId, "Ship");
  o.Update3DObj();
  Solid("Ship", 0xFFFF0000);  // the id now names another texture
  o.Draw();
  EXPECT_EQ(Pixel(32, 24), 0xFF00FF00u);
}

}  // namespace
