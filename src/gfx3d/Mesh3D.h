#pragma once
// The geometry of one drawable: a little-endian vertex stream of (x, y, z, u, v) floats and 16-bit
// triangle index lists by draw order, turned into one GPU vertex and one index buffer by Build.
// Meshes are made through Create, which registers them with the render manager; the manager
// keeps them until DeleteCGObjs disposes them all.

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "Matrix3D.h"
#include "Vector3D.h"
#include "gfx3d/GpuHandle.h"
#include "gfx3d/UVRect.h"
#include "plat/Bytes.h"

class Gfx3DManager;

class Mesh3D {
 public:
  // Vertex numbers are 16-bit. A mesh that would grow past this is refused with LimitError.
  static constexpr int kMaxVertices = 65535;
  static constexpr int kVertexBytes = 20;
  static constexpr int kCollisionRecordBytes = 66;

  class LimitError : public std::length_error {
   public:
    using std::length_error::length_error;
  };

  using OptUV = std::optional<UVRect>;

  static std::shared_ptr<Mesh3D> Create(Gfx3DManager& manager);
  Mesh3D(const Mesh3D&) = delete;
  Mesh3D& operator=(const Mesh3D&) = delete;

  int GetMeshId() const { return MeshID; }
  void Clear();
  void Dispose();
  int GetVertCount() const { return VertCount; }
  void SetVertPosition(int pos, int order = 0);
  // Needs a mesh built without clear; throws std::logic_error otherwise.
  void UpdateVertextBuffer();
  // Without clear the vertex stream stays for rewriting through UpdateVertextBuffer, and the GPU
  // buffer is made for such rewrites (plat::GpuBufferUse::Dynamic).
  void Build(bool bounds = false, bool clear = true);

  UVRect& GetSubUVs(UVRect& target, const UVRect& uvs, const UVRect& suvs) const;
  UVRect& GetFracSubUVs(UVRect& target, double uf, double up, double vf, double vp) const;

  void AddPoly(const Vector3D& p1, const Vector3D& p2, const Vector3D& p3, const Vector3D& p4,
               const OptUV& uvs = std::nullopt, const OptUV& suvs = std::nullopt, int order = 0,
               const Matrix3D* trans = nullptr, bool update = false);
  void AddTrap(const Vector3D& p1, const Vector3D& p2, const Vector3D& p3, const Vector3D& p4,
               const OptUV& uvs = std::nullopt, const OptUV& suvs = std::nullopt, int order = 0,
               const Matrix3D* trans = nullptr, bool update = false);
  void AddTri(const Vector3D& p1, const Vector3D& p2, const Vector3D& p3,
              const OptUV& uvs = std::nullopt, const OptUV& suvs = std::nullopt, int order = 0,
              const Matrix3D* trans = nullptr, bool update = false);
  void AddMesh2DQuad(double cw, double ch, double x, double y, double w, double h, double r,
                     const OptUV& uvs = std::nullopt, const OptUV& suvs = std::nullopt,
                     bool update = false);
  void AddMeshSphere(const Vector3D& pos, double size, int h, int v,
                     const OptUV& uvs = std::nullopt, const OptUV& suvs = std::nullopt,
                     int order = 0, const Matrix3D* trans = nullptr, bool half = false);
  // coldat receives six collision records in its own byte order, written at its position.
  void AddMeshCube(double wid, double hei, double len, int order = 0,
                   const Matrix3D* trans = nullptr, plat::Bytes* coldat = nullptr);
  void AddMeshCircle(const Vector3D& pos, double rad, int s, const OptUV& uvs,
                     const OptUV& suvs = std::nullopt, int order = 0,
                     const Matrix3D* trans = nullptr);

  // Needs a mesh built with bounds (a mesh without them counts as visible).
  bool IsVisible() const;

  // Streams as they stand (tests, and the overlays that rewrite them).
  const plat::Bytes& Vertices() const { return Vertices_; }
  // The index list of one order; nullptr when that order was never used (or after Build).
  const plat::Bytes* IndexList(int order) const;
  bool HasBounds() const { return hasBounds_; }

  int VertCount = 0;
  int IndexCount = 0;
  GpuHandle VertexBuffer;
  GpuHandle IndexBuffer;
  Vector3D CentPnt;
  double SizeRad = 0;

 private:
  explicit Mesh3D(Gfx3DManager& manager);
  const UVRect& ChooseUV(const OptUV& uvs, const OptUV& suvs);
  void AddVertex(const Vector3D& p, double u, double v, const Matrix3D* trans, bool update);
  void AddTriangle(int a, int b, int c, int order);
  void WriteCollisionRecord(plat::Bytes& out, const Vector3D& p1, const Vector3D& p2,
                            const Vector3D& p3, const Vector3D& p4) const;
  void ComputeBounds();

  Gfx3DManager& manager_;
  int MeshID = 0;
  plat::Bytes Vertices_;
  std::map<int, plat::Bytes> Indexes;
  bool streamsDropped_ = false;
  bool hasBounds_ = false;

  // Scratch values reused by every primitive, so that filling allocates nothing but the streams.
  UVRect uvScratch_{0, 1, 0, 1};
  Vector3D v1_, v2_, v3_, v4_, v5_;
  Vector3D corners_[8];
};
