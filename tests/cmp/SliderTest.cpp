// The slider: its value arithmetic in the order the rules give it (a press on the track and a
// drag of the hand, through the stage's real input path), its layout with title and value box,
// set amounts, ranges without room, and drags that end away from it or with it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "cmp/itf/Slider.h"
#include "plat/Ecma.h"

using kittest::ControlsProgram;

namespace {

class SliderTest : public ControlsProgram {
 protected:
  void SetUp() override {
    ControlsProgram::SetUp();
    other = plat::Node::Create();
    other->pen().fill(0x202020, 1);
    other->pen().rect(0, 0, 60, 60);
    other->pen().endFill();
    other->setPosition(500, 300);
    layer()->addChild(other);
    for (const char* type : {plat::Event::PointerDown, plat::Event::PointerMove,
                             plat::Event::PointerUp}) {
      other->addListener(type, [this](plat::Event&) { ++otherEvents; });
    }
  }

  // A bare track of `width` at (50, 100): no title, no value box.
  std::shared_ptr<Slider> Bare(double width, double min = 0, double max = 100) {
    auto s = std::make_shared<Slider>("Dat");
    s->DisableTitle();
    s->DisableValue();
    s->SetMin(min);
    s->SetMax(max);
    layer()->addChild(s);
    s->Move(50, 100);
    s->Scale(width);
    Listen(*s);
    return s;
  }
  void Listen(Slider& s) {
    s.addListener(Slider::ChangeEvent, [this, &s](plat::Event&) {
      changes.push_back(s.GetAmount().value_or(-1));
    });
    s.addListener(Slider::ChangedEvent, [this, &s](plat::Event&) {
      changed.push_back(s.GetAmount().value_or(-1));
    });
  }
  // A point of the track, in stage pixels (a third of the way down the row).
  plat::Point OnTrack(const Slider& s, double x) const { return At(*s.GetTrackGroup(), x, 13); }
  // A press and release on the other node by the mouse (0) or a finger: 2 when they reach it.
  int PokeOther(int pointId = 0) {
    const int before = otherEvents;
    stage->injectPointerDown(pointId, 520, 320, pointId != 0);
    stage->injectPointerUp(pointId, 520, 320, pointId != 0);
    return otherEvents - before;
  }

  plat::NodeRef other;
  int otherEvents = 0;
  std::vector<double> changes, changed;
};

// ---- arithmetic ----

struct PressRow {
  double min, max;
  double start;    // SetAmount first, to keep the hand away from the press
  double pointer;  // x on the track
  int hand;
  double amount;
};

TEST_F(SliderTest, APressOnTheTrackCentresTheHandAndGivesCeilOfHandOverRangeTimesAmpPlusMin) {
  // A track of 240 over 0..100: a hand of 40 (2.4 to the unit is less than a row), range 200.
  const PressRow rows[] = {
      {0, 100, 0, 130, 110, 55},    // 110 / 200 x 100 is 55.00000000000001: still the step 55
      {0, 100, 100, 34, 14, 7},     // the other hands exactly on a step of this range
      {0, 100, 0, 48, 28, 14},
      {0, 100, 0, 76, 56, 28},
      {0, 100, 0, 132, 112, 56},
      {0, 100, 100, 20.4, 0, 0},    // hand x rounded: 0.4 down
      {0, 100, 100, 20.5, 1, 1},    // a half up, and a part of a step is a whole step
      {0, 100, 100, 22, 2, 1},
      {0, 100, 0, 235, 200, 100},   // the hand would pass the end: at the end
      {0, 100, 100, 5, 0, 0},       // and the start
      {0, 255, 0, 77, 57, 73},      // 72.675 up
      {0.5, 100.5, 0.5, 130, 110, 56},  // ceil(55.00000000000001 + 0.5): Min inside the ceil
      {100, 0, 100, 130, 110, 45},  // Max below Min: the value runs down
  };
  for (const PressRow& r : rows) {
    SCOPED_TRACE(testing::Message() << r.min << ".." << r.max << " at " << r.pointer);
    auto s = Bare(240, r.min, r.max);
    ASSERT_EQ(s->GetHand()->GetWidth(), 40);
    ASSERT_EQ(s->GetRange(), 200);
    s->SetAmount(r.start);
    Down(OnTrack(*s, r.pointer));
    EXPECT_EQ(s->GetHand()->x(), r.hand);
    ASSERT_TRUE(s->GetAmount());
    EXPECT_EQ(*s->GetAmount(), r.amount);
    EXPECT_EQ(s->GetValueBox()->GetText(), plat::Ecma::NumberToString(r.amount));
    EXPECT_EQ(changes, std::vector<double>{r.amount}) << "OnChange, then";
    EXPECT_EQ(changed, std::vector<double>{r.amount}) << "OnChanged at once";
    EXPECT_TRUE(s->Dragging()) << "a drag starts from the press";
    Up(OnTrack(*s, r.pointer));
    EXPECT_FALSE(s->Dragging());
    EXPECT_EQ(changed.size(), 2u);
    changes.clear();
    changed.clear();
    layer()->removeChild(s);
  }
}

struct DragRow {
  double min, max;
  double start;   // SetAmount before the drag
  double travel;  // of the pointer, from the press on the hand
  int hand;
  double amount;
};

TEST_F(SliderTest, ADragMovesTheHandByThePointersTravelAndGivesMinPlusCeilOfHandOverRange) {
  const DragRow rows[] = {
      {0, 100, 50, 10, 110, 55},     // 100 + 10: on the step 55
      {0, 100, 50, 0.5, 101, 51},    // 100.5 rounds up to 101; half a step is a step
      {0, 100, 50, 0.4, 100, 50},
      {0, 100, 50, -44, 56, 28},
      {0, 100, 50, -150, 0, 0},
      {0, 100, 50, 500, 200, 100},
      {0.5, 100.5, 50.5, 10, 110, 55.5},  // Min outside the ceil: a whole step above Min
      {0, 255, 0, 57, 57, 73},
  };
  for (const DragRow& r : rows) {
    SCOPED_TRACE(testing::Message() << r.min << ".." << r.max << " by " << r.travel);
    auto s = Bare(240, r.min, r.max);
    s->SetAmount(r.start);
    const double hand = s->GetHand()->x();
    const plat::Point press = At(*s->GetHand(), 7, 20);
    Down(press);
    EXPECT_TRUE(s->Dragging());
    EXPECT_TRUE(changes.empty()) << "a press on the hand changes nothing yet";
    MoveTo({press.x + r.travel, press.y + 30});  // travel across the track does not count
    EXPECT_EQ(s->GetHand()->x(), r.hand) << "from " << hand;
    EXPECT_EQ(*s->GetAmount(), r.amount);
    EXPECT_EQ(changes, std::vector<double>{r.amount});
    EXPECT_TRUE(changed.empty());
    Up({press.x + r.travel, press.y + 30});
    EXPECT_EQ(changed, std::vector<double>{r.amount});
    changes.clear();
    changed.clear();
    layer()->removeChild(s);
  }
}

TEST_F(SliderTest, AValueChosenWithThePointerIsAlwaysAWholeStep) {
  auto s = Bare(347, 0, 255);  // an awkward range: 347 - 40 = 307 pixels for 255 steps
  const plat::Point press = OnTrack(*s, 20);
  Down(press);
  for (int dx = -5; dx <= 330; dx += 3) MoveTo({press.x + dx + 0.3, press.y});
  Up({press.x, press.y});
  ASSERT_GT(changes.size(), 100u);
  for (double v : changes) {
    EXPECT_EQ(v, std::floor(v));
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 255);
  }
  EXPECT_EQ(changes.back(), 255);
}

TEST_F(SliderTest, SetAmountClampsPlacesTheHandAndShowsTheRoundedValueQuietly) {
  auto s = Bare(240);
  EXPECT_FALSE(s->GetAmount()) << "no value until set or moved";
  EXPECT_EQ(s->GetHand()->x(), 0);
  struct Row {
    double amount, kept;
    int hand;
    const char* shown;
  } rows[] = {
      {28.999999999999996, 28.999999999999996, 58, "29"},
      {28, 28, 56, "28"},
      {12.5, 12.5, 25, "13"},  // halves go up
      {150, 100, 200, "100"},
      {-3, 0, 0, "0"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.amount);
    s->SetAmount(r.amount);
    EXPECT_EQ(*s->GetAmount(), r.kept);
    EXPECT_EQ(s->GetHand()->x(), r.hand);
    EXPECT_EQ(s->GetValueBox()->GetText(), r.shown);
  }
  s->SetAmount(std::nan(""));
  EXPECT_EQ(*s->GetAmount(), 0) << "not a number changes nothing";
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(changed.empty());
  s->SetAmount(50);
  s->Scale(440);  // the hand follows the layout: range 400
  EXPECT_EQ(s->GetHand()->x(), 200);
  EXPECT_EQ(s->GetHand()->GetWidth(), 40);
}

TEST_F(SliderTest, WithoutRoomForTheHandTheValueIsMinAndNothingIsNotANumber) {
  struct Case {
    const char* what;
    double width, min, max;
  } cases[] = {
      {"zero range", 240, 50, 50},
      {"track narrower than a row", 30, 0, 100},
      {"track as wide as the hand", 40, 0, 100},
      {"no track", 0, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = Bare(c.width, c.min, c.max);
    EXPECT_LE(s->GetRange(), 0);
    EXPECT_EQ(s->GetHand()->x(), 0);
    s->SetAmount(70);
    EXPECT_EQ(s->GetHand()->x(), 0);
    // The hand covers the whole track: a press there drags it.
    const plat::Point p = OnTrack(*s, 10);
    Down(p);
    EXPECT_TRUE(s->Dragging());
    MoveTo({p.x + 25, p.y});
    Up({p.x + 25, p.y});
    EXPECT_EQ(changes, std::vector<double>{c.min});
    EXPECT_EQ(changed, std::vector<double>{c.min});
    EXPECT_EQ(s->GetHand()->x(), 0);
    // A quick slide asked for by the owner, on the track's middle.
    plat::PointerEvent e(plat::Event::PointerDown, true);
    const plat::Point mid = OnTrack(*s, c.width / 2);
    e.stageX = mid.x;
    e.stageY = mid.y;
    s->QuickSlide(e);
    EXPECT_EQ(*s->GetAmount(), c.min);
    EXPECT_EQ(changes.back(), c.min);
    EXPECT_EQ(changed.back(), c.min);
    EXPECT_TRUE(s->Dragging());
    s->OnSliderUp(e);
    EXPECT_FALSE(s->Dragging());
    EXPECT_EQ(changed.back(), c.min);
    changes.clear();
    changed.clear();
    layer()->removeChild(s);
  }
  // Bounds that are not finite are refused.
  auto s = Bare(240);
  s->SetMax(std::nan(""));
  s->SetMin(INFINITY);
  EXPECT_EQ(s->GetAmp(), 100);
}

// ---- drags and the stage ----

TEST_F(SliderTest, ReleasingAnywhereEndsTheDragAndTheStageIsHeldUntilThen) {
  auto s = Bare(240);
  ASSERT_EQ(PokeOther(), 2);
  Down(OnTrack(*s, 60));
  const int before = otherEvents;
  EXPECT_EQ(PokeOther(2), 0) << "other nodes hear nothing during the drag";
  MoveTo({520, 320});  // the pointer far off the slider, over the other node
  EXPECT_EQ(otherEvents, before);
  EXPECT_EQ(*s->GetAmount(), 100);
  // Another finger neither moves the hand nor ends the drag.
  stage->injectPointerDown(3, 100, 110, true);
  stage->injectPointerMove(3, 60, 110, true);
  stage->injectPointerUp(3, 60, 110, true);
  EXPECT_TRUE(s->Dragging());
  EXPECT_EQ(*s->GetAmount(), 100);
  Up({10, 400});  // released far away, left of the track
  EXPECT_FALSE(s->Dragging());
  EXPECT_EQ(changed.size(), 2u) << "the press, then the release";
  EXPECT_EQ(changed.back(), 100) << "a release does not move the hand";
  EXPECT_EQ(PokeOther(), 2) << "the release gives the stage back";
}

TEST_F(SliderTest, ASliderLeavingTheStageOrDestroyedMidDragGivesTheStageBack) {
  auto s = Bare(240);
  Down(OnTrack(*s, 60));
  ASSERT_TRUE(s->Dragging());
  std::weak_ptr<Slider> weak = s;
  changes.clear();
  changed.clear();
  layer()->removeChild(s);
  EXPECT_FALSE(s->Dragging()) << "leaving the stage ends the drag";
  EXPECT_EQ(changed, std::vector<double>{20}) << "and says so";
  s.reset();
  EXPECT_TRUE(weak.expired());
  MoveTo({100, 110});
  Up({100, 110});
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(PokeOther(), 2);

  // The owner's node goes, with the slider inside it, while the pointer is down.
  auto holder = plat::Node::Create();
  layer()->addChild(holder);
  auto t = std::make_shared<Slider>("Dat");
  holder->addChild(t);
  t->Scale(200);
  Down(OnTrack(*t, 100));
  ASSERT_TRUE(t->Dragging());
  layer()->removeChild(holder);
  EXPECT_FALSE(t->Dragging());
  EXPECT_EQ(PokeOther(), 2);
  layer()->addChild(holder);
  Down(OnTrack(*t, 100));
  ASSERT_TRUE(t->Dragging());
  weak = t;
  // Taken off with all its siblings and dropped at once.
  holder->removeChildren();
  t.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(PokeOther(), 2);
}

TEST_F(SliderTest, PartsOfASliderThatIsGoneStartNothing) {
  auto s = Bare(240);
  std::shared_ptr<Frame> hand = s->GetHand();
  std::shared_ptr<Frame> track = s->GetTrack();
  layer()->removeChild(s);
  s.reset();
  for (const auto& part : {track, hand}) {
    layer()->addChild(part);  // an owner that kept them shows them alone
    Down(At(*part, 5, 5));
    Up(At(*part, 5, 5));
  }
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(changed.empty());
  EXPECT_EQ(PokeOther(), 2);
}

TEST_F(SliderTest, AListenerMayDropTheSliderWhileItSlides) {
  for (bool onTheHand : {false, true}) {
    SCOPED_TRACE(onTheHand ? "during a drag of the hand" : "at a press on the track");
    auto s = std::make_shared<Slider>("Dat");
    layer()->addChild(s);
    s->Scale(240);
    int heard = 0;
    s->addListener(Slider::ChangeEvent, [&](plat::Event&) {
      ++heard;
      layer()->removeChild(s);
      s.reset();
    });
    const plat::Point p = onTheHand ? At(*s->GetHand(), 10, 10) : At(*s->GetTrackGroup(), 100, 10);
    Down(p);
    MoveTo({p.x + 20, p.y});
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(s, nullptr);
    MoveTo({p.x + 30, p.y});
    Up({p.x + 30, p.y});
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(PokeOther(), 2);
  }
}

// ---- layout ----

TEST_F(SliderTest, TheTrackLiesBetweenTheTitleAndTheValueBox) {
  auto s = std::make_shared<Slider>("Dat");
  layer()->addChild(s);
  s->ChangeTitle("Music");
  s->SetMax(255);
  const int32_t title = s->GetTitle()->GetWidth();
  const int32_t value = s->GetValueBox()->GetWidth();
  EXPECT_EQ(title, s->GetTitleSize());
  EXPECT_EQ(title, s->GetTitle()->GetWidthFor(40));
  EXPECT_EQ(s->GetTitle()->GetHeight(), 40);
  EXPECT_EQ(s->GetValueBox()->GetText(), "255");
  EXPECT_EQ(value, s->GetValueBox()->GetWidthFor(40));
  s->Scale(400);
  EXPECT_EQ(s->GetWidth(), 400);
  EXPECT_EQ(s->GetHeight(), 40);
  EXPECT_EQ(s->GetTrackGroup()->x(), title);
  EXPECT_EQ(s->GetTrack()->GetWidth(), 400 - title - value);
  EXPECT_EQ(s->GetLine()->GetWidth(), 400 - title - value);
  EXPECT_EQ(s->GetLine()->GetOffset(), 19) << "40 / 2.1";
  EXPECT_EQ(s->GetHand()->GetOffset(), 16) << "40 / 2.5";
  EXPECT_EQ(s->GetValueBox()->x(), 400 - value);
  EXPECT_EQ(s->GetTrack()->GetTheme(), "DatSup");
  EXPECT_EQ(s->GetLine()->GetTheme(), "DatDisMedium");
  EXPECT_EQ(s->GetHand()->GetTheme(), "DatDis");

  s->DisableTitle();
  s->Scale(400);
  EXPECT_FALSE(s->GetTitle()->visible());
  EXPECT_EQ(s->GetTrackGroup()->x(), 0);
  EXPECT_EQ(s->GetTrack()->GetWidth(), 400 - value);
  s->DisableValue();
  s->Update();
  EXPECT_EQ(s->GetTrack()->GetWidth(), 400);
  EXPECT_EQ(s->GetHand()->GetWidth(), 40) << "400 / 255 rounds to 2, less than a row";

  s->SetMax(10);
  s->Update();
  EXPECT_EQ(s->GetHand()->GetWidth(), 40);
  s->SetMax(5);
  s->Update();
  EXPECT_EQ(s->GetHand()->GetWidth(), 80) << "one unit of the track";
  s->SetMin(-1);
  s->Update();
  EXPECT_EQ(s->GetHand()->GetWidth(), 67) << "400 / 6 rounded";
}

TEST_F(SliderTest, AlignTitlesGivesEverySliderTheWidestTitle) {
  std::vector<std::shared_ptr<Slider>> sliders;
  for (const char* title : {"Music", "Sound effects", "All"}) {
    auto s = std::make_shared<Slider>("Men");
    layer()->addChild(s);
    s->ChangeTitle(title);
    sliders.push_back(s);
  }
  const int32_t widest = sliders[1]->GetTitleSize();
  ASSERT_GT(widest, sliders[0]->GetTitleSize());
  Slider::AlignTitles(sliders);
  for (const auto& s : sliders) {
    EXPECT_EQ(s->GetTitle()->GetWidth(), widest);
    s->Scale(500);
    EXPECT_EQ(s->GetTrackGroup()->x(), widest);
  }
  sliders[2]->SetTitleSize(77.8);
  EXPECT_EQ(sliders[2]->GetTitle()->GetWidth(), 77);
  EXPECT_EQ(sliders[2]->GetTitle()->GetHeight(), 40);
}

}  // namespace
