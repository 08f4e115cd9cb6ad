// A picture of forms at two interface sizes, over the game's default background, saved as
// test-output/cmp/form-its<N>.png under the build folder for a person to look at:
//   left   a form with every kind of this builder at its natural height, framed by the
//          scheme's lines: title, text with an icon bar, text zone, input, checker, slider,
//          time, a caller's module, icon bar, a caller's container (a bar in it), filter, search, and an
//          anchored button row (added first, shown last)
//   right  a form of inputs in a box too short for them (the bar shows, the items beside it,
//          scrolled to the end), and below it the same kinds with a disabled checker under
//          its cover and a hidden item
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FormFixture.h"
#include "cmp/Kit.h"
#include "cmp/sub/Frame.h"

using kittest::FormProgram;
using kittest::ItsName;

namespace {

// A caller's panel: a strip of the data area's medium fill, a row high, with a mark at the
// label column so that one can see the module lines up with the form's labels.
class StripModule : public FormModule {
 public:
  StripModule() {
    addChild(Strip);
    addChild(Mark);
  }
  void Scale(int32_t w, int32_t align) override {
    KeepSize(w, kit::ITS());
    Strip->Scale(w, CH);
    Mark->Move(align, 0);
    Mark->Scale(kit::Cut(kit::ITS() / 8.0), CH);
  }

 private:
  std::shared_ptr<Frame> Strip = std::make_shared<Frame>("DatDisWeak");
  std::shared_ptr<Frame> Mark = std::make_shared<Frame>("DatDis");
};

class FormGallery : public FormProgram, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    StartProgram(GetParam() * 24, GetParam() * 18);
    UseAllMetrics(GetParam());
    auto background = plat::Node::Create();
    im().GetBckCnt()->addChild(background);
    im().DrawBackground(*background, stage->width(), stage->height());
    root = plat::Node::Create();
    layer()->addChild(root);
  }

  std::shared_ptr<Form> Add(double x, double y) {
    auto form = std::make_shared<Form>();
    root->addChild(form);
    form->Move(x, y);
    form->GetSepSch()->SetSeperators(true, true, true, true);
    return form;
  }

  plat::NodeRef root;
};

TEST_P(FormGallery, EveryKindOfItem) {
  const int its = GetParam();
  const int gap = its / 3;
  const int width = its * 11;

  auto all = Add(gap, gap);
  all->AddButton("buttons", nullptr, {"Save", "Cancel"}, true);
  all->AddTitle("title", "Race settings");
  all->AddText("text", "Season", "Autumn cup, round 3");
  all->AddTextIconBar("text", nullptr)->AddIcon(std::string("Copy"));
  all->AddTextZone("zone", "Laps are counted from the first pass over the start line.");
  all->AddInput("input", "Pilot", "Ann");
  all->AddChecker("checker", "Show ghosts", true);
  all->AddSlider("slider", "Volume", 70, 0, 100);
  all->AddTime("time", "Start", 18, 5);
  all->AddModule("module", std::make_shared<StripModule>());
  auto bar = all->AddIconBar("icons", nullptr, "DatInt");
  for (const char* icon : {"Play", "Pause", "Previous", "Options"}) bar->AddIcon(std::string(icon));
  auto fill = std::make_shared<Frame>("DatDisMedium");
  all->AddContainer("container", [fill](int32_t w) {
    fill->Move(w / 4, kit::ITS() / 8);
    fill->Scale(w / 2, kit::ITS() / 4);
    return kit::ITS() / 2;
  })->addChild(fill);
  all->AddFilter("filter", nullptr);
  all->AddSearch("search", nullptr);
  all->GetItem("search")->Zone->SetText("track 4");
  const int h = all->ScaleToMinHeight(width);
  EXPECT_EQ(all->GetItems().back().ID, "buttons");
  EXPECT_FALSE(all->GetScroller()->GetVActive());

  // Nothing overlaps: each shown item starts where the one above it (and its line) ends, and
  // every widget stays inside its item.
  int32_t y = 0;
  for (const Form::Item& item : all->GetItems()) {
    SCOPED_TRACE(item.ID);
    if (item.SEP && item.SEP->visible()) y += item.SEP->GetSize();
    EXPECT_EQ(item.S->y(), y);
    const plat::Rect inside = item.S->bounds(item.S.get());
    EXPECT_GE(inside.x, 0);
    EXPECT_GE(inside.y, 0);
    EXPECT_LE(inside.right(), all->GetCntW());
    EXPECT_LE(inside.bottom(), item.H);
    y += item.H;
  }
  EXPECT_EQ(y + 2 * kit::SPS(), h);

  auto scrolled = Add(gap * 2 + width, gap);
  for (const char* label : {"Mail", "Password", "Repeat", "Code"}) scrolled->AddInput(label, label);
  scrolled->AddButton("ok", nullptr, {"Create account"}, true);
  scrolled->Scale(width, its * 4);
  scrolled->GetScroller()->MoveToBottom();
  EXPECT_TRUE(scrolled->GetScroller()->GetVActive());
  EXPECT_EQ(scrolled->GetCntW(), width - 2 * kit::SPS() - its);

  auto states = Add(gap * 2 + width, gap * 2 + its * 4);
  states->AddTitle("title", "Sound");
  states->AddChecker("music", "Music", true);
  states->AddChecker("effects", "Effects (disabled)", false);
  states->AddTextZone("hidden", "A hidden item");
  states->AddSlider("volume", "Volume", 40, 0, 100);
  states->DisableItem("effects", true);
  states->HideItem("hidden", true);
  states->ScaleToMinHeight(width);

  SaveGalleryPage(*root, "form-its" + std::to_string(its) + ".png");
}

INSTANTIATE_TEST_SUITE_P(TwoInterfaceSizes, FormGallery, ::testing::Values(25, 40), ItsName);

}  // namespace
