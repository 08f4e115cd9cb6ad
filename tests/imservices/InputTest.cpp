// Keyboard, touch buttons, volumes and menu events of the interface manager on a headless stage
// with the virtual clock; input arrives through the stage's own injection paths.
#include <gtest/gtest.h>

#include <cmath>

#include "KE.h"
#include "plat/loop/Loop.h"
#include "plat/display/Stage.h"
#include "sys/IM.h"

namespace {

// Runs the game program on a 400 x 300 headless stage and logs five of the manager's events as
// "type@time", the time being the virtual clock cut to an integer. Tests inject input, then check
// the manager's state and how many log entries were added.
class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    plat::StageOptions o;
    o.headless = true;
    o.width = 400;
    o.height = 300;
    stage = plat::Stage::Create(o);
    stage->attach(loop);
    // KE::ITM is used from here on, so the program must be created before the font measure, the
    // start object and the listeners.
    KE::CreateGameProgram(loop);
    KE::ITM->SetFontMeasure([](const plat::FontSpec& f) { return f.size * 1.25; });
    KE::Settings s;
    s.server = "http://127.0.0.1:1";
    start = std::make_unique<KE>(true, s);
    stage->root()->addChild(start->node());
    for (const char* name :
         {"OnKeyboardChange", "OnTouchChange", "OnMenuOpen", "OnMenuClose", "OnGlobalVolumeChange"}) {
      im().Events().addListener(name, [this](plat::Event& e) {
        events.push_back(e.type() + "@" + std::to_string(static_cast<int>(loop.now())));
      });
    }
  }
  // Teardown runs against the order of setup: the start object goes before the program, and the
  // stage is detached while the loop still exists. The loop is declared first among the members,
  // so it is destroyed last.
  ~InputTest() override {
    start.reset();
    KE::ReleaseProgram();
    stage->detach();
  }
  IM& im() { return *KE::ITM; }
  // Counts entries that begin with the type. The "@" in the prefix keeps a name from matching a
  // longer one that starts the same way.
  size_t Count(const std::string& type) const {
    size_t n = 0;
    for (const auto& e : events) n += e.rfind(type + "@", 0) == 0;
    return n;
  }

  plat::Loop loop{plat::Loop::Clock::Virtual};
  std::unique_ptr<plat::Stage> stage;
  std::unique_ptr<KE> start;
  std::vector<std::string> events;
};

// Three downs and two ups of one key must give two events: a repeated down or up leaves the key's
// state as it was and is not reported.
TEST_F(InputTest, HeldKeyGivesOneChangeOnPressAndOneOnRelease) {
  im().ActivateKeyboard();
  im().ActivateKeyboard();  // a second call changes nothing
  stage->injectKeyDown(37);
  stage->injectKeyDown(37);
  stage->injectKeyDown(37);
  EXPECT_TRUE(im().GetKeyStat(37));
  EXPECT_FALSE(im().GetKeyStat(39));
  stage->injectKeyUp(37);
  stage->injectKeyUp(37);
  EXPECT_FALSE(im().GetKeyStat(37));
  EXPECT_EQ(Count("OnKeyboardChange"), 2u);
}

TEST_F(InputTest, FocusLossReleasesKeysAndTouches) {
  im().ActivateKeyboard();
  im().ActivateTouch();
  im().SetTouchButton("gas", 0, 0, 100, 100);
  stage->injectKeyDown(38);
  stage->injectPointerDown(1, 10, 10, true);
  ASSERT_TRUE(im().GetTouchButtonStat("gas"));
  // The focus-loss notice alone (without the stage's own releases) lets go of everything.
  plat::Event focusLoss(plat::Event::FocusLoss);
  // The key press has already been logged, so only the difference from this count shows what the
  // focus loss reports.
  size_t keyboardBefore = Count("OnKeyboardChange");
  stage->root()->dispatch(focusLoss);
  EXPECT_FALSE(im().GetKeyStat(38));
  EXPECT_FALSE(im().GetTouchButtonStat("gas"));
  EXPECT_EQ(im().GetTouchPoints().record()->size(), 0u);
  EXPECT_EQ(Count("OnKeyboardChange"), keyboardBefore + 1);
  // The stage's releases that follow change nothing more.
  stage->injectFocusLoss();
  EXPECT_EQ(Count("OnKeyboardChange"), keyboardBefore + 1);
}

TEST_F(InputTest, TouchButtonsFollowTheTouchDownPositions) {
  // A button is held while some finger that went down on it is still down; where that finger
  // slides later does not matter. The steps share one stage, so each starts from the fingers the
  // earlier ones left. The button covers x from 0 up to but not including 100 and y from 200 up to
  // but not including 300, so a touch at x = 100 or y = 300 misses.
  im().ActivateTouch();
  im().SetTouchButton("left", 0, 200, 100, 100);
  struct Step {
    const char* what;
    std::function<void(plat::Stage&)> act;
    bool pressed;
  };
  const Step steps[] = {
      {"first finger down on the button", [](plat::Stage& s) { s.injectPointerDown(1, 50, 250, true); }, true},
      {"second finger down on it", [](plat::Stage& s) { s.injectPointerDown(2, 60, 260, true); }, true},
      {"first lifts", [](plat::Stage& s) { s.injectPointerUp(1, 50, 250, true); }, true},
      {"second slides off", [](plat::Stage& s) { s.injectPointerMove(2, 300, 10, true); }, true},
      {"second lifts", [](plat::Stage& s) { s.injectPointerUp(2, 300, 10, true); }, false},
      {"down outside", [](plat::Stage& s) { s.injectPointerDown(3, 150, 250, true); }, false},
      {"slides onto the button", [](plat::Stage& s) { s.injectPointerMove(3, 50, 250, true); }, false},
      {"lifts", [](plat::Stage& s) { s.injectPointerUp(3, 50, 250, true); }, false},
      {"on the right edge", [](plat::Stage& s) { s.injectPointerDown(4, 100, 250, true); }, false},
      {"on the bottom edge", [](plat::Stage& s) { s.injectPointerDown(5, 50, 300, true); }, false},
      {"on the top-left corner", [](plat::Stage& s) { s.injectPointerDown(6, 0, 200, true); }, true},
  };
  size_t changes = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    size_t before = Count("OnTouchChange");
    step.act(*stage);
    EXPECT_EQ(im().GetTouchButtonStat("left"), step.pressed);
    // The label decides the expectation: a step with "slides" in its text is a move and must raise
    // no event, any other must raise exactly one. Rewording a label can therefore change what is
    // checked.
    bool beginOrEnd = std::string(step.what).find("slides") == std::string::npos;
    EXPECT_EQ(Count("OnTouchChange") - before, beginOrEnd ? 1u : 0u);
    changes += beginOrEnd;
  }
  // Ended points are dropped; only the three still down remain.
  EXPECT_EQ(im().GetTouchPoints().record()->size(), 3u);
  EXPECT_FALSE(im().GetTouchButtonStat("nothing"));
  im().RemoveTouchButton("left");
  EXPECT_FALSE(im().GetTouchButtonStat("left"));
}

// Moving the button does not re-evaluate it. The second touch, at (300, 10), lies outside both
// rectangles but triggers the new check, and then the first finger's (10, 10) is no longer within
// 200 to 250.
TEST_F(InputTest, MovedButtonKeepsItsStateUntilTheNextTouch) {
  im().ActivateTouch();
  im().SetTouchButton("b", 0, 0, 50, 50);
  stage->injectPointerDown(1, 10, 10, true);
  im().SetTouchButton("b", 200, 200, 50, 50);
  EXPECT_TRUE(im().GetTouchButtonStat("b"));
  stage->injectPointerDown(2, 300, 10, true);
  EXPECT_FALSE(im().GetTouchButtonStat("b"));
}

// The wait is 33 and starts again with each call, whichever event it is for. Open at 0 would be
// due at 33, but Close at 10 replaces it and is due at 43: nothing has fired at 42, and one event
// fires at 43.
TEST_F(InputTest, MenuEventsAreDebouncedToTheLastCall) {
  double t0 = loop.now();
  im().DispatchOnMenuOpen();
  loop.advance(10);
  im().DispatchOnMenuClose();
  loop.advance(32);
  EXPECT_TRUE(events.empty());
  loop.advance(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], "OnMenuClose@" + std::to_string(static_cast<int>(t0 + 43)));
  im().DispatchOnMenuOpen();
  loop.advance(100);
  // One, not two: the first Open was replaced by Close and must not turn up late.
  EXPECT_EQ(Count("OnMenuOpen"), 1u);
}

// A sound that was never set reads as NaN, while the global volume starts at 0.2. Setting a single
// sound's volume raises the same event as setting the global one.
TEST_F(InputTest, VolumesDispatchOnEveryChange) {
  EXPECT_TRUE(std::isnan(im().GetSoundVolume("Music")));
  EXPECT_EQ(im().GetGlobalVolume(), 0.2);
  im().SetSoundVolume("Music", 0.075);
  EXPECT_EQ(Count("OnGlobalVolumeChange"), 1u);
  EXPECT_EQ(im().GetSoundVolume("Music"), 0.075);
  im().SetGlobalVolume(0.5);
  EXPECT_EQ(im().GetGlobalVolume(), 0.5);
  EXPECT_EQ(Count("OnGlobalVolumeChange"), 2u);
}

}  // namespace
