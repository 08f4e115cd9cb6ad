#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "plat/display/BitmapNode.h"
#include "plat/display/GlowFilter.h"
#include "plat/loop/Loop.h"
#include "plat/Pixels.h"
#include "plat/display/Stage.h"
#include "plat/display/TextNode.h"
#ifdef KE_TEST_X11
#include "X11KeyPress.h"
#endif

#include <GLES3/gl3.h>

namespace plat {
namespace {

std::unique_ptr<Stage> Headless(int w = 200, int h = 100) {
  StageOptions o;
  o.headless = true;
  o.width = w;
  o.height = h;
  return Stage::Create(o);
}

uint32_t At(const std::vector<uint32_t>& px, int w, int x, int y) {
  return px[static_cast<size_t>(y) * w + x];
}

TEST(Stage, HeadlessUsesTheOffscreenDriverAndLlvmpipe) {
  auto stage = Headless();
  EXPECT_EQ(stage->videoDriver(), "offscreen");
  EXPECT_NE(stage->gl().describe().find("llvmpipe"), std::string::npos) << stage->gl().describe();
  EXPECT_EQ(stage->width(), 200);
  EXPECT_EQ(stage->height(), 100);
}

// The display tree lies over what the 3D layer drew: a half-transparent red square over a green
// clear shows both mixed, and outside it the 3D colour alone.
TEST(Stage, TreeIsCompositedOverTheSceneRenderer) {
  auto stage = Headless();
  stage->setBackground(0x000000);
  int sceneCalls = 0;
  stage->setSceneRenderer([&](GlContext& gl) {
    ++sceneCalls;
    glBindFramebuffer(GL_FRAMEBUFFER, gl.framebuffer());
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  });
  auto square = Node::Create();
  square->pen().fill(0xFF0000, 0.5);
  square->pen().rect(0, 0, 50, 50);
  square->setPosition(10, 20);
  stage->root()->addChild(square);
  stage->frame();
  auto px = stage->readFrame();
  EXPECT_EQ(sceneCalls, 1);
  uint32_t inside = At(px, 200, 30, 40), outside = At(px, 200, 150, 80);
  EXPECT_EQ(outside, 0xFF00FF00u);
  EXPECT_NEAR(int((inside >> 16) & 0xFF), 128, 2);
  EXPECT_NEAR(int((inside >> 8) & 0xFF), 127, 2);
  EXPECT_EQ(inside & 0xFF, 0u);
  // Rows run top down: the square starts at y = 20.
  EXPECT_EQ(At(px, 200, 30, 19), 0xFF00FF00u);
  EXPECT_NE(At(px, 200, 30, 20), 0xFF00FF00u);
}

TEST(Stage, UnchangedFrameRasterisesNothing) {
  auto stage = Headless();
  auto n = Node::Create();
  n->pen().fill(0xFFFFFF);
  n->pen().rect(0, 0, 10, 10);
  stage->root()->addChild(n);
  EXPECT_TRUE(stage->draw());
  EXPECT_FALSE(stage->draw());
  EXPECT_EQ(stage->rasterCount(), 1u);
  n->setX(5);  // any change below the root draws again
  EXPECT_TRUE(stage->draw());
  auto child = Node::Create();
  n->addChild(child);
  EXPECT_TRUE(stage->draw());
  child->pen().fill(0);
  EXPECT_TRUE(stage->draw());
  n->setX(5);  // the same value is no change
  EXPECT_FALSE(stage->draw());
  EXPECT_EQ(stage->rasterCount(), 4u);
}

// Only the covered part of the overlay is redrawn: what moves away must leave nothing behind,
// and what grows (a glow, a new node far away) must show in full.
TEST(Stage, MovingContentLeavesNoTrail) {
  auto stage = Headless();
  auto n = Node::Create();
  n->pen().fill(0xFFFFFF);
  n->pen().rect(0, 0, 20, 20);
  stage->root()->addChild(n);
  stage->draw();
  EXPECT_EQ(At(stage->readFrame(), 200, 10, 10), 0xFFFFFFFFu);
  n->setPosition(150, 60);
  stage->draw();
  auto px = stage->readFrame();
  EXPECT_EQ(At(px, 200, 10, 10), 0xFF000000u);
  EXPECT_EQ(At(px, 200, 160, 70), 0xFFFFFFFFu);
  GlowFilter g;
  g.color = 0x00FF00;
  g.blurX = g.blurY = 16;
  n->setFilters({g});
  auto far = Node::Create();
  far->pen().fill(0xFF0000);
  far->pen().rect(0, 0, 5, 5);
  stage->root()->addChild(far);
  stage->draw();
  px = stage->readFrame();
  EXPECT_GT((At(px, 200, 145, 70) >> 8) & 0xFF, 30u);  // the glow beyond the node's bounds
  EXPECT_EQ(At(px, 200, 2, 2), 0xFFFF0000u);
  stage->root()->removeChildren();
  stage->draw();
  px = stage->readFrame();
  EXPECT_EQ(At(px, 200, 160, 70), 0xFF000000u);
  EXPECT_EQ(At(px, 200, 2, 2), 0xFF000000u);
}

TEST(Stage, ScreenshotIsWrittenAsPng) {
  auto stage = Headless(320, 200);
  stage->setBackground(0x203040);
  auto panel = Node::Create();
  panel->pen().lineStyle(3, 0xFFFFFF);
  panel->pen().fill(0x3366CC, 0.8);
  panel->pen().roundRect(20, 20, 280, 160, 40, 20);
  panel->pen().endFill();
  panel->pen().fill(0xFFCC00);
  panel->pen().circle(260, 60, 25);
  panel->pen().circle(260, 60, 12);  // even-odd: a ring
  stage->root()->addChild(panel);
  auto label = TextNode::Create("Hover 123", FontSpec{"testfont", 32, true}, 0xFFFFFF);
  label->setPosition(40, 80);
  stage->root()->addChild(label);
  auto small = TextNode::Create("verdana text", FontSpec{"verdana", 16, false}, 0x000000);
  small->setPosition(40, 130);
  stage->root()->addChild(small);
  auto bmp = std::make_shared<Pixels>(16, 16, 0xFFFF00FF);
  auto bn = BitmapNode::Create(bmp);
  bn->setPosition(250, 140);
  stage->root()->addChild(bn);
  std::string path = std::string(KE_BINARY_DIR) + "/display_screenshot.png";
  std::filesystem::remove(path);
  stage->saveScreenshot(path);
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  auto px = stage->readFrame();
  EXPECT_EQ(At(px, 320, 5, 5), 0xFF203040u);
  EXPECT_EQ(At(px, 320, 255, 145), 0xFFFF00FFu);
  // The ring's hole shows the panel beneath it, the ring itself is yellow.
  EXPECT_EQ(At(px, 320, 260, 60), At(px, 320, 200, 40));
  EXPECT_EQ(At(px, 320, 260, 42), 0xFFFFCC00u);
}

}  // namespace
}  // namespace plat

namespace plat {
namespace {

// Pumps the window's events until `done`: the window system answers a request in its own time.
// The bound only keeps a broken window system from hanging the test.
bool PumpUntil(Stage& stage, const std::function<bool()>& done) {
  for (int i = 0; i < 1000 && !done(); ++i) stage.pumpEvents(10);
  return done();
}

// The window path needs a display. scripts/test runs it under Xvfb with KE_WINDOW_DRIVER=x11,
// which makes it required there (no skip) and names the SDL driver it must run on; elsewhere it
// runs when a display is there and is skipped otherwise.
TEST(Stage, WindowedWhenADisplayIsThere) {
  const char* requiredDriver = getenv("KE_WINDOW_DRIVER");
  const bool required = requiredDriver && *requiredDriver;
  if (!required && !getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
  StageOptions o;
  o.width = 160;
  o.height = 120;
  std::unique_ptr<Stage> stage;
  try {
    stage = Stage::Create(o);
  } catch (const std::exception& e) {
    if (required) FAIL() << e.what();
    GTEST_SKIP() << e.what();
  }
  if (required) {
    EXPECT_EQ(stage->videoDriver(), requiredDriver);
  } else {
    EXPECT_NE(stage->videoDriver(), "offscreen");
  }
  stage->setBackground(0x0000FF);
  auto n = Node::Create();
  n->pen().fill(0xFF0000);
  n->pen().rect(0, 0, 80, 120);
  stage->root()->addChild(n);
  stage->draw();
  auto px = stage->readFrame();
  ASSERT_EQ(px.size(), size_t(stage->width()) * stage->height());
  EXPECT_EQ(px[10 * stage->width() + 10], 0xFFFF0000u);
  EXPECT_EQ(px[10 * stage->width() + 150], 0xFF0000FFu);

  // A size given by the window system (as when the player drags the window's border) reaches
  // the stage as a resize, and the frames that follow have that size.
  int resizes = 0;
  stage->root()->addListener(Event::Resize, [&resizes](Event&) { ++resizes; });
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SDL_SetWindowSize(window, 240, 180);
  auto sizeIs = [&stage](int w, int h) {
    return [&stage, w, h] { return stage->width() == w && stage->height() == h; };
  };
  ASSERT_TRUE(PumpUntil(*stage, sizeIs(240, 180))) << stage->width() << "x" << stage->height();
  EXPECT_GE(resizes, 1);
  stage->draw();
  px = stage->readFrame();
  ASSERT_EQ(px.size(), size_t(240) * 180);
  EXPECT_EQ(px[100 * 240 + 10], 0xFFFF0000u);
  EXPECT_EQ(px[100 * 240 + 200], 0xFF0000FFu);  // beyond the old width
  EXPECT_EQ(px[170 * 240 + 10], 0xFF0000FFu);   // beyond the node, below the old height

  // F11 pressed on the window (through the X server where the driver is x11) reaches the stage
  // as the game's key code; the game answers it by toggling full screen, as here.
  constexpr int kF11 = 122;
  int f11 = 0;
  stage->root()->addListener(Event::KeyDown, [&](Event& e) {
    auto* key = dynamic_cast<KeyEvent*>(&e);
    if (!key || key->keyCode != kF11) return;
    ++f11;
    stage->setFullScreen(!stage->fullScreen());
  });
  auto pressF11 = [&] {
    const int before = f11;
#ifdef KE_TEST_X11
    if (stage->videoDriver() == "x11") {
      ASSERT_EQ(PressX11Key(window, "F11"), "");
      ASSERT_TRUE(PumpUntil(*stage, [&] { return f11 == before + 1; })) << "F11 did not arrive";
      return;
    }
#endif
    stage->injectKeyDown(kF11);
    stage->injectKeyUp(kF11);
    ASSERT_EQ(f11, before + 1);
  };

  // Full screen covers the display and leaving it gives the window its size back. On X both
  // take a window manager: with none, SDL reports the display's size while the window keeps its
  // own, so only the state is checked then.
  const char* windowManager = getenv("KE_WINDOW_MANAGER");
  const bool managed = windowManager && *windowManager;
  const Point screen = stage->screenResolution();
  const int sw = static_cast<int>(screen.x), sh = static_cast<int>(screen.y);
  ASSERT_NO_FATAL_FAILURE(pressF11());
  EXPECT_TRUE(stage->fullScreen());
  if (managed) {
    ASSERT_TRUE(PumpUntil(*stage, sizeIs(sw, sh)))
        << stage->width() << "x" << stage->height() << ", screen " << sw << "x" << sh;
    stage->draw();
    px = stage->readFrame();
    ASSERT_EQ(px.size(), size_t(sw) * sh);
    EXPECT_EQ(px[10 * sw + 10], 0xFFFF0000u);
    EXPECT_EQ(px[size_t(sh - 10) * sw + (sw - 10)], 0xFF0000FFu);
  }
  ASSERT_NO_FATAL_FAILURE(pressF11());
  EXPECT_FALSE(stage->fullScreen());
  if (managed) {
    ASSERT_TRUE(PumpUntil(*stage, sizeIs(240, 180)))
        << stage->width() << "x" << stage->height() << " under " << windowManager;
    stage->draw();
    px = stage->readFrame();
    ASSERT_EQ(px.size(), size_t(240) * 180);
    EXPECT_EQ(px[100 * 240 + 10], 0xFFFF0000u);
    EXPECT_EQ(px[100 * 240 + 200], 0xFF0000FFu);
  }
}

}  // namespace
}  // namespace plat

namespace plat {
namespace {

// Whatever changes, the partly redrawn frame equals a full drawing of the tree (over black).
TEST(Stage, PartialRedrawsMatchAFullDrawing) {
  const int W = 160, H = 120;
  auto stage = Headless(W, H);
  std::vector<NodeRef> nodes;
  auto root = stage->root();
  for (int i = 0; i < 12; ++i) {
    auto n = Node::Create();
    n->pen().fill(0x400000u * (i % 4) + 0x003000u * (i % 5) + 0x50, 0.6 + 0.03 * i);
    n->pen().roundRect(0, 0, 20 + 3 * i, 15 + 2 * i, 6, 6);
    n->setPosition(7 * i, 5 * i);
    (i < 4 || nodes.empty() ? root : nodes[static_cast<size_t>(i) % 4])->addChild(n);
    nodes.push_back(n);
  }
  auto text = TextNode::Create("moving", FontSpec{"verdana", 14}, 0xFFFFFF);
  nodes[2]->addChild(text);
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int step = 0; step < 150; ++step) {
    NodeRef n = nodes[next(static_cast<uint32_t>(nodes.size()))];
    switch (next(9)) {
      case 0: n->setPosition(next(W), next(H)); break;
      case 1: n->setVisible(!n->visible()); break;
      case 2: n->setAlpha(0.2 + 0.1 * next(8)); break;
      case 3: n->setRotation(next(360)); break;
      case 4: if (n->parent()) n->parent()->setChildIndex(n, 0); break;
      case 5: {
        GlowFilter g;
        g.color = 0x00FF00;
        n->setFilters(next(2) ? std::vector<GlowFilter>{g} : std::vector<GlowFilter>{});
        break;
      }
      case 6: text->setText(next(2) ? "moving" : "moved far away"); break;
      case 7:
        if (n != nodes[0]) {
          n->removeFromParent();
          if (next(2)) nodes[0]->addChild(n);
        }
        break;
      default: n->setScale(0.5 + 0.25 * next(5), 1); break;
    }
    stage->draw();
    auto frame = stage->readFrame();
    Pixels ref(W, H, 0);
    root->drawInto(ref, Matrix2D{});
    // Rasterising with a clip may shade an antialiased edge pixel a little differently; a stale or
    // missing area differs by whole colours over many pixels.
    int off = 0, worst = 0;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        uint32_t p = ref.at(x, y), a = p >> 24;
        uint32_t got = frame[static_cast<size_t>(y) * W + x];
        int diff = 0;
        for (int sh : {16, 8, 0}) {
          int want = static_cast<int>(((p >> sh) & 0xFF) * a / 255);
          diff = std::max(diff, std::abs(int((got >> sh) & 0xFF) - want));
        }
        worst = std::max(worst, diff);
        if (diff > 6) ++off;
      }
    }
    ASSERT_LE(worst, 40) << "step " << step;
    ASSERT_LE(off, 3) << "step " << step;
  }
}

}  // namespace
}  // namespace plat

namespace plat {
namespace {

NodeRef Square(uint32_t rgb, double x, double y, double side, double alpha = 1) {
  auto n = Node::Create();
  n->pen().fill(rgb, alpha);
  n->pen().rect(0, 0, side, side);
  n->setPosition(x, y);
  return n;
}

void Recolour(const NodeRef& n, uint32_t rgb, double side, double alpha = 1) {
  n->pen().clear();
  n->pen().fill(rgb, alpha);
  n->pen().rect(0, 0, side, side);
}

// A subtree drawn from a kept picture (the interface layer while it fades in) must still show
// every change inside it, and the picture must hold the whole subtree even when it was made
// while only a part of the stage was being redrawn.
TEST(Stage, CachedSubtreeFollowsChangesAndIsKeptWhole) {
  const int W = 100, H = 100;
  auto stage = Headless(W, H);
  auto kept = Node::Create();
  kept->setCached(true);
  auto a = Square(0xFF0000, 10, 10, 20);
  auto b = Square(0x00FF00, 70, 70, 20);
  kept->addChild(a);
  kept->addChild(b);
  auto corner = Square(0x0000FF, 88, 88, 12);       // outside the kept subtree
  auto everywhere = Square(0x000000, 0, 0, 100, 0);  // draws nothing, covers all
  stage->root()->addChild(kept);
  stage->root()->addChild(corner);
  stage->root()->addChild(everywhere);
  stage->draw();
  EXPECT_EQ(At(stage->readFrame(), W, 20, 20), 0xFFFF0000u);

  // A change inside the subtree, redrawn together with a small area elsewhere.
  Recolour(a, 0xFFFFFF, 20);
  Recolour(corner, 0xFFFF00, 12);
  stage->draw();
  auto px = stage->readFrame();
  EXPECT_EQ(At(px, W, 20, 20), 0xFFFFFFFFu) << "the change inside the kept subtree shows";
  EXPECT_EQ(At(px, W, 75, 75), 0xFF00FF00u);

  // Now the whole stage is redrawn from the kept picture.
  Recolour(everywhere, 0x000000, 100, 0);
  stage->draw();
  px = stage->readFrame();
  EXPECT_EQ(At(px, W, 20, 20), 0xFFFFFFFFu);
  EXPECT_EQ(At(px, W, 75, 75), 0xFF00FF00u) << "no part of the subtree is missing";
  EXPECT_EQ(At(px, W, 94, 94), 0xFFFFFF00u);
}

}  // namespace
}  // namespace plat
