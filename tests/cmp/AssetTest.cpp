// Asset cells: fitting, turning, tinting, bounds, and pictures decoded from bytes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KitFixture.h"
#include "cmp/Kit.h"
#include "cmp/sub/Asset.h"
#include "cmp/sub/Frame.h"

using kittest::Png;
using kittest::Program;
using kittest::RectText;
using kittest::Solid;

namespace {

using Assets = Program;
using AssetDecodes = Program;

// The drawn pixels of a node's subtree, in the node's own coordinates.
plat::Pixels Drawn(const plat::Node& n, int w, int h) {
  plat::Pixels p(w, h);
  n.drawInto(p, {}, true);
  return p;
}

// The smallest rectangle holding every pixel drawn with some opacity.
plat::Rect Covered(const plat::Pixels& p) {
  int x0 = p.width(), y0 = p.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x)
      if (p.at(x, y) >> 24) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 < 0) return {};
  return {double(x0), double(y0), double(x1 - x0 + 1), double(y1 - y0 + 1)};
}

struct Turn {
  int size, offset, rotation;
  int x, y;  // where the turned picture's own top-left corner lands
};

// The turned picture covers the inner square exactly; a quarter turn lands at (Offset + inner,
// Offset). Inner sides 40, 23 (odd), 28 (where scaling a 100-pixel icon gives 28.000000000000004)
// and 25 (from a 35 cell with an offset of 5).
TEST_F(Assets, ATurnedPictureCoversTheInnerSquare) {
  const Turn cases[] = {
      {40, 0, 0, 0, 0},     {40, 0, 90, 40, 0},   {40, 0, 180, 40, 40}, {40, 0, 270, 0, 40},
      {40, 0, -90, 0, 40},  {35, 6, 0, 6, 6},     {35, 6, 90, 29, 6},   {35, 6, 180, 29, 29},
      {35, 6, 270, 6, 29},  {56, 14, 0, 14, 14},  {56, 14, 90, 42, 14}, {56, 14, 180, 42, 42},
      {56, 14, 270, 14, 42}, {35, 5, 90, 30, 5},  {35, 5, 180, 30, 30}, {35, 5, 270, 5, 30},
  };
  for (const Turn& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " offset " << c.offset << " turn "
                                    << c.rotation);
    auto asset = std::make_shared<Asset>(Solid(100, 100, 0xFF3060C0), c.size, c.offset, c.rotation);
    layer()->addChild(asset);
    const int inner = c.size - 2 * c.offset;
    ASSERT_TRUE(asset->GetPicture());
    EXPECT_EQ(asset->GetPicture()->pixels()->width(), inner);
    EXPECT_EQ(asset->GetPicture()->x(), c.x);
    EXPECT_EQ(asset->GetPicture()->y(), c.y);
    EXPECT_EQ(asset->GetWidth(), c.size);
    EXPECT_EQ(asset->GetHeight(), c.size);
    const plat::Rect square{double(c.offset), double(c.offset), double(inner), double(inner)};
    EXPECT_EQ(RectText(asset->GetPicture()->bounds(asset.get())), RectText(square));
    EXPECT_EQ(RectText(Covered(Drawn(*asset, c.size, c.size))), RectText(square));
    layer()->removeChild(asset);
  }
}

TEST_F(Assets, SetRotationTurnsThePlacedPicture) {
  auto asset = std::make_shared<Asset>("Previous", 40, 0);
  EXPECT_EQ(asset->GetPicture()->x(), 0);
  asset->SetRotation(180);  // "Next" is "Previous" turned
  EXPECT_EQ(asset->GetRotation(), 180);
  EXPECT_EQ(asset->GetPicture()->rotation(), 180);
  EXPECT_EQ(asset->GetPicture()->x(), 40);
  EXPECT_EQ(asset->GetPicture()->y(), 40);
  const plat::Pixels turned = Drawn(*asset, 40, 40);
  asset->SetRotation(0);
  const plat::Pixels straight = Drawn(*asset, 40, 40);
  int same = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) same += turned.at(x, y) == straight.at(39 - x, 39 - y);
  EXPECT_GT(same, 40 * 40 * 9 / 10) << "the turned picture is the straight one upside down";
}

// A picture that is not square is fitted by its longer side and starts at the inner square's
// top-left corner; it may be enlarged.
TEST_F(Assets, BitmapsAreFittedIntoTheInnerSquare) {
  struct Fit {
    int bw, bh, size, offset, w, h;
  } cases[] = {{50, 20, 40, 0, 40, 16}, {20, 50, 40, 5, 12, 30}, {7, 7, 40, 10, 20, 20},
               {300, 100, 35, 6, 23, 8}};
  for (const Fit& c : cases) {
    auto asset = std::make_shared<Asset>(Solid(c.bw, c.bh, 0xFF00FF00), c.size, c.offset);
    const auto& pic = asset->GetPicture();
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->pixels()->width(), c.w) << c.bw << "x" << c.bh;
    EXPECT_EQ(pic->pixels()->height(), c.h) << c.bw << "x" << c.bh;
    EXPECT_EQ(pic->x(), c.offset);
    EXPECT_EQ(pic->y(), c.offset);
    EXPECT_TRUE(pic->smoothing());
  }
  auto node = plat::BitmapNode::Create(Solid(10, 10, 0xFFFF0000));
  auto fromNode = std::make_shared<Asset>(node, 30, 0);
  EXPECT_EQ(fromNode->GetPicture()->pixels()->width(), 30);
  EXPECT_NE(fromNode->GetPicture(), node) << "the picture is shown in a node of the asset's own";
  auto empty = std::make_shared<Asset>(Solid(0, 0, 0), 30, 0);
  EXPECT_FALSE(empty->GetPicture()) << "nothing to fit, nothing shown";
}

TEST_F(Assets, UnknownIconsShowNoIconAndTintsApplyUntilABitmapIsGiven) {
  auto missing = std::make_shared<Asset>("NoSuchIcon", 50, 5);
  auto noIcon = std::make_shared<Asset>("NoIcon", 50, 5);
  auto back = std::make_shared<Asset>("Back", 50, 5);
  EXPECT_TRUE(*missing->GetPicture()->pixels() == *noIcon->GetPicture()->pixels());
  EXPECT_FALSE(*back->GetPicture()->pixels() == *noIcon->GetPicture()->pixels());
  EXPECT_TRUE(back->HasTheme());

  back->SetTheme("IntDis");  // 0x333319
  const plat::Pixels tinted = Drawn(*back, 50, 50);
  int opaque = 0;
  for (uint32_t p : tinted.pixels()) {
    if ((p >> 24) != 255) continue;
    ++opaque;
    EXPECT_EQ(p & 0xFFFFFF, 0x333319u);
  }
  EXPECT_GT(opaque, 50) << "the icon draws something to tint";
  back->RemoveTheme();
  EXPECT_TRUE(back->colorTransform().identity());

  back->SetTheme("IntDis");
  back->SetAsset(std::shared_ptr<const plat::Pixels>(Solid(10, 10, 0xFF00FF00)));
  EXPECT_FALSE(back->HasTheme());
  EXPECT_TRUE(back->colorTransform().identity()) << "giving a bitmap removes the tint";
  back->SetAsset("Check");
  back->SetTheme("IntDis");
  EXPECT_TRUE(back->colorTransform().identity()) << "and tints never apply again";
}

TEST_F(Assets, DrawBoundsPaintsTheCellDarkAndOutlined) {
  auto white = std::make_shared<Frame>("MenSupWeak");  // opaque white behind the cell
  layer()->addChild(white);
  white->Scale(100, 100);
  auto asset = std::make_shared<Asset>(Solid(10, 10, 0xFFFF0000), 40, 10);
  white->addChild(asset);
  asset->Move(20, 20);
  EXPECT_EQ(Rgb(Shot(), 25, 25), 0xFFFFFFu) << "no bounds while DrawBounds is off";
  KE::DAT.set("DrawBounds", true);
  asset->Update();
  plat::Pixels shot = Shot();
  EXPECT_NEAR(int(Rgb(shot, 25, 25) & 0xFF), 102, 2) << "black at 0.6 over white";
  EXPECT_EQ(Rgb(shot, 40, 40), 0xFF0000u) << "the picture lies over the bounds";
  EXPECT_EQ(Rgb(shot, 61, 40), 0xFFFFFFu) << "nothing beyond the cell";
  EXPECT_LT(Rgb(shot, 20, 40) & 0xFF, 102u) << "the outline darkens the cell's edge";
  KE::DAT.set("DrawBounds", false);
  asset->Update();
  EXPECT_EQ(Rgb(Shot(), 25, 25), 0xFFFFFFu);
}

TEST_F(AssetDecodes, BytesAreCentredIntoTheCellThenFitted) {
  auto asset = std::make_shared<Asset>(Png(*Solid(30, 10, 0xFF0000FF)), 40, 5);
  EXPECT_FALSE(asset->HasTheme()) << "bytes end tinting at once";
  EXPECT_FALSE(asset->GetPicture()) << "empty until the decoded image arrives";
  EXPECT_TRUE(asset->Decoding());
  Settle();
  EXPECT_FALSE(asset->Decoding());
  ASSERT_TRUE(asset->GetPicture());
  const plat::Pixels& pic = *asset->GetPicture()->pixels();
  EXPECT_EQ(pic.width(), 30);  // the 40 x 40 centred picture fitted into the 30 inner square
  EXPECT_EQ(pic.height(), 30);
  EXPECT_EQ(pic.get(15, 15), 0xFF0000FFu);
  EXPECT_EQ(pic.get(15, 2) >> 24, 0u) << "centred: transparent above";
}

TEST_F(AssetDecodes, UndecodableBytesLeaveTheCellEmpty) {
  auto asset = std::make_shared<Asset>("Back", 40, 5);
  asset->SetAsset(plat::Bytes::FromText("not a picture at all"));
  EXPECT_FALSE(asset->GetPicture()) << "the old picture is taken off at once";
  Settle();
  EXPECT_FALSE(asset->GetPicture());
  EXPECT_FALSE(asset->Decoding());
  auto none = std::make_shared<Asset>(plat::BytesRef(), 40, 5);
  EXPECT_FALSE(none->Decoding());
}

// A decode that finishes after a newer picture was set must not replace it: neither a bitmap set
// meanwhile nor the picture of later bytes (whichever decode finishes last).
TEST_F(AssetDecodes, ALateDecodeNeverReplacesANewerPicture) {
  auto asset = std::make_shared<Asset>(Png(*Solid(40, 40, 0xFFFF0000)), 40, 0);
  asset->SetAsset(std::shared_ptr<const plat::Pixels>(Solid(40, 40, 0xFF00FF00)));
  Settle();
  ASSERT_TRUE(asset->GetPicture());
  EXPECT_EQ(asset->GetPicture()->pixels()->get(20, 20), 0xFF00FF00u);

  asset->SetAsset(Png(*Solid(2000, 2000, 0xFFFF0000)));  // slow
  asset->SetAsset(Png(*Solid(4, 4, 0xFF0000FF)));        // quick
  Settle();
  ASSERT_TRUE(asset->GetPicture());
  EXPECT_EQ(asset->GetPicture()->pixels()->get(20, 20), 0xFF0000FFu);

  asset->SetAsset(Png(*Solid(4, 4, 0xFFFF0000)));
  asset->SetAsset("Check");
  Settle();
  auto check = std::make_shared<Asset>("Check", 40, 0);
  EXPECT_TRUE(*asset->GetPicture()->pixels() == *check->GetPicture()->pixels())
      << "the icon set last is shown";
}

// The asset's owner may drop it while its picture decodes; the decode must not keep it alive
// or reach it afterwards (the sanitizer build reports a use after free otherwise).
TEST_F(AssetDecodes, ADecodeFinishingAfterTheAssetIsGoneIsDropped) {
  auto asset = std::make_shared<Asset>(Png(*Solid(300, 300, 0xFFFF0000)), 40, 0);
  layer()->addChild(asset);
  std::weak_ptr<Asset> watch = asset;
  layer()->removeChild(asset);
  asset.reset();
  EXPECT_TRUE(watch.expired());
  Settle();
  EXPECT_EQ(KH::PendingImageDecodes(), 0u);
}

}  // namespace
