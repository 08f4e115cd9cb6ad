/*
 * Holds the GPU side of the 3D layer: it takes the layer's context when it arrives, registers
 * textures, programs and meshes, and builds the camera matrix. RequestContext asks for the context
 * and OnContextCreated receives it; the first one runs the ready callback, a later one the
 * context-lost listeners, which can then register textures and programs again in the new context.
 * Scale has to come before SetCamMat, which reads the size for the aspect ratio.
 */
#include "gfx3d/Gfx3DManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "KH.h"
#include "KE.h"
#include "gfx3d/MatrixOps3D.h"
#include "gfx3d/Mesh3D.h"
#include "gfx3d/MipChain3D.h"
#include "plat/gpu/GlesGpuLayer.h"
#include "plat/Log.h"
#include "plat/Pixels.h"
#include "plat/display/Stage.h"
#include "sys/IM.h"

Gfx3DManager::Gfx3DManager(std::function<void()> ready)
    : ready_(std::move(ready)), alive_(std::make_shared<bool>(true)) {
  stage_ = KE::ITM ? KE::ITM->GetStage() : nullptr;
  if (!stage_ || !KE::LOOP) throw std::logic_error("the 3D layer needs the stage and the loop");
  auto layer = std::make_unique<plat::GlesGpuLayer>(*KE::LOOP, stage_->gl());
  plat::GlesGpuLayer* shown = layer.get();
  // The stage skips the 3D pass (its full-screen clear and blend) while the layer is hidden.
  stage_->setSceneRenderer([shown](plat::GlContext& gl) { shown->compositeInto(gl); },
                           [shown] { return shown->visible(); });
  ownedLayer_ = std::move(layer);
  layer_ = ownedLayer_.get();
  RequestContext();
}

Gfx3DManager::Gfx3DManager(plat::GpuLayer& layer, std::function<void()> ready)
    : ready_(std::move(ready)), alive_(std::make_shared<bool>(true)), layer_(&layer) {
  RequestContext();
}

void Gfx3DManager::RequestContext() {
  std::weak_ptr<bool> alive = alive_;
  // An announcement that arrives after the manager is gone finds the token expired.
  layer_->requestContext([this, alive](const plat::GpuContextRef& c) {
    if (alive.lock()) OnContextCreated(c);
  });
}

Gfx3DManager::~Gfx3DManager() {
  // Dropping the token first turns a late context announcement into a no-op. The meshes then
  // release their buffers and the stage lets go of the renderer while the layer still exists,
  // because members are destroyed after this body.
  alive_.reset();
  DeleteCGObjs();
  if (stage_) stage_->setSceneRenderer(nullptr);
}

void Gfx3DManager::OnContextCreated(const plat::GpuContextRef& context) {
  bool first = !ctx_;
  ctx_ = context;
  if (first) {
    if (ready_) ready_();
    return;
  }
  // Copying the shared pointers first lets a listener add or remove others without disturbing the
  // loop; one added now waits for the next loss.
  std::vector<std::shared_ptr<Listener>> run;
  for (const ListenerEntry& e : listeners_)
    if (e.type == kContextLost) run.push_back(e.fn);
  for (const auto& fn : run)
    if (*fn) (*fn)();
}

uint64_t Gfx3DManager::AddEventListener(const std::string& type, Listener fn) {
  uint64_t id = nextListener_++;
  listeners_.push_back({id, type, std::make_shared<Listener>(std::move(fn))});
  return id;
}

void Gfx3DManager::RemoveEventListener(const std::string& type, uint64_t id) {
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    if (it->id == id && it->type == type) {
      *it->fn = nullptr;  // a dispatch in progress skips it
      listeners_.erase(it);
      return;
    }
  }
}

void Gfx3DManager::Scale(int W, int H) {
  CW = W;
  CH = H;
  if (ctx_) ctx_->configureBackBuffer(W, H, true);
}

void Gfx3DManager::AddTexture(const std::string& id, int size, bool /*optimize*/) {
  TextureEntry entry;
  entry.S = size;
  // Without a live context the id is still registered, so HasTexture answers true while GetTexture
  // gives an invalid handle.
  if (ctx_ && !ctx_->lost()) entry.T = GpuHandle{ctx_, ctx_->createTexture(size)};
  // A replaced texture stays alive: drawables that looked it up keep drawing with it.
  Textures[id] = entry;
}

void Gfx3DManager::SetTexture(const std::string& id, const plat::Pixels& bitmap, bool mipmap) {
  SetTexture(id, bitmap.data(), bitmap.width(), bitmap.height(), bitmap.width(), mipmap);
}

void Gfx3DManager::SetTexture(const std::string& id, const uint32_t* argb, int width, int height,
                              int stride, bool mipmap) {
  auto it = Textures.find(id);
  if (it == Textures.end() || !it->second.T.valid()) return;
  const GpuHandle& t = it->second.T;
  // Start-up builds every atlas's chain in turn; the large ones share their rows out.
  if (!mipWorkers_ && it->second.S >= kSharedMipSide) {
    // One core is left for the calling thread: 8 cores give 3 helpers, 2 give 1, and an unknown
    // count, reported as 0, clamps from -1 to 0.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    mipWorkers_ = std::make_unique<plat::BandWorkers>(std::clamp(cores - 1, 0, 3));
  }
  MipChain3D::Build(it->second.S, argb, width, height, stride, mipmap,
                    [&t](int level, int, int firstRow, int rows, const uint32_t* pixels) {
                      t.ctx->uploadTexture(t.id, level, firstRow, rows, pixels);
                    },
                    it->second.S >= kSharedMipSide ? mipWorkers_.get() : nullptr);
}

GpuHandle Gfx3DManager::GetTexture(const std::string& id) const {
  auto it = Textures.find(id);
  return it == Textures.end() ? GpuHandle{} : it->second.T;
}

void Gfx3DManager::AddShader(const std::string& id, const std::string& vertexText,
                             const std::string& fragmentText, int /*version*/) {
  ShaderEntry entry;
  if (ctx_ && !ctx_->lost()) {
    entry.program = GpuHandle{ctx_, ctx_->createProgram(vertexText, fragmentText)};
  }
  // A replaced program stays alive for the drawables that looked it up.
  Shaders[id] = entry;
}

GpuHandle Gfx3DManager::GetShader(const std::string& id) const {
  auto it = Shaders.find(id);
  return it == Shaders.end() ? GpuHandle{} : it->second.program;
}

// Reads suvs as fractions of uvs: {0.5, 1, 0, 0.5} with {0.5, 1, 0, 1} gives {0.75, 1, 0, 0.5}.
// Both inputs are read before the write, so target may be either of them.
UVRect& Gfx3DManager::GetSubUVs(UVRect& target, const UVRect& uvs, const UVRect& suvs) {
  double l = uvs[0], r = uvs[1], t = uvs[2], b = uvs[3];
  double w = r - l, h = b - t;
  double sl = suvs[0], sr = suvs[1], st = suvs[2], sb = suvs[3];
  target = {l + w * sl, l + w * sr, t + h * st, t + h * sb};
  return target;
}

// Picks one cell of a grid of uf columns and vf rows, wrapping the position and cutting its
// fraction. With uf 4, up 6 leaves 6 - 1 * 4 = 2, so u runs from 0.5 to 0.75. Neither count may be
// 0.
UVRect& Gfx3DManager::GetFracSubUVs(UVRect& target, double uf, double up, double vf,
                                    double vp) {
  double i = std::floor(up - std::floor(up / uf) * uf);
  double j = std::floor(vp - std::floor(vp / vf) * vf);
  target = {i / uf, i / uf + 1 / uf, j / vf, j / vf + 1 / vf};
  return target;
}

std::vector<double> Gfx3DManager::GetUVProjection(UVRect&, const Matrix3D&, const UVRect&) const {
  return {};
}

void Gfx3DManager::Clear() {
  if (ctx_) ctx_->clear(0, 0, 0, 1, 1, 0);
}

int Gfx3DManager::AddCGMesh(const std::shared_ptr<Mesh3D>& mesh) {
  ++MeshCount;
  CGMeshes[MeshCount] = mesh;
  return MeshCount;
}

void Gfx3DManager::DeleteCGObjs() {
  // Others may still share a mesh, so its GPU buffers are released here rather than left to its
  // destructor. Numbering then restarts at 1.
  for (auto& [number, mesh] : CGMeshes) mesh->Dispose();
  CGMeshes.clear();
  MeshCount = 0;
}

void Gfx3DManager::Render() {
  if (ctx_) ctx_->present();
}

void Gfx3DManager::Hide(bool stat) { layer_->setVisible(!stat); }

void Gfx3DManager::SetCamMat(const Matrix3D& camera, double fov, double near, double far,
                             const std::string& type) {
  double cw = CW, ch = CH;
  double sx, sy;
  // The named axis gets the plain cotangent and the other is scaled by the aspect. At 90 degrees
  // on 800 x 400, "V" gives sy 1 and sx 0.5, while "H" gives sx 1 and sy 2.
  if (type == "H") {
    sx = 1 / std::tan(KH::DegToRad(fov) / 2);
    sy = ch != 0 ? sx * cw / ch : sx;
  } else {
    sy = 1 / std::tan(KH::DegToRad(fov) / 2);
    sx = cw != 0 ? sy * ch / cw : sy;
  }
  Matrix3D& p = projection_;
  // Stored column by column. The 1 in the third column copies view z into w, so after the division
  // by w depth is 0 at near and 1 at far; near and far must differ.
  p.m = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, far / (far - near), 1, 0, 0, near * far / (near - far), 0};
  // The camera matrix places the camera in the world, so its inverse takes world points into view
  // space before the projection acts.
  if (!MatrixOps3D::Invert(camera, inverse_)) {
    plat::LogWarning("gfx3d", "camera matrix cannot be inverted; camera left unchanged");
    return;
  }
  MatrixOps3D::Multiply(projection_, inverse_, CamMat);
}
