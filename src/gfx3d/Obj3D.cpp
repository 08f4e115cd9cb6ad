/*
 * Collects what one draw needs and issues it. The constructor and setters store matrix constants,
 * texture and program handles and the mesh, and Draw reads them all at once. Update2DObj or
 * Update3DObj must run before Draw, since a constant never applied uploads nothing. Draw gives up
 * before touching the context if Drawable fails.
 */
#include "gfx3d/Obj3D.h"

#include "gfx3d/Gfx3DManager.h"
#include "gfx3d/Mesh3D.h"

Obj3D::Obj3D(Gfx3DManager& manager, const std::string& type, std::shared_ptr<Mesh3D> mesh,
             const std::string& programId, const std::string& textureId, int numconst)
    : Type(type), manager_(manager), ctx_(manager.GetCtx3D()) {
  for (int i = 0; i < numconst; ++i) constants_.emplace_back(manager);
  SetTexture(0, 0, textureId);
  SetShader(programId);
  if (!mesh) mesh = Mesh3D::Create(manager);
  SetMesh(std::move(mesh));
}

void Obj3D::Update2DObj(int posx, int posy, int wid, int hei, int rot) {
  // Slot 0 feeds vertex register 0; at() throws std::out_of_range if the drawable was built with
  // numconst 0.
  constants_.at(0).Apply2DTrans("vert", 0, posx, posy, wid, hei, rot);
}

void Obj3D::Update3DObj(const Matrix3D* matrix) {
  constants_.at(0).Apply3DTrans("vert", 0, matrix);
}

void Obj3D::SetTexture(int pos, int sampler, const std::string& textureId) {
  if (pos < 0 || pos >= plat::GpuContext::kSamplers) return;
  // Setting position 2 when only 0 exists leaves slot 1 default-built, and Drawable tests that
  // slot too.
  if (size_t(pos) >= textures_.size()) textures_.resize(size_t(pos) + 1);
  textures_[size_t(pos)] = TextureSlot{sampler, textureId, manager_.GetTexture(textureId)};
  textureCount_ = std::max(textureCount_, pos + 1);
}

void Obj3D::SetShader(const std::string& programId) {
  ShaderId = programId;
  program_ = manager_.GetShader(programId);
}

// Everything drawn must live in the context this drawable draws into.
bool Obj3D::Drawable() const {
  if (!ctx_ || ctx_->lost() || !program_.usableWith(ctx_)) return false;
  for (int i = 0; i < textureCount_; ++i) {
    const TextureSlot& t = textures_[size_t(i)];
    if (!t.TC.usableWith(ctx_) || t.S < 0 || t.S >= plat::GpuContext::kSamplers) return false;
  }
  return true;
}

void Obj3D::ApplyRenderState() {
  plat::GpuContext& c = *ctx_;
  if (Type == "2d") {
    c.setDepthTest(false, plat::GpuCompare::Always);
    // Factor One suits premultiplied colour: half-transparent red 0x80800000 over white gives 128
    // + 127 = 255 in red and 127 in green.
    c.setBlend(plat::GpuBlend::One, plat::GpuBlend::OneMinusSourceAlpha);
  } else if (Type == "3d") {
    c.setCulling(Culling == "none" ? plat::GpuCull::None : plat::GpuCull::Back);
    c.setDepthTest(true, plat::GpuCompare::Less);
    c.setBlend(plat::GpuBlend::One,
               AlphaBlend ? plat::GpuBlend::OneMinusSourceAlpha : plat::GpuBlend::Zero);
  }
}

void Obj3D::Draw() {
  if (!Drawable()) return;
  for (RenderConstant& k : constants_) k.SetConstant();
  plat::GpuContext& c = *ctx_;
  c.setProgram(program_.id);
  for (int i = 0; i < textureCount_; ++i) {
    const TextureSlot& t = textures_[size_t(i)];
    c.setTexture(t.S, t.TC.id);
  }
  Mesh3D* mesh = mesh_.get();
  bool meshReady = mesh && mesh->VertexBuffer.usableWith(ctx_);
  // Offsets and sizes count floats: position is x, y, z from 0, texture coordinates are u, v from
  // 3, matching the mesh's vertex stream.
  c.setVertexAttribute(0, meshReady ? mesh->VertexBuffer.id : 0, 0, 3);
  c.setVertexAttribute(1, meshReady ? mesh->VertexBuffer.id : 0, 3, 2);
  ApplyRenderState();
  if (meshReady && mesh->IndexCount > 0 && mesh->IndexBuffer.usableWith(ctx_)) {
    c.drawTriangles(mesh->IndexBuffer.id, 0, mesh->IndexCount / 3);
  }
}
