/*
 * Builds a matrix on the CPU and later copies it to shader registers. The Apply methods choose the
 * target and fill M; SetConstant uploads it, so camera changes reach the GPU only after another
 * Apply.
 */
#include "gfx3d/RenderConstant.h"

#include <cmath>

#include "KH.h"
#include "gfx3d/Gfx3DManager.h"
#include "gfx3d/MatrixOps3D.h"

RenderConstant::RenderConstant(Gfx3DManager& manager)
    : manager_(manager), ctx_(manager.GetCtx3D()) {}

void RenderConstant::SetConstant() {
  if (!applied_ || !ctx_) return;
  float rows[16];
  // Translation x sits in m[12] and lands in rows[3], the last component of the first register.
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) rows[r * 4 + c] = float(M.m[c * 4 + r]);
  }
  int limit = PT == plat::GpuStage::Vertex ? plat::GpuContext::kVertexRegisters
                                           : plat::GpuContext::kFragmentRegisters;
  // The matrix takes four registers, so R may be at most limit - 4; otherwise nothing is uploaded.
  if (R < 0 || R + 4 > limit) return;
  ctx_->setConstants(PT, R, rows, 4);
}

void RenderConstant::SetTarget(const std::string& progtype, int reg) {
  PT = progtype == "frag" ? plat::GpuStage::Fragment : plat::GpuStage::Vertex;
  R = reg;
  applied_ = true;
}

void RenderConstant::Apply3DTrans(const std::string& progtype, int reg, const Matrix3D* trans3d) {
  SetTarget(progtype, reg);
  M = manager_.CamMat;
  if (trans3d) MatrixOps3D::Multiply(M, *trans3d, M);
}

void RenderConstant::Apply2DTrans(const std::string& progtype, int reg, int posx, int posy,
                                  int wid, int hei, int rot) {
  SetTarget(progtype, reg);
  double cw = manager_.CW, ch = manager_.CH;
  // With cw and wid both 800, sx is 0.0025, so unrotated x = 0 maps to -1 and x = 800 to 1.
  double sx = cw != 0 ? 2.0 * wid / (cw * cw) : 0;
  double sy = ch != 0 ? 2.0 * hei / (ch * ch) : 0;
  double a = KH::DegToRad(rot);
  double c = std::cos(a), s = std::sin(a);
  if (rot == 0) c = 1, s = 0;
  // x' = sx * (c * (x + posx) - s * (y + posy)) - 1, y' = sy * (s * (x + posx) + c * (y + posy)) + 1
  M = Matrix3D{};
  M.m[0] = sx * c;
  M.m[1] = sy * s;
  M.m[4] = -sx * s;
  M.m[5] = sy * c;
  M.m[12] = sx * (c * posx - s * posy) - 1;
  M.m[13] = sy * (s * posx + c * posy) + 1;
}
