// What the stage shows when only parts of it are drawn again: kept pictures of moved subtrees,
// many small changes merged into a few areas, frames without a 3D layer under the tree. Each
// must show exactly what drawing the whole frame afresh shows.

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "plat/display/BandWorkers.h"
#include "plat/display/BitmapNode.h"
#include "plat/display/DamageArea.h"
#include "plat/display/GlowFilter.h"
#include "plat/Pixels.h"
#include "plat/display/Stage.h"
#include "plat/display/TextNode.h"

namespace plat {
namespace {

std::unique_ptr<Stage> Headless(int w, int h) {
  StageOptions o;
  o.headless = true;
  o.width = w;
  o.height = h;
  return Stage::Create(o);
}

// A node whose own content counts how often it is drawn.
class CountingNode : public Node {
 public:
  explicit CountingNode(int* paints) : paints_(paints) {}
  static std::shared_ptr<CountingNode> Create(int* paints) {
    return std::make_shared<CountingNode>(paints);
  }

 protected:
  void paintContent(cairo_t* cr) const override;
  Rect contentBounds() const override { return {0, 0, 14, 9}; }

 private:
  int* paints_;
};

}  // namespace
}  // namespace plat

#include <cairo.h>

namespace plat {
namespace {

void CountingNode::paintContent(cairo_t* cr) const {
  ++*paints_;
  cairo_set_source_rgba(cr, 0.9, 0.5, 0.1, 0.7);
  cairo_arc(cr, 7, 4.5, 4.3, 0, 6.283);
  cairo_fill(cr);
}

// A group like an interface panel: antialiased shapes, a bitmap, text, a glow, a nested group.
NodeRef Panel(int* paints) {
  auto panel = Node::Create();
  panel->pen().fill(0x3060A0, 0.8);
  panel->pen().lineStyle(1.5, 0xFFFFFF, 0.6);
  panel->pen().roundRect(0.5, 0.5, 61, 37, 7, 7);
  auto icon = std::make_shared<Pixels>(9, 9, 0xC0FF2020);
  icon->at(4, 4) = 0x8000FF00;
  auto bitmap = BitmapNode::Create(icon, true);
  bitmap->setPosition(3.5, 4.25);
  bitmap->setRotation(20);
  panel->addChild(bitmap);
  auto text = TextNode::Create("Lap 3", FontSpec{"verdana", 11}, 0xFFFF80);
  text->setPosition(18.3, 3.7);
  panel->addChild(text);
  auto inner = Node::Create();
  inner->setPosition(30.6, 20.2);
  auto counted = CountingNode::Create(paints);
  inner->addChild(counted);
  GlowFilter glow;
  glow.color = 0x00FFFF;
  inner->setFilters({glow});
  panel->addChild(inner);
  return panel;
}

// A cached panel moved (itself, or its parent) draws what the same tree built at the new place
// draws, and the subtree inside is not drawn again as long as the move is by whole pixels.
TEST(StageDamage, MovedCachedGroupDrawsWhatAFreshOneDraws) {
  const int W = 160, H = 100;
  struct Case {
    const char* what;
    bool moveParent;
    double x0, y0, x1, y1;  // placements before and after
    bool redrawn;           // the subtree must be drawn again
  };
  const Case cases[] = {
      {"whole pixels", false, 10, 12, 47, 31, false},
      {"whole pixels from a fractional place", false, 10.25, 12.75, 52.25, 5.75, false},
      {"the parent moves", true, 3.25, 8, 40.25, 39, false},
      {"partly off the stage, moved in", false, -30, 70, 20, 40, true},
      {"in, moved partly off", false, 20, 40, 130, -10, true},
      {"by a fraction of a pixel", false, 10, 12, 10.5, 12, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int paints = 0, freshPaints = 0;
    auto stage = Headless(W, H);
    auto holder = Node::Create();
    auto panel = Panel(&paints);
    panel->setCached(true);
    holder->addChild(panel);
    stage->root()->addChild(holder);
    auto place = [&](const NodeRef& p, const NodeRef& h, double x, double y) {
      (c.moveParent ? h : p)->setPosition(x, y);
    };
    place(panel, holder, c.x0, c.y0);
    stage->draw();
    int before = paints;
    place(panel, holder, c.x1, c.y1);
    stage->draw();
    auto moved = stage->readFrame();

    auto freshStage = Headless(W, H);
    auto freshHolder = Node::Create();
    auto fresh = Panel(&freshPaints);
    fresh->setCached(true);
    freshHolder->addChild(fresh);
    freshStage->root()->addChild(freshHolder);
    place(fresh, freshHolder, c.x1, c.y1);
    freshStage->draw();
    auto want = freshStage->readFrame();
    int differ = 0;
    for (size_t i = 0; i < want.size(); ++i) differ += moved[i] != want[i];
    EXPECT_EQ(differ, 0) << "pixels that differ";
    EXPECT_EQ(paints > before, c.redrawn);
  }
}

// A change inside a cached group that also moves is shown; so is one under a moved parent.
TEST(StageDamage, CachedGroupShowsChangesMadeWhileItMoves) {
  const int W = 120, H = 80;
  auto stage = Headless(W, H);
  auto panel = Node::Create();
  panel->setCached(true);
  auto square = Node::Create();
  square->pen().fill(0xFF0000);
  square->pen().rect(0, 0, 10, 10);
  panel->addChild(square);
  stage->root()->addChild(panel);
  stage->draw();
  panel->setPosition(20, 20);
  square->pen().clear();
  square->pen().fill(0x00FF00);
  square->pen().rect(0, 0, 10, 10);
  stage->draw();
  auto px = stage->readFrame();
  EXPECT_EQ(px[25 * W + 25], 0xFF00FF00u);
  EXPECT_EQ(px[5 * W + 5], 0xFF000000u) << "the old place is cleared";
  square->setX(30);  // moves inside the picture: the picture is made again
  panel->setPosition(30, 20);
  stage->draw();
  px = stage->readFrame();
  EXPECT_EQ(px[25 * W + 65], 0xFF00FF00u);
  EXPECT_EQ(px[25 * W + 35], 0xFF000000u);
}

// Many small nodes moving every frame over a part of the stage: every frame equals the same tree
// drawn whole, and the redrawn areas stay around the nodes instead of covering the stage.
TEST(StageDamage, ManySmallMoversLeaveNoStalePixel) {
  const int W = 400, H = 300;
  auto stage = Headless(W, H);
  std::vector<NodeRef> movers;
  auto dot = std::make_shared<Pixels>(5, 5, 0xFFFFFFFF);
  for (int i = 0; i < 300; ++i) {
    NodeRef n;
    if (i % 3 == 0) {
      n = BitmapNode::Create(dot, true);
    } else {
      n = Node::Create();
      n->pen().fill(0x102030u * static_cast<uint32_t>(1 + i % 7), 0.5 + 0.1 * (i % 5));
      n->pen().circle(3, 3, 2.5 + (i % 3));
    }
    int cluster = i % 3;
    n->setPosition(20 + cluster * 130 + (i * 29) % 60, 20 + cluster * 90 + (i * 31) % 50);
    stage->root()->addChild(n);
    movers.push_back(n);
  }
  stage->draw();
  uint32_t seed = 99;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
  };
  for (int step = 0; step < 30; ++step) {
    for (const NodeRef& n : movers) {
      n->setPosition(n->x() + next(5) - 2 + 0.25 * next(4), n->y() + next(5) - 2);
    }
    if (step % 10 == 9) movers[static_cast<size_t>(step)]->setVisible(false);
    stage->draw();
    auto frame = stage->readFrame();
    auto whole = Headless(W, H);
    for (const NodeRef& n : movers) whole->root()->addChild(n);
    auto want = whole->readFrame();
    for (const NodeRef& n : movers) stage->root()->addChild(n);
    stage->draw();  // the nodes came back: a changed tree, drawn again whole
    // Cairo may shade an edge pixel of a bitmap one step differently when it is drawn through a
    // clip; a stale or missing pixel is off by far more.
    int worst = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      for (int sh : {16, 8, 0}) {
        int got = (frame[i] >> sh) & 0xFF, expected = (want[i] >> sh) & 0xFF;
        worst = std::max(worst, std::abs(got - expected));
      }
    }
    ASSERT_LE(worst, 2) << "step " << step;
  }
}

// Merging keeps every damaged pixel inside a part, keeps to the limit, and does not turn a few
// far apart areas into one box over the stage.
TEST(DamageArea, MergesWithinTheLimitAndCoversEveryArea) {
  struct Case {
    const char* what;
    std::vector<DamageRect> areas;
    size_t maxParts;
    int64_t mostArea;  // the parts may cover at most this many pixels (overlaps counted twice)
  };
  std::vector<DamageRect> swarm, corners;
  for (int i = 0; i < 2000; ++i) {
    int flock = i % 2;
    int x = flock * 1700 + (i * 37) % 180, y = flock * 900 + (i * 53) % 150;
    swarm.push_back({x, y, x + 14, y + 14});
    swarm.push_back({x + 1, y + 1, x + 15, y + 15});
  }
  for (int i = 0; i < 40; ++i) {
    int x = (i % 4) * 600, y = (i / 4 % 2) * 1000;
    corners.push_back({x + i, y, x + i + 8, y + 8});
  }
  const Case cases[] = {
      {"two flocks in opposite corners", swarm, 32, 4 * 200 * 170},
      {"small areas at eight places", corners, 8, 8 * 40 * 8},
      {"one area", {{5, 5, 9, 9}}, 4, 16},
      {"nothing", {{3, 3, 3, 9}}, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DamageArea d(c.maxParts);
    d.assign(c.areas);
    EXPECT_LE(d.parts().size(), c.maxParts);
    int64_t area = 0;
    for (const DamageRect& p : d.parts()) area += p.area();
    EXPECT_LE(area, c.mostArea);
    for (const DamageRect& a : c.areas) {
      if (a.empty()) continue;
      // Every pixel of the area lies in some part.
      for (int y = a.y0; y < a.y1; ++y) {
        for (int x = a.x0; x < a.x1; ++x) {
          bool in = false;
          for (const DamageRect& p : d.parts()) {
            in = in || (x >= p.x0 && x < p.x1 && y >= p.y0 && y < p.y1);
          }
          ASSERT_TRUE(in) << x << "," << y;
        }
      }
    }
  }
}

// Every band of a run is done exactly once before run() returns, whether the helper threads
// take part or not (none at all, or more than there are bands), run after run.
TEST(BandWorkers, EveryBandRunsOnceBeforeTheRunEnds) {
  for (int threads : {0, 1, 3}) {
    BandWorkers workers(threads);
    EXPECT_EQ(workers.threads(), threads + 1);
    for (int bands : {1, 2, 7, 64}) {
      for (int run = 0; run < 40; ++run) {
        std::vector<std::atomic<int>> done(static_cast<size_t>(bands));
        workers.run(bands, [&done](int b) { done[static_cast<size_t>(b)].fetch_add(1); });
        int wrong = 0;
        for (const std::atomic<int>& d : done) wrong += d.load() != 1;
        ASSERT_EQ(wrong, 0) << threads << " threads, " << bands << " bands, run " << run;
      }
    }
  }
}

// Without a 3D layer showing (none, or one that is hidden) a frame is the tree over the
// background, pixel for pixel what it is over an empty 3D layer that shows.
TEST(StageDamage, FramesWithoutA3DLayerMatchOnesWithAnEmptyOne) {
  const int W = 140, H = 90;
  for (uint32_t background : {0x000000u, 0x336699u}) {
    SCOPED_TRACE(background);
    auto plain = Headless(W, H);
    auto hidden = Headless(W, H);
    auto shown = Headless(W, H);
    int hiddenRuns = 0;
    hidden->setSceneRenderer([&hiddenRuns](GlContext&) { ++hiddenRuns; }, [] { return false; });
    shown->setSceneRenderer([](GlContext&) {}, [] { return true; });
    std::vector<NodeRef> moving;
    int paints = 0;
    for (Stage* s : {plain.get(), hidden.get(), shown.get()}) {
      s->setBackground(background);
      auto panel = Panel(&paints);
      panel->setAlpha(0.7);
      s->root()->addChild(panel);
      moving.push_back(panel);
      s->draw();
    }
    for (int step = 0; step < 12; ++step) {
      for (size_t i = 0; i < moving.size(); ++i) {
        moving[i]->setPosition(3.5 * step, 2.0 * step);
        if (step == 6) moving[i]->setVisible(false);
        if (step == 7) moving[i]->setVisible(true);
      }
      plain->draw();
      hidden->draw();
      shown->draw();
      auto want = shown->readFrame();
      auto a = plain->readFrame();
      auto b = hidden->readFrame();
      int differA = 0, differB = 0;
      for (size_t i = 0; i < want.size(); ++i) {
        differA += a[i] != want[i];
        differB += b[i] != want[i];
      }
      ASSERT_EQ(differA, 0) << "no 3D layer, step " << step;
      ASSERT_EQ(differB, 0) << "hidden 3D layer, step " << step;
    }
    EXPECT_GT(hiddenRuns, 0) << "a hidden layer still learns that the GL state changed";
  }
}

// Hiding the 3D layer takes its picture away at the next frame, even when the tree is unchanged;
// showing it again brings it back.
TEST(StageDamage, HidingThe3DLayerShowsTheBackground) {
  const int W = 60, H = 40;
  auto stage = Headless(W, H);
  bool shown = true;
  stage->setSceneRenderer(
      [&shown](GlContext&) {
        if (!shown) return;
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
      },
      [&shown] { return shown; });
  auto square = Node::Create();
  square->pen().fill(0x00FF00);
  square->pen().rect(0, 0, 10, 10);
  stage->root()->addChild(square);
  struct Step {
    bool shown;
    uint32_t corner;  // a pixel away from the tree
  };
  const Step steps[] = {{true, 0xFFFF0000u}, {false, 0xFF000000u}, {false, 0xFF000000u},
                        {true, 0xFFFF0000u}, {false, 0xFF000000u}};
  for (const Step& st : steps) {
    shown = st.shown;
    stage->frame();
    auto px = stage->readFrame();
    EXPECT_EQ(px[static_cast<size_t>(H - 1) * W + W - 1], st.corner) << "shown " << st.shown;
    EXPECT_EQ(px[5 * W + 5], 0xFF00FF00u);
  }
}

// Pictures at whole pixels (pens, text, bitmaps) are blended into the stage's surface without
// Cairo, a large redrawn area in bands of rows on several threads. Frame after frame, that shows
// what Cairo itself draws of the same tree: with pictures only, and with a node that Cairo draws
// over them (at a fractional place); with small redrawn areas and ones over the whole stage.
TEST(StageDamage, PicturesBlendedDirectlyMatchCairo) {
  const int W = 640, H = 360;
  struct Case {
    const char* what;
    bool cairoNodeOnTop;
  };
  const Case cases[] = {{"pictures only", false}, {"a node Cairo draws over them", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto stage = Headless(W, H);
    // Draws nothing and covers the stage: moving it redraws everything.
    auto everywhere = Node::Create();
    everywhere->pen().fill(0x000000, 0);
    everywhere->pen().rect(0, 0, W, H);
    stage->root()->addChild(everywhere);
    auto icon = std::make_shared<Pixels>(12, 10, 0xC020A0FF);
    icon->at(3, 3) = 0x40FF0000;
    icon->at(0, 0) = 0;
    std::vector<NodeRef> pictures;
    for (int i = 0; i < 60; ++i) {
      NodeRef n;
      switch (i % 3) {
        case 0:
          n = Node::Create();
          n->pen().fill(0x30A050u + 0x090000u * static_cast<uint32_t>(i), 0.6);
          n->pen().lineStyle(1.5, 0xFFFFFF, 0.5);
          n->pen().roundRect(0.5, 0.25, 70, 40, 9, 9);
          break;
        case 1: n = BitmapNode::Create(icon, i % 2 == 0); break;
        default: n = TextNode::Create("Lap " + std::to_string(i), FontSpec{"verdana", 11}, 0xFFE080);
      }
      // Overlapping one another, and across the rows where bands meet.
      n->setPosition((i * 97) % (W - 60), (i * 41) % (H - 30));
      stage->root()->addChild(n);
      pictures.push_back(n);
    }
    auto cairoNode = Node::Create();
    cairoNode->pen().fill(0x2040FF, 0.5);
    cairoNode->pen().circle(0, 0, 30);
    cairoNode->setPosition(200.5, 150.25);
    cairoNode->setVisible(c.cairoNodeOnTop);
    stage->root()->addChild(cairoNode);
    cairo_surface_t* ref = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    for (int step = 0; step < 12; ++step) {
      if (step % 4 == 3) {
        everywhere->setX(everywhere->x() == 0 ? 1 : 0);
      } else if (step > 0) {
        for (size_t i = static_cast<size_t>(step) % 3; i < pictures.size(); i += 5) {
          const NodeRef& n = pictures[i];
          n->setPosition(n->x() + (step % 2 ? 9 : -6), n->y() + (step % 3) - 1);
        }
        cairoNode->setPosition(cairoNode->x() + 2.25, cairoNode->y() + 0.5);
      }
      stage->draw();
      auto frame = stage->readFrame();
      // The same tree drawn whole by Cairo alone; over black, a frame shows premultiplied colour.
      cairo_t* cr = cairo_create(ref);
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      cairo_paint(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      stage->root()->render(cr, Matrix2D{});
      cairo_destroy(cr);
      cairo_surface_flush(ref);
      const auto* want = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(ref));
      int stride = cairo_image_surface_get_stride(ref) / 4;
      int differ = 0;
      for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
          uint32_t expected = 0xFF000000u | (want[y * stride + x] & 0xFFFFFF);
          differ += frame[static_cast<size_t>(y) * W + x] != expected;
        }
      }
      ASSERT_EQ(differ, 0) << "pixels that differ at step " << step;
    }
    cairo_surface_destroy(ref);
  }
}

// Headless, without a 3D layer showing, a frame over black writes the redrawn parts of the
// surface straight into the framebuffer, and the overlay's picture is brought up to date only when
// a 3D layer shows again. Over many frames of moves (whole and fractional pixels), hidden nodes and
// a 3D layer coming and going, every frame equals the same tree drawn afresh on a new stage.
TEST(StageDamage, FramesWrittenStraightIntoTheFramebufferMatchFreshOnes) {
  const int W = 240, H = 160;
  struct Piece {
    double x, y;
    bool visible = true;
  };
  auto icon = std::make_shared<Pixels>(10, 10, 0xFF40C0FF);
  icon->at(5, 5) = 0x80FFFFFF;
  auto make = [&icon](size_t i) {
    NodeRef n;
    switch (i % 4) {
      case 0:
        n = Node::Create();
        n->pen().fill(0xC04020u + 0x001510u * static_cast<uint32_t>(i), 0.7);
        n->pen().roundRect(0, 0, 30, 18, 6, 6);
        break;
      case 1: n = BitmapNode::Create(icon); break;
      case 2: n = TextNode::Create("P" + std::to_string(i), FontSpec{"verdana", 10}, 0xFFFFFF); break;
      default:
        n = Node::Create();
        n->pen().fill(0x30FF90, 0.5);
        n->pen().circle(5, 5, 5);
    }
    return n;
  };
  std::vector<Piece> pieces;
  for (size_t i = 0; i < 40; ++i) {
    pieces.push_back({double(10 + (i * 37) % 200), double(10 + (i * 23) % 130)});
  }
  auto place = [](const NodeRef& n, const Piece& p) {
    n->setPosition(p.x, p.y);
    n->setVisible(p.visible);
  };
  auto stage = Headless(W, H);
  bool shown = false;
  stage->setSceneRenderer([](GlContext&) {}, [&shown] { return shown; });
  std::vector<NodeRef> nodes;
  for (size_t i = 0; i < pieces.size(); ++i) {
    nodes.push_back(make(i));
    place(nodes.back(), pieces[i]);
    stage->root()->addChild(nodes.back());
  }
  uint32_t seed = 7;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int step = 0; step < 40; ++step) {
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (next(3) == 0) continue;
      pieces[i].x += int(next(9)) - 4 + (next(4) == 0 ? 0.5 : 0.0);
      pieces[i].y += int(next(7)) - 3;
      if (next(25) == 0) pieces[i].visible = !pieces[i].visible;
      place(nodes[i], pieces[i]);
    }
    // The 3D layer shows for a few frames now and then, and comes back once while the tree stays
    // as it is (the overlay's picture is then still behind the surface).
    shown = step % 9 == 4 || step % 9 == 5;
    stage->draw();
    if (step % 9 == 7) shown = true;
    stage->draw();
    auto frame = stage->readFrame();

    auto fresh = Headless(W, H);
    for (size_t i = 0; i < pieces.size(); ++i) {
      NodeRef n = make(i);
      place(n, pieces[i]);
      fresh->root()->addChild(n);
    }
    auto want = fresh->readFrame();
    int differ = 0;
    for (size_t i = 0; i < want.size(); ++i) differ += frame[i] != want[i];
    ASSERT_EQ(differ, 0) << "pixels that differ at step " << step << (shown ? " (3D shown)" : "");
  }
}

}  // namespace
}  // namespace plat
