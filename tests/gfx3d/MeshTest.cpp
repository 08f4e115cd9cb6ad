#include <cmath>

#include "Gfx3DFixture.h"
#include "gfx3d/Mesh3D.h"

namespace {

using MeshTest = RecordingFixture;

void ExpectVertex(const Mesh3D& m, int n, Vtx e, float tol = 1e-6f) {
  Vtx v = VertexAt(m.Vertices().data(), n);
  EXPECT_NEAR(v.x, e.x, tol) << "vertex " << n;
  EXPECT_NEAR(v.y, e.y, tol) << "vertex " << n;
  EXPECT_NEAR(v.z, e.z, tol) << "vertex " << n;
  EXPECT_NEAR(v.u, e.u, tol) << "vertex " << n;
  EXPECT_NEAR(v.v, e.v, tol) << "vertex " << n;
}

std::vector<int> OrderList(const Mesh3D& m, int order) {
  const plat::Bytes* b = m.IndexList(order);
  return b ? Indices16(b->data(), b->size()) : std::vector<int>{};
}

TEST_F(MeshTest, PolyStreamIsByteExact) {
  auto m = Mesh3D::Create(*manager);
  m->AddPoly({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, UVRect{0.25, 0.5, 0, 0.5},
             UVRect{0, 0.5, 0.5, 1});
  ASSERT_EQ(m->Vertices().size(), 80u);
  // Vertex 0: x = 1.0f little-endian is 00 00 80 3F.
  const uint8_t* b = m->Vertices().data();
  EXPECT_EQ(b[0], 0x00);
  EXPECT_EQ(b[2], 0x80);
  EXPECT_EQ(b[3], 0x3F);
  ExpectVertex(*m, 0, {1, 2, 3, 0.25, 0.25});
  ExpectVertex(*m, 1, {4, 5, 6, 0.375, 0.25});
  ExpectVertex(*m, 2, {7, 8, 9, 0.25, 0.5});
  ExpectVertex(*m, 3, {10, 11, 12, 0.375, 0.5});
  EXPECT_EQ(OrderList(*m, 0), (std::vector<int>{0, 1, 2, 1, 3, 2}));
  // The index stream is little-endian 16-bit: 01 00 for the second index.
  EXPECT_EQ(m->IndexList(0)->data()[2], 1);
  EXPECT_EQ(m->IndexList(0)->data()[3], 0);

  // A selector without a rectangle is ignored: the whole texture.
  auto d = Mesh3D::Create(*manager);
  d->AddPoly({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, std::nullopt, UVRect{0, 0.5, 0.5, 1});
  ExpectVertex(*d, 0, {0, 0, 0, 0, 0});
  ExpectVertex(*d, 3, {1, 1, 0, 1, 1});
}

TEST_F(MeshTest, TrapTriAndTransform) {
  auto m = Mesh3D::Create(*manager);
  Matrix3D move;
  move.m[12] = 10;  // moved by +10 in x
  m->AddTrap({0, 0, 0}, {2, 0, 0}, {0, -2, 0}, {2, -2, 0}, UVRect{0, 1, 0, 1}, std::nullopt, 0,
             &move);
  EXPECT_EQ(m->VertCount, 5);
  ExpectVertex(*m, 4, {11, -1, 0, 0.5, 0.5});
  ExpectVertex(*m, 0, {10, 0, 0, 0, 0});
  EXPECT_EQ(OrderList(*m, 0), (std::vector<int>{0, 1, 4, 0, 4, 2, 4, 1, 3, 2, 4, 3}));
  m->AddTri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, UVRect{0.5, 1, 0.25, 0.75});
  ExpectVertex(*m, 5, {0, 0, 0, 0.5, 0.25});
  ExpectVertex(*m, 6, {1, 0, 0, 1, 0.25});
  ExpectVertex(*m, 7, {0, 1, 0, 0.5, 0.75});
  EXPECT_EQ(m->IndexCount, 15);
}

TEST_F(MeshTest, DrawOrdersJoinAscending) {
  auto m = Mesh3D::Create(*manager);
  m->AddTri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, std::nullopt, std::nullopt, 5);  // 0 1 2
  m->AddTri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, std::nullopt, std::nullopt, 0);  // 3 4 5
  m->AddTri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, std::nullopt, std::nullopt, 2);  // 6 7 8
  m->AddTri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, std::nullopt, std::nullopt, 5);  // 9 10 11
  EXPECT_EQ(m->IndexList(3), nullptr);  // an order never used has no list
  m->Build();
  const auto* ib = gpu().buffer(m->IndexBuffer.id);
  ASSERT_NE(ib, nullptr);
  EXPECT_EQ(Indices16(ib->data.data(), ib->data.size()),
            (std::vector<int>{3, 4, 5, 6, 7, 8, 0, 1, 2, 9, 10, 11}));
  const auto* vb = gpu().buffer(m->VertexBuffer.id);
  EXPECT_EQ(vb->count, 12);
  EXPECT_EQ(vb->valuesPerVertex, 5);
  EXPECT_EQ(m->Vertices().size(), 0u);  // dropped by Build with clear
}

TEST_F(MeshTest, BoundsAndVisibility) {
  auto m = Mesh3D::Create(*manager);
  m->AddTri({-1, 0, 0}, {3, 0, 4}, {0, 0, 2});
  m->Build(true);
  EXPECT_DOUBLE_EQ(m->CentPnt.x, 1);
  EXPECT_DOUBLE_EQ(m->CentPnt.y, 0);
  EXPECT_DOUBLE_EQ(m->CentPnt.z, 2);
  EXPECT_NEAR(m->SizeRad, std::sqrt(32.0) / 2, 1e-12);

  // A CamMat whose z row ignores the point and adds tz: the transformed centre's z is tz.
  struct Case {
    double tz;
    bool visible;
  };
  double r = m->SizeRad;
  const Case cases[] = {{0, true}, {-r, false}, {-r + 1e-9, true}, {-100, false}, {5, true}};
  for (const auto& c : cases) {
    manager->CamMat = Matrix3D{};
    manager->CamMat.m[10] = 0;
    manager->CamMat.m[14] = c.tz;
    EXPECT_EQ(m->IsVisible(), c.visible) << c.tz;
  }
  // The z row is used as it is, without division by w.
  manager->CamMat = Matrix3D{};
  manager->CamMat.m[11] = 1;
  manager->CamMat.m[15] = 0;
  EXPECT_TRUE(m->IsVisible());
}

TEST_F(MeshTest, EmptyMeshBuildsNothing) {
  auto m = Mesh3D::Create(*manager);
  size_t before = gpu().liveObjects();
  m->Build(true);
  EXPECT_EQ(gpu().liveObjects(), before);
  EXPECT_FALSE(m->VertexBuffer.valid());
  EXPECT_EQ(m->IndexCount, 0);
}

TEST_F(MeshTest, UpdateModeRewritesInPlace) {
  auto m = Mesh3D::Create(*manager);
  m->AddMesh2DQuad(0, 0, 0, 0, 0, 0, 0);
  m->Build(false, false);
  m->SetVertPosition(0);
  m->AddMesh2DQuad(0, 0, 5, 6, 10, 20, 0, UVRect{0, 0.5, 0, 0.5}, std::nullopt, true);
  EXPECT_EQ(m->VertCount, 4);
  EXPECT_EQ(m->IndexCount, 6);
  ExpectVertex(*m, 0, {5, -6, 0, 0, 0});
  ExpectVertex(*m, 3, {15, -26, 0, 0.5, 0.5});
  m->UpdateVertextBuffer();
  const auto* vb = gpu().buffer(m->VertexBuffer.id);
  EXPECT_EQ(VertexAt(vb->data.data(), 3).x, 15);

  auto cleared = Mesh3D::Create(*manager);
  cleared->AddMesh2DQuad(0, 0, 0, 0, 1, 1, 0);
  cleared->Build();
  EXPECT_THROW(cleared->UpdateVertextBuffer(), std::logic_error);
}

// A mesh kept for rewriting is rewritten every frame while earlier frames may still read it: its
// vertex buffer is asked for as a dynamic one, and each rewrite goes into that same buffer. A
// mesh built once keeps a static buffer.
TEST_F(MeshTest, RewrittenMeshesHaveDynamicVertexBuffers) {
  struct Case {
    bool keep;
    plat::GpuBufferUse use;
  } cases[] = {{false, plat::GpuBufferUse::Static}, {true, plat::GpuBufferUse::Dynamic}};
  for (const Case& c : cases) {
    auto m = Mesh3D::Create(*manager);
    m->AddMesh2DQuad(0, 0, 0, 0, 10, 10, 0);
    m->Build(false, !c.keep);
    const auto* vb = gpu().buffer(m->VertexBuffer.id);
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(vb->use, c.use) << c.keep;
    EXPECT_EQ(gpu().buffer(m->IndexBuffer.id)->index, true);
    if (!c.keep) continue;
    const plat::GpuId id = m->VertexBuffer.id;
    for (int frame = 1; frame <= 3; ++frame) {
      m->SetVertPosition(0);
      m->AddMesh2DQuad(0, 0, frame, 0, 10, 10, 0, std::nullopt, std::nullopt, true);
      m->UpdateVertextBuffer();
      EXPECT_EQ(m->VertexBuffer.id, id);
      EXPECT_EQ(VertexAt(gpu().buffer(id)->data.data(), 0).x, frame);
    }
    EXPECT_EQ(gpu().buffer(id)->uploads, 4);  // Build's, then one per frame
  }
}

TEST_F(MeshTest, ScreenQuadRotation) {
  auto m = Mesh3D::Create(*manager);
  m->AddMesh2DQuad(0, 0, 0, 0, 10, 20, 90);
  ExpectVertex(*m, 0, {-5, -15, 0, 0, 0}, 1e-5f);
  ExpectVertex(*m, 1, {-5, -5, 0, 1, 0}, 1e-5f);
}

TEST_F(MeshTest, SphereAndDome) {
  auto dome = Mesh3D::Create(*manager);
  dome->AddMeshSphere({0, 50, 0}, 100, 7, 7, std::nullopt, std::nullopt, 0, nullptr, true);
  EXPECT_EQ(dome->VertCount, 196);
  EXPECT_EQ(dome->IndexCount, 98 * 3);
  // The lower corners (p3, p4) of the last ring lie at the height of pos.
  for (int j = 0; j < 7; ++j) {
    int base = 4 * (6 * 7 + j);
    EXPECT_NEAR(VertexAt(dome->Vertices().data(), base + 2).y, 50, 1e-4) << j;
    EXPECT_NEAR(VertexAt(dome->Vertices().data(), base + 3).y, 50, 1e-4) << j;
  }
  // The top ring starts at the pole.
  ExpectVertex(*dome, 0, {0, 100, 0, 0, 0}, 1e-4f);

  auto sphere = Mesh3D::Create(*manager);
  sphere->AddMeshSphere({0, 0, 0}, 2, 4, 2, UVRect{0, 0.5, 0, 0.5});
  EXPECT_EQ(sphere->VertCount, 32);
  // Quad (i = 1, j = 1): selector (0.25, 0.5, 0.5, 1) of the rectangle.
  ExpectVertex(*sphere, 4 * (1 * 4 + 1), {0, 0, 1, 0.125, 0.25}, 1e-6f);
  // Longitude 90 at latitude 90 is +z: the turn runs from +x towards +z.
}

TEST_F(MeshTest, CubeFacesAndBigEndianCollisionRecords) {
  auto m = Mesh3D::Create(*manager);
  plat::Bytes col;  // big-endian by default
  Matrix3D move;
  move.m[13] = 100;  // the drawn box moves; the collision records do not
  m->AddMeshCube(2, 4, 6, 0, &move, &col);
  EXPECT_EQ(m->VertCount, 24);
  EXPECT_EQ(m->IndexCount, 36);
  ExpectVertex(*m, 0, {-1, 102, 3, 0, 0});  // top face p1 = P1 moved
  ASSERT_EQ(col.size(), 6u * 66u);
  const uint8_t* r = col.data();
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[1], 0);
  // Top face: corners (+-1, 2, +-3); centre (0, 2, 0); radius sqrt(10).
  EXPECT_NEAR(FloatBE(r + 2), std::sqrt(10.0), 1e-6);
  EXPECT_EQ(FloatBE(r + 6), 0);
  EXPECT_EQ(FloatBE(r + 10), 2);
  EXPECT_EQ(FloatBE(r + 14), 0);
  const float p[4][3] = {{-1, 2, 3}, {1, 2, 3}, {-1, 2, -3}, {1, 2, -3}};
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(FloatBE(r + 18 + 12 * c + 4 * k), p[c][k]);
  // Last record: the +z end (P2, P1, P6, P5).
  const uint8_t* last = r + 5 * 66;
  EXPECT_EQ(FloatBE(last + 18), 1);
  EXPECT_EQ(FloatBE(last + 30), -1);
  EXPECT_EQ(FloatBE(last + 18 + 8), 3);
  EXPECT_EQ(FloatBE(last + 14), 3);  // centre z
}

TEST_F(MeshTest, DiscSnapsNearAxisPositionsButNotUVs) {
  auto m = Mesh3D::Create(*manager);
  m->AddMeshCircle({0, 0, 7}, 10, 9, UVRect{0, 1, 0, 1});
  EXPECT_EQ(m->VertCount, 27);
  EXPECT_EQ(m->IndexCount, 27);
  double c20 = std::cos(20 * 0.01745329251994), s20 = std::sin(20 * 0.01745329251994);
  ExpectVertex(*m, 0, {10, float(s20 * 10), 7, float(0.5 + c20 / 2), float(0.5 + s20 / 2)});
  ExpectVertex(*m, 2, {0, 0, 7, 0.5, 0.5});

  auto four = Mesh3D::Create(*manager);
  four->AddMeshCircle({0, 0, 0}, 10, 4, UVRect{0, 1, 0, 1});
  double c45 = std::cos(45 * 0.01745329251994);
  ExpectVertex(*four, 0, {float(c45 * 10), float(c45 * 10), 0, float(0.5 + c45 / 2),
                          float(0.5 + c45 / 2)});
}

TEST_F(MeshTest, SixteenBitVertexLimitIsAnError) {
  auto m = Mesh3D::Create(*manager);
  for (int i = 0; i < Mesh3D::kMaxVertices / 4; ++i) m->AddPoly({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
  EXPECT_EQ(m->VertCount, 65532);
  m->AddTri({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(m->VertCount, 65535);
  EXPECT_THROW(m->AddTri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), Mesh3D::LimitError);
  EXPECT_EQ(m->VertCount, 65535);
}

}  // namespace
