// Rasterising and presenting a display tree of 2,000 mixed nodes at 1920x1080 on the headless
// stage (Cairo + llvmpipe). Goals: a changed frame under 8 ms, an unchanged one under 0.3 ms.

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
#include <cairo.h>

#include <cstdlib>

#include "plat/display/BitmapNode.h"
#include "plat/Pixels.h"
#include "plat/display/Stage.h"
#include "plat/display/TextNode.h"

namespace {

using namespace plat;

struct Scene {
  std::unique_ptr<Stage> stage;
  std::vector<NodeRef> movers;
};

// 2,000 nodes like an interface: panels with filled and outlined rectangles, icons as bitmaps,
// labels as text, in groups of ten under 200 containers.
Scene MakeScene() {
  StageOptions o;
  o.headless = true;
  o.width = 1920;
  o.height = 1080;
  Scene s;
  s.stage = Stage::Create(o);
  auto icon = std::make_shared<Pixels>(32, 32, 0xFF3080FF);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if ((x - 16) * (x - 16) + (y - 16) * (y - 16) > 200) icon->at(x, y) = 0;
    }
  }
  int count = 0;
  for (int g = 0; g < 200; ++g) {
    auto group = Node::Create();
    group->setPosition((g % 20) * 96, (g / 20) * 108);
    s.stage->root()->addChild(group);
    ++count;
    for (int i = 0; i < 9 && count < 2000; ++i, ++count) {
      NodeRef n;
      switch (i % 3) {
        case 0: {
          n = Node::Create();
          n->pen().fill(0x202830 + i * 0x10, 0.9);
          n->pen().lineStyle(1, 0xFFFFFF, 0.5);
          n->pen().roundRect(0, 0, 90, 30, 8, 8);
          break;
        }
        case 1: n = BitmapNode::Create(icon, true); break;
        default:
          n = TextNode::Create("Label " + std::to_string(count), FontSpec{"verdana", 12}, 0xFFFFFF);
      }
      n->setPosition((i % 3) * 30, (i / 3) * 34);
      group->addChild(n);
    }
    s.movers.push_back(group);
  }
  s.stage->draw();
  // To look at what is measured: DISPLAY_BENCH_PNG=/tmp/scene.png display_bench
  if (const char* png = getenv("DISPLAY_BENCH_PNG")) s.stage->saveScreenshot(png);
  return s;
}

void Finish() { glFinish(); }

void BM_ChangedFrame(benchmark::State& state) {
  Scene s = MakeScene();
  int k = 0;
  for (auto _ : state) {
    ++k;
    // Each frame moves one group by a pixel and back on its next turn, so every frame changes.
    s.movers[static_cast<size_t>(k % 200)]->setX((k % 20) * 96 + ((k / 200) & 1));
    s.stage->draw();
    Finish();
  }
  state.counters["nodes"] = 2000;
}
BENCHMARK(BM_ChangedFrame)->Unit(benchmark::kMillisecond);

// The worst case: every node moves, so the whole tree is rasterised, uploaded and blended again.
void BM_EverythingMovesFrame(benchmark::State& state) {
  Scene s = MakeScene();
  int k = 0;
  for (auto _ : state) {
    ++k;
    for (size_t g = 0; g < s.movers.size(); ++g) s.movers[g]->setX((g % 20) * 96 + (k & 1));
    s.stage->draw();
    Finish();
  }
}
BENCHMARK(BM_EverythingMovesFrame)->Unit(benchmark::kMillisecond);

void BM_UnchangedFrame(benchmark::State& state) {
  Scene s = MakeScene();
  for (auto _ : state) {
    s.stage->frame();
  }
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

// The Cairo part of a changed frame alone (no GL upload or compositing).
void BM_CairoRasterOnly(benchmark::State& state) {
  Scene s = MakeScene();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1920, 1080);
  int k = 0;
  for (auto _ : state) {
    ++k;
    s.movers[static_cast<size_t>(k % 200)]->setX((k % 20) * 96 + ((k / 200) & 1));
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    s.stage->root()->render(cr, Matrix2D{});
    cairo_destroy(cr);
    cairo_surface_flush(surface);
  }
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoRasterOnly)->Unit(benchmark::kMillisecond);

// With a 3D layer the overlay is composited every frame even when the tree did not change.
void BM_UnchangedFrameOverScene(benchmark::State& state) {
  Scene s = MakeScene();
  s.stage->setSceneRenderer([](GlContext&) {});
  for (auto _ : state) {
    s.stage->draw();
    Finish();
  }
}
BENCHMARK(BM_UnchangedFrameOverScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
