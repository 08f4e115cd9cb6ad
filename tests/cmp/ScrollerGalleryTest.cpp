// A picture of the scroller in its states at two interface sizes, over the game's default
// background, saved as test-output/cmp/scroller-its<N>.png under the build folder for a person
// to look at: content that fits, long content at its start, middle and end, content that needs
// both bars (in the column and in the bottom row), and the layout aid. Each row of the content
// carries a bar as long as its number, so the picture shows where each view stands.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "KitFixture.h"
#include "cmp/Kit.h"
#include "cmp/itf/Scroller.h"
#include "cmp/sub/Frame.h"
#include "cmp/sub/Separator.h"

using kittest::Program;
using kittest::ItsName;

namespace {

class ScrollerGallery : public Program, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override { StartProgram(1000, 640); }
};

// `rows` rows one row (ITS) high and `width` wide, as a list's owner would lay them out.
void FillRows(Scroller& s, int rows, int width) {
  const int its = kit::ITS();
  for (int i = 0; i < rows; ++i) {
    auto row = std::make_shared<Frame>("DatSup");
    s.GetCnt()->addChild(row);
    row->Move(0, i * its);
    row->Scale(width, its);
    auto mark = std::make_shared<Frame>("DatDisMedium");
    row->addChild(mark);
    mark->Move(its / 4.0, its / 4.0);
    mark->Scale(its * (i + 1) / 4.0, its / 2.0);
    auto line = std::make_shared<Separator>("Dat");
    row->addChild(line);
    line->Move(0, its - kit::SPS());
    line->Draw("H", width);
  }
}

TEST_P(ScrollerGallery, ScrollerInItsStates) {
  const int its = GetParam();
  UseMetrics(its);
  const int gap = its / 4;
  const int boxW = its * 4, boxH = its * 5;
  auto background = plat::Node::Create();
  im().GetBckCnt()->addChild(background);
  im().DrawBackground(*background, stage->width(), stage->height());
  auto root = plat::Node::Create();
  layer()->addChild(root);
  root->setPosition(gap, gap);

  struct State {
    const char* what;
    int rows, width;
    double vRatio, hRatio;
    bool bounds;
    bool vBar, hBar;
  } states[] = {
      {"fits", 3, boxW, 0, 0, false, false, false},
      {"start", 20, boxW - its, 0, 0, false, true, false},
      {"middle", 20, boxW - its, 0.5, 0, false, true, false},
      {"end", 20, boxW - its, 1, 0, false, true, false},
      {"both bars in the column", 12, boxW * 2, 0.3, 0.6, false, true, true},
      {"both bars in the bottom row", 7, boxW * 3, 0.5, 0.4, false, true, true},
      {"layout aid", 20, boxW - its, 0.25, 0, true, true, false},
  };
  int i = 0;
  for (const State& st : states) {
    SCOPED_TRACE(st.what);
    auto s = std::make_shared<Scroller>();
    root->addChild(s);
    s->Move((i % 4) * (boxW + gap), (i / 4) * (boxH + gap));
    KE::DAT.set("DrawBounds", st.bounds);
    // As owners lay out: the box, then the content for the visible width, then its size.
    s->Scale(boxW, boxH);
    FillRows(*s, st.rows, st.width);
    s->SetContentW(st.width);
    s->SetContentH(st.rows * its);
    s->Update();
    s->SetVPosRatio(st.vRatio);
    s->SetHRatio(st.hRatio);
    KE::DAT.set("DrawBounds", false);
    EXPECT_EQ(s->GetVActive(), st.vBar);
    EXPECT_EQ(s->GetHActive(), st.hBar);
    ++i;
  }

  SaveGalleryPage(*root, "scroller-its" + std::to_string(its) + ".png");
}

INSTANTIATE_TEST_SUITE_P(TwoInterfaceSizes, ScrollerGallery, ::testing::Values(25, 56), ItsName);

}  // namespace
