// The race's controls as the player uses them: arrow keys on a desktop and the four touch zones
// on a touch holder, through the interface manager's real input on the stage, read back from the
// control block the worker steers with; the zones' places for the controller sizes; the stored
// size; and what is left of the controls after the race completes or ends.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "WorldManagerFixture.h"
#include "cmp/Kit.h"
#include "codec/RecordCodec.h"

namespace {

using racetest::FakeStep;
using racetest::Step;

const std::vector<std::string> kZones = {"Thrust", "Break", "LSteer", "RSteer"};

// The control block: DPad at offset 0, TPad at offset 4.
struct Pads {
  int32_t d = 0;
  int32_t t = 0;
  bool operator==(const Pads&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Pads& p) {
  return o << "{DPad " << p.d << ", TPad " << p.t << "}";
}

// The side of the control squares at the default size: 6.5 rows of the fixture's 30 pixels.
constexpr double kDefaultSide = 195;

class DesktopControls : public racetest::RaceProgram {
 protected:
  Pads Block() const {
    const auto& b = blocks.at("SharedCtrlData");
    return {b->readInt32(0), b->readInt32(4)};
  }
  std::set<std::string> Pressed() const {
    std::set<std::string> pressed;
    for (const std::string& z : kZones)
      if (KE::ITM->GetTouchButtonStat(z)) pressed.insert(z);
    return pressed;
  }
};

class TouchControls : public DesktopControls {
 protected:
  std::string HolderType() const override { return "Android"; }
  // The middle of a zone for squares of side s.
  plat::Point Middle(const std::string& zone, double s) const {
    const double W = kStageW, H = kStageH;
    if (zone == "Thrust") return {s / 2, H - s * 3 / 4};
    if (zone == "Break") return {s / 2, H - s / 4};
    if (zone == "LSteer") return {W - s * 3 / 4, H - s / 2};
    return {W - s / 4, H - s / 2};
  }
};

// A controller size and the side of the squares it gives at the fixture's stage (a row is 30
// pixels there).
struct SizeCase {
  int size;
  double side;
};
void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << "size " << c.size << ", side " << c.side;
}
class ZonePlaces : public TouchControls, public ::testing::WithParamInterface<SizeCase> {};

// The store is outside input: whatever it holds gives a size within 0-100.
TEST_F(DesktopControls, TheStoredSizeIsClampedToTheRangeAndCutToWhole) {
  struct Case {
    const char* what;
    plat::Value stored;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {"nothing stored", plat::Value(), 30}, {"in range", 55, 55},
      {"fraction", 42.7, 42},                {"above", 250, 100},
      {"below", -5, 0},                      {"text", "big", 30},
      {"numeric text", "70", 30},            {"a record", racetest::Rec({{"v", 5}}), 30},
      {"edge", 100, 100},                    {"tiny fraction", -0.5, 0},
  };
  for (const Case& c : cases) {
    if (c.stored.isAbsent()) {
      KE::ITM->RemoveLocalData("ControllerSize");
    } else {
      KE::ITM->SetLocalData("ControllerSize", c.stored);
    }
    auto made = std::make_shared<WorldManager>(kRaceId, RaceData(), nullptr, nullptr);
    EXPECT_EQ(made->GetControllerSize(), c.expected) << c.what;
  }
}

// Every combination that matters, held together and then let go.
struct Held {
  std::vector<std::string> zones;
  Pads expected;
};
const std::vector<Held> kTruthTable = {
    {{}, {0, 0}},
    {{"Thrust"}, {0, 1}},
    {{"Break"}, {0, -1}},
    {{"Thrust", "Break"}, {0, -1}},
    {{"LSteer"}, {-1, 0}},
    {{"RSteer"}, {1, 0}},
    {{"LSteer", "RSteer"}, {1, 0}},
    {{"RSteer", "LSteer"}, {1, 0}},
    {{"Break", "Thrust"}, {0, -1}},
    {{"Thrust", "LSteer"}, {-1, 1}},
    {{"Break", "RSteer", "Thrust"}, {1, -1}},
    {{"Thrust", "Break", "LSteer", "RSteer"}, {1, -1}},
};

int KeyOf(const std::string& zone) {
  if (zone == "Thrust") return 38;
  if (zone == "Break") return 40;
  if (zone == "LSteer") return 37;
  return 39;
}

TEST_F(DesktopControls, ArrowKeysWriteTheControlBlock) {
  race->steps = {Step(2, 3)};
  Start();
  ASSERT_EQ(Block(), (Pads{0, 0}));
  for (const Held& h : kTruthTable) {
    std::string what;
    for (const std::string& z : h.zones) {
      what += z + " ";
      stage->injectKeyDown(KeyOf(z));
    }
    EXPECT_EQ(Block(), h.expected) << what;
    EXPECT_EQ((Pads{wm->GetDPad(), wm->GetTPad()}), h.expected) << what;
    for (const std::string& z : h.zones) stage->injectKeyUp(KeyOf(z));
    EXPECT_EQ(Block(), (Pads{0, 0})) << "all let go after " << what;
  }
  // Keys other than the arrows change nothing.
  stage->injectKeyDown(32);
  stage->injectKeyDown(65);
  EXPECT_EQ(Block(), (Pads{0, 0}));
}

TEST_F(TouchControls, FingersOnTheZonesWriteTheControlBlock) {
  race->steps = {Step(2, 3)};
  Start();
  const double s = kDefaultSide;
  for (const Held& h : kTruthTable) {
    std::string what;
    int finger = 1;
    for (const std::string& z : h.zones) {
      what += z + " ";
      const plat::Point p = Middle(z, s);
      stage->injectPointerDown(finger++, p.x, p.y, true);
    }
    EXPECT_EQ(Block(), h.expected) << what;
    finger = 1;
    for (const std::string& z : h.zones) {
      const plat::Point p = Middle(z, s);
      stage->injectPointerUp(finger++, p.x, p.y, true);
    }
    EXPECT_EQ(Block(), (Pads{0, 0})) << "all let go after " << what;
  }
  // A finger in the middle of the stage presses nothing.
  stage->injectPointerDown(1, kStageW / 2.0, kStageH / 2.0, true);
  EXPECT_EQ(Block(), (Pads{0, 0}));
  EXPECT_TRUE(Pressed().empty());
}

TEST_P(ZonePlaces, ZonesAndOutlinesFollowTheControllerSize) {
  const int size = GetParam().size;
  const double s = GetParam().side;
  ASSERT_EQ(kit::ITS(), 30);
  KE::ITM->SetLocalData("ControllerSize", size);
  race->steps = {Step(2, 3)};
  Start();
  const double W = kStageW, H = kStageH, h = s / 2;
  struct Probe {
    double x, y;
    const char* zone;  // "" for none
  };
  const std::vector<Probe> probes = {
      {0.5, H - s + 0.5, "Thrust"},      {s - 0.5, H - h - 0.5, "Thrust"},
      {s - 0.5, H - h + 0.5, "Break"},   {0.5, H - 0.5, "Break"},
      {s + 0.5, H - 0.5, ""},            {0.5, H - s - 0.5, ""},
      {W - s + 0.5, H - s + 0.5, "LSteer"}, {W - h - 0.5, H - 0.5, "LSteer"},
      {W - h + 0.5, H - s + 0.5, "RSteer"}, {W - 0.5, H - 0.5, "RSteer"},
      {W - s - 0.5, H - 0.5, ""},        {W - 0.5, H - s - 0.5, ""},
  };
  for (const Probe& p : probes) {
    stage->injectPointerDown(1, p.x, p.y, true);
    std::set<std::string> expected;
    if (*p.zone) expected.insert(p.zone);
    EXPECT_EQ(Pressed(), expected) << "at " << p.x << ", " << p.y;
    stage->injectPointerUp(1, p.x, p.y, true);
  }

  // The outlines stand a margin inside the zones; the menu button just left of the steering
  // square, at the bottom.
  const double m = 3;  // half the 7.5-pixel margin, cut
  ASSERT_TRUE(wm->GetIntCnt());
  EXPECT_TRUE(IntCtx().GetCnt()->contains(wm->GetIntCnt().get()));
  ASSERT_EQ(wm->GetIntCnt()->numChildren(), 1u);
  const plat::Rect outline = wm->GetIntCnt()->childAt(0)->pen().bounds();
  EXPECT_DOUBLE_EQ(outline.x, m);
  EXPECT_DOUBLE_EQ(outline.y, H - 2 * m - s);
  EXPECT_DOUBLE_EQ(outline.right(), W - m);
  EXPECT_DOUBLE_EQ(outline.bottom(), H - m);
  const plat::NodeRef& button = wm->GetMenBut();
  ASSERT_TRUE(button);
  EXPECT_TRUE(IntCtx().GetCnt()->contains(button.get()));
  EXPECT_DOUBLE_EQ(button->x() + s / 3, W - s - 3 * m);
  EXPECT_DOUBLE_EQ(button->y() + s / 3, H - m);
}
// 5 rows at size 0, 6.5 rows at 30, 10 rows at 100; 6.65 rows cut to whole pixels at 33.
INSTANTIATE_TEST_SUITE_P(Sizes, ZonePlaces,
                         ::testing::Values(SizeCase{0, 150}, SizeCase{30, 195},
                                           SizeCase{33, 199}, SizeCase{100, 300}));

TEST_F(TouchControls, ZonesFollowTheStageWhenItResizes) {
  race->steps = {Step(2, 3)};
  Start();
  stage->injectResize(1000, 600);
  const double s = kDefaultSide;
  stage->injectPointerDown(1, 1000 - s / 4, 600 - s / 2, true);
  EXPECT_EQ(Block(), (Pads{1, 0}));
  stage->injectPointerUp(1, 1000 - s / 4, 600 - s / 2, true);
}

TEST_F(TouchControls, AfterCompletionTheControlsNoLongerReactAndTheBlockKeepsItsValues) {
  std::vector<uint8_t> run;
  {
    plat::Bytes raw;
    for (int i = 0; i < 30; ++i) raw.writeInt8(i % 2);
    run = RecordCodec::CompressBytes(raw, "lzma");
  }
  race->steps = {Step(2, 3), Step(2, 3), Step(2, 3),
                 FakeStep{racetest::Block(3, 10, 10), run, {}, {}}};
  Start();
  const double s = kDefaultSide;
  const plat::Point thrust = Middle("Thrust", s), right = Middle("RSteer", s);
  stage->injectPointerDown(1, thrust.x, thrust.y, true);
  ASSERT_EQ(Block(), (Pads{0, 1}));
  EXPECT_TRUE(wm->GetHasCtlr());
  RunUntilStat(3);
  for (int i = 0; i < 10 && wm->GetRaceResults().isAbsent(); ++i) Frame();
  ASSERT_TRUE(wm->GetRaceResults().isRecord());

  EXPECT_FALSE(wm->GetHasCtlr());
  stage->injectPointerUp(1, thrust.x, thrust.y, true);
  stage->injectPointerDown(2, right.x, right.y, true);
  EXPECT_EQ(Block(), (Pads{0, 1})) << "the last values stay";
  EXPECT_TRUE(Pressed().empty()) << "the zones are gone";
  stage->injectPointerUp(2, right.x, right.y, true);

  // A press that reaches the menu button itself opens nothing.
  ASSERT_TRUE(wm->GetMenBut());
  plat::PointerEvent press(plat::Event::PointerDown);
  wm->GetMenBut()->dispatchEvent(press);
  EXPECT_TRUE(IntCtx().GetMenus().empty());
  // A layout (a resize) brings no zone back.
  stage->injectResize(900, 500);
  stage->injectPointerDown(1, thrust.x, 500 - s * 3 / 4, true);
  EXPECT_TRUE(Pressed().empty());
}

// However the race ends, nothing of its controls stays: no listening, no zones, no layer.
TEST_F(TouchControls, EveryEndTakesTheControlsAway) {
  for (const bool dropped : {false, true}) {
    SCOPED_TRACE(dropped ? "dropped" : "shut down");
    race->taken = 0;
    race->ended = false;
    race->steps = {Step(2, 3)};
    Start();
    ASSERT_TRUE(KE::ITM->Events().hasListener("OnTouchChange"));
    const plat::NodeRef layer = wm->GetIntCnt(), button = wm->GetMenBut();
    ASSERT_TRUE(layer && button);
    ASSERT_TRUE(layer->parent() && button->parent());
    const std::shared_ptr<Interface> host = wm->GetIntCtx();
    if (dropped) {
      wm->removeFromParent();
      wm.reset();
    } else {
      wm->Shutdown();
      EXPECT_EQ(wm->GetIntCnt(), nullptr);
      EXPECT_EQ(wm->GetMenBut(), nullptr);
      ExpectReleased();
    }
    EXPECT_EQ(layer->parent(), nullptr);
    EXPECT_EQ(button->parent(), nullptr);
    EXPECT_EQ(host->GetCnt()->numChildren(), 0u);
    EXPECT_FALSE(KE::ITM->Events().hasListener("OnTouchChange"));
    const double s = kDefaultSide;
    for (const std::string& z : kZones) {
      const plat::Point p = Middle(z, s);
      stage->injectPointerDown(1, p.x, p.y, true);
      EXPECT_TRUE(Pressed().empty()) << z;
      stage->injectPointerUp(1, p.x, p.y, true);
    }
    if (wm) wm->removeFromParent();
    wm.reset();
  }
}

TEST_F(DesktopControls, EveryEndStopsListeningToTheKeys) {
  race->steps = {Step(2, 3)};
  Start();
  ASSERT_TRUE(KE::ITM->Events().hasListener("OnKeyboardChange"));
  wm->Shutdown();
  EXPECT_FALSE(KE::ITM->Events().hasListener("OnKeyboardChange"));
  stage->injectKeyDown(38);
  EXPECT_EQ(wm->GetTPad(), 0);
  EXPECT_EQ(blocks.at("SharedCtrlData")->size(), 0u) << "nothing writes the cleared block";
}

}  // namespace
