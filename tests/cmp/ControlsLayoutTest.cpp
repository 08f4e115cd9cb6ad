// The layout protocol for the controls: the owner places each in a parent and scales it at three
// interface sizes; the control keeps that size (one-dimensional ones report their height), Update
// lays it out again unchanged, and what it draws stays inside the box it reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "ControlsFixture.h"
#include "cmp/Kit.h"
#include "cmp/cps/IconBar.h"
#include "cmp/itf/Button.h"
#include "cmp/itf/Icon.h"
#include "cmp/itf/Slider.h"

using kittest::ControlsProgram;
using kittest::RectText;

namespace {

using ControlsLayout = ControlsProgram;

// Where the stage shows something other than its black background.
plat::Rect Painted(const plat::Pixels& p) {
  int x0 = p.width(), y0 = p.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < p.height(); ++y) {
    for (int x = 0; x < p.width(); ++x) {
      if (p.at(x, y) & 0xFFFFFF) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    }
  }
  if (x1 < 0) return {};
  return {double(x0), double(y0), double(x1 - x0 + 1), double(y1 - y0 + 1)};
}

struct Room {
  double w, h;
};
// Three interface sizes, each with the room its owner grants.
const std::pair<int, Room> kSizes[] = {{25, {101.5, 60.9}}, {40, {160.3, 90}}, {61, {244.7, 150.2}}};

class Placed : public ControlsLayout {
 protected:
  void SetUp() override {
    ControlsLayout::SetUp();
    parent = plat::Node::Create();
    layer()->addChild(parent);
    parent->setPosition(30, 20);
  }
  // The box a control at (x, y) in the parent reports, on the stage.
  static plat::Rect Box(double x, double y, const Widget& w) {
    return {30 + x, 20 + y, double(w.GetWidth()), double(w.GetHeight())};
  }
  plat::NodeRef parent;
};

TEST_F(Placed, IconsFillTheirBox) {
  for (auto [its, room] : kSizes) {
    SCOPED_TRACE(testing::Message() << "ITS " << its);
    UseAllMetrics(its);
    auto icon = std::make_shared<Icon>("Men", std::string("Search"));
    parent->addChild(icon);
    icon->Move(its / 2.0, 3.7);
    icon->Scale(room.w, room.h);
    EXPECT_EQ(icon->GetWidth(), int(room.w));
    EXPECT_EQ(icon->GetHeight(), int(room.h));
    icon->Update();
    EXPECT_EQ(icon->GetWidth(), int(room.w));
    EXPECT_EQ(RectText(Painted(Shot())), RectText(Box(its / 2, 3, *icon)));
    parent->removeChild(icon);
  }
}

TEST_F(Placed, IconBarsReportTheHeightTheyNeedAndDrawWithinIt) {
  for (auto [its, room] : kSizes) {
    SCOPED_TRACE(testing::Message() << "ITS " << its);
    UseAllMetrics(its);
    const int sps = kit::SPS();
    auto bar = std::make_shared<IconBar>("Men", IconBar::Layout::H);
    parent->addChild(bar);
    for (const char* name : {"Back", "Check", "Copy", "Plus", "Search"}) {
      bar->AddIcon(std::string(name));
    }
    bar->Move(0, 0);
    // Room for a little less than two and a half cells: 3 lines of 2, 2 and 1.
    const double length = (its + sps) * 2.5 - sps;
    const int32_t h = bar->Scale(length);
    EXPECT_EQ(h, 3 * its + 2 * sps);
    EXPECT_EQ(bar->GetWidth(), int(length));
    EXPECT_EQ(bar->GetHeight(), h);
    bar->Update();
    EXPECT_EQ(bar->GetHeight(), h);
    EXPECT_EQ(RectText(Painted(Shot())), RectText(Box(0, 0, *bar)));

    bar->ChangeLayout(IconBar::Layout::V);
    EXPECT_EQ(bar->Scale(room.h), int(room.h)) << "an upright bar reports its length";
    const int lines = int(std::ceil((5.0 * (its + sps) - sps) / int(room.h)));
    EXPECT_EQ(bar->GetWidth(), lines * (its + sps) - sps);
    EXPECT_EQ(RectText(Painted(Shot())), RectText(Box(0, 0, *bar)));
    parent->removeChild(bar);
  }
}

TEST_F(Placed, ButtonsReportTheHeightTheyNeedAndDrawWithinIt) {
  for (auto [its, room] : kSizes) {
    SCOPED_TRACE(testing::Message() << "ITS " << its);
    UseAllMetrics(its);
    auto b = std::make_shared<Button>(nullptr, std::vector<std::string>{"Ok", "Cancel"});
    parent->addChild(b);
    b->Move(5.9, 7);
    const int32_t h = b->Scale(room.w * 2);
    EXPECT_EQ(b->GetWidth(), int(room.w * 2));
    EXPECT_EQ(b->GetHeight(), h);
    EXPECT_EQ(h, its + kit::SPS()) << "both on one line, under the top line";
    b->Update();
    EXPECT_EQ(b->GetHeight(), h);
    EXPECT_EQ(RectText(Painted(Shot())), RectText(Box(5, 7, *b)));
    parent->removeChild(b);
  }
}

TEST_F(Placed, SlidersAreOneRowHighAcrossTheWidthGiven) {
  for (auto [its, room] : kSizes) {
    SCOPED_TRACE(testing::Message() << "ITS " << its);
    UseAllMetrics(its);
    auto s = std::make_shared<Slider>("Dat");
    parent->addChild(s);
    s->ChangeTitle("Music");
    s->SetMax(100);
    s->SetAmount(40);
    s->Move(0, room.h);
    s->Scale(room.w * 2.4);
    EXPECT_EQ(s->GetWidth(), int(room.w * 2.4));
    EXPECT_EQ(s->GetHeight(), its);
    s->Update();
    EXPECT_EQ(s->GetWidth(), int(room.w * 2.4));
    EXPECT_EQ(RectText(Painted(Shot())), RectText(Box(0, int(room.h), *s)));
    parent->removeChild(s);
  }
}

}  // namespace
