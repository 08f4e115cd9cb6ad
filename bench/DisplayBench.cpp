// Rasterising and presenting a display tree of 2,000 nodes at 1920x1080 on the headless stage
// (Cairo + llvmpipe). Goals: 2,000 moving nodes under 8 ms a frame, a frame whose tree did not
// change (over the 3D layer) costs little more than the 3D layer alone.
//
// The machine is shared, so every case times its baseline in the same iterations, alternating
// with its own work, and prints the ratio to it ("ratio" counter; the label names the baseline).

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "plat/display/BitmapNode.h"
#include "plat/display/GlowFilter.h"
#include "plat/Pixels.h"
#include "plat/display/Stage.h"
#include "plat/display/TextNode.h"

namespace {

using namespace plat;

struct Scene {
  std::unique_ptr<Stage> stage;
  std::vector<NodeRef> movers;
};

std::unique_ptr<Stage> FullHdStage() {
  StageOptions o;
  o.headless = true;
  o.width = 1920;
  o.height = 1080;
  return Stage::Create(o);
}

// 2,000 nodes like an interface: panels with filled and outlined rectangles, icons as bitmaps,
// labels as text, in groups of ten under 200 containers.
struct SceneOptions {
  bool cachedGroups = false;
  bool glowingGroups = false;
};

Scene MakeScene(SceneOptions options = {}) {
  Scene s;
  s.stage = FullHdStage();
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
    group->setCached(options.cachedGroups);
    if (options.glowingGroups) {
      GlowFilter glow;
      glow.color = 0x40A0FF;
      group->setFilters({glow});
    }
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

// A swarm of 2,000 small nodes (icons and dots) in four flocks that cover a part of the stage.
Scene MakeSwarm() {
  Scene s;
  s.stage = FullHdStage();
  auto icon = std::make_shared<Pixels>(12, 12, 0xFFFFC040);
  for (int i = 0; i < 2000; ++i) {
    NodeRef n;
    if (i % 2) {
      n = BitmapNode::Create(icon, true);
    } else {
      n = Node::Create();
      n->pen().fill(0x40C0FF, 0.8);
      n->pen().circle(6, 6, 6);
    }
    int flock = i % 4;
    n->setPosition(100 + flock * 450 + (i * 37) % 260, 150 + flock * 150 + (i * 53) % 200);
    s.stage->root()->addChild(n);
    s.movers.push_back(n);
  }
  s.stage->draw();
  return s;
}

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& f) {
  auto t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Times `work` as the case and `baseline` alternately in the same iterations.
void RunAgainst(benchmark::State& state, const char* baselineName,
                const std::function<void()>& work, const std::function<void()>& baseline) {
  double own = 0, base = 0;
  for (auto _ : state) {
    double t = Seconds(work);
    state.SetIterationTime(t);
    own += t;
    base += Seconds(baseline);
  }
  state.SetLabel(std::string("baseline: ") + baselineName);
  state.counters["ratio"] = base > 0 ? own / base : 0;
  state.counters["baseline_ms"] =
      state.iterations() ? 1000 * base / static_cast<double>(state.iterations()) : 0;
}

// The least any shown frame costs: the whole back buffer cleared and presented.
void BareFrame(Stage& stage) {
  stage.gl().makeCurrent();
  glBindFramebuffer(GL_FRAMEBUFFER, stage.gl().framebuffer());
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  stage.gl().present();
  glFinish();
}

void DrawAndFinish(Stage& stage) {
  stage.draw();
  glFinish();
}

void BM_ChangedFrame(benchmark::State& state) {
  Scene s = MakeScene();
  int k = 0;
  RunAgainst(
      state, "bare frame",
      [&] {
        ++k;
        // Each frame moves one group by a pixel and back on its next turn, so every frame changes.
        s.movers[static_cast<size_t>(k % 200)]->setX((k % 20) * 96 + ((k / 200) & 1));
        DrawAndFinish(*s.stage);
      },
      [&] { BareFrame(*s.stage); });
  state.counters["nodes"] = 2000;
}
BENCHMARK(BM_ChangedFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The worst case: every node moves, so the whole tree is rasterised and shown again (headless
// without a 3D layer, written into the framebuffer rather than uploaded and blended).
void BM_EverythingMovesFrame(benchmark::State& state) {
  Scene s = MakeScene();
  int k = 0;
  RunAgainst(
      state, "bare frame",
      [&] {
        ++k;
        for (size_t g = 0; g < s.movers.size(); ++g) s.movers[g]->setX((g % 20) * 96 + (k & 1));
        DrawAndFinish(*s.stage);
      },
      [&] { BareFrame(*s.stage); });
}
BENCHMARK(BM_EverythingMovesFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// Glowing panels that all slide, kept as pictures (what an interface layer does while it moves
// in): the pictures move, nothing inside them (the glow above all) is drawn again.
void BM_EverythingMovesCachedFrame(benchmark::State& state) {
  Scene cached = MakeScene({.cachedGroups = true, .glowingGroups = true});
  Scene plain = MakeScene({.cachedGroups = false, .glowingGroups = true});
  int k = 0;
  auto move = [&k](Scene& s) {
    for (size_t g = 0; g < s.movers.size(); ++g) s.movers[g]->setX((g % 20) * 96 + (k & 1));
    DrawAndFinish(*s.stage);
  };
  RunAgainst(
      state, "the same panels not cached",
      [&] {
        ++k;
        move(cached);
      },
      [&] { move(plain); });
}
BENCHMARK(BM_EverythingMovesCachedFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// 2,000 small nodes all moving every frame, over a part of the stage only.
void BM_SwarmFrame(benchmark::State& state) {
  Scene s = MakeSwarm();
  int k = 0;
  RunAgainst(
      state, "bare frame",
      [&] {
        ++k;
        for (size_t i = 0; i < s.movers.size(); ++i) {
          const NodeRef& n = s.movers[i];
          n->setPosition(n->x() + ((k + i) % 2 ? 1 : -1), n->y() + (k % 2 ? 1 : -1));
        }
        DrawAndFinish(*s.stage);
      },
      [&] { BareFrame(*s.stage); });
  state.counters["nodes"] = 2000;
}
BENCHMARK(BM_SwarmFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// A frame in which the tree did not change, over a 3D layer: the whole frame path (the layer,
// the overlay composited over it, present, finish). The stand-in layer fills the back buffer.
void BM_UnchangedFrameOverScene(benchmark::State& state) {
  Scene s = MakeScene();
  auto layer = [](GlContext&) {
    glClearColor(0.2f, 0.3f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  };
  s.stage->setSceneRenderer(layer);
  DrawAndFinish(*s.stage);
  RunAgainst(
      state, "the 3D layer alone",
      [&] {
        s.stage->frame();
        glFinish();
      },
      [&] {
        GlContext& gl = s.stage->gl();
        gl.makeCurrent();
        glBindFramebuffer(GL_FRAMEBUFFER, gl.framebuffer());
        layer(gl);
        gl.present();
        glFinish();
      });
}
BENCHMARK(BM_UnchangedFrameOverScene)->UseManualTime()->Unit(benchmark::kMillisecond);

// Drawing the tree with Cairo alone (Node::render, as drawInto does; no GL upload or
// compositing). The stage blends most of this scene as kept pictures without Cairo.
void BM_CairoRasterOnly(benchmark::State& state) {
  Scene s = MakeScene();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1920, 1080);
  auto clear = [surface] {
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
  };
  int k = 0;
  RunAgainst(
      state, "clearing the surface",
      [&] {
        ++k;
        s.movers[static_cast<size_t>(k % 200)]->setX((k % 20) * 96 + ((k / 200) & 1));
        cairo_t* cr = cairo_create(surface);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        s.stage->root()->render(cr, Matrix2D{});
        cairo_destroy(cr);
        cairo_surface_flush(surface);
      },
      clear);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoRasterOnly)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
