#pragma once
// The matrix constant of a drawable: which program stage and register receive it, and the 4x4
// matrix (column by column) that is uploaded there transposed, one matrix row per register.

#include <string>

#include "Matrix3D.h"
#include "plat/gpu/Gpu.h"

class Gfx3DManager;

class RenderConstant {
 public:
  explicit RenderConstant(Gfx3DManager& manager);

  // Uploads M; a constant never applied uploads nothing.
  void SetConstant();
  // progtype "vert" or "frag". M = the manager's CamMat now, times trans3d when given.
  void Apply3DTrans(const std::string& progtype, int reg, const Matrix3D* trans3d = nullptr);
  void Apply2DTrans(const std::string& progtype, int reg, int posx, int posy, int wid, int hei,
                    int rot);

  bool applied() const { return applied_; }
  plat::GpuStage PT = plat::GpuStage::Vertex;
  int R = 0;
  Matrix3D M;

 private:
  void SetTarget(const std::string& progtype, int reg);

  Gfx3DManager& manager_;
  plat::GpuContextRef ctx_;
  bool applied_ = false;
};
