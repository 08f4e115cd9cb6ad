// A picture of the text zone's kinds in their states at two interface sizes, over the game's
// default background, saved as test-output/cmp/textzones-its<N>.png under the build folder for a
// person to look at. Each zone is sized as an owner would: its width given, its height measured.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "TextZoneFixture.h"

using kittest::R;
using kittest::ItsName;
using kittest::Runs;

namespace {

class TextZoneGallery : public kittest::ZoneProgram, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    StartProgram(1280, 560);
    UseTextMetrics(GetParam());
  }
};

TEST_P(TextZoneGallery, KindsInTheirStates) {
  const int its = GetParam();
  UseTextMetrics(its);
  const int gap = its / 4;
  const double w = its * 4.5;
  auto background = plat::Node::Create();
  im().GetBckCnt()->addChild(background);
  im().DrawBackground(*background, stage->width(), stage->height());
  auto root = plat::Node::Create();
  layer()->addChild(root);
  root->setPosition(gap, gap);
  auto host = std::make_shared<kittest::ScriptedHost>();
  host->misspelt = {"raceing", "shipp"};

  double x = 0, y = 0, rowHeight = 0;
  auto place = [&](const std::string& theme, const std::function<void(TextZone&)>& setup,
                   bool frame = true, double width = 0) {
    auto z = TextZone::Create(root, theme, frame);
    z->SetHost(host);
    setup(*z);
    const double zw = width > 0 ? width : w;
    const int h = z->GetHeightFor(zw);
    z->Move(x, y);
    z->Scale(zw, h);
    x += zw + gap;
    rowHeight = std::max<double>(rowHeight, h);
    return z;
  };
  auto next = [&] {
    x = 0;
    y += rowHeight + gap;
    rowHeight = 0;
  };

  // Display zones.
  place("Dat", [](TextZone& z) { z.SetText("A data label"); });
  place("Tit", [](TextZone& z) { z.SetBold(); z.SetAlignment(1); z.SetText("Title"); });
  place("Tag", [](TextZone& z) { z.SetValign(); z.SetAlignment(1); z.SetText("Tag"); });
  place("Men", [](TextZone& z) { z.SetBold(); z.SetAlignment(1); z.SetText("Menu title"); });
  place("Dat", [](TextZone& z) { z.SetText("No frame"); }, false);
  place("", [](TextZone& z) { z.SetText("No theme"); });
  next();

  // Inputs: empty, typed into, focused, password, digits, decimal.
  place("Inp", [](TextZone& z) { z.SetInput(); });
  place("Inp", [](TextZone& z) { z.SetInput(); z.SetText("Player One"); });
  auto focused = place("Inp", [](TextZone& z) { z.SetInput(); z.SetText("Typing here"); });
  focused->Focus();
  place("Inp", [](TextZone& z) { z.SetInput(); z.SetPassword(); z.SetText("secret"); });
  place("Inp", [](TextZone& z) { z.SetInput(); z.SetIntergerInput(0, 9999); z.SetText("2024"); });
  place("Inp", [](TextZone& z) { z.SetInput(); z.SetDecimalInput(); z.SetText("-3.5"); });
  next();

  // Multi-line input, rich text with a link, selection looks, a spell-checked input.
  place("Inp", [](TextZone& z) {
    z.SetInput();
    z.SetMultiline();
    z.SetText("First line\nSecond line\nThird line");
  });
  place("Dat", [](TextZone& z) {
    z.SetTextData(Runs({R("Bold", "B"), R(" italic", "I"), R(" under", "U"), R(" and "),
                        R("a link", "@event:x"), R(" big", "S2")}));
  }, true, w * 1.4);
  place("Dat", [](TextZone& z) { z.SetText("Highlighted"); z.SetHighlight(); });
  place("Dat", [](TextZone& z) { z.SetBold(); z.SetText("Marked day"); z.SetFrame(); });
  place("Int", [](TextZone& z) { z.SetAlignment(1); z.SetText("Chosen"); z.Unselect(false); });
  place("Inp", [](TextZone& z) { z.SetInput(true); z.SetText("raceing shipp fast"); });
  next();

  // Alignments and a wrapped paragraph.
  for (int a = 0; a < 3; ++a) {
    place("Dat", [a](TextZone& z) { z.SetAlignment(a); z.SetText(a == 0 ? "Left" : a == 1 ? "Centre" : "Right"); });
  }
  place("Dat", [](TextZone& z) {
    z.SetText("A longer message wraps onto as many lines as its width needs; the owner measures it.");
  }, true, w * 2);
  next();

  SaveGalleryPage(*root, "textzones-its" + std::to_string(its) + ".png");
}

INSTANTIATE_TEST_SUITE_P(TwoInterfaceSizes, TextZoneGallery, ::testing::Values(25, 40), ItsName);

}  // namespace
