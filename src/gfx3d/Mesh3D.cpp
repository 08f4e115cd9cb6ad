/*
 * Builds triangle meshes in memory and moves them to the GPU. The shape methods choose texture
 * coordinates, append vertices through AddVertex and join them through AddTriangle into one index
 * list per order; Build then uploads both streams and can drop the memory copy. A mesh that
 * changes later keeps its vertices: SetVertPosition picks the place, the shape methods overwrite
 * from there with update set, and UpdateVertextBuffer uploads the result. The methods share
 * scratch members for points and texture rectangles, so calls on one mesh must not overlap.
 */
#include "gfx3d/Mesh3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "KH.h"
#include "gfx3d/Gfx3DManager.h"
#include "gfx3d/MatrixOps3D.h"

namespace {

plat::Bytes LittleEndianBlock() {
  plat::Bytes b;
  b.setLittleEndian(true);
  return b;
}

float ReadFloatLE(const uint8_t* p) {
  // Putting the value together byte by byte gives the same result whatever the machine's own byte
  // order, and the copy avoids an unaligned read.
  uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                  uint32_t(p[3]) << 24;
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

}  // namespace

std::shared_ptr<Mesh3D> Mesh3D::Create(Gfx3DManager& manager) {
  std::shared_ptr<Mesh3D> mesh(new Mesh3D(manager));
  // The registry takes a shared reference, so the mesh lives at least until the manager's
  // DeleteCGObjs, even if the caller drops its own.
  mesh->MeshID = manager.AddCGMesh(mesh);
  return mesh;
}

Mesh3D::Mesh3D(Gfx3DManager& manager) : manager_(manager), Vertices_(LittleEndianBlock()) {
  Indexes.emplace(0, LittleEndianBlock());
}

// Empties the streams and counts but leaves the GPU buffers alone; Dispose releases those as well.
void Mesh3D::Clear() {
  Vertices_.clear();
  Vertices_.setPosition(0);
  for (auto& [order, list] : Indexes) {
    list.clear();
    list.setPosition(0);
  }
  VertCount = 0;
  IndexCount = 0;
}

void Mesh3D::Dispose() {
  Clear();
  VertexBuffer.release();
  IndexBuffer.release();
}

void Mesh3D::SetVertPosition(int pos, int /*order*/) {
  if (pos < 0) pos = 0;
  Vertices_.setPosition(size_t(pos) * kVertexBytes);
}

void Mesh3D::UpdateVertextBuffer() {
  // After a Build that dropped the streams there is nothing left to upload, which counts as a
  // caller's mistake. A missing buffer or a lost context is merely skipped.
  if (streamsDropped_) throw std::logic_error("mesh was built without keeping its vertices");
  if (!VertexBuffer.valid() || VertCount == 0) return;
  // The upload takes VertCount vertices from the raw data, so a shorter stream would be read past
  // its end.
  if (Vertices_.size() < size_t(VertCount) * kVertexBytes)
    throw std::logic_error("vertex stream is shorter than its vertex count");
  VertexBuffer.ctx->uploadVertices(VertexBuffer.id, Vertices_.data(), 0, VertCount);
}

UVRect& Mesh3D::GetSubUVs(UVRect& target, const UVRect& uvs, const UVRect& suvs) const {
  return Gfx3DManager::GetSubUVs(target, uvs, suvs);
}

UVRect& Mesh3D::GetFracSubUVs(UVRect& target, double uf, double up, double vf, double vp) const {
  return Gfx3DManager::GetFracSubUVs(target, uf, up, vf, vp);
}

// Without uvs the whole texture is used and suvs is ignored. The result refers to uvScratch_,
// which the next call overwrites.
const UVRect& Mesh3D::ChooseUV(const OptUV& uvs, const OptUV& suvs) {
  if (!uvs) {
    uvScratch_ = {0, 1, 0, 1};
  } else if (suvs) {
    Gfx3DManager::GetSubUVs(uvScratch_, *uvs, *suvs);
  } else {
    uvScratch_ = *uvs;
  }
  return uvScratch_;
}

void Mesh3D::AddVertex(const Vector3D& p, double u, double v, const Matrix3D* trans,
                       bool update) {
  // Working on a copy leaves the caller's point untransformed, which matters for corners_ and v1_
  // to v4_, since callers use them again.
  v5_ = p;
  if (trans) KH::TransformVector(*trans, v5_, v5_);
  if (!update) {
    if (VertCount >= kMaxVertices)
      throw LimitError("mesh " + std::to_string(MeshID) + " would hold more than " +
                       std::to_string(kMaxVertices) + " vertices");
    // A new vertex always goes after the last one, whatever a rewrite left the position at.
    Vertices_.setPosition(size_t(VertCount) * kVertexBytes);
  }
  // With update set, these writes replace the vertex at the stream's position and move on to the
  // next one, so a shape can be rewritten by repeating its calls in the same sequence.
  Vertices_.writeFloat32(v5_.x);
  Vertices_.writeFloat32(v5_.y);
  Vertices_.writeFloat32(v5_.z);
  Vertices_.writeFloat32(u);
  Vertices_.writeFloat32(v);
  if (!update) ++VertCount;
}

void Mesh3D::AddTriangle(int a, int b, int c, int order) {
  auto it = Indexes.find(order);
  if (it == Indexes.end()) it = Indexes.emplace(order, LittleEndianBlock()).first;
  it->second.writeInt16(a);
  it->second.writeInt16(b);
  it->second.writeInt16(c);
  // Counts the indexes of all orders together; Build compares this total with the joined lists.
  IndexCount += 3;
}

// The corners run top left, top right, bottom left, bottom right in texture terms. With first at 4
// the triangles are 4, 5, 6 and 5, 7, 6, which share an edge and turn the same way. An update
// stops before them because the existing indexes still fit.
void Mesh3D::AddPoly(const Vector3D& p1, const Vector3D& p2, const Vector3D& p3,
                     const Vector3D& p4, const OptUV& uvs, const OptUV& suvs, int order,
                     const Matrix3D* trans, bool update) {
  const UVRect& r = ChooseUV(uvs, suvs);
  double L = r[0], R = r[1], T = r[2], B = r[3];
  int first = VertCount;
  AddVertex(p1, L, T, trans, update);
  AddVertex(p2, R, T, trans, update);
  AddVertex(p3, L, B, trans, update);
  AddVertex(p4, R, B, trans, update);
  if (update) return;
  AddTriangle(first, first + 1, first + 2, order);
  AddTriangle(first + 1, first + 3, first + 2, order);
}

void Mesh3D::AddTrap(const Vector3D& p1, const Vector3D& p2, const Vector3D& p3,
                     const Vector3D& p4, const OptUV& uvs, const OptUV& suvs, int order,
                     const Matrix3D* trans, bool update) {
  const UVRect& r = ChooseUV(uvs, suvs);
  double L = r[0], R = r[1], T = r[2], B = r[3];
  // The extra middle vertex splits the shape into four triangles, which spreads the texture more
  // evenly over unequal sides than two would. v1_ is filled before the corners are added, so no
  // corner passed in may refer to it.
  v1_ = Vector3D((p1.x + p2.x + p3.x + p4.x) / 4, (p1.y + p2.y + p3.y + p4.y) / 4,
                 (p1.z + p2.z + p3.z + p4.z) / 4);
  int first = VertCount;
  AddVertex(p1, L, T, trans, update);
  AddVertex(p2, R, T, trans, update);
  AddVertex(p3, L, B, trans, update);
  AddVertex(p4, R, B, trans, update);
  AddVertex(v1_, (L + R) / 2, (T + B) / 2, trans, update);
  if (update) return;
  int c = first + 4;
  AddTriangle(first, first + 1, c, order);
  AddTriangle(first, c, first + 2, order);
  AddTriangle(c, first + 1, first + 3, order);
  AddTriangle(first + 2, c, first + 3, order);
}

void Mesh3D::AddTri(const Vector3D& p1, const Vector3D& p2, const Vector3D& p3, const OptUV& uvs,
                    const OptUV& suvs, int order, const Matrix3D* trans, bool update) {
  const UVRect& r = ChooseUV(uvs, suvs);
  int first = VertCount;
  AddVertex(p1, r[0], r[2], trans, update);
  AddVertex(p2, r[1], r[2], trans, update);
  AddVertex(p3, r[0], r[3], trans, update);
  if (update) return;
  AddTriangle(first, first + 1, first + 2, order);
}

void Mesh3D::AddMesh2DQuad(double /*cw*/, double /*ch*/, double x, double y, double w, double h,
                           double r, const OptUV& uvs, const OptUV& suvs, bool update) {
  // Input y grows downwards and mesh y upwards, hence the minus signs: x 10, y 20, w 30, h 40
  // spans y from -20 to -60. A rotation then turns the corners about the middle, here (25, -40).
  corners_[0] = Vector3D(x, -y, 0);
  corners_[1] = Vector3D(x + w, -y, 0);
  corners_[2] = Vector3D(x, -y - h, 0);
  corners_[3] = Vector3D(x + w, -y - h, 0);
  if (r != 0) {
    double a = KH::DegToRad(r);
    double c = std::cos(a), s = std::sin(a);
    double cx = x + w / 2, cy = -y - h / 2;
    for (int i = 0; i < 4; ++i) {
      double dx = corners_[i].x - cx, dy = corners_[i].y - cy;
      corners_[i].x = cx + c * dx - s * dy;
      corners_[i].y = cy + s * dx + c * dy;
    }
  }
  AddPoly(corners_[0], corners_[1], corners_[2], corners_[3], uvs, suvs, 0, nullptr, update);
}

void Mesh3D::AddMeshSphere(const Vector3D& pos, double size, int h, int v, const OptUV& uvs,
                           const OptUV& /*suvs*/, int order, const Matrix3D* trans, bool half) {
  if (h <= 0 || v <= 0) return;
  // Latitude starts at the top pole, so half keeps the upper dome and the upper half of the
  // texture. With half and v 4, band 1 covers 22.5 to 45 degrees and v from 0.125 to 0.25.
  double A = half ? 90 : 180;
  double Bf = half ? 0.5 : 1;
  double rad = size / 2;
  auto point = [&](double lat, double lon, Vector3D& out) {
    double a = KH::DegToRad(lat), o = KH::DegToRad(lon);
    out = Vector3D(pos.x + std::cos(o) * std::sin(a) * rad, pos.y + std::cos(a) * rad,
                   pos.z + std::sin(o) * std::sin(a) * rad);
  };
  UVRect sel;
  for (int i = 0; i < v; ++i) {
    double a0 = A * i / v, a1 = A * (i + 1) / v;
    for (int j = 0; j < h; ++j) {
      double o0 = 360.0 * j / h, o1 = 360.0 * (j + 1) / h;
      // Each patch has its own four vertices, so h 8 and v 4 make 32 patches and 128 vertices.
      // Neighbours can therefore carry different texture coordinates, as the seam needs, where u
      // is 1 on one side and 0 on the other.
      point(a0, o0, v1_);
      point(a0, o1, v2_);
      point(a1, o0, v3_);
      point(a1, o1, v4_);
      if (uvs) {
        sel = {double(j) / h, double(j + 1) / h, Bf * i / v, Bf * (i + 1) / v};
        AddPoly(v1_, v2_, v3_, v4_, uvs, sel, order, trans, false);
      } else {
        AddPoly(v1_, v2_, v3_, v4_, std::nullopt, std::nullopt, order, trans, false);
      }
    }
  }
}

void Mesh3D::WriteCollisionRecord(plat::Bytes& out, const Vector3D& p1, const Vector3D& p2,
                                  const Vector3D& p3, const Vector3D& p4) const {
  const Vector3D* p[4] = {&p1, &p2, &p3, &p4};
  double cx = (p1.x + p2.x + p3.x + p4.x) / 4;
  double cy = (p1.y + p2.y + p3.y + p4.y) / 4;
  double cz = (p1.z + p2.z + p3.z + p4.z) / 4;
  // The radius reaches from the mean of the corners to the farthest one, so the sphere encloses
  // all four.
  double radius = 0;
  for (const Vector3D* q : p) {
    double d = std::sqrt((q->x - cx) * (q->x - cx) + (q->y - cy) * (q->y - cy) +
                         (q->z - cz) * (q->z - cz));
    radius = std::max(radius, d);
  }
  // The record is 66 bytes: a 2-byte zero, the radius, the centre and four corners as 4-byte
  // floats. Readers depend on this sequence.
  out.writeInt16(0);
  out.writeFloat32(radius);
  out.writeFloat32(cx);
  out.writeFloat32(cy);
  out.writeFloat32(cz);
  for (const Vector3D* q : p) {
    out.writeFloat32(q->x);
    out.writeFloat32(q->y);
    out.writeFloat32(q->z);
  }
}

void Mesh3D::AddMeshCube(double wid, double hei, double len, int order, const Matrix3D* trans,
                         plat::Bytes* coldat) {
  double w = wid / 2, h = hei / 2, l = len / 2;
  Vector3D* P = corners_;  // P[0] is P1 ... P[7] is P8
  P[0] = Vector3D(-w, h, l);
  P[1] = Vector3D(w, h, l);
  P[2] = Vector3D(-w, h, -l);
  P[3] = Vector3D(w, h, -l);
  P[4] = Vector3D(-w, -h, l);
  P[5] = Vector3D(w, -h, l);
  P[6] = Vector3D(-w, -h, -l);
  P[7] = Vector3D(w, -h, -l);
  // Each row lists corners in AddPoly's sequence, chosen so that (second - first) x (third -
  // first) points out of the cube on all six faces. Swapping two entries would turn a face inside
  // out.
  static constexpr int kFaces[6][4] = {
      {0, 1, 2, 3},  // top
      {6, 7, 4, 5},  // bottom
      {3, 1, 7, 5},  // +x side
      {0, 2, 4, 6},  // -x side
      {2, 3, 6, 7},  // -z end
      {1, 0, 5, 4},  // +z end
  };
  for (const auto& f : kFaces) {
    AddPoly(P[f[0]], P[f[1]], P[f[2]], P[f[3]], std::nullopt, std::nullopt, order, trans, false);
  }
  if (coldat) {
    // The records hold the corners as set above, before trans, and add 396 bytes for the six
    // faces.
    for (const auto& f : kFaces) WriteCollisionRecord(*coldat, P[f[0]], P[f[1]], P[f[2]], P[f[3]]);
  }
}

void Mesh3D::AddMeshCircle(const Vector3D& pos, double rad, int s, const OptUV& uvs,
                           const OptUV& suvs, int order, const Matrix3D* trans) {
  if (s <= 0) return;
  const UVRect r = ChooseUV(uvs, suvs);
  double L = r[0], T = r[2], du = r[1] - r[0], dv = r[3] - r[2];
  // Pulls a coordinate close to the edge fully onto it. With s 8 the first corner lies at 22.5
  // degrees: its cosine 0.924 becomes 1 while its sine 0.383 stays. The texture coordinates below
  // use the unsnapped values.
  auto snap = [](double c) { return std::fabs(c) > 0.9 ? (c < 0 ? -1.0 : 1.0) : c; };
  double step = 360.0 / s;
  for (int k = 0; k < s; ++k) {
    // Starting half a step round puts the middle of a side, not a corner, on the positive x axis.
    double a = step / 2 + step * k;
    double b = a + step;
    double ca = std::cos(KH::DegToRad(a)), sa = std::sin(KH::DegToRad(a));
    double cb = std::cos(KH::DegToRad(b)), sb = std::sin(KH::DegToRad(b));
    v1_ = Vector3D(pos.x + snap(ca) * rad, pos.y + snap(sa) * rad, pos.z);
    v2_ = Vector3D(pos.x + snap(cb) * rad, pos.y + snap(sb) * rad, pos.z);
    int first = VertCount;
    AddVertex(v1_, L + (0.5 + ca / 2) * du, T + (0.5 + sa / 2) * dv, trans, false);
    AddVertex(v2_, L + (0.5 + cb / 2) * du, T + (0.5 + sb / 2) * dv, trans, false);
    AddVertex(pos, L + du / 2, T + dv / 2, trans, false);
    AddTriangle(first, first + 1, first + 2, order);
  }
}

const plat::Bytes* Mesh3D::IndexList(int order) const {
  auto it = Indexes.find(order);
  return it == Indexes.end() ? nullptr : &it->second;
}

// Takes the middle of the bounding box and half its diagonal: a 2 x 4 x 4 box has diagonal 6 and
// radius 3. Positions come from the stream, so any trans is already included. It needs at least
// one vertex, or the infinities would remain.
void Mesh3D::ComputeBounds() {
  double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
  const uint8_t* p = Vertices_.data();
  for (int n = 0; n < VertCount; ++n, p += kVertexBytes) {
    for (int c = 0; c < 3; ++c) {
      double v = ReadFloatLE(p + 4 * c);
      lo[c] = std::min(lo[c], v);
      hi[c] = std::max(hi[c], v);
    }
  }
  CentPnt = Vector3D((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2);
  double dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
  SizeRad = std::sqrt(dx * dx + dy * dy + dz * dz) / 2;
  hasBounds_ = true;
}

void Mesh3D::Build(bool bounds, bool clear) {
  if (VertCount == 0) return;
  const plat::GpuContextRef& ctx = manager_.GetCtx3D();
  if (Vertices_.size() < size_t(VertCount) * kVertexBytes)
    throw std::logic_error("vertex stream is shorter than its vertex count");
  if (ctx && !ctx->lost()) {
    VertexBuffer.release();
    // A mesh that keeps its vertices is one that rewrites them (the overlays, every frame).
    const plat::GpuBufferUse use = clear ? plat::GpuBufferUse::Static : plat::GpuBufferUse::Dynamic;
    VertexBuffer = GpuHandle{ctx, ctx->createVertexBuffer(VertCount, 5, use)};
    ctx->uploadVertices(VertexBuffer.id, Vertices_.data(), 0, VertCount);
    plat::Bytes joined = LittleEndianBlock();
    for (auto& [order, list] : Indexes) joined.writeBytes(list);
    // A second Build finds the lists already spent and keeps the index buffer it made.
    if (IndexCount > 0 && joined.size() == size_t(IndexCount) * 2) {
      IndexBuffer.release();
      IndexBuffer = GpuHandle{ctx, ctx->createIndexBuffer(IndexCount)};
      ctx->uploadIndices(IndexBuffer.id, joined.data(), 0, IndexCount);
    }
  }
  // The index lists are not used again once they are on the GPU.
  for (auto& [order, list] : Indexes) {
    list.clear();
    list.setPosition(0);
  }
  // Bounds are read from the vertex stream and so must be taken before it is dropped.
  if (bounds) ComputeBounds();
  if (clear) {
    Vertices_ = LittleEndianBlock();
    Indexes.clear();
    // VertCount stays set for the uploaded mesh, so another Build without a Clear first throws on
    // the empty stream.
    streamsDropped_ = true;
  }
}

bool Mesh3D::IsVisible() const {
  if (!hasBounds_) return true;
  double out[4];
  MatrixOps3D::Transform4(manager_.CamMat, CentPnt.x, CentPnt.y, CentPnt.z, out);
  // Tests depth alone: a mesh beside the view still counts as visible. A centre at depth -2 with
  // radius 3 gives 1 and passes; at -4 it gives -1 and fails. No mesh transform is applied, so the
  // vertices must already be in world space.
  return out[2] + SizeRad > 0;
}
