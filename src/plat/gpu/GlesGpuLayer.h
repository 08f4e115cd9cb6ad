#pragma once
// The stage's 3D layer on OpenGL ES 3.0: makes GlesGpuContexts on the stage's GL context and shows
// the presented back buffer beneath the display tree (compositeInto is the stage's scene renderer).

#include "plat/display/GlContext.h"
#include "plat/gpu/GlesGpuContext.h"
#include "plat/gpu/Gpu.h"

namespace plat {

class Loop;

class GlesGpuLayer : public GpuLayer {
 public:
  // gl must outlive the layer.
  GlesGpuLayer(Loop& loop, GlContext& gl);
  ~GlesGpuLayer() override;
  GlesGpuLayer(const GlesGpuLayer&) = delete;
  GlesGpuLayer& operator=(const GlesGpuLayer&) = delete;

  void requestContext(ContextListener listener) override;
  GpuContextRef context() const override { return current_; }
  void setVisible(bool visible) override { visible_ = visible; }
  bool visible() const override { return visible_; }
  void simulateLoss() override;

  // Copies the back buffer, scaled to fit, into the framebuffer of target (bound as drawn into).
  // Copies nothing while the layer is hidden or before a back buffer exists; either way the
  // context forgets the GL state it set, since the caller draws on the same GL context next.
  void compositeInto(GlContext& target);

 private:
  void announceNew();

  Loop& loop_;
  GlContext& gl_;
  std::shared_ptr<bool> alive_;
  ContextListener listener_;
  std::shared_ptr<GlesGpuContext> current_;
  bool visible_ = true;
};

}  // namespace plat
