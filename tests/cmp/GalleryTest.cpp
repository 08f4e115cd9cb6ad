// A picture of the primitives in their looks at two interface sizes, over the game's default
// background, saved as test-output/cmp/primitives-its<N>.png under the build folder for a person
// to look at. The checks here only make sure each part landed where the layout put it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "cmp/Kit.h"
#include "cmp/cps/SeparatorScheme.h"
#include "cmp/sub/Asset.h"
#include "cmp/sub/Frame.h"
#include "cmp/sub/Separator.h"

using kittest::Png;
using kittest::ItsName;
using kittest::Program;

namespace {

class Gallery : public Program, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override { StartProgram(1200, 480); }
};

// A picture with a marked corner, so that turns show.
std::shared_ptr<plat::Pixels> Corner(int side) {
  auto p = std::make_shared<plat::Pixels>(side, side, 0xFF2E7D32);
  for (int y = 0; y < side / 2; ++y)
    for (int x = 0; x < side / 2; ++x) p->at(x, y) = 0xFFFFC107;
  return p;
}

TEST_P(Gallery, PrimitivesInTheirLooks) {
  const int its = GetParam();
  UseMetrics(its);
  const int gap = its / 4;
  auto background = plat::Node::Create();
  im().GetBckCnt()->addChild(background);
  im().DrawBackground(*background, stage->width(), stage->height());

  auto root = plat::Node::Create();
  layer()->addChild(root);
  root->setPosition(gap, gap);
  double y = 0;

  // Frames: the fills of each area, an inset one, and the transparent "Sup".
  double x = 0;
  for (const char* key : {"DatSup", "MenSup", "MenSupHig", "MenIntSup", "DatIntSup", "IntSup",
                          "IntSupHig", "InpFra", "TitSup", "TagSup", "ScrSup", "BasSup", "Sup"}) {
    auto f = std::make_shared<Frame>(key);
    root->addChild(f);
    f->Move(x, y);
    f->Scale(its * 1.2, its);
    x += its * 1.2 + gap;
  }
  auto inset = std::make_shared<Frame>("DatDis");
  root->addChild(inset);
  inset->SetOffset(its / 4.0);
  inset->Move(x, y);
  inset->Scale(its, its);
  y += its + gap;

  // Separators: three strengths of three areas, thick, and one in a row-wide gap with insets.
  x = 0;
  for (const char* prefix : {"Dat", "Men", "DatInt"}) {
    auto band = std::make_shared<Frame>(std::string(prefix) + "Sup");
    root->addChild(band);
    band->Move(x, y);
    band->Scale(its * 3, its * 1.5);
    for (int s = 0; s < 3; ++s) {
      auto sep = std::make_shared<Separator>(prefix, 0, s + 1);
      if (s == 1) sep->SetAsSemiWeak();
      if (s == 2) sep->SetAsWeak();
      band->addChild(sep);
      sep->Move(gap, gap + s * its / 3.0);
      sep->Draw("H", its * 3 - 2 * gap);
    }
    x += its * 3 + gap;
  }
  auto row = std::make_shared<Frame>("DatSup");
  root->addChild(row);
  row->Move(x, y);
  row->Scale(its * 4, its * 1.5);
  auto middle = std::make_shared<Separator>("Dat", its, 1, true);
  row->addChild(middle);
  middle->Draw("H", its * 4);
  auto down = std::make_shared<Separator>("Dat", its, 2, true);
  row->addChild(down);
  down->Move(its * 2, 0);
  down->Draw("V", its * 1.5);
  y += its * 1.5 + gap;

  // Assets: icons plain and tinted in the kit's looks, a missing icon, turns, bitmaps and bytes.
  x = 0;
  auto cell = [&](std::shared_ptr<Asset> a, const char* tint = nullptr) {
    auto frame = std::make_shared<Frame>("DatSup");
    root->addChild(frame);
    frame->Move(x, y);
    frame->Scale(its, its);
    frame->addChild(a);
    if (tint) a->SetTheme(tint);
    x += its + gap;
    return a;
  };
  const double iof = its * 0.25;
  for (const char* icon : {"Back", "Check", "Play", "Options", "Search", "Volume", "ZoomIn"})
    cell(std::make_shared<Asset>(icon, its, iof), "DatDis");
  cell(std::make_shared<Asset>("Back", its, iof), "IntDis");          // enabled
  cell(std::make_shared<Asset>("Back", its, iof), "IntDisMedium");    // a choice not selected
  cell(std::make_shared<Asset>("Back", its, iof), "IntDisWeak");      // disabled
  cell(std::make_shared<Asset>("Back", its, iof), "MenDis");
  cell(std::make_shared<Asset>("Back", its, iof));                     // untinted
  cell(std::make_shared<Asset>("NoSuchIcon", its, iof), "DatDis");
  y += its + gap;
  x = 0;
  for (int turn : {0, 90, 180, 270}) cell(std::make_shared<Asset>("Previous", its, iof, turn), "DatDis");
  for (int turn : {0, 90, 180, 270})
    cell(std::make_shared<Asset>(std::shared_ptr<const plat::Pixels>(Corner(40)), its, iof, turn));
  cell(std::make_shared<Asset>(std::shared_ptr<const plat::Pixels>(Corner(40)), its, 0));
  auto decoded = cell(std::make_shared<Asset>(Png(*Corner(30)), its, iof, 90), "DatDis");
  KE::DAT.set("DrawBounds", true);
  cell(std::make_shared<Asset>("Search", its, iof), "DatDis")->Update();
  KE::DAT.set("DrawBounds", false);
  Settle();
  ASSERT_TRUE(decoded->GetPicture()) << "the decoded picture arrived";
  y += its + gap;

  // Separator schemes: the side combinations around a content fill, on white so the lines show.
  auto paper = std::make_shared<Frame>("MenSupWeak");
  root->addChild(paper);
  paper->Move(0, y);
  paper->Scale((its * 2 + gap) * 7 + gap, its * 1.5 + 2 * gap);
  y += gap;
  x = gap;
  const bool sides[][4] = {{true, false, false, false}, {false, true, false, false},
                           {true, true, false, false},  {false, false, true, true},
                           {false, true, false, true},  {true, true, true, true},
                           {false, false, false, false}};
  for (const auto& s : sides) {
    auto scheme = std::make_shared<SeparatorScheme>("Men");
    root->addChild(scheme);
    scheme->Move(x, y);
    scheme->SetSeperators(s[0], s[1], s[2], s[3]);
    scheme->Scale(its * 2, its * 1.5);
    auto content = std::make_shared<Frame>("MenSupMedium");
    scheme->GetCnt()->addChild(content);
    content->Scale(scheme->GetCntW(), scheme->GetCntH());
    EXPECT_EQ(scheme->GetCntW(), its * 2 - (s[2] + s[3]) * kit::SPS());
    x += its * 2 + gap;
  }
  y += its * 1.5 + gap;

  ASSERT_LE(root->bounds(nullptr).bottom(), stage->height()) << "the gallery fits its picture";
  const std::string path = OutputPath("primitives-its" + std::to_string(its) + ".png");
  stage->saveScreenshot(path);
  EXPECT_TRUE(std::filesystem::exists(path));
}

INSTANTIATE_TEST_SUITE_P(TwoInterfaceSizes, Gallery, ::testing::Values(25, 56), ItsName);

}  // namespace
