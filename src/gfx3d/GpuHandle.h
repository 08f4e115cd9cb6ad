#pragma once
// A GPU object together with the context it lives in. An object is only ever used with its own
// context: after the context was replaced the handle no longer matches and nothing draws with it.

#include "plat/gpu/Gpu.h"

struct GpuHandle {
  plat::GpuContextRef ctx;
  plat::GpuId id = 0;

  bool valid() const { return ctx && id != 0 && !ctx->lost(); }
  bool usableWith(const plat::GpuContextRef& other) const { return valid() && ctx == other; }
  void release() {
    if (ctx && id) ctx->release(id);
    ctx.reset();
    id = 0;
  }
};
