#pragma once
// A drawable: one mesh drawn with one program, its textures and one matrix constant, under the
// render state of its type ("3d" world geometry or "2d" screen overlay). It keeps the GPU context
// of its construction; once that context is lost, or when its mesh, program or a texture belongs
// to another context, Draw draws nothing.

#include <memory>
#include <string>
#include <vector>

#include "Matrix3D.h"
#include "gfx3d/GpuHandle.h"
#include "gfx3d/RenderConstant.h"

class Gfx3DManager;
class Mesh3D;

class Obj3D {
 public:
  struct TextureSlot {
    int S = 0;          // sampler number
    std::string T;      // texture id
    GpuHandle TC;       // the GPU texture looked up when the slot was set
  };

  // mesh null: the drawable makes (and registers) a mesh of its own.
  Obj3D(Gfx3DManager& manager, const std::string& type, std::shared_ptr<Mesh3D> mesh,
        const std::string& programId, const std::string& textureId, int numconst = 1);

  void Update2DObj(int posx, int posy, int wid, int hei, int rot);
  void Update3DObj(const Matrix3D* matrix = nullptr);
  RenderConstant& GetConstant(int pos) { return constants_.at(size_t(pos)); }
  void SetAlphaBlend(bool stat) { AlphaBlend = stat; }
  void SetCulling(const std::string& culling) { Culling = culling; }
  void SetTexture(int pos, int sampler, const std::string& textureId);
  void SetShader(const std::string& programId);
  void SetMesh(std::shared_ptr<Mesh3D> mesh) { mesh_ = std::move(mesh); }
  const std::shared_ptr<Mesh3D>& GetMesh() const { return mesh_; }
  void Draw();

  const std::string Type;
  bool AlphaBlend = false;
  std::string Culling = "back";
  std::string ShaderId;
  int TextureCount() const { return textureCount_; }
  const std::vector<TextureSlot>& Textures() const { return textures_; }

 private:
  bool Drawable() const;
  void ApplyRenderState();

  Gfx3DManager& manager_;
  plat::GpuContextRef ctx_;
  std::vector<RenderConstant> constants_;
  std::vector<TextureSlot> textures_;
  int textureCount_ = 0;
  GpuHandle program_;
  std::shared_ptr<Mesh3D> mesh_;
};
