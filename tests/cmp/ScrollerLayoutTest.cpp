// The scroller's layout: which bars show and in what order that is decided, thumb lengths,
// positions from pixels and ratios kept across content changes, and the layout protocol (what
// an owner's Scale keeps and what the stage then shows).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "KitFixture.h"
#include "cmp/itf/Scroller.h"

using kittest::Program;
using kittest::RectText;

namespace {

using ScrollerLayout = Program;
constexpr int kIts = 40;

struct Box {
  int w, h;
};

std::shared_ptr<Scroller> Make(const plat::NodeRef& parent) {
  auto s = std::make_shared<Scroller>();
  parent->addChild(s);
  return s;
}

struct Flags {
  bool v, h;
  int cntW, cntH;
};

void ExpectFlags(const Scroller& s, Flags f) {
  EXPECT_EQ(s.GetVActive(), f.v);
  EXPECT_EQ(s.GetHActive(), f.h);
  EXPECT_EQ(s.GetCntW(), f.cntW);
  EXPECT_EQ(s.GetCntH(), f.cntH);
  EXPECT_EQ(s.GetVBar().Group->visible(), f.v);
  EXPECT_EQ(s.GetHBar().Group->visible(), f.h);
}

TEST_F(ScrollerLayout, TheVerticalTestRunsFirstAndEachSeesTheBarsRoomAsItStands) {
  UseMetrics(kIts);
  struct Case {
    const char* what;
    Box content;
    Scroller::Layout layout;
    Flags first;   // after the first Scale of a new scroller
    Flags second;  // after one more Update
  } cases[] = {
      {"the new vertical bar takes the column the horizontal test then misses",
       {190, 300}, Scroller::Layout::H, {true, true, 160, 100}, {true, true, 160, 100}},
      {"in the bottom row the vertical test sees the row of the last layout",
       {300, 90}, Scroller::Layout::V, {false, true, 200, 60}, {true, true, 200, 60}},
      {"narrower than the column's room", {150, 300}, Scroller::Layout::H,
       {true, false, 160, 100}, {true, false, 160, 100}},
      {"as tall as the box: no bar", {100, 100}, Scroller::Layout::H,
       {false, false, 200, 100}, {false, false, 200, 100}},
      {"one pixel wider than the box", {201, 90}, Scroller::Layout::V,
       {false, true, 200, 60}, {true, true, 200, 60}},
      {"no content", {0, 0}, Scroller::Layout::H, {false, false, 200, 100},
       {false, false, 200, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = Make(layer());
    s->SetContentW(c.content.w);  // before the first Scale: nothing is laid out yet
    s->SetContentH(c.content.h);
    EXPECT_EQ(s->GetLayout(), Scroller::Layout::None);
    s->Scale(200, 100);
    EXPECT_EQ(s->GetLayout(), c.layout);
    ExpectFlags(*s, c.first);
    s->Update();
    ExpectFlags(*s, c.second);
    layer()->removeChild(s);
  }
}

TEST_F(ScrollerLayout, TheVerticalThumbIsNeverShorterThanTwoRowsTheHorizontalHasNoMinimum) {
  UseMetrics(kIts);
  struct Case {
    Box box, content;
    int vTrack, vThumb, hTrack, hThumb;
  } cases[] = {
      {{200, 300}, {0, 301}, 300, 299, 0, 0},
      {{200, 300}, {0, 400}, 300, 225, 0, 0},
      {{200, 300}, {0, 1000}, 300, 90, 0, 0},
      {{200, 300}, {0, 1200}, 300, 80, 0, 0},   // 75 by proportion
      {{200, 300}, {0, 10000}, 300, 80, 0, 0},  // 9 by proportion
      {{300, 200}, {10000, 0}, 0, 80, 300, 9},  // a hidden vertical bar keeps its minimum
      // Both in the column: the vertical track gets half the height, the horizontal the rest.
      {{200, 301}, {10000, 20000}, 150, 80, 151, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "content " << c.content.w << " x " << c.content.h);
    auto s = Make(layer());
    s->Scale(c.box.w, c.box.h);
    s->SetContentW(c.content.w);
    s->SetContentH(c.content.h);
    EXPECT_EQ(s->GetVBar().TrackLength, c.vTrack);
    EXPECT_EQ(s->GetVBar().ThumbLength, c.vThumb);
    EXPECT_EQ(s->GetHBar().TrackLength, c.hTrack);
    EXPECT_EQ(s->GetHBar().ThumbLength, c.hThumb);
    if (s->GetLayout() == Scroller::Layout::H) {
      EXPECT_EQ(s->GetVBar().Thumb->GetHeight(), c.vThumb) << "the column's thumbs run down";
    }
    layer()->removeChild(s);
  }
}

TEST_F(ScrollerLayout, APixelPositionBecomesARatioOfTheRoomAndComesBackWhole) {
  UseMetrics(kIts);
  struct Case {
    int contentH;
    double pos;
    double ratio;
    int cntY;
  } cases[] = {
      {400, -50, 0, 0},   {400, 0, 0, 0},        {400, 150, 0.5, -150},
      {400, 300, 1, -300}, {400, 400, 1, -300},  // clamped to the room
      {122, 15, 15.0 / 22, -15},  // 15 / 22 x 22 is 14.999999999999998 in doubles
      {400, 12.9, 12.0 / 300, -12},  // positions are whole pixels
      {100, 50, 0, 0},     // no room: the start
      {50, -1, 0, 0},      // content smaller than the box: the start before it...
      {50, 0, 1, 0},       // ...and the end otherwise, with the content still at the top
      {400, std::numeric_limits<double>::quiet_NaN(), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "content " << c.contentH << ", position " << c.pos);
    auto s = Make(layer());
    s->Scale(200, 100);
    s->SetContentH(c.contentH);
    s->SetVPosition(c.pos);
    EXPECT_DOUBLE_EQ(s->GetVPosRatio(), c.ratio);
    EXPECT_EQ(s->GetVCntY(), c.cntY);
    EXPECT_EQ(s->GetCnt()->y(), s->GetVActive() ? c.cntY : 0);
    layer()->removeChild(s);
  }
}

TEST_F(ScrollerLayout, TheRatioIsKeptWhenTheContentChangesSoTheEndStaysTheEnd) {
  UseMetrics(kIts);
  auto s = Make(layer());
  s->Scale(200, 100);
  s->SetContentH(400);
  s->MoveToBottom();
  EXPECT_EQ(s->GetVPosRatio(), 1);
  EXPECT_EQ(s->GetVCntY(), -300);
  s->SetContentH(1000);
  EXPECT_EQ(s->GetVCntY(), -900) << "scrolled to the end, the view stays at the end";
  EXPECT_EQ(s->GetVBar().ThumbPosition, 100 - 80);
  EXPECT_EQ(s->GetCnt()->y(), -900);

  s->SetVPosRatio(0.5);
  EXPECT_EQ(s->GetVCntY(), -450);
  s->SetContentH(400);
  EXPECT_EQ(s->GetVCntY(), -150) << "the middle stays the middle";
  s->SetContentH(60);
  EXPECT_EQ(s->GetVCntY(), 0);
  EXPECT_FALSE(s->GetVActive());
  EXPECT_EQ(s->GetVPosRatio(), 0.5) << "the ratio itself survives a content that fits";

  for (double r : {-3.0, 7.0, std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::infinity()}) {
    s->SetVPosRatio(r);
    s->SetHRatio(r);
    EXPECT_GE(s->GetVPosRatio(), 0);
    EXPECT_LE(s->GetVPosRatio(), 1);
    EXPECT_GE(s->GetHPosRatio(), 0);
    EXPECT_LE(s->GetHPosRatio(), 1);
  }
}

TEST_F(ScrollerLayout, MoveToVisibleScrollsTheLeastNeededAndResetStartsOver) {
  UseMetrics(kIts);
  auto s = Make(layer());
  s->Scale(200, 100);
  s->SetContentH(1000);
  s->SetVPosition(200);
  s->MoveToVisible(250, 20);  // 230..270 lies inside 200..300
  EXPECT_EQ(s->GetVCntY(), -200);
  s->MoveToVisible(400, 20);  // below: its bottom edge meets the view's bottom
  EXPECT_EQ(s->GetVCntY(), -(420 - 100));
  s->MoveToVisible(100, 10);  // above: its top edge meets the view's top
  EXPECT_EQ(s->GetVCntY(), -90);

  s->SetContentW(5000);
  s->SetHPosition(300);
  EXPECT_LT(s->GetVCntX(), 0);
  s->Reset();
  EXPECT_EQ(s->GetContentH(), 0);
  EXPECT_EQ(s->GetContentW(), 0);
  EXPECT_EQ(s->GetVPosRatio(), 0);
  EXPECT_EQ(s->GetHPosRatio(), 0);
  EXPECT_FALSE(s->GetVActive());
  EXPECT_FALSE(s->GetHActive());
  s->SetContentH(600);
  EXPECT_EQ(s->GetVCntY(), 0) << "new content shows from its top";
  EXPECT_EQ(s->GetCnt()->y(), 0);

  s->SetCntY(25);
  EXPECT_EQ(s->GetVCntY(), 0) << "an offset above 0 counts as 0";
  s->SetCntY(-33.7);
  EXPECT_EQ(s->GetVCntY(), -33);
  s->Update();
  EXPECT_EQ(s->GetVCntY(), 0) << "the next layout computes it again";
}

TEST_F(ScrollerLayout, OwnersSettingPositionsGetNoEvents) {
  UseMetrics(kIts);
  auto s = Make(layer());
  int events = 0;
  s->addListener(Scroller::MoveEvent, [&](plat::Event&) { ++events; });
  s->addListener(Scroller::ScrollEvent, [&](plat::Event&) { ++events; });
  s->Scale(200, 100);
  s->SetContentH(1000);
  s->SetVPosition(300);
  s->MoveToVisible(900, 10);
  s->SetVPosRatio(0.2);
  s->MoveToBottom();
  EXPECT_EQ(events, 0);
}

// --- the layout protocol, on the stage ---

// Where the stage shows `rgb`.
plat::Rect Where(const plat::Pixels& p, uint32_t rgb) {
  int x0 = p.width(), y0 = p.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x)
      if ((p.at(x, y) & 0xFFFFFF) == rgb) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 < 0) return {};
  return {double(x0), double(y0), double(x1 - x0 + 1), double(y1 - y0 + 1)};
}

plat::NodeRef Block(double w, double h, uint32_t rgb) {
  auto n = plat::Node::Create();
  n->pen().fill(rgb, 1);
  n->pen().rect(0, 0, w, h);
  n->pen().endFill();
  return n;
}

TEST_F(ScrollerLayout, ScaleKeepsTheOwnersSizeAndShowsTheContentOnlyInsideTheView) {
  constexpr uint32_t kContent = 0xFF0000;
  struct Room {
    int its;
    double w, h;
  } rooms[] = {{25, 151.5, 120.9}, {40, 240, 180}, {61, 320.7, 250.2}};
  auto parent = plat::Node::Create();
  layer()->addChild(parent);
  parent->setPosition(30, 20);
  for (const Room& r : rooms) {
    SCOPED_TRACE(testing::Message() << "ITS " << r.its);
    UseMetrics(r.its);
    const int w = int(r.w), h = int(r.h);
    auto s = Make(parent);
    s->Move(7.8, 5.2);
    s->Scale(r.w, r.h);
    EXPECT_EQ(s->GetWidth(), w);
    EXPECT_EQ(s->GetHeight(), h);
    EXPECT_EQ(s->GetBarSize(), r.its);

    // Content wider and taller than any view, scrolled a little: only the view shows it.
    s->GetCnt()->addChild(Block(2000, 2000, kContent));
    s->SetContentH(2000);
    EXPECT_EQ(s->GetCntW(), w - r.its);
    s->SetVPosition(33);
    EXPECT_EQ(RectText(Where(Shot(), kContent)), RectText({37, 25, double(w - r.its), double(h)}));
    s->Update();
    EXPECT_EQ(s->GetWidth(), w) << "Update keeps the size";
    EXPECT_EQ(s->GetVCntY(), -33);

    // The bar stands in the column on the right, one row wide, as tall as the view, with its
    // thumb's line inset inside the touch area.
    const auto& bar = s->GetVBar();
    EXPECT_EQ(RectText(bar.Group->bounds(nullptr)),
              RectText({37.0 + w - r.its, 25, double(r.its), double(h)}));
    const int inset = int(r.its / 2.2);
    const plat::Rect thumb = bar.Thumb->bounds(nullptr);
    EXPECT_EQ(thumb.w, r.its);
    EXPECT_EQ(thumb.y, 25 + bar.ThumbPosition);
    const plat::Pixels shot = Shot();
    const int lineX = 37 + w - r.its + r.its / 2, lineY = 25 + bar.ThumbPosition + inset;
    EXPECT_NE(Rgb(shot, lineX, lineY), Rgb(shot, lineX, lineY - 1))
        << "the thumb's line starts where its inset ends";

    // A box without area draws nothing, content included.
    s->Scale(0, r.h);
    EXPECT_EQ(s->GetWidth(), 0);
    EXPECT_TRUE(Where(Shot(), kContent).empty());
    EXPECT_FALSE(bar.Group->visible());
    parent->removeChild(s);
  }
}

TEST_F(ScrollerLayout, DrawBoundsFillsTheBoxBlackAtAFifth) {
  UseMetrics(kIts);
  auto under = Block(300, 300, 0xFFFFFF);
  layer()->addChild(under);
  auto s = Make(layer());
  s->Move(10, 10);
  KE::DAT.set("DrawBounds", true);
  s->Scale(100, 60);
  KE::DAT.set("DrawBounds", false);
  const plat::Pixels shot = Shot();
  EXPECT_NEAR(int(Rgb(shot, 50, 40) & 0xFF), 204, 1) << "white under 20 % black";
  EXPECT_EQ(Rgb(shot, 5, 5), 0xFFFFFFu);
  EXPECT_EQ(Rgb(shot, 110, 70), 0xFFFFFFu);
  s->Update();
  EXPECT_EQ(Rgb(Shot(), 50, 40), 0xFFFFFFu) << "gone with the setting";
}

}  // namespace
