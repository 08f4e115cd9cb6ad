// A picture of the controls in their states at two interface sizes, over the game's default
// background, saved as test-output/cmp/controls-its<N>.png under the build folder for a person
// to look at:
//   row 1  icons: choice selected and not, menu selected and not, disabled, without theme,
//          small, turned
//   row 2  icon bars: a button bar wrapped into lines, the same upright, a plain bar, a bar in a
//          framed scheme with a disabled and a hidden icon
//   row 3  buttons: labels packed into lines, one line with a marked label, a long label that
//          wraps, the menu theme
//   row 4  sliders: with title and value at the start, the middle and the end, without title,
//          without value box, the menu theme
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "cmp/Kit.h"
#include "cmp/cps/IconBar.h"
#include "cmp/itf/Button.h"
#include "cmp/itf/Icon.h"
#include "cmp/itf/Slider.h"

using kittest::ControlsProgram;
using kittest::ItsName;

namespace {

class ControlsGallery : public ControlsProgram, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    StartProgram(1200, 900);
    UseAllMetrics(GetParam());
    background = plat::Node::Create();
    im().GetBckCnt()->addChild(background);
    im().DrawBackground(*background, stage->width(), stage->height());
    root = plat::Node::Create();
    layer()->addChild(root);
    x = y = kit::ITS() / 3.0;
  }
  // The next control's place in the current row, and the row's height so far.
  plat::Point Next(double w, double h) {
    const double gap = kit::ITS() / 3.0;
    if (x + w > stage->width() - gap) NewRow();
    const plat::Point p{x, y};
    x += w + gap;
    rowH = std::max(rowH, h);
    return p;
  }
  void NewRow() {
    const double gap = kit::ITS() / 3.0;
    x = gap;
    y += rowH + gap;
    rowH = 0;
  }
  template <typename W>
  void Put(const std::shared_ptr<W>& w, double width, double height) {
    root->addChild(w);
    const plat::Point p = Next(width, height);
    w->Move(p.x, p.y);
  }

  plat::NodeRef background, root;
  double x = 0, y = 0, rowH = 0;
};

TEST_P(ControlsGallery, ControlsInTheirStates) {
  const int its = GetParam();
  const int sps = kit::SPS();
  const double cell = its * 1.5;

  // Row 1: icons.
  struct IconState {
    const char* theme;
    const char* icon;
    bool small, menu, selected, disabled;
    double rotation;
  } icons[] = {
      {"Men", "Check", false, false, true, false, 0},  {"Men", "Check", false, false, false, false, 0},
      {"Men", "Search", false, true, true, false, 0},  {"Men", "Search", false, true, false, false, 0},
      {"Men", "Play", false, false, true, true, 0},    {"", "Play", false, false, true, false, 0},
      {"Dat", "Plus", true, false, true, false, 0},    {"Dat", "Back", false, false, true, false, 90},
      {"Int", "Options", false, true, true, false, 0},
  };
  for (const IconState& st : icons) {
    auto icon = std::make_shared<Icon>(st.theme, std::string(st.icon), st.small, st.rotation);
    if (st.menu) icon->SetAsmenu();
    icon->Select(st.selected);
    icon->Disable(st.disabled);
    Put(icon, cell, cell);
    icon->Scale(cell, cell);
  }
  NewRow();

  // Row 2: icon bars.
  const char* names[] = {"Back", "Check", "Copy", "Plus", "Search"};
  auto wrapped = std::make_shared<IconBar>("Men", IconBar::Layout::H);
  for (const char* n : names) wrapped->AddIcon(std::string(n));
  const double barLength = (its + sps) * 2.5 - sps;
  const int32_t wrappedH = wrapped->Scale(barLength);
  Put(wrapped, barLength, wrappedH);

  auto upright = std::make_shared<IconBar>("Dat", IconBar::Layout::V);
  for (const char* n : names) upright->AddIcon(std::string(n));
  upright->Scale(wrappedH);
  Put(upright, upright->GetWidth(), wrappedH);

  auto plain = std::make_shared<IconBar>("Int", IconBar::Layout::H, nullptr, false);
  for (const char* n : names) plain->AddIcon(std::string(n));
  plain->Scale(plain->GetMinSize());
  Put(plain, plain->GetWidth(), its);

  auto framed = std::make_shared<IconBar>("Men", IconBar::Layout::H);
  for (const char* n : names) framed->AddIcon(std::string(n));
  framed->GetSepSch()->SetSeperators(true, true, true, true);
  framed->GetIcon("Copy")->Disable(true);
  framed->HideIcon("Plus", true);
  framed->Scale(framed->GetMinSize());
  Put(framed, framed->GetWidth(), framed->GetHeight());
  NewRow();

  // Row 3: buttons.
  const double buttonW = its * 6.5;
  auto packed = std::make_shared<Button>(
      nullptr, std::vector<std::string>{"Yes", "No", "Later", "Never", "Maybe"});
  packed->Scale(buttonW);
  Put(packed, buttonW, packed->GetHeight());

  auto line = std::make_shared<Button>(nullptr, std::vector<std::string>{"Ok", "Cancel", "Help"});
  line->SetMultiline(false);
  line->EnableSelect();
  line->Scale(buttonW);
  line->SelectByRef("Cancel");
  Put(line, buttonW, line->GetHeight());

  auto wrapping = std::make_shared<Button>(
      nullptr, std::vector<std::string>{"Done", "A label long enough to wrap", "Back"});
  wrapping->Scale(buttonW);
  Put(wrapping, buttonW, wrapping->GetHeight());

  auto menu = std::make_shared<Button>(
      nullptr, std::vector<std::string>{"Seasons", "Settings", "Logout"}, "Men");
  menu->EnableSelect();
  menu->Scale(buttonW);
  menu->Select(0);
  Put(menu, buttonW, menu->GetHeight());
  NewRow();

  // Row 4: sliders.
  const double sliderW = its * 9;
  struct SliderState {
    const char* theme;
    const char* title;
    double max, amount;
    bool noTitle, noValue;
  } sliders[] = {
      {"Dat", "Music", 100, 0, false, false},   {"Dat", "Effects", 100, 50, false, false},
      {"Dat", "Volume", 255, 255, false, false}, {"Dat", "", 100, 28.999999999999996, true, false},
      {"Dat", "Bare", 100, 75, false, true},    {"Men", "Menu", 100, 60, false, false},
  };
  std::vector<std::shared_ptr<Slider>> made;
  for (const SliderState& st : sliders) {
    auto s = std::make_shared<Slider>(st.theme);
    s->ChangeTitle(st.title);
    s->SetMax(st.max);
    if (st.noTitle) s->DisableTitle();
    if (st.noValue) s->DisableValue();
    made.push_back(s);
  }
  Slider::AlignTitles({made[0], made[1], made[2]});
  for (size_t i = 0; i < made.size(); ++i) {
    Put(made[i], sliderW, its);
    made[i]->Scale(sliderW);
    made[i]->SetAmount(sliders[i].amount);
    EXPECT_EQ(made[i]->GetHeight(), its);
  }
  NewRow();

  SaveGalleryPage(*root, "controls-its" + std::to_string(its) + ".png");
}

INSTANTIATE_TEST_SUITE_P(TwoInterfaceSizes, ControlsGallery, ::testing::Values(25, 56), ItsName);

}  // namespace
