/*
 * Draws small quads through Obj3D on a recording GPU context and compares the recorded state,
 * textures, vertex layout and constant registers with the expected ones. The fixture registers one
 * program and two textures under string ids, and objects find them by those ids. Draws within a
 * test share one context, so state left by one draw can show up in the next. Tests that read the
 * call list by position clear the record first.
 */
#include "Gfx3DFixture.h"
#include "gfx3d/Mesh3D.h"
#include "gfx3d/Obj3D.h"

namespace {

using plat::GpuBlend;
using plat::GpuCompare;
using plat::GpuCull;

class DrawableTest : public RecordingFixture {
 protected:
  void SetUp() override {
    RecordingFixture::SetUp();
    manager->Scale(800, 600);
    manager->AddShader("P", "v", "f");
    manager->AddTexture("Ship", 64);
    manager->AddTexture("ShipAlpha", 64);
  }
  // The corners run top left, top right, bottom left, bottom right. AddPoly makes two triangles of
  // them, hence the triangle count of 2 expected below.
  std::shared_ptr<Mesh3D> Quad() {
    auto m = Mesh3D::Create(*manager);
    m->AddPoly({0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {1, -1, 0});
    m->Build();
    return m;
  }
};

struct StateCase {
  const char* type;
  bool alpha;
  const char* culling;
  GpuCull cull;
  bool depthWrite;
  GpuCompare compare;
  GpuBlend dst;
};

TEST_F(DrawableTest, RenderStateByType) {
  const StateCase cases[] = {
      {"3d", false, "back", GpuCull::Back, true, GpuCompare::Less, GpuBlend::Zero},
      {"3d", true, "back", GpuCull::Back, true, GpuCompare::Less, GpuBlend::OneMinusSourceAlpha},
      {"3d", false, "none", GpuCull::None, true, GpuCompare::Less, GpuBlend::Zero},
      // "2d" leaves culling as the last draw set it (none, from the case before).
      {"2d", false, "back", GpuCull::None, false, GpuCompare::Always,
       GpuBlend::OneMinusSourceAlpha},
  };
  auto mesh = Quad();
  for (const auto& c : cases) {
    Obj3D o(*manager, c.type, mesh, "P", "Ship");
    o.SetAlphaBlend(c.alpha);
    o.SetCulling(c.culling);
    o.Update3DObj();
    o.Draw();
    ASSERT_FALSE(gpu().draws().empty());
    const auto& d = gpu().draws().back();
    EXPECT_EQ(d.cull, c.cull) << c.type << c.culling;
    EXPECT_EQ(d.depthWrite, c.depthWrite) << c.type;
    EXPECT_EQ(d.compare, c.compare) << c.type;
    // One fits textures that are uploaded premultiplied: the colour already carries its alpha, so
    // blending must not multiply it in again.
    EXPECT_EQ(d.source, GpuBlend::One);
    EXPECT_EQ(d.destination, c.dst) << c.type << c.alpha;
    EXPECT_EQ(d.triangleCount, 2);
    EXPECT_EQ(d.program, manager->GetShader("P").id);
    EXPECT_EQ(d.textures[0], manager->GetTexture("Ship").id);
    // Offsets count values, not bytes: x, y, z fill 0 to 2, and u, v start at 3.
    EXPECT_EQ(d.attributes[0].offsetValues, 0);
    EXPECT_EQ(d.attributes[0].components, 3);
    EXPECT_EQ(d.attributes[1].offsetValues, 3);
    EXPECT_EQ(d.attributes[1].components, 2);
  }
}

// The world quad has to draw first, because Back is what it leaves on the context. Together with
// the None row above, this shows that a 2D draw keeps whichever culling it finds.
TEST_F(DrawableTest, OverlayAfterBackCullingKeepsBack) {
  auto mesh = Quad();
  Obj3D world(*manager, "3d", mesh, "P", "Ship");
  Obj3D hud(*manager, "2d", mesh, "P", "Ship");
  world.Draw();
  hud.Draw();
  EXPECT_EQ(gpu().draws().back().cull, GpuCull::Back);
}

TEST_F(DrawableTest, NoIndicesSetsEverythingButDraws) {
  auto empty = Mesh3D::Create(*manager);
  empty->Build();
  Obj3D o(*manager, "3d", empty, "P", "Ship");
  o.Update3DObj();
  gpu().clearRecord();
  o.Draw();
  EXPECT_TRUE(gpu().draws().empty());
  const auto& calls = gpu().calls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0], "setConstants vert 0+4");
  EXPECT_EQ(calls[1].rfind("setProgram", 0), 0u);
  EXPECT_EQ(calls[2].rfind("setTexture 0", 0), 0u);
  EXPECT_EQ(calls.back().rfind("setBlend", 0), 0u);
}

TEST_F(DrawableTest, TexturesAreLookedUpWhenSet) {
  auto mesh = Quad();
  Obj3D o(*manager, "3d", mesh, "P", "ShipAlpha");
  o.SetTexture(0, 0, "Ship");
  EXPECT_EQ(o.TextureCount(), 1);
  // Taken before the id is registered again, as a later lookup would return the new texture.
  auto ship = manager->GetTexture("Ship").id;
  manager->AddTexture("Ship", 64);  // registered again: the drawable keeps the one it looked up
  o.Draw();
  EXPECT_EQ(gpu().draws().back().textures[0], ship);
  o.SetTexture(1, 1, "ShipAlpha");
  EXPECT_EQ(o.TextureCount(), 2);
}

TEST_F(DrawableTest, ConstantsAreTheMatrixRowsAndNeverAppliedSetsNothing) {
  auto mesh = Quad();
  Obj3D o(*manager, "2d", mesh, "P", "Ship");
  gpu().clearRecord();
  o.Draw();
  EXPECT_EQ(gpu().calls()[0].rfind("setProgram", 0), 0u);  // no constant before it is applied

  o.Update2DObj(0, 0, 800, 600, 0);
  o.Draw();
  const auto& r = gpu().draws().back().vertexRegisters0to3;
  // Register k holds row k: x' = 2x/800 - 1, y' = 2y/600 + 1.
  auto apply = [&](int row, float x, float y) {
    // z is taken as 0, so the row's third value is left out. For x = 800, row 0 gives 0.0025 * 800
    // - 1 = 1.
    return r[row * 4] * x + r[row * 4 + 1] * y + r[row * 4 + 3];
  };
  EXPECT_NEAR(apply(0, 0, 0), -1, 1e-6);
  EXPECT_NEAR(apply(1, 0, 0), 1, 1e-6);
  EXPECT_NEAR(apply(0, 800, -600), 1, 1e-6);
  EXPECT_NEAR(apply(1, 800, -600), -1, 1e-6);
  EXPECT_NEAR(apply(3, 123, 45), 1, 1e-6);  // w stays 1

  // A 3D object without a model matrix draws with the view-projection itself, transposed.
  Matrix3D cam;
  // Moving the camera gives CamMat m[12] = 0.75 * -5 = -3.75 while m[3] stays 0, so a matrix
  // passed on untransposed would fail.
  cam.m[12] = 5;
  manager->SetCamMat(cam, 90, 1, 100, "V");
  Obj3D w(*manager, "3d", mesh, "P", "Ship");
  w.Update3DObj();
  w.Draw();
  const auto& q = gpu().draws().back().vertexRegisters0to3;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col)
      EXPECT_FLOAT_EQ(q[row * 4 + col], float(manager->CamMat.m[col * 4 + row]));

  // The model matrix acts first: CamMat x model.
  Matrix3D model;
  model.m[13] = 7;
  w.Update3DObj(&model);
  // m[5] is 1 and m[13] is 0 here, so the expected value is 7. In the reverse order it would be 7
  // * m[15] = 0.
  EXPECT_NEAR(w.GetConstant(0).M.m[13], manager->CamMat.m[5] * 7 + manager->CamMat.m[13], 1e-9);
}

TEST_F(DrawableTest, NothingDrawsWithObjectsOfALostContext) {
  auto mesh = Quad();
  Obj3D before(*manager, "3d", mesh, "P", "Ship");
  // gpu() follows the layer to its current context, so the old recording must be fetched before
  // the loss.
  auto* old = layer.recording();
  layer.simulateLoss();
  loop.runPending();
  before.Draw();
  EXPECT_TRUE(old->draws().empty());
  EXPECT_TRUE(gpu().draws().empty());
  // A drawable made on the new context with resources of the old one draws nothing either.
  Obj3D after(*manager, "3d", mesh, "P", "Ship");
  after.Draw();
  EXPECT_TRUE(gpu().draws().empty());
  // Not even state is set, unlike with the empty mesh, where only the draw itself is left out.
  EXPECT_TRUE(gpu().calls().empty());
  // Fresh resources on the new context draw again.
  manager->AddShader("P", "v", "f");
  manager->AddTexture("Ship", 64);
  auto fresh = Quad();
  Obj3D now(*manager, "3d", fresh, "P", "Ship");
  now.Draw();
  EXPECT_EQ(gpu().draws().size(), 1u);
}

}  // namespace
