#include "plat/gpu/GlesGpuLayer.h"

#include <GLES3/gl3.h>

#include "plat/loop/Loop.h"

namespace plat {

GlesGpuLayer::GlesGpuLayer(Loop& loop, GlContext& gl)
    : loop_(loop), gl_(gl), alive_(std::make_shared<bool>(true)) {}

GlesGpuLayer::~GlesGpuLayer() {
  *alive_ = false;
  if (current_) {
    gl_.makeCurrent();
    current_->loseAll();
  }
}

void GlesGpuLayer::requestContext(ContextListener listener) {
  listener_ = std::move(listener);
  announceNew();
}

void GlesGpuLayer::simulateLoss() {
  if (current_) {
    gl_.makeCurrent();
    current_->loseAll();
  }
  announceNew();
}

void GlesGpuLayer::announceNew() {
  std::weak_ptr<bool> alive = alive_;
  loop_.post([this, alive] {
    auto a = alive.lock();
    if (!a || !*a) return;
    gl_.makeCurrent();
    current_ = std::make_shared<GlesGpuContext>();
    if (listener_) listener_(current_);
  });
}

void GlesGpuLayer::compositeInto(GlContext& target) {
  if (!current_ || current_->lost()) return;
  // The display tree is drawn next on the same GL context, shown or hidden alike: the context's
  // record of the GL state it set would be stale after that.
  current_->invalidateState();
  if (!visible_ || current_->framebuffer() == 0) return;
  int sw = current_->backBufferWidth(), sh = current_->backBufferHeight();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, current_->framebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer());
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, sw, sh, 0, 0, target.width(), target.height(), GL_COLOR_BUFFER_BIT,
                    sw == target.width() && sh == target.height() ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
}

}  // namespace plat
