// A picture of the framed container in its states at two interface sizes, over the game's
// default background, saved as test-output/cmp/container-its<N>.png under the build folder for
// a person to look at: content in three looks (and without a background), one sub-area of two
// shown, then the other, a short and a wrapped message, a loading message, a message removed
// again, and the layout aid. Each box carries a caption below it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "KitFixture.h"
#include "cmp/Kit.h"
#include "cmp/cps/Container.h"
#include "cmp/itf/TextZone.h"
#include "cmp/sub/Frame.h"
#include "cmp/sub/Separator.h"

using kittest::Program;
using kittest::ItsName;

namespace {

class ContainerGallery : public Program, public ::testing::WithParamInterface<int> {
 protected:
  // Room for three columns and three rows of boxes with their captions.
  void SetUp() override { StartProgram(GetParam() * 83 / 4, GetParam() * 59 / 4); }

  void UseTextMetrics(int its) {
    UseMetrics(its);
    KE::DAT.set("TXS", im().PixelToFontSize(its - its * 0.25 * 2));
    KE::DAT.set("LNS", std::trunc(its / 30.0));
  }
};

// Rows one interface row high, as a list lays them out, each with a bar as long as its number.
// The rows take the area's medium fill where the theme has one ("Dat" has not).
void FillRows(const plat::NodeRef& into, const std::string& prefix, int rows, int width) {
  const int its = kit::ITS();
  for (int i = 0; i < rows; ++i) {
    auto row = std::make_shared<Frame>(prefix + (prefix == "Dat" ? "Sup" : "SupMedium"));
    into->addChild(row);
    row->Move(0, i * its);
    row->Scale(width, its);
    auto mark = std::make_shared<Frame>(prefix + "DisMedium");
    row->addChild(mark);
    mark->Move(its / 4.0, its / 4.0);
    mark->Scale(its * (i + 1) / 2.0, its / 2.0);
    auto line = std::make_shared<Separator>(prefix);
    row->addChild(line);
    line->Move(0, its - kit::SPS());
    line->Draw("H", width);
  }
}

// Square tiles, as an image list lays them out.
void FillTiles(const plat::NodeRef& into, const std::string& prefix, int count, int width) {
  const int its = kit::ITS(), gap = its / 4, side = its;
  const int perRow = std::max(1, (width - gap) / (side + gap));
  for (int i = 0; i < count; ++i) {
    auto tile = std::make_shared<Frame>(prefix + "DisWeak");
    into->addChild(tile);
    tile->Move(gap + (i % perRow) * (side + gap), gap + (i / perRow) * (side + gap));
    tile->Scale(side, side);
  }
}

TEST_P(ContainerGallery, ContainerInItsStates) {
  const int its = GetParam();
  UseTextMetrics(its);
  const int gap = its / 4;
  const int boxW = its * 13 / 2, boxH = its * 7 / 2;
  auto background = plat::Node::Create();
  im().GetBckCnt()->addChild(background);
  im().DrawBackground(*background, stage->width(), stage->height());
  auto root = plat::Node::Create();
  layer()->addChild(root);
  root->setPosition(gap, gap);

  const std::string wrapped = "The season list could not be loaded. Try again in a moment.";
  struct State {
    const char* caption;
    const char* theme;
    std::function<void(Container&)> fill;
  } states[] = {
      {"content (Dat)", "Dat", [&](Container& c) { FillRows(c.GetCnt(), "Dat", 3, boxW); }},
      {"sub-area a of two (Men)", "Men",
       [&](Container& c) {
         FillRows(c.AddCnt("a"), "Men", 3, boxW);
         FillTiles(c.AddCnt("b"), "Men", 8, boxW);
         c.ShowCnt("a");
       }},
      {"sub-area b of two (Men)", "Men",
       [&](Container& c) {
         FillRows(c.AddCnt("a"), "Men", 3, boxW);
         FillTiles(c.AddCnt("b"), "Men", 8, boxW);
         c.ShowCnt("b");
       }},
      {"no background (prefix \"\")", "", [&](Container& c) { FillRows(c.GetCnt(), "Dat", 2, boxW); }},
      {"short message", "Dat",
       [&](Container& c) {
         FillRows(c.GetCnt(), "Dat", 3, boxW);
         c.DisplayMessage("No data");
       }},
      {"wrapped message", "Dat", [&](Container& c) { c.DisplayMessage(wrapped); }},
      {"loading (DatInt)", "DatInt",
       [&](Container& c) {
         FillRows(c.GetCnt(), "DatInt", 3, boxW);
         c.DisplayMessage("Loading\u2026");
       }},
      {"message removed", "Dat",
       [&](Container& c) {
         FillRows(c.GetCnt(), "Dat", 3, boxW);
         c.DisplayMessage("No data");
         c.RemoveMessage();
       }},
      {"layout aid", "Dat",
       [&](Container& c) {
         KE::DAT.set("DrawBounds", true);
         c.DisplayMessage(wrapped);
         KE::DAT.set("DrawBounds", false);
       }},
  };
  int i = 0;
  for (const State& st : states) {
    SCOPED_TRACE(st.caption);
    const double x = (i % 3) * (boxW + gap), y = (i / 3) * (boxH + its + gap);
    auto box = std::make_shared<Container>(st.theme);
    root->addChild(box);
    box->Move(x, y);
    box->Scale(boxW, boxH);  // the owner lays the box out, then its content
    st.fill(*box);
    EXPECT_EQ(box->GetWidth(), boxW);
    if (box->GetMessage()) {
      EXPECT_FALSE(box->GetCnt()->visible());
      EXPECT_LE(box->GetMessage()->GetWidth(), 6 * its);
    }

    auto caption = TextZone::Create(root, "Tag", false);
    caption->SetText(st.caption);
    caption->Move(x, y + boxH);
    caption->Scale(boxW, its);
    ++i;
  }

  SaveGalleryPage(*root, "container-its" + std::to_string(its) + ".png");
}

INSTANTIATE_TEST_SUITE_P(TwoInterfaceSizes, ContainerGallery, ::testing::Values(25, 56), ItsName);

}  // namespace
