#pragma once
// A render manager drawing for real on a headless OpenGL ES context (Mesa's software renderer),
// with its context delivered, sized, and the 3D layer's texture program added.

#include <gtest/gtest.h>

#include <memory>

#include "gfx3d/Gfx3DManager.h"
#include "gfx3d/MatTransPrograms.h"
#include "plat/display/GlContext.h"
#include "plat/gpu/GlesGpuLayer.h"
#include "plat/loop/Loop.h"

class GlFixture : public ::testing::Test {
 protected:
  // Called by SetUp with the back buffer's size; a fatal failure stops the set-up there.
  void StartGl(int width, int height) {
    gl = plat::GlContext::CreateHeadless(width, height);
    layer = std::make_unique<plat::GlesGpuLayer>(loop, *gl);
    manager = std::make_unique<Gfx3DManager>(*layer, [] {});
    loop.runPending();
    ASSERT_NE(manager->GetCtx3D(), nullptr);
    manager->Scale(width, height);
    manager->AddShader(MatTransPrograms::kMipMapId, MatTransPrograms::kVertex,
                       MatTransPrograms::kFragment);
    ASSERT_EQ(manager->GetCtx3D()->lastProgramLog(), "");
  }
  void TearDown() override {
    manager.reset();
    layer.reset();
  }

  plat::Loop loop{plat::Loop::Clock::Virtual};
  std::unique_ptr<plat::GlContext> gl;
  std::unique_ptr<plat::GlesGpuLayer> layer;
  std::unique_ptr<Gfx3DManager> manager;
};
