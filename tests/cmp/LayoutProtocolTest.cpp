// The layout protocol: owners place each widget in a parent and scale it; the widget keeps that
// size and draws within it. Also the top layer's backdrop, the kit's Frame under the start-up.
#include <gtest/gtest.h>

#include <memory>

#include "KitFixture.h"
#include "cmp/cps/SeparatorScheme.h"
#include "cmp/sub/Asset.h"
#include "cmp/sub/Frame.h"
#include "cmp/sub/FrameBackdrop.h"
#include "cmp/sub/Separator.h"

using kittest::Program;
using kittest::RectText;
using kittest::Solid;

namespace {

using LayoutProtocol = Program;
using TopBackdropFrame = Program;

// Where the stage shows something other than its black background.
plat::Rect Painted(const plat::Pixels& p) {
  // The box starts inside out, so the first coloured pixel sets all four sides. If none is found,
  // x1 stays at -1 and the result is an empty rectangle. The last column and row count too, hence
  // the + 1: columns 30 to 130 are 101 wide.
  int x0 = p.width(), y0 = p.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x)
      if (p.at(x, y) & 0xFFFFFF) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 < 0) return {};
  return {double(x0), double(y0), double(x1 - x0 + 1), double(y1 - y0 + 1)};
}

// Owners may grant fractions of a pixel; widgets cut them, so 101.5 by 60.9 becomes 101 by 60.
struct Room {
  double w, h;
};
// Three interface sizes, each with the room its owner grants.
const std::pair<int, Room> kSizes[] = {{25, {101.5, 60.9}}, {40, {160, 90}}, {61, {244.7, 150.2}}};

TEST_F(LayoutProtocol, FramesAndSchemesKeepTheSizeTheirOwnerGives) {
  auto parent = plat::Node::Create();
  layer()->addChild(parent);
  // The offset shows that widgets are placed relative to their parent: the painted bounds below
  // are in stage pixels and include it.
  parent->setPosition(30, 20);
  for (auto [its, room] : kSizes) {
    SCOPED_TRACE(testing::Message() << "ITS " << its);
    UseMetrics(its);
    const int w = int(room.w), h = int(room.h);

    auto frame = std::make_shared<Frame>("MenSupMedium");
    parent->addChild(frame);
    frame->Move(its / 2.0, 3.7);
    frame->Scale(room.w, room.h);
    EXPECT_EQ(frame->GetWidth(), w);
    EXPECT_EQ(frame->GetHeight(), h);
    // Positions are cut like sizes: at ITS 25 the move to 12.5, 3.7 paints from 42, 23. The
    // integer division its / 2 gives the same 12.
    EXPECT_EQ(RectText(Painted(Shot())), RectText({30.0 + its / 2, 23, double(w), double(h)}));
    frame->Update();
    EXPECT_EQ(frame->GetWidth(), w) << "Update keeps the size";
    // Painted measures the whole stage, so each widget must be gone before the next is drawn.
    parent->removeChild(frame);

    auto scheme = std::make_shared<SeparatorScheme>("Men");
    parent->addChild(scheme);
    scheme->SetSeperators(true, true, true, true);
    scheme->Scale(room.w, room.h);
    const int sps = int(std::ceil(its / 50.0));
    EXPECT_EQ(scheme->GetWidth(), w);
    // Lines on all four sides take their thickness from the content twice each way. At ITS 61 a
    // line is 2 pixels thick, so a width of 244 leaves 240.
    EXPECT_EQ(scheme->GetCntW(), w - 2 * sps);
    EXPECT_EQ(scheme->GetCntH(), h - 2 * sps);
    EXPECT_EQ(RectText(Painted(Shot())), RectText({30, 20, double(w), double(h)}));
    parent->removeChild(scheme);
  }
}

TEST_F(LayoutProtocol, SeparatorsAndAssetsDrawWithinTheirSize) {
  auto parent = plat::Node::Create();
  layer()->addChild(parent);
  parent->setPosition(10, 10);
  for (auto [its, room] : kSizes) {
    SCOPED_TRACE(testing::Message() << "ITS " << its);
    UseMetrics(its);
    auto sep = std::make_shared<Separator>("Men", its, 1, true);
    parent->addChild(sep);
    // For a vertical line, Draw gets the length and returns the width the separator takes up.
    const int across = sep->Draw("V", room.h);
    EXPECT_EQ(sep->GetWidth(), across);
    EXPECT_EQ(sep->GetHeight(), int(room.h));
    const plat::Rect line = Painted(Shot());
    // Across, only the limits are checked, as the line may be thinner than the separator's width.
    EXPECT_GE(line.x, 10);
    EXPECT_LE(line.right(), 10 + across);
    // The line starts a quarter of ITS below the separator's top: at ITS 25 that is 6.25, cut to
    // 6, so y is 16.
    EXPECT_EQ(line.y, 10 + int(its * 0.25));
    parent->removeChild(sep);

    auto asset = std::make_shared<Asset>(Solid(64, 64, 0xFFFFFFFF), its, its * 0.25, 90);
    parent->addChild(asset);
    asset->Move(5, 5);
    EXPECT_EQ(asset->GetWidth(), its);
    EXPECT_EQ(asset->GetHeight(), its);
    // The margin is cut before it is taken off both sides: at ITS 25 it is 6, leaving a picture of
    // 13 pixels that starts at 21.
    const int iof = int(its * 0.25), inner = its - 2 * iof;
    EXPECT_EQ(RectText(Painted(Shot())), RectText({15.0 + iof, 15.0 + iof, double(inner), double(inner)}));
    parent->removeChild(asset);
  }
}

TEST_F(TopBackdropFrame, TheTopLayerLiesOnABasSupFrameOfTheStageSize) {
  auto frame = std::dynamic_pointer_cast<Frame>(im().GetTopCntSup());
  ASSERT_TRUE(frame) << "the backdrop is the kit's Frame";
  EXPECT_EQ(frame->GetTheme(), "BasSup");
  EXPECT_EQ(im().GetTopCnt()->childAt(0), frame);
  EXPECT_TRUE(frame->pen().empty()) << "nothing drawn until the top layer is laid out";
  int passes = 0;
  im().ActivateTopCnt([&](double, double) { ++passes; });
  // Activating the layer runs one layout pass at once, without waiting for the loop.
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(frame->GetWidth(), kStageW);
  EXPECT_EQ(frame->GetHeight(), kStageH);
  const plat::Pixels shot = Shot();
  for (auto [x, y] : {std::pair{1, 1}, {kStageW / 2, kStageH / 2}, {kStageW - 1, kStageH - 1}}) {
    // A quarter of 255 is 63.75, so 64 is expected, with one step of tolerance for blending.
    EXPECT_NEAR(int(Rgb(shot, x, y) & 0xFF), 64, 1) << "white at 25 % over black";
  }
  stage->injectResize(300, 200);
  EXPECT_EQ(frame->GetWidth(), 300) << "every layout pass scales it to the stage";
  // The layout function holds a reference to the local passes, so it must be taken out before the
  // test returns.
  im().ActivateTopCnt(nullptr);
}

TEST_F(TopBackdropFrame, ABackdropHandedOverAfterTheStartUpTakesTheOldOnesPlace) {
  auto marker = plat::Node::Create();
  im().GetTopCnt()->addChild(marker);  // what a full-stage view puts over the backdrop
  auto next = std::make_shared<FrameBackdrop>();
  im().SetTopCntSup(next);
  EXPECT_EQ(im().GetTopCntSup(), next->GetFrame());
  // Still two children: the old backdrop was taken out, not just covered.
  ASSERT_EQ(im().GetTopCnt()->numChildren(), 2u);
  EXPECT_EQ(im().GetTopCnt()->childAt(0), next->GetFrame()) << "still under everything";
  // The new frame has no stage size until a layout pass runs.
  im().ActivateTopCnt([](double, double) {});
  EXPECT_EQ(next->GetFrame()->GetWidth(), kStageW);
  im().ActivateTopCnt(nullptr);
}

}  // namespace
