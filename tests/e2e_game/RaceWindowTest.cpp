// A race in a real window (SDL's x11 driver, on Xvfb in the test run), steered with input that
// comes the way the window system delivers it: key and finger events in SDL's own queue, taken
// in by the stage on the loop's frames. With the keyboard the arrow keys drive the ship; on a
// touch holder the four zones of the screen's bottom corners do. Without a display the cases
// skip themselves; under KE_WINDOW_DRIVER they are required and must run on that driver. A
// picture of each run goes to test-output/e2e_game/race-window/.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <string>

#include "RaceRun.h"
#include "cmp/Kit.h"
#include "game/ShipBlock.h"
#include "game/WorldManager.h"
#include "plat/display/Stage.h"
#include "plat/loop/SharedBytes.h"

namespace {

constexpr int kWide = 960;
constexpr int kHigh = 540;

double Speed(const ShipBlock& ship) { return std::hypot(ship.ShipVel.x, ship.ShipVel.z); }

// The ship's heading in degrees about the up axis, growing as it turns to its right (its nose
// towards its own x axis).
double Heading(const ShipBlock& ship) {
  return std::atan2(ship.ShipTrans[8], ship.ShipTrans[10]) * 57.29577951308232;
}

// From a to b the short way round.
double Turned(double a, double b) { return std::remainder(b - a, 360.0); }

class RaceWindow : public ::testing::Test, protected racerun::RaceRun {
 protected:
  void SetUp() override {
    const char* driver = getenv("KE_WINDOW_DRIVER");
    requiredDriver = driver ? driver : "";
    if (requiredDriver.empty() && !getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
      GTEST_SKIP() << "no display";
    ASSERT_TRUE(StartServer("race-window"));
  }
  void TearDown() override { QuitRace(); }

  // The game in a window, logged in, its race counted down to the start. The controls are the
  // race's own: nothing here writes the control block.
  void RaceInWindow(const std::string& holder, const std::string& email) {
    plat::StageOptions o;
    o.headless = false;
    o.width = kWide;
    o.height = kHigh;
    o.title = "Hover Racer";
    try {
      LaunchOn(o, holder);
    } catch (const std::exception& e) {
      if (!requiredDriver.empty()) FAIL() << e.what();
      GTEST_SKIP() << e.what();
    }
    if (!requiredDriver.empty()) {
      ASSERT_EQ(stage->videoDriver(), requiredDriver);
    } else {
      ASSERT_NE(stage->videoDriver(), "offscreen");
    }
    window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr) << SDL_GetError();
    WaitForShell();
    if (HasFatalFailure()) return;
    SignIn(email, "Pilot");
    if (HasFatalFailure()) return;
    StartRace(OpenRace());
    if (HasFatalFailure()) return;
    for (int i = 0; i < 600 && ship().RaceStat != WorldManager::kRacing; ++i) Step();
    ASSERT_EQ(ship().RaceStat, WorldManager::kRacing) << "the countdown did not end";
  }

  const ShipBlock& ship() const { return race->GetShipData(); }
  int32_t ctrl(size_t offset) const { return race->GetSharedCtrlData()->readInt32(offset); }

  // Frames until the next step of the race is shown (a frame comes every second or third call).
  void Step() {
    const int32_t count = ship().StartCountDown, elapsed = ship().ElapsedTime;
    for (int i = 0; i < 8; ++i) {
      AwaitStep();
      Frame(0);
      if (ship().StartCountDown != count || ship().ElapsedTime != elapsed) return;
    }
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }

  void Push(SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  void Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    Push(e);
  }

  // A finger at a point of the stage, in the window's normalised coordinates as SDL gives them.
  void Finger(SDL_FingerID finger, double x, double y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = float(x / stage->width());
    e.tfinger.y = float(y / stage->height());
    e.tfinger.pressure = down ? 1.0f : 0.0f;
    e.tfinger.windowID = SDL_GetWindowID(window);
    Push(e);
  }

  std::string requiredDriver;
  SDL_Window* window = nullptr;
};

TEST_F(RaceWindow, TheArrowKeysDriveTheShip) {
  RaceInWindow("Desktop", "keys@example.org");
  if (HasFatalFailure() || IsSkipped()) return;

  // Without a key the ship coasts at the speed it starts with; the thrust builds up from there.
  const double start = Speed(ship());
  Steps(15);
  const double still = Speed(ship());
  EXPECT_NEAR(still, start, 10) << "no key held: the ship coasts";
  Key(SDLK_UP, true);
  Steps(60);
  EXPECT_EQ(ctrl(4), 1) << "up held: thrust";
  EXPECT_GT(Speed(ship()), still + 100) << "two seconds of thrust from " << still;
  Save("keys-thrust.png");

  // Steering while the thrust is held: left turns the nose one way, right the other.
  Key(SDLK_LEFT, true);
  Steps(2);
  EXPECT_EQ(ctrl(0), -1) << "left held: steer left";
  EXPECT_EQ(ctrl(4), 1) << "the thrust stays held";
  double before = Heading(ship());
  Steps(12);
  const double left = Turned(before, Heading(ship()));
  Key(SDLK_LEFT, false);
  Steps(2);
  EXPECT_EQ(ctrl(0), 0) << "left let go";
  Key(SDLK_RIGHT, true);
  Steps(2);
  EXPECT_EQ(ctrl(0), 1) << "right held: steer right";
  before = Heading(ship());
  Steps(12);
  const double right = Turned(before, Heading(ship()));
  Key(SDLK_RIGHT, false);
  EXPECT_LT(left, -2) << "degrees turned while left was held";
  EXPECT_GT(right, 2) << "degrees turned while right was held";

  // The brake takes the speed down again.
  Key(SDLK_UP, false);
  Key(SDLK_DOWN, true);
  Steps(2);
  EXPECT_EQ(ctrl(4), -1) << "down held: brake";
  const double braking = Speed(ship());
  Steps(30);
  EXPECT_LT(Speed(ship()), braking * 0.8) << "a second of braking";
  Key(SDLK_DOWN, false);
  Steps(2);
  EXPECT_EQ(ctrl(0), 0);
  EXPECT_EQ(ctrl(4), 0) << "every key let go";
}

TEST_F(RaceWindow, FingersOnTheFourZonesDriveTheShipOnATouchHolder) {
  RaceInWindow("Android", "touch@example.org");
  if (HasFatalFailure() || IsSkipped()) return;

  // The squares in the bottom corners, as the race lays them out: thrust over brake on the left,
  // steer left beside steer right on the right.
  const double its = kit::ITS();
  const double s = std::floor(its * 5 + its * 5 * race->GetControllerSize() / 100);
  const double w = stage->width(), h = stage->height();
  struct Zone {
    double x, y;
  };
  const Zone thrust{s / 2, h - s * 3 / 4}, brake{s / 2, h - s / 4};
  const Zone steerLeft{w - s * 3 / 4, h - s / 2}, steerRight{w - s / 4, h - s / 2};

  const double start = Speed(ship());
  Steps(15);
  const double still = Speed(ship());
  EXPECT_NEAR(still, start, 10) << "no finger down: the ship coasts";
  Finger(1, thrust.x, thrust.y, true);
  Steps(60);
  EXPECT_EQ(ctrl(4), 1) << "a finger on the thrust zone";
  EXPECT_GT(Speed(ship()), still + 100) << "two seconds of thrust from " << still;
  Save("touch-thrust.png");

  // A second finger steers while the first holds the thrust.
  Finger(2, steerLeft.x, steerLeft.y, true);
  Steps(2);
  EXPECT_EQ(ctrl(0), -1) << "a finger on the steer-left zone";
  EXPECT_EQ(ctrl(4), 1);
  double before = Heading(ship());
  Steps(12);
  const double left = Turned(before, Heading(ship()));
  Finger(2, steerLeft.x, steerLeft.y, false);
  Finger(3, steerRight.x, steerRight.y, true);
  Steps(2);
  EXPECT_EQ(ctrl(0), 1) << "a finger on the steer-right zone";
  before = Heading(ship());
  Steps(12);
  const double right = Turned(before, Heading(ship()));
  Finger(3, steerRight.x, steerRight.y, false);
  EXPECT_LT(left, -2) << "degrees turned on the steer-left zone";
  EXPECT_GT(right, 2) << "degrees turned on the steer-right zone";

  Finger(1, thrust.x, thrust.y, false);
  Finger(4, brake.x, brake.y, true);
  Steps(2);
  EXPECT_EQ(ctrl(4), -1) << "a finger on the brake zone";
  EXPECT_EQ(ctrl(0), 0);
  const double braking = Speed(ship());
  Steps(30);
  EXPECT_LT(Speed(ship()), braking * 0.8) << "a second of braking";
  Finger(4, brake.x, brake.y, false);
  Steps(2);
  EXPECT_EQ(ctrl(4), 0) << "every finger lifted";
}

}  // namespace
