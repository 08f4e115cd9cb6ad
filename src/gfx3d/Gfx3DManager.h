#pragma once
// The render manager: the GPU context of the stage's 3D layer, the texture, program and mesh
// registries, the camera, clear and present. One per run, main thread only. Meshes and drawables
// must not outlive it.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Matrix3D.h"
#include "gfx3d/GpuHandle.h"
#include "gfx3d/UVRect.h"
#include "plat/display/BandWorkers.h"
#include "plat/gpu/Gpu.h"

namespace plat {
class Pixels;
class Stage;
}
class Mesh3D;

class Gfx3DManager {
 public:
  static constexpr const char* kContextLost = "On3DContextLost";

  struct TextureEntry {
    int S = 0;    // side in pixels
    GpuHandle T;  // the GPU texture
  };
  struct ShaderEntry {
    GpuHandle program;
  };

  // The game's manager: the 3D layer of the interface manager's stage, on the program's loop. It
  // draws beneath the display tree (the stage's scene renderer shows it). Throws
  // std::logic_error when there is no stage or loop yet.
  explicit Gfx3DManager(std::function<void()> ready);
  // On a given layer (tests, tools). Requests the layer's context at once; ready runs (from the
  // loop) when the first one exists.
  Gfx3DManager(plat::GpuLayer& layer, std::function<void()> ready);
  ~Gfx3DManager();
  Gfx3DManager(const Gfx3DManager&) = delete;
  Gfx3DManager& operator=(const Gfx3DManager&) = delete;

  // Event source: "On3DContextLost" is the one event. Listeners run in the order they were added;
  // one removed while the event is being dispatched does not run afterwards.
  using Listener = std::function<void()>;
  uint64_t AddEventListener(const std::string& type, Listener fn);
  void RemoveEventListener(const std::string& type, uint64_t id);

  void OnContextCreated(const plat::GpuContextRef& context);
  const plat::GpuContextRef& GetCtx3D() const { return ctx_; }
  plat::GpuLayer& GetLayer() const { return *layer_; }

  void Scale(int W, int H);

  void AddTexture(const std::string& id, int size, bool optimize = false);
  // Uploads bitmap (side S of the registered texture) as level 0, or with mipmap its whole chain.
  void SetTexture(const std::string& id, const plat::Pixels& bitmap, bool mipmap);
  // The same from straight-alpha 0xAARRGGBB pixels, stride pixels per row.
  void SetTexture(const std::string& id, const uint32_t* argb, int width, int height, int stride,
                  bool mipmap);
  // The registered texture; an empty handle for an id never registered.
  GpuHandle GetTexture(const std::string& id) const;
  bool HasTexture(const std::string& id) const { return Textures.count(id) != 0; }

  // version is kept for the callers' sake: the texts are GLSL ES 3.00 whatever it says.
  void AddShader(const std::string& id, const std::string& vertexText,
                 const std::string& fragmentText, int version = 1);
  GpuHandle GetShader(const std::string& id) const;
  bool HasShader(const std::string& id) const { return Shaders.count(id) != 0; }

  static UVRect& GetSubUVs(UVRect& target, const UVRect& uvs, const UVRect& suvs);
  static UVRect& GetFracSubUVs(UVRect& target, double uf, double up, double vf, double vp);
  std::vector<double> GetUVProjection(UVRect& target, const Matrix3D& projection,
                                      const UVRect& uvs) const;

  void Clear();
  int AddCGMesh(const std::shared_ptr<Mesh3D>& mesh);
  void DeleteCGObjs();
  size_t MeshRegistrySize() const { return CGMeshes.size(); }
  void Render();
  void Hide(bool stat);

  // type "V": fov is the vertical field of view, "H" the horizontal one; any other type is
  // taken as "V".
  void SetCamMat(const Matrix3D& camera, double fov, double near, double far,
                 const std::string& type);

  int CW = 0;
  int CH = 0;
  Matrix3D CamMat;
  std::map<std::string, TextureEntry> Textures;
  std::map<std::string, ShaderEntry> Shaders;

 private:
  // Textures of at least this side build their mip chains on a few helper threads.
  static constexpr int kSharedMipSide = 512;

  void RequestContext();

  std::function<void()> ready_;
  std::shared_ptr<bool> alive_;
  std::unique_ptr<plat::GpuLayer> ownedLayer_;
  plat::Stage* stage_ = nullptr;  // whose scene renderer shows the owned layer
  plat::GpuLayer* layer_ = nullptr;
  plat::GpuContextRef ctx_;
  std::map<int, std::shared_ptr<Mesh3D>> CGMeshes;
  int MeshCount = 0;
  Matrix3D projection_;
  Matrix3D inverse_;
  std::unique_ptr<plat::BandWorkers> mipWorkers_;  // made for the first large texture
  struct ListenerEntry {
    uint64_t id;
    std::string type;
    std::shared_ptr<Listener> fn;
  };
  std::vector<ListenerEntry> listeners_;
  uint64_t nextListener_ = 1;
};
