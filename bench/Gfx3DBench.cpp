// The 3D layer's costs: a race-sized frame on the headless GL ES context, the mip chain of a 2048
// atlas and compiling a 2048 atlas from 30 images. Goals: at least 120 frames per second for 150
// drawables (~40,000 triangles, one 2048 atlas, trilinear) at 1280 x 720; the mip chain under
// 60 ms. Each has a baseline in the same run: an empty frame, the same frame with overlap, level
// 0 alone, a bare stretch of the same images; the ratios are printed at the end.

#include <GLES3/gl3.h>
#include <cairo.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BaselineReporter.h"
#include "KE.h"
#include "gfx3d/Gfx3DManager.h"
#include "gfx3d/MatTransPrograms.h"
#include "gfx3d/Mesh3D.h"
#include "gfx3d/MipChain3D.h"
#include "gfx3d/Obj3D.h"
#include "gfx3d/Texture3D.h"
#include "plat/display/GlContext.h"
#include "plat/display/PixelsSurface.h"
#include "plat/gpu/GlesGpuLayer.h"
#include "plat/gpu/GpuRecording.h"
#include "plat/loop/Loop.h"
#include "plat/Pixels.h"

namespace {

// A busy picture: colour gradients with a checker, so that filtering and averaging do real work.
plat::Pixels Picture(int w, int h, int seed) {
  plat::Pixels p(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t r = uint32_t((x * 255) / std::max(1, w - 1));
      uint32_t g = uint32_t((y * 255) / std::max(1, h - 1));
      uint32_t b = ((x / 8 + y / 8 + seed) % 2) ? 220u : 40u;
      uint32_t a = ((x + y + seed) % 7 == 0) ? 128u : 255u;
      p.at(x, y) = a << 24 | r << 16 | g << 8 | b;
    }
  }
  return p;
}

struct Scene {
  plat::Loop loop{plat::Loop::Clock::Virtual};
  std::unique_ptr<plat::GlContext> gl;
  std::unique_ptr<plat::GlesGpuLayer> layer;
  std::unique_ptr<Gfx3DManager> manager;
  std::vector<std::unique_ptr<Obj3D>> objects;
  int triangles = 0;

  Scene(int width, int height, int drawables) {
    gl = plat::GlContext::CreateHeadless(width, height);
    layer = std::make_unique<plat::GlesGpuLayer>(loop, *gl);
    manager = std::make_unique<Gfx3DManager>(*layer, [] {});
    loop.runPending();
    manager->Scale(width, height);
    manager->AddShader(MatTransPrograms::kMipMapId, MatTransPrograms::kVertex,
                       MatTransPrograms::kFragment);
    plat::Pixels atlas = Picture(2048, 2048, 0);
    manager->AddTexture("Atlas", 2048);
    manager->SetTexture("Atlas", atlas, true);
    for (int i = 0; i < drawables; ++i) {
      auto mesh = Mesh3D::Create(*manager);
      // 12 x 11 sphere: 264 triangles; 150 of them make 39,600.
      double a = i * 2.399963, r = 400 + 40 * (i % 25);
      Vector3D pos{std::cos(a) * r, (i % 7) * 60.0 - 180, 1500 + std::sin(a) * r};
      UVRect uv{(i % 8) / 8.0, (i % 8 + 1) / 8.0, (i / 8 % 8) / 8.0, (i / 8 % 8 + 1) / 8.0};
      mesh->AddMeshSphere(pos, 260, 12, 11, uv);
      mesh->Build(true);
      triangles += mesh->IndexCount / 3;
      objects.push_back(std::make_unique<Obj3D>(*manager, "3d", mesh, MatTransPrograms::kMipMapId,
                                                "Atlas"));
    }
  }

  void Frame(double t) {
    Matrix3D cam;
    double a = 0.2 * std::sin(t * 0.05);  // sways, so that every frame sees the whole scene
    cam.m = {std::cos(a), 0, -std::sin(a), 0, 0, 1, 0, 0, std::sin(a), 0, std::cos(a), 0,
             0, 0, 0, 1};
    manager->Hide(false);
    manager->SetCamMat(cam, 70, 100, 1500000, "V");
    manager->Clear();
    for (auto& o : objects) {
      if (!o->GetMesh()->IsVisible()) continue;
      o->Update3DObj();
      o->Draw();
    }
    manager->Render();
  }
};

void BM_Frame150Drawables(benchmark::State& state) {
  Scene scene(1280, 720, int(state.range(0)));
  double t = 0;
  // As with a double-buffered window: the renderer may draw one frame while the next is
  // prepared, but a frame waits until the one two before it has been drawn.
  GLsync fences[2] = {nullptr, nullptr};
  for (auto _ : state) {
    scene.Frame(t);
    GLsync& slot = fences[size_t(t) % 2];
    if (slot) {
      glClientWaitSync(slot, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(10) * 1000 * 1000 * 1000);
      glDeleteSync(slot);
    }
    slot = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    t += 1;
  }
  for (GLsync f : fences)
    if (f) glDeleteSync(f);
  glFinish();
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["triangles"] = scene.triangles;
  if (state.range(0) != 0) bench::NameBaseline(state, "BM_Frame150Drawables/0/real_time");
}
BENCHMARK(BM_Frame150Drawables)->Arg(0)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame drawn to its end before the next begins (no overlap at all).
void BM_Frame150DrawablesFinished(benchmark::State& state) {
  Scene scene(1280, 720, int(state.range(0)));
  double t = 0;
  for (auto _ : state) {
    scene.Frame(t++);
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  bench::NameBaseline(state, "BM_Frame150Drawables/" + std::to_string(state.range(0)) + "/real_time");
}
BENCHMARK(BM_Frame150DrawablesFinished)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MipChain2048(benchmark::State& state) {
  plat::Pixels atlas = Picture(2048, 2048, 1);
  bool mips = state.range(0) != 0;
  size_t sink = 0;
  for (auto _ : state) {
    MipChain3D::Build(2048, atlas.data(), 2048, 2048, 2048, mips,
                      [&](int, int side, int, int, const uint32_t* p) { sink += p[side / 2] + size_t(side); });
  }
  benchmark::DoNotOptimize(sink);
  if (mips) bench::NameBaseline(state, "BM_MipChain2048/0");
}
BENCHMARK(BM_MipChain2048)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The HUD atlas of the start-up uploaded with its mip chain to llvmpipe: the CPU chain plus
// the driver's copies of every level.
void BM_SetTextureHud2048(benchmark::State& state) {
  Scene scene(64, 64, 0);
  plat::Pixels atlas(2048, 2048, 0);
  const plat::Pixels region = Picture(512, 512, 3);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) atlas.at(x, 1024 + y) = region.at(x, y);
  int n = 0;
  for (auto _ : state) {
    const std::string id = "Hud" + std::to_string(n++);
    scene.manager->AddTexture(id, 2048);
    scene.manager->SetTexture(id, atlas, true);
  }
  bench::NameBaseline(state, "BM_MipChain2048MostlyEmpty/3/real_time");
}
BENCHMARK(BM_SetTextureHud2048)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// The race's HUD atlas as the start-up uploads it: 2048 a side, transparent but for one 512
// region, so nearly all of its pixels are empty.
void BM_MipChain2048MostlyEmpty(benchmark::State& state) {
  plat::Pixels atlas(2048, 2048, 0);
  const plat::Pixels region = Picture(512, 512, 3);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) atlas.at(x, 1024 + y) = region.at(x, y);
  // As the render manager builds it: with three helper threads (argument 3), or alone (0).
  plat::BandWorkers workers(int(state.range(0)));
  size_t sink = 0;
  for (auto _ : state) {
    MipChain3D::Build(2048, atlas.data(), 2048, 2048, 2048, true,
                      [&](int, int side, int, int, const uint32_t* p) { sink += p[side / 2] + size_t(side); },
                      state.range(0) > 0 ? &workers : nullptr);
  }
  benchmark::DoNotOptimize(sink);
  bench::NameBaseline(state, "BM_MipChain2048/1");
}
BENCHMARK(BM_MipChain2048MostlyEmpty)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompileAtlas2048From30(benchmark::State& state) {
  plat::Loop loop{plat::Loop::Clock::Virtual};
  plat::RecordingGpuLayer layer{loop};
  Gfx3DManager manager(layer, [] {});
  loop.runPending();
  std::vector<plat::Pixels> images;
  for (int i = 0; i < 30; ++i) images.push_back(Picture(256 + 16 * (i % 5), 256, i));
  for (auto _ : state) {
    Texture3D atlas(manager, "Bench", 2048);
    for (int i = 0; i < 30; ++i) {
      atlas.CompileTexture("img" + std::to_string(i), images[size_t(i)], (i % 6) * 340.0,
                           (i / 6) * 340.0, 340, 340, i % 3 == 0 ? 1.25 : 1);
    }
    benchmark::DoNotOptimize(atlas.Bitmap().data());
  }
  bench::NameBaseline(state, "BM_StretchAtlas2048From30Baseline");
}
BENCHMARK(BM_CompileAtlas2048From30)->Unit(benchmark::kMillisecond);

// The same 30 images stretched into their cells of a plain 2048 surface with the same Cairo
// filter, and nothing else.
void BM_StretchAtlas2048From30Baseline(benchmark::State& state) {
  std::vector<plat::Pixels> images;
  for (int i = 0; i < 30; ++i) images.push_back(Picture(256 + 16 * (i % 5), 256, i));
  for (auto _ : state) {
    cairo_surface_t* atlas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2048, 2048);
    cairo_t* cr = cairo_create(atlas);
    for (int i = 0; i < 30; ++i) {
      const plat::Pixels& img = images[size_t(i)];
      cairo_surface_t* src = plat::MakeSurface(img);
      cairo_save(cr);
      cairo_translate(cr, (i % 6) * 340.0, (i / 6) * 340.0);
      cairo_scale(cr, 340.0 / img.width(), 340.0 / img.height());
      cairo_set_source_surface(cr, src, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
      cairo_rectangle(cr, 0, 0, img.width(), img.height());
      cairo_fill(cr);
      cairo_restore(cr);
      cairo_surface_destroy(src);
    }
    cairo_destroy(cr);
    cairo_surface_flush(atlas);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(atlas));
    cairo_surface_destroy(atlas);
  }
}
BENCHMARK(BM_StretchAtlas2048From30Baseline)->Unit(benchmark::kMillisecond);

}  // namespace

KE_BENCHMARK_MAIN();
