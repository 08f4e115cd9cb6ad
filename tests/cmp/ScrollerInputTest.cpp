// The scroller under the stage's real input path: pointer presses, moves and releases and wheel
// turns injected into the stage, as SDL delivers them. A drag holds the whole stage and gives it
// back at the release, and also when the scroller leaves the stage or dies in the middle of it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KitFixture.h"
#include "cmp/itf/Scroller.h"

using kittest::Program;

namespace {

constexpr int kIts = 40;

// A scroller of 200 x 300 at (100, 50) on the stage over content 1200 high: a track of 300, a
// thumb of 80 (75 by proportion), so 220 pixels of thumb room for 900 of content.
class ScrollerInput : public Program {
 protected:
  void SetUp() override {
    Program::SetUp();
    UseMetrics(kIts);
    // Another node beside it, to see whether pointer events still reach the rest of the stage.
    other = plat::Node::Create();
    other->pen().fill(0x202020, 1);
    other->pen().rect(0, 0, 60, 60);
    other->pen().endFill();
    other->setPosition(400, 50);
    layer()->addChild(other);
    for (const char* type : {plat::Event::PointerDown, plat::Event::PointerMove,
                             plat::Event::PointerUp, plat::Event::Wheel}) {
      other->addListener(type, [this](plat::Event&) { ++otherEvents; });
    }
    scroller = MakeScroller(200, 300, 0, 1200);
  }

  std::shared_ptr<Scroller> MakeScroller(int w, int h, int contentW, int contentH) {
    auto s = std::make_shared<Scroller>();
    layer()->addChild(s);
    s->Move(100, 50);
    s->Scale(w, h);
    s->SetContentW(contentW);
    s->SetContentH(contentH);
    s->addListener(Scroller::MoveEvent, [this](plat::Event&) { ++moves; });
    s->addListener(Scroller::ScrollEvent, [this](plat::Event&) { ++scrolls; });
    return s;
  }

  // The stage point of a point of the vertical bar's group.
  plat::Point OnBar(const Scroller& s, double x, double y, bool vertical = true) {
    const auto& bar = vertical ? s.GetVBar() : s.GetHBar();
    return bar.Group->localToGlobal({x, y});
  }
  void Down(plat::Point p) { stage->injectPointerDown(0, p.x, p.y); }
  void MoveTo(plat::Point p) { stage->injectPointerMove(0, p.x, p.y); }
  void Up(plat::Point p) { stage->injectPointerUp(0, p.x, p.y); }
  void Wheel(double x, double y, double delta) { stage->injectWheel(x, y, delta); }
  // A press and release on the other node by the mouse (0) or a finger: counts 2 when the
  // stage reaches it.
  int PokeOther(int pointId = 0) {
    const int before = otherEvents;
    stage->injectPointerDown(pointId, 420, 70, pointId != 0);
    stage->injectPointerUp(pointId, 420, 70, pointId != 0);
    return otherEvents - before;
  }

  plat::NodeRef other;
  int otherEvents = 0;
  int moves = 0;
  int scrolls = 0;
  std::shared_ptr<Scroller> scroller;
};

TEST_F(ScrollerInput, ADragMovesTheThumbByExactlyThePointersTravelWithinTheTrack) {
  const auto& bar = scroller->GetVBar();
  ASSERT_EQ(bar.TrackLength, 300);
  ASSERT_EQ(bar.ThumbLength, 80);
  const plat::Point press = OnBar(*scroller, 20, 30);
  Down(press);
  EXPECT_TRUE(scroller->Dragging());
  struct Step {
    double travel;  // along the strip since the press
    int thumb;
  } steps[] = {
      {55, 55},   {15, 15},   {29, 29},   {56, 56},  // 15 / 220 x 220 is below 15 in doubles
      {0.4, 0},   {0.5, 1},   {219, 219}, {220, 220},
      {500, 220},  // beyond the end: at the end
      {-10, 0},    // before the start: at the start
  };
  int expectedMoves = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.travel);
    MoveTo({press.x + 13, press.y + s.travel});  // travel across the strip does not count
    EXPECT_EQ(bar.ThumbPosition, s.thumb);
    EXPECT_EQ(scroller->GetVCntY(), -int(std::floor(900.0 * s.thumb / 220 + 1e-9)));
    EXPECT_EQ(moves, ++expectedMoves) << "OnMove after each drag step";
  }
  MoveTo({press.x, press.y + 110});
  Up({press.x + 3, press.y + 110});
  EXPECT_FALSE(scroller->Dragging());
  EXPECT_EQ(bar.ThumbPosition, 110) << "a release away from the press is no tap";
  EXPECT_DOUBLE_EQ(scroller->GetVPosRatio(), 0.5);
  EXPECT_EQ(scroller->GetVCntY(), -450);
  EXPECT_EQ(scrolls, 0);
}

TEST_F(ScrollerInput, DuringADragNoOtherNodeReceivesPointerEventsAndAfterwardsTheyDo) {
  ASSERT_EQ(PokeOther(), 2);
  const plat::Point press = OnBar(*scroller, 20, 10);
  Down(press);
  const int before = otherEvents;
  EXPECT_EQ(PokeOther(1), 0) << "a finger's press and release are held";
  stage->injectPointerDown(2, 420, 70, true);
  stage->injectPointerMove(2, 430, 80, true);
  stage->injectPointerUp(2, 430, 80, true);
  Wheel(420, 70, 1);
  MoveTo({420, 70});  // the dragging pointer itself over the other node
  EXPECT_EQ(otherEvents, before);
  EXPECT_EQ(moves, 1) << "the other pointers moved nothing";
  EXPECT_EQ(scrolls, 0);
  const int thumb = scroller->GetVBar().ThumbPosition;
  EXPECT_EQ(thumb, 10);
  Up({420, 70});
  EXPECT_EQ(scroller->GetVBar().ThumbPosition, thumb);
  EXPECT_EQ(PokeOther(), 2) << "the release gives the stage back";
  EXPECT_EQ(PokeOther(1), 2);
}

TEST_F(ScrollerInput, ATapOnTheTrackCentresTheThumbOnTheTapPoint) {
  const auto& bar = scroller->GetVBar();
  struct Case {
    double y;  // along the track, in the bar group's coordinates
    int thumb;
  } cases[] = {
      {200.6, 160},  // 200.6 - 40 cut
      {250, 210},
      {295, 220},    // near the end: at the end
      {10, 0},       // near the start: at the start
      {60, 20},      // on the thumb itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    const int before = moves;
    const plat::Point p = OnBar(*scroller, 20, c.y);
    Down(p);
    Up(p);
    EXPECT_EQ(bar.ThumbPosition, c.thumb);
    EXPECT_DOUBLE_EQ(scroller->GetVPosRatio(), c.thumb / 220.0);
    EXPECT_EQ(moves, before + 1) << "one OnMove for the tap";
  }
  // Within the same whole pixel it is still a tap.
  const plat::Point p = OnBar(*scroller, 20.2, 150.1);
  Down(p);
  Up({p.x + 0.5, p.y + 0.7});
  EXPECT_EQ(bar.ThumbPosition, 110);
}

TEST_F(ScrollerInput, TheWheelMovesAQuarterOfTheViewPerStepInsideTheBoxOnly) {
  Wheel(150, 100, -1);  // towards the user: down
  EXPECT_EQ(scroller->GetVCntY(), -75);
  EXPECT_EQ(scrolls, 1);
  Wheel(150, 100, -2.5);
  EXPECT_EQ(scroller->GetVCntY(), -150) << "one step per turn, whatever its size";
  for (int i = 0; i < 20; ++i) Wheel(150, 100, -1);
  EXPECT_EQ(scroller->GetVCntY(), -900) << "stops at the end";
  EXPECT_EQ(scroller->GetVPosRatio(), 1);
  Wheel(150, 100, 1);
  EXPECT_EQ(scroller->GetVCntY(), -825);
  for (int i = 0; i < 20; ++i) Wheel(150, 100, 1);
  EXPECT_EQ(scroller->GetVCntY(), 0) << "stops at the start";
  const int before = scrolls;
  Wheel(90, 100, -1);   // left of the box
  Wheel(150, 351, -1);  // below it
  EXPECT_EQ(scroller->GetVCntY(), 0);
  EXPECT_EQ(scrolls, before);
  Wheel(299, 349, -1);  // its last pixel
  EXPECT_EQ(scroller->GetVCntY(), -75);
  EXPECT_EQ(moves, 0);
}

TEST_F(ScrollerInput, AfterThePressOnTheHorizontalBarTheWheelScrollsSideways) {
  layer()->removeChild(scroller);
  // Wider than tall: both bars lie in the bottom row (the vertical one first, half of it).
  auto wide = MakeScroller(300, 200, 1200, 400);
  wide->Update();  // the vertical test sees the row the horizontal bar took
  ASSERT_EQ(wide->GetLayout(), Scroller::Layout::V);
  ASSERT_TRUE(wide->GetVActive());
  ASSERT_TRUE(wide->GetHActive());
  const auto& hbar = wide->GetHBar();
  ASSERT_EQ(hbar.TrackLength, 150);
  const plat::Point p = OnBar(*wide, 75, 20, false);
  Down(p);
  Up(p);  // a tap on the horizontal track: along x in this layout
  EXPECT_EQ(hbar.ThumbPosition, int(75 - hbar.ThumbLength / 2.0));
  const int x = wide->GetVCntX();
  Wheel(150, 100, -1);
  EXPECT_EQ(wide->GetVCntX(), x - 75) << "a quarter of the visible width";
  EXPECT_EQ(wide->GetVCntY(), 0);

  // A press on the vertical bar makes it the current one again; in this layout it runs along x.
  const auto& vbar = wide->GetVBar();
  const plat::Point v = OnBar(*wide, 10, 20);
  Down(v);
  MoveTo({v.x + 30, v.y + 50});
  Up({v.x + 30, v.y + 50});
  EXPECT_EQ(vbar.ThumbPosition, std::min(30, vbar.TrackLength - vbar.ThumbLength));
  const int y = wide->GetVCntY();
  Wheel(150, 50, 1);
  EXPECT_EQ(wide->GetVCntY(), std::min(0, y + 40)) << "a quarter of the visible height, 160";
}

TEST_F(ScrollerInput, AScrollerDestroyedMidDragGivesTheStageBack) {
  Down(OnBar(*scroller, 20, 10));
  ASSERT_EQ(PokeOther(1), 0);
  layer()->removeChild(scroller);
  scroller.reset();
  MoveTo({200, 200});
  Up({200, 200});
  EXPECT_EQ(PokeOther(), 2);
  EXPECT_EQ(moves, 0);
}

TEST_F(ScrollerInput, AScrollerTakenOffTheStageMidDragGivesTheStageBackAndIgnoresThePointer) {
  Down(OnBar(*scroller, 20, 10));
  layer()->removeChild(scroller);
  EXPECT_FALSE(scroller->Dragging());
  MoveTo({200, 200});
  Up({200, 200});
  EXPECT_EQ(scroller->GetVBar().ThumbPosition, 0);
  EXPECT_EQ(moves, 0);
  EXPECT_EQ(PokeOther(), 2);
  layer()->addChild(scroller);
  const plat::Point p = OnBar(*scroller, 20, 10);
  Down(p);
  MoveTo({p.x, p.y + 40});
  Up({p.x, p.y + 40});
  EXPECT_EQ(scroller->GetVBar().ThumbPosition, 40) << "back on the stage it drags again";
}

TEST_F(ScrollerInput, AnOwnerMayDropTheScrollerFromItsOwnMoveEvent) {
  scroller->addListener(Scroller::MoveEvent, [this](plat::Event&) {
    layer()->removeChild(scroller);
    scroller.reset();
  });
  const plat::Point p = OnBar(*scroller, 20, 10);
  Down(p);
  MoveTo({p.x, p.y + 40});
  EXPECT_FALSE(scroller);
  MoveTo({p.x, p.y + 80});
  Up({p.x, p.y + 80});
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(PokeOther(), 2);
}

// Degenerate boxes and contents: every event still reports whole offsets and ratios in 0..1.
TEST_F(ScrollerInput, NoNotANumberReachesAListenerWhenTheContentOrTheViewIsEmpty) {
  layer()->removeChild(scroller);
  struct Case {
    int w, h, contentW, contentH;
  } cases[] = {
      {200, 300, 0, 0},
      {30, 300, 0, 1000},   // narrower than a bar: the horizontal bar shows for no content
      {300, 30, 1000, 0},   // lower than a bar: the vertical bar shows for no content
      {40, 40, 40, 40},
      {1, 1, 5000, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", content " << c.contentW
                                    << " x " << c.contentH);
    auto s = MakeScroller(c.w, c.h, c.contentW, c.contentH);
    s->Update();
    int checked = 0;
    auto check = [&](plat::Event&) {
      ++checked;
      for (double r : {s->GetVPosRatio(), s->GetHPosRatio()}) {
        EXPECT_TRUE(r >= 0 && r <= 1) << r;
      }
      for (const Scroller::Bar* bar : {&s->GetVBar(), &s->GetHBar()}) {
        EXPECT_GE(bar->ThumbLength, 0);
        EXPECT_TRUE(std::isfinite(bar->Thumb->x()) && std::isfinite(bar->Thumb->y()));
      }
      EXPECT_LE(s->GetVCntY(), 0);
      EXPECT_LE(s->GetVCntX(), 0);
    };
    s->addListener(Scroller::MoveEvent, check);
    s->addListener(Scroller::ScrollEvent, check);
    Wheel(100, 50, -1);
    Wheel(100, 50, 1);
    for (const Scroller::Bar* bar : {&s->GetVBar(), &s->GetHBar()}) {
      if (!bar->Group->visible()) continue;
      const plat::Rect r = bar->Track->bounds(nullptr);
      const plat::Point mid{r.x + r.w / 2, r.y + r.h / 2};
      Down(mid);
      MoveTo({mid.x + 7, mid.y + 7});
      Up({mid.x + 7, mid.y + 7});
      Down(mid);
      Up(mid);
    }
    EXPECT_GE(checked, 2);
    layer()->removeChild(s);
  }
}

}  // namespace
