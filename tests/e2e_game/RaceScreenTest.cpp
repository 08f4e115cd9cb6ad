// What a player sees of a race, at 1280x720 on the headless stage's real GL: a first player's
// run, driven to the finish and saved, becomes the ghost of a second player's race on the same
// track, whose countdown, racing (with the ghost and a bus in view), in-race menu and finish are
// written as PNGs to test-output/e2e_game/race-screens/ and checked where pixels say something
// robust: the 3D view is a picture rather than a flat colour, and the HUD's corner changes when
// the menu covers the race.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RaceRun.h"
#include "TapLabel.h"
#include "cmp/Kit.h"
#include "cmp/cps/Form.h"
#include "cmp/itf/TextZone.h"
#include "cmp/scr/FormMenu.h"
#include "cmp/scr/Interface.h"
#include "game/ShipBlock.h"
#include "game/WorldManager.h"
#include "plat/display/Stage.h"
#include "sys/UD.h"

namespace {

constexpr int kWide = 1280;
constexpr int kHigh = 720;

// A frame as read back from the stage, straight-alpha 0xAARRGGBB, top row first.
struct Shot {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  uint32_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// Distinct colours (to 4 bits a channel) in a block of rows: a rendered scene has many, a
// cleared or flat-filled view a handful.
size_t ColoursInRows(const Shot& s, int top, int bottom) {
  std::set<uint32_t> seen;
  for (int y = top; y < bottom; y += 2)
    for (int x = 0; x < s.w; x += 2) seen.insert(s.at(x, y) & 0x00F0F0F0u);
  return seen.size();
}

// The share of pixels of a rectangle in which two shots differ by more than a little.
double ShareChanged(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1) {
  auto channel = [](uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
  int changed = 0, all = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = a.at(x, y), q = b.at(x, y);
      int d = 0;
      for (int shift : {0, 8, 16}) d = std::max(d, std::abs(channel(p, shift) - channel(q, shift)));
      changed += d > 24;
      ++all;
    }
  }
  return all ? double(changed) / all : 0;
}

class RaceScreen : public ::testing::Test, protected racerun::RaceRun {
 protected:
  void SetUp() override { ASSERT_TRUE(StartServer("race-screens")); }
  void TearDown() override { QuitRace(); }

  Shot Take(const std::string& name) {
    Save(name);
    Shot s;
    s.px = stage->readFrame();
    s.w = stage->width();
    s.h = stage->height();
    EXPECT_EQ(s.px.size(), size_t(s.w) * size_t(s.h));
    return s;
  }

  // Frames until `done`, the driver at the controls once `driving` says so.
  bool DriveUntil(const std::function<bool()>& done, int maxFrames,
                  const std::function<bool()>& driving = [] { return true; }) {
    for (int i = 0; i < maxFrames && !done() && !shutDown; ++i) DriveFrame(driving());
    return done();
  }

  // A press and release of the race's menu button at its middle, through the stage.
  void PressMenuButton() {
    const plat::NodeRef& button = race->GetMenBut();
    ASSERT_TRUE(button) << "no menu button on the race";
    const plat::Rect r = button->bounds(stage->root().get());
    ASSERT_GT(r.w, 0);
    stage->injectPointerDown(0, r.x + r.w / 2, r.y + r.h / 2);
    stage->injectPointerUp(0, r.x + r.w / 2, r.y + r.h / 2);
  }

  // The first player's run on the track, driven to the finish at a small size (its pictures
  // are not looked at) and saved: the ghost of the race under test.
  void FirstPlayersRun(std::string& raceid) {
    Launch(320, 180, "Desktop");
    WaitForShell();
    SignIn("ann@example.org", "Ann");
    raceid = OpenRace();
    StartRace(raceid);
    Race(true);
    ASSERT_TRUE(results.isRecord()) << "the first player's race did not finish";
    Outcome saved = SaveRun();
    ASSERT_TRUE(saved.error.empty()) << saved.error;
    ASSERT_TRUE(saved.data.isRecord()) << saved.data.textOr("(not a text)");
    QuitRace();
  }
};

TEST_F(RaceScreen, ASecondPlayersRaceAgainstTheFirstOnesGhostFromCountdownToFinish) {
  std::string raceid;
  FirstPlayersRun(raceid);
  if (HasFatalFailure()) return;

  Launch(kWide, kHigh, "Desktop");
  WaitForShell();
  SignIn("bob@example.org", "Bob");
  StartRace(raceid);
  ASSERT_EQ(race->GetGhostsData().size(), 1u) << "the first player's run is the ghost";

  // The countdown while it counts 3 (the worker's count of steps left, 30 a second).
  ASSERT_TRUE(DriveUntil(
      [&] {
        const ShipBlock& ship = race->GetShipData();
        return ship.RaceStat == WorldManager::kCountdown &&
               int(std::ceil(ship.StartCountDown / 30.0)) == 3;
      },
      300))
      << "no countdown";
  EXPECT_EQ(race->GetCountDownCT(), "3") << "the HUD does not show the countdown's digit";
  const Shot countdown = Take("countdown.png");
  EXPECT_GT(ColoursInRows(countdown, kHigh / 3, 2 * kHigh / 3), 40u)
      << "the 3D view behind the countdown is flat";

  // The ghost ahead of the ship: the second player sets off half a second after the "GO!", so
  // the same driver's earlier run leads it up the road, in front of the camera rather than
  // inside the ship.
  ASSERT_TRUE(DriveUntil([&] { return race->GetShipData().RaceStat == WorldManager::kRacing; },
                         300, [] { return false; }));
  int waited = 0;
  auto lateStart = [&] { return ++waited > 30; };
  auto ghostAhead = [&] {
    const ShipBlock& ship = race->GetShipData();
    for (const WorldManager::VisibleGhost& g : race->GetVisibleGhosts()) {
      const double x = g.pos.x - ship.ShipPos.x, z = g.pos.z - ship.ShipPos.z;
      const double ahead = x * ship.ShipTrans[8] + z * ship.ShipTrans[10];
      const double aside = x * ship.ShipTrans[0] + z * ship.ShipTrans[2];
      // Beyond 3600 units a ghost sits on the road; nearer the ship it sinks into it.
      if (ahead > 4500 && ahead < 15000 && std::abs(aside) < ahead / 3) return true;
    }
    return false;
  };
  const bool both =
      DriveUntil([&] { return ghostAhead() && !race->GetVisibleBuses().empty(); }, 3000, lateStart);
  EXPECT_TRUE(both) << "no frame with the ghost ahead and a bus in view";
  const Shot racing = Take("racing.png");
  EXPECT_GT(ColoursInRows(racing, kHigh / 3, 2 * kHigh / 3), 40u) << "the 3D view is flat";
  EXPECT_FALSE(race->GetHudWords().empty()) << "no HUD text while racing";

  // The in-race menu, opened with the menu button: the race pauses under it, without the HUD
  // and the mini-map. The first frame after "Resume" draws the step the menu froze, now with
  // them: the two pictures differ in the HUD's corner and the map's, and nowhere else that the
  // menu and the controls leave free.
  PressMenuButton();
  for (int i = 0; i < 10; ++i) Frame(0);
  ASSERT_TRUE(race->GetIntCtx()->GetFormMenu()) << "the menu did not open";
  EXPECT_TRUE(race->GetIsPaused());
  const Shot menu = Take("menu.png");
  const plat::Rect menuBox = race->GetIntCtx()->GetFormMenu()->bounds(stage->root().get());
  const std::shared_ptr<Form> form = race->GetIntCtx()->GetFormMenu()->GetForm();
  ASSERT_TRUE(form && form->GetButton("men"));
  ASSERT_TRUE(TapLabel(*stage, *form->GetButton("men"), "Resume"));
  for (int i = 0; i < 10 && race->GetIsPaused(); ++i) Frame(0);
  ASSERT_FALSE(race->GetIsPaused()) << "the race stayed paused after \"Resume\"";
  EXPECT_TRUE(race->GetIntCtx()->InterfaceIsVisible());
  const Shot resumed = Take("resumed.png");
  const int its = kit::ITS();
  const int iof = int(kit::IOF());
  EXPECT_GT(ShareChanged(menu, resumed, iof, iof, iof + 11 * its, iof + 3 * its), 0.03)
      << "no HUD text in the top left corner";
  EXPECT_GT(ShareChanged(menu, resumed, kWide - 6 * its, 0, kWide, 6 * its), 0.03)
      << "no mini-map in the top right corner";
  const int freeTop = 6 * its, freeBottom = kHigh - 11 * its;
  ASSERT_LT(freeTop, freeBottom);
  // Beside the menu's form and the frame round it.
  const int besideLeft = int(menuBox.x) - its, besideRight = int(menuBox.right()) + its;
  EXPECT_LT(ShareChanged(menu, resumed, 0, freeTop, besideLeft, freeBottom), 0.002)
      << "the view moved on under the menu";
  EXPECT_LT(ShareChanged(menu, resumed, besideRight, freeTop, kWide, freeBottom), 0.002)
      << "the view moved on under the menu";

  // Most of the race in a small window, as a player who shrinks it, and the last part of the
  // last lap back at full size: the finish is seen at the size the race started with, and the
  // race lays itself out again twice on the way.
  stage->injectResize(kWide / 4, kHigh / 4);
  const int32_t points = int32_t(race->GetWorld()->Points().Points.size());
  DriveUntil(
      [&] {
        const ShipBlock& ship = race->GetShipData();
        return ship.CurLap >= ship.NumLaps && ship.CurSection > points * 3 / 4;
      },
      40000);
  stage->injectResize(kWide, kHigh);
  ASSERT_EQ(stage->width(), kWide);
  DriveUntil([] { return false; }, 20);
  const Shot regrown = Take("racing-after-resize.png");
  EXPECT_GT(ColoursInRows(regrown, kHigh / 3, 2 * kHigh / 3), 40u);

  // The finish, with its message, before the race hands its results over.
  ASSERT_TRUE(DriveUntil([&] { return race->GetRaceResults().isRecord(); }, 40000))
      << "the second player's race did not finish";
  for (int i = 0; i < 15; ++i) DriveFrame(false);
  ASSERT_FALSE(shutDown) << "the race ended before its finish could be seen";
  ASSERT_TRUE(race->GetIntCtx()->GetMessage());
  EXPECT_EQ(race->GetIntCtx()->GetMessage()->GetText(), WorldManager::RaceCompleteText);
  const Shot finish = Take("finish.png");
  EXPECT_GT(ColoursInRows(finish, kHigh / 3, 2 * kHigh / 3), 40u);
  Race(false);
  EXPECT_TRUE(results.isRecord());
}

}  // namespace
