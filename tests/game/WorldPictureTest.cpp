// A generated track drawn for real: the first render sections of a track on Mesa's llvmpipe with
// the 3D layer's own program, from a camera behind and above point 24, written to
// test-output/world/section.png for a person to look at. The atlases hold pictures drawn here,
// under the region names of the game shell's atlases.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GlFixture.h"
#include "KH.h"
#include "WorldFixture.h"
#include "gfx3d/Gfx3DManager.h"
#include "gfx3d/MatTransPrograms.h"
#include "gfx3d/Obj3D.h"
#include "gfx3d/Texture3D.h"
#include "plat/Pixels.h"
#include "plat/display/GlContext.h"
#include "plat/gpu/GlesGpuLayer.h"
#include "plat/loop/Loop.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 360;

constexpr uint32_t kAsphalt = 0xFF505058;
constexpr uint32_t kMarking = 0xFFF0F0F0;
constexpr uint32_t kBarrierRed = 0xFFC02020;
constexpr uint32_t kBarrierTop = 0xFFB0B0B0;
constexpr uint32_t kConcrete = 0xFF8A7F70;
constexpr uint32_t kGateYellow = 0xFFE8C020;
constexpr uint32_t kGateDark = 0xFF202020;
constexpr uint32_t kSupport = 0xFF6A6A6A;

// Asphalt with a white line along both long edges (across a road half: its two sides) and a
// dash at the start of the tile (along the road).
plat::Pixels RoadPicture() {
  plat::Pixels p(64, 64, kAsphalt);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (y < 3 || y > 60 || (x % 8 < 4 && y > 30 && y < 34)) p.at(x, y) = kMarking;
  return p;
}
plat::Pixels Stripes(uint32_t a, uint32_t b, int period) {
  plat::Pixels p(64, 32, a);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x)
      if ((x + y) / period % 2) p.at(x, y) = b;
  return p;
}

class WorldPicture : public GlFixture {
 protected:
  void SetUp() override { StartGl(kW, kH); }
  void TearDown() override {
    builder.reset();
    atlases.clear();
    GlFixture::TearDown();
  }

  // The road's four atlases drawn and uploaded; the scenery's only named.
  void MakeAtlases() {
    atlases = worldtest::MakeAtlases(*manager);
    auto draw = [&](const char* key, const char* textureId, int side,
                    std::vector<std::pair<const char*, plat::Pixels>> regions) {
      auto atlas = std::make_shared<Texture3D>(*manager, textureId, side, true, false);
      const double h = double(side) / double(regions.size());
      for (size_t n = 0; n < regions.size(); ++n)
        atlas->CompileTexture(regions[n].first, regions[n].second, 0, h * double(n), side, h);
      atlas->UpdateTexture();
      atlases[key] = atlas;
    };
    draw("RoadTex", "Road", 256, {{"track1", RoadPicture()}});
    draw("SideTex", "RoadSide", 256,
         {{"side1", Stripes(kBarrierRed, kMarking, 8)}, {"side2", plat::Pixels(8, 8, kBarrierTop)}});
    draw("RoadBaseTex", "RoadBase", 128,
         {{"roadbase1", plat::Pixels(8, 8, kConcrete)}, {"roadbase2", plat::Pixels(8, 8, kConcrete)}});
    draw("PillerTex", "Piller", 128,
         {{"piller1", Stripes(kGateYellow, kGateDark, 6)}, {"piller2", plat::Pixels(8, 8, kSupport)}});
  }

  // Behind and above point `from`, looking at the road centre of point `at`.
  Matrix3D Camera(int from, int at) const {
    Matrix3D f;
    builder->GetSectionPointMat(f, from);
    const Vector3D up{f[4], f[5], f[6]};
    const Vector3D eye{f[12] + up.x * 1500, f[13] + up.y * 1500, f[14] + up.z * 1500};
    const Vector3D target = builder->GetSectionPoint(at, {0, 100, 0});
    Vector3D z;
    KH::GetVecDiff(eye, target, z);
    z = KH::GetNormalVector(z);
    Vector3D x, y;
    KH::VectorCrossProduct(Vector3D{0, 1, 0}, z, x);
    x = KH::GetNormalVector(x);
    KH::VectorCrossProduct(z, x, y);
    Matrix3D cam;
    KH::AlignMatrixToAxis(cam, &x, &y, &z, eye);
    return cam;
  }

  std::string Save(const std::vector<uint32_t>& argb) {
    const std::filesystem::path dir = std::filesystem::path(KE_BINARY_DIR) / "test-output" / "world";
    std::filesystem::create_directories(dir);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
    auto* d = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
    const int stride = cairo_image_surface_get_stride(s) / 4;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) d[y * stride + x] = argb[size_t(y) * kW + size_t(x)] | 0xFF000000u;
    cairo_surface_mark_dirty(s);
    const std::string path = (dir / "section.png").string();
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    return path;
  }

  WorldBuilder::Atlases atlases;
  std::unique_ptr<WorldBuilder> builder;
};

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tolerance) return false;
  return true;
}

TEST_F(WorldPicture, FirstSectionsSeenFromBehindPointTwentyFour) {
  MakeAtlases();
  builder = std::make_unique<WorldBuilder>(*manager, atlases);
  // Table entries of 0: no bridges, so the gate at point 30 stands with its posts and beam.
  plat::BytesRef track =
      trackfixture::TrackBytes(trackfixture::Ellipse(1000), trackfixture::ConstantTable(0));
  builder->LoadMap(*track);

  manager->SetCamMat(Camera(24, 34), 70, 100, 1500000, "V");
  manager->Clear();
  for (int k = 0; k < 3; ++k) {
    for (const std::shared_ptr<Obj3D>& o : builder->RenSecs[size_t(k)].OL) {
      o->Update3DObj();
      o->Draw();
    }
  }
  manager->Render();
  const std::vector<uint32_t> frame = manager->GetCtx3D()->readBackBuffer();
  ASSERT_EQ(frame.size(), size_t(kW) * kH);
  const std::string path = Save(frame);
  EXPECT_TRUE(std::filesystem::exists(path)) << path;

  auto share = [&](uint32_t colour, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Near(frame[size_t(y) * kW + size_t(x)], colour, 24);
    return double(n) / ((x1 - x0) * (y1 - y0));
  };
  // The road fills the lower middle; the sky (nothing drawn there yet) stays black.
  EXPECT_GT(share(kAsphalt, kW / 3, 2 * kW / 3, kH * 3 / 4, kH), 0.5);
  EXPECT_GT(share(0xFF000000, 0, kW, 0, kH / 8), 0.9);
  // Red barrier slopes on both sides of the road, the gate's yellow ahead.
  EXPECT_GT(share(kBarrierRed, 0, kW / 2, kH / 2, kH), 0.005);
  EXPECT_GT(share(kBarrierRed, kW / 2, kW, kH / 2, kH), 0.005);
  EXPECT_GT(share(kGateYellow, 0, kW, 0, kH), 0.002);
}

}  // namespace
