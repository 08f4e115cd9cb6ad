/*
 * Drives a headless stage with input and checks which listeners hear it, in what order and with
 * what values. Input comes in two ways: inject calls, whose effect is checked right after the
 * call, and real SDL events, which wait in SDL's queue until pumpEvents hands them on. Listeners
 * on the root and on child nodes write to a log, and comparing the whole log also proves that
 * nothing extra arrived. The last tests cover size changes and frames run by a loop.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/loop/Loop.h"
#include "plat/display/Stage.h"

namespace plat {
namespace {

// The stage is 200x100 and the screen it reports is 900x700. The sizes differ so that a test can
// tell a windowed stage from a full-screen one.
std::unique_ptr<Stage> Headless() {
  StageOptions o;
  o.headless = true;
  o.width = 200;
  o.height = 100;
  o.screenWidth = 900;
  o.screenHeight = 700;
  return Stage::Create(o);
}

// Several keys may share a code, such as both Enter keys with 13. Letters give the code of their
// capital, so SDLK_y (121) becomes 89, while keypad 5 is 101 and not the 53 of the digit row. A
// key without a code gives 0.
TEST(StageKeys, SdlKeysMapToTheGameCodes) {
  const std::pair<int, int> table[] = {
      {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_LEFT, 37}, {SDLK_UP, 38},
      {SDLK_RIGHT, 39},  {SDLK_DOWN, 40},     {SDLK_y, 89},    {SDLK_z, 90},
      {SDLK_a, 65},      {SDLK_F11, 122},     {SDLK_F1, 112},  {SDLK_0, 48},
      {SDLK_9, 57},      {SDLK_SPACE, 32},    {SDLK_ESCAPE, 27}, {SDLK_BACKSPACE, 8},
      {SDLK_LSHIFT, 16}, {SDLK_RCTRL, 17},    {SDLK_DELETE, 46}, {SDLK_KP_5, 101},
      {SDLK_MENU, 0},
  };
  for (auto [sdl, code] : table) EXPECT_EQ(Stage::KeyCodeFromSdl(sdl), code) << sdl;
}

TEST(StageKeys, RealSdlEventsReachTheTree) {
  auto stage = Headless();
  std::vector<int> downs;
  stage->root()->addListener(Event::KeyDown, [&](Event& e) {
    // The cast relies on the listener being registered for key events only.
    downs.push_back(static_cast<KeyEvent&>(e).keyCode);
  });
  SDL_Event ev{};
  ev.type = SDL_KEYDOWN;
  ev.key.keysym.sym = SDLK_z;
  // SDL copies the event into its queue; the tree hears nothing before pumpEvents.
  SDL_PushEvent(&ev);
  stage->pumpEvents(0);
  EXPECT_EQ(downs, std::vector<int>{90});
  // Held keys are asked for by the mapped code, not by the SDL symbol.
  EXPECT_TRUE(stage->keyHeld(90));
}

TEST(StageKeys, KeysGoToTheFocusAndBubble) {
  auto stage = Headless();
  auto field = Node::Create();
  stage->root()->addChild(field);
  std::vector<std::string> log;
  field->addListener(Event::KeyDown, [&](Event&) { log.push_back("field"); });
  stage->root()->addListener(Event::KeyDown, [&](Event&) { log.push_back("root"); });
  stage->setFocus(field);
  stage->injectKeyDown(65);
  EXPECT_EQ(log, (std::vector<std::string>{"field", "root"}));
  // The focus is not reset by hand here: leaving the stage is enough to send keys back to the
  // root.
  field->removeFromParent();  // off the stage: keys go to the root again
  log.clear();
  stage->injectKeyDown(65);
  EXPECT_EQ(log, (std::vector<std::string>{"root"}));
}

TEST(StageFocus, FocusLossReleasesKeysAndPoints) {
  auto stage = Headless();
  std::vector<std::string> log;
  stage->root()->addListener(Event::KeyUp, [&](Event& e) {
    log.push_back("up " + std::to_string(static_cast<KeyEvent&>(e).keyCode));
  });
  stage->root()->addListener(Event::PointerUp, [&](Event& e) {
    log.push_back("release " + std::to_string(static_cast<PointerEvent&>(e).pointId));
  });
  stage->root()->addListener(Event::FocusLoss, [&](Event&) { log.push_back("focus"); });
  stage->injectKeyDown(37);
  stage->injectKeyDown(38);
  stage->injectPointerDown(1, 10, 10, true);
  stage->injectFocusLoss();
  // The order matters as much as the content: held keys go up in the order they were pressed, then
  // the points are released, and the focus event comes last, when nothing is held any more.
  EXPECT_EQ(log, (std::vector<std::string>{"up 37", "up 38", "release 1", "focus"}));
  EXPECT_FALSE(stage->keyHeld(37));
  EXPECT_EQ(stage->pointsHeld(), 0u);
}

// The button covers 0 to 50 on both axes and the other node x 100 to 150, with a gap between them
// where only the root can be the target. Just the button writes to the log.
struct PointerScene {
  std::unique_ptr<Stage> stage = Headless();
  NodeRef button = Node::Create();
  NodeRef other = Node::Create();
  std::vector<std::string> log;
  PointerScene() {
    button->pen().fill(0, 0);  // invisible, still catches
    button->pen().rect(0, 0, 50, 50);
    other->pen().fill(0xFF0000);
    other->pen().rect(100, 0, 50, 50);
    stage->root()->addChild(button);
    stage->root()->addChild(other);
    for (const char* type : {Event::PointerDown, Event::PointerMove, Event::PointerUp,
                             Event::PointerTap}) {
      // The listeners keep a pointer to this scene, so it must stay where it was built; a copy or
      // a moved scene would not receive the entries. The type is captured by value because the
      // loop variable changes.
      button->addListener(type, [this, type](Event& e) {
        log.push_back(std::string("button ") + type + " " +
                      std::to_string(static_cast<PointerEvent&>(e).pointId));
      });
    }
  }
};

TEST(StagePointer, PressAndReleaseOnTheSameNodeIsATap) {
  PointerScene s;
  s.stage->injectPointerDown(0, 10, 10);
  s.stage->injectPointerMove(0, 20, 20);
  s.stage->injectPointerUp(0, 30, 30);
  EXPECT_EQ(s.log, (std::vector<std::string>{"button pointerDown 0", "button pointerMove 0",
                                              "button pointerUp 0", "button pointerTap 0"}));
  s.log.clear();
  s.stage->injectPointerDown(0, 10, 10);
  // The release goes to the node under the pointer, here the other one, so the button hears
  // neither the up nor a tap.
  s.stage->injectPointerUp(0, 120, 10);  // released elsewhere: no tap
  EXPECT_EQ(s.log, (std::vector<std::string>{"button pointerDown 0"}));
}

TEST(StagePointer, StageCaptureSeesAllAndCanHoldThePointer) {
  PointerScene s;
  bool dragging = false;
  std::vector<double> xs;
  // The last argument asks for the capture phase, in which the root is called before the button.
  // Stopping the event there keeps it from the button, and the listener also runs when the root
  // itself is the target.
  s.stage->root()->addListener(Event::PointerMove, [&](Event& e) {
    if (!dragging) return;
    xs.push_back(static_cast<PointerEvent&>(e).stageX);
    e.stopPropagation();  // nobody else sees the pointer while it drags
  }, 0, true);
  s.stage->injectPointerDown(0, 10, 10);
  dragging = true;
  s.stage->injectPointerMove(0, 20, 10);   // over the button
  s.stage->injectPointerMove(0, 180, 90);  // over nothing: the root is the target
  EXPECT_EQ(xs, (std::vector<double>{20, 180}));
  EXPECT_EQ(s.log, (std::vector<std::string>{"button pointerDown 0"}));
}

TEST(StagePointer, TouchPointsHaveIdsAndPrimary) {
  PointerScene s;
  std::vector<std::pair<int, bool>> downs;
  s.stage->root()->addListener(Event::PointerDown, [&](Event& e) {
    auto& p = static_cast<PointerEvent&>(e);
    downs.push_back({p.pointId, p.primary});
  });
  SDL_Event ev{};
  ev.type = SDL_FINGERDOWN;
  ev.tfinger.fingerId = 77;
  // Finger positions are fractions of the window: 0.1 of 200x100 is the point 20,10.
  ev.tfinger.x = 0.1f;
  ev.tfinger.y = 0.1f;
  SDL_PushEvent(&ev);
  // The same struct is reused with y unchanged, so the second finger lands at 120,10, on the other
  // node.
  ev.tfinger.fingerId = 99;
  ev.tfinger.x = 0.6f;
  SDL_PushEvent(&ev);
  s.stage->pumpEvents(0);
  // SDL's finger ids 77 and 99 become the points 1 and 2, numbered by order of arrival, and only
  // the first is primary.
  EXPECT_EQ(downs, (std::vector<std::pair<int, bool>>{{1, true}, {2, false}}));
  EXPECT_EQ(s.stage->pointsHeld(), 2u);
  ev.type = SDL_FINGERUP;
  // The release is matched by SDL's finger id, not by the point id the tree sees.
  ev.tfinger.fingerId = 77;
  SDL_PushEvent(&ev);
  s.stage->pumpEvents(0);
  EXPECT_EQ(s.stage->pointsHeld(), 1u);
  // The finger pressed at (20, 10) was on the button.
  EXPECT_EQ(s.log.front(), "button pointerDown 1");
}

TEST(StageWindow, ResizeAndFullScreen) {
  auto stage = Headless();
  int resizes = 0;
  stage->root()->addListener(Event::Resize, [&](Event&) { ++resizes; });
  stage->injectResize(300, 150);
  EXPECT_EQ(stage->width(), 300);
  EXPECT_EQ(stage->gl().width(), 300);
  stage->setFullScreen(true);
  EXPECT_EQ(stage->width(), 900);
  EXPECT_EQ(stage->height(), 700);
  stage->setFullScreen(false);
  // Leaving full screen restores the last windowed size, 300, and not the 200 the stage was
  // created with.
  EXPECT_EQ(stage->width(), 300);
  // The injected resize, entering full screen and leaving it give one event each.
  EXPECT_EQ(resizes, 3);
  EXPECT_EQ(stage->screenResolution().x, 900);
  EXPECT_EQ(stage->readFrame().size(), 300u * 150u);
}

TEST(StageLoop, FramesRunOnTheLoopAndExitQuitsIt) {
  Loop loop(Loop::Clock::Virtual);
  auto stage = Headless();
  stage->attach(loop);
  int frames = 0;
  stage->root()->addListener(Event::Frame, [&](Event&) { ++frames; });
  auto n = Node::Create();
  n->pen().fill(0xFFFFFF);
  n->pen().rect(0, 0, 10, 10);
  stage->root()->addChild(n);
  loop.runFrames(3);
  EXPECT_EQ(frames, 3);
  // Every frame sends its event, but the tree is drawn again only when something is dirty: the new
  // node is drawn in frame one, and frames two and three find no change.
  EXPECT_EQ(stage->rasterCount(), 1u);  // only the first frame had changes
  stage->exit();
  // Exit only asks the loop to quit, so the stage is still there to be detached afterwards.
  EXPECT_TRUE(loop.quitRequested());
  stage->detach();
}

}  // namespace
}  // namespace plat
