/*
 * Runs the KH bitmap helpers on small flat-coloured pictures whose results can be worked out by
 * hand, then checks sizes and a few sampled pixels. Covered reduces a canvas to the box that its
 * mostly opaque pixels fill, so placement can be compared as plain numbers. The last test sends
 * extreme sizes, scales and positions through one table of calls and treats PixelsError as a
 * result of its own. Pixels are 0xAARRGGBB words, so 0x00FFFFFF is white with alpha 0.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <limits>
#include <utility>

#include "KH.h"
#include "plat/display/BitmapNode.h"
#include "plat/image/BitmapOps.h"

using plat::Pixels;

namespace {

// The bounding box of the pixels that are not transparent.
struct Box {
  // The box starts inside out, so the first covered pixel sets all four sides. If no pixel is
  // covered, w() and h() come out negative, which cannot match an expected size.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  int w() const { return x1 - x0 + 1; }
  int h() const { return y1 - y0 + 1; }
};

// A pixel counts only with an alpha of 129 or more, so edge pixels that smoothing leaves half
// covered (128) or fainter do not widen the box.
Box Covered(const Pixels& p) {
  Box b;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x)
      if ((p.at(x, y) >> 24) > 128) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
      }
  return b;
}

// A 200 x 100 picture: red left half, blue right half.
Pixels TwoHalves() {
  Pixels p(200, 100, 0xFFFF0000);
  for (int y = 0; y < 100; ++y)
    for (int x = 100; x < 200; ++x) p.at(x, y) = 0xFF0000FF;
  return p;
}

}  // namespace

// Fit uses the smaller of the two ratios: min(100/200, 100/100) = 0.5 gives 100 x 50, centred from
// row 25. Tile repeats from the top left corner unscaled, so the canvas shows only the first 100
// columns of the picture and (90, 50) is still red.
TEST(KHBitmap, LayoutsPlaceThePictureAsDescribed) {
  const Pixels pic = TwoHalves();
  struct Case {
    const char* layout;
    int x0, y0, w, h;       // covered box inside the 100 x 100 canvas
    uint32_t left, right;   // colours at (10, 50) and (90, 50)
  } cases[] = {
      {"Fit", 0, 25, 100, 50, 0xFFFF0000, 0xFF0000FF},
      {"Adapt", 0, 0, 100, 100, 0xFFFF0000, 0xFF0000FF},  // 200 x 100 from x = -50
      {"Center", 0, 0, 100, 100, 0xFFFF0000, 0xFF0000FF},  // unscaled from (-50, 0)
      {"Stretch", 0, 0, 100, 100, 0xFFFF0000, 0xFF0000FF},
      {"Tile", 0, 0, 100, 100, 0xFFFF0000, 0xFFFF0000},
  };
  for (const Case& c : cases) {
    KH::Bitmap canvas = KH::LayoutBitmapData(100, 100, pic, c.layout);
    Box b = Covered(*canvas);
    EXPECT_EQ(b.x0, c.x0) << c.layout;
    EXPECT_EQ(b.y0, c.y0) << c.layout;
    EXPECT_EQ(b.w(), c.w) << c.layout;
    EXPECT_EQ(b.h(), c.h) << c.layout;
    EXPECT_EQ(canvas->at(10, 50), c.left) << c.layout;
    EXPECT_EQ(canvas->at(90, 50), c.right) << c.layout;
  }
  // Adapt and Center cut the picture differently: Adapt scales by 1, so x = 49 is the red
  // half's last column in both, while Stretch halves the width.
  EXPECT_EQ(KH::LayoutBitmapData(100, 100, pic, "Stretch")->at(49, 50), 0xFFFF0000u);
  EXPECT_EQ(KH::LayoutBitmapData(100, 100, pic, "Center")->at(49, 50), 0xFFFF0000u);
  // Centring cuts 50 columns from the left, so canvas column 50 shows picture column 100, the
  // first blue one.
  EXPECT_EQ(KH::LayoutBitmapData(100, 100, pic, "Center")->at(50, 50), 0xFF0000FFu);
  KH::Bitmap none = KH::LayoutBitmapData(10, 10, pic, "Sideways");
  EXPECT_EQ(none->at(5, 5), 0x00FFFFFFu) << "unknown layouts leave the transparent white canvas";
  // The fitted picture covers rows 25 to 74, so row 5 keeps the canvas background.
  EXPECT_EQ(KH::LayoutBitmapData(100, 100, pic, "Fit")->at(50, 5), 0x00FFFFFFu);
}

TEST(KHBitmap, DrawBitmapDataToSpriteFillsTheRectangleOrThePath) {
  const Pixels pic = TwoHalves();
  auto node = plat::Node::Create();
  KH::DrawBitmapDataToSprite(*node, 100, 100, pic, "Fit");
  // The caller closes the fill, not the helper; the same holds for the triangle below.
  node->pen().endFill();
  // The hit area is the whole 100 x 100 rectangle, although the fitted picture fills only its
  // middle 50 rows.
  EXPECT_TRUE(node->hitTestPoint(99, 99)) << "the rectangle covers w x h";
  EXPECT_FALSE(node->hitTestPoint(101, 50));
  Pixels shot(100, 100);
  node->drawInto(shot, {}, true);
  EXPECT_EQ(shot.at(10, 50), 0xFFFF0000u);
  // Row 10 is inside the rectangle but above the picture, so it must be drawn clear and not with a
  // repeated or stretched edge.
  EXPECT_EQ(shot.at(50, 10) >> 24, 0u);

  auto tri = plat::Node::Create();
  plat::Value path = plat::Value::NewList();
  // A triangle whose long side is the line x + y = 100: (10, 10) adds up to 20 and is inside, (90,
  // 90) adds up to 180 and is outside. The path replaces the rectangle, which would contain both
  // points.
  for (auto [x, y] : {std::pair{0, 0}, {100, 0}, {0, 100}}) {
    plat::Value p = plat::Value::NewRecord();
    p.set("X", x);
    p.set("Y", y);
    path.push(p);
  }
  KH::DrawBitmapDataToSprite(*tri, 100, 100, pic, "Stretch", path);
  tri->pen().endFill();
  EXPECT_TRUE(tri->hitTestPoint(10, 10));
  EXPECT_FALSE(tri->hitTestPoint(90, 90));
  auto open = plat::Node::Create();
  KH::DrawBitmapDataToSprite(*open, 100, 100, pic, "Fit", {}, false);
  EXPECT_TRUE(open->pen().empty()) << "draw false leaves the outline to the caller";
}

// Each side is multiplied by the scale, rounded up and held to at least 1: 3 x 0.1 = 0.3 gives 1,
// 3 x 0.5 = 1.5 gives 2, and 7 x 0 = 0 still gives 1.
TEST(KHBitmap, ScaledSizesRoundUpAndNeverVanish) {
  struct Case {
    int w, h;
    double scale;
    int ew, eh;
  } cases[] = {{3, 3, 0.1, 1, 1}, {3, 3, 0.5, 2, 2}, {3, 3, 1, 3, 3}, {10, 4, 2.5, 25, 10},
               {7, 7, 0, 1, 1}};
  for (const Case& c : cases) {
    KH::Bitmap b = KH::ScaleBitmapData(Pixels(c.w, c.h, 0xFF00FF00), c.scale);
    EXPECT_EQ(b->width(), c.ew) << c.w << " x " << c.scale;
    EXPECT_EQ(b->height(), c.eh) << c.h << " x " << c.scale;
  }
  KH::Bitmap to = KH::ScaleBitmapDataTo(Pixels(10, 10, 0xFF00FF00), 30, 5);
  EXPECT_EQ(to->width(), 30);
  EXPECT_EQ(to->height(), 5);
  EXPECT_EQ(to->at(15, 2), 0xFF00FF00u);
  // Both sides shrink by the same factor, 70/140 = 35/70 = 0.5, so the proportions are kept.
  KH::Bitmap ppi = KH::ScaleBmdToPPI(Pixels(140, 70, 0xFF000000), 2, 2);
  EXPECT_EQ(ppi->width(), 70);
  EXPECT_EQ(ppi->height(), 35);
}

// Turns by 90 or 270 degrees in either direction swap width and height. Other angles keep the
// original size, so at 45 degrees the canvas does not grow to hold the turned corners.
TEST(KHBitmap, RotationSwapsSidesOnlyForQuarterTurns) {
  struct Case {
    double rot;
    int w, h;
  } cases[] = {{90, 20, 40}, {-90, 20, 40}, {270, 20, 40}, {-270, 20, 40}, {45, 40, 20},
               {180, 40, 20}, {0, 40, 20}};
  for (const Case& c : cases) {
    KH::Bitmap b = KH::RotateBitmapData(Pixels(40, 20, 0xFFFFFFFF), c.rot);
    EXPECT_EQ(b->width(), c.w) << c.rot;
    EXPECT_EQ(b->height(), c.h) << c.rot;
  }
  Pixels marked(40, 20, 0xFF000000);
  // The bottom right corner is marked because half a turn moves it to (0, 0), which a mere flip
  // along one axis would not do.
  marked.at(39, 19) = 0xFFFF0000;
  EXPECT_EQ(KH::RotateBitmapData(marked, 180)->at(0, 0), 0xFFFF0000u);
}

TEST(KHBitmap, CenterStartsTransparentWhiteAndCentres) {
  // The 10 x 20 picture is enlarged by min(40/10, 40/20) = 2 to 20 x 40, which leaves (40 - 20) /
  // 2 = 10 clear columns on each side.
  KH::Bitmap c = KH::CenterBitmapData(Pixels(10, 20, 0xFF000000), 40, 40);
  EXPECT_EQ(c->at(0, 0), 0x00FFFFFFu);
  Box b = Covered(*c);
  EXPECT_EQ(b.x0, 10);
  EXPECT_EQ(b.w(), 20);
  EXPECT_EQ(b.h(), 40);
}

TEST(KHBitmap, TransparencyAndCopies) {
  Pixels p(3, 3, 0xFFFFFFFF);
  EXPECT_FALSE(KH::BitmapDataIsTransparent(p));
  // A single pixel with alpha 254 is enough to make the whole bitmap count as transparent.
  p.at(2, 1) = 0xFEFFFFFF;
  EXPECT_TRUE(KH::BitmapDataIsTransparent(p));
  Pixels dst(3, 3, 0xFF000000);
  // Copying replaces the target pixel, alpha included. Blending a pixel of alpha 0 would have left
  // the black one in place.
  KH::CopyBmdToBmd(dst, Pixels(1, 1, 0x00123456), 1, 1);
  EXPECT_EQ(dst.at(1, 1), 0x00123456u);
  // The 2 x 1 tile repeats in both directions and is cut at the right edge: column 4 is the first
  // half of the third copy, row 1 the second row of copies.
  KH::Bitmap tiled = KH::BitmapDataFill(Pixels(2, 1, 0xFF00FF00), 5, 2);
  EXPECT_EQ(tiled->at(4, 1), 0xFF00FF00u);
}

TEST(KHBitmap, SpriteToBitmapDataScalesThenShifts) {
  auto node = plat::Node::Create();
  node->pen().fill(0xFF0000);
  node->pen().rect(0, 0, 10, 10);
  node->pen().endFill();
  // Without further arguments the bitmap takes its size from the node's bounds.
  KH::Bitmap whole = KH::SpriteToBitmapData(*node);
  EXPECT_EQ(whole->width(), 10);
  EXPECT_EQ(whole->at(9, 9), 0xFFFF0000u);
  // At scale 2 the square spans 0 to 20; moved back by 16 it ends at 4 in an 8 x 8 bitmap, so
  // pixel 3 is red and pixel 5 is clear. Shifting before scaling would push the 10-wide square out
  // of view.
  KH::Bitmap part = KH::SpriteToBitmapData(*node, 2, 8, 8, 16, 16);
  EXPECT_EQ(part->at(3, 3), 0xFFFF0000u);
  EXPECT_EQ(part->at(5, 5) >> 24, 0u);
}

TEST(KHBitmap, ColorReplacePaintsOnlyWithinTheRange) {
  Pixels source(3, 1);
  source.at(0, 0) = 0xFF646464;  // 100, in range
  source.at(1, 0) = 0x80646464;  // in range, half opaque
  source.at(2, 0) = 0xFFC8C8C8;  // 200, out of range
  Pixels target(3, 1, 0xFF000000);
  KH::ColorReplacement e;
  e.R = e.G = e.B = 100;
  e.MIN = e.MAX = 10;
  e.D = 0xFF00FF00;
  KH::ColorReplace(target, source, {e});
  EXPECT_EQ(target.at(0, 0), 0xFF00FF00u);
  // The source pixel's alpha of 128 sets the strength of the paint: green 255 over black gives
  // about 255 x 128 / 255 = 128.
  EXPECT_NEAR(int((target.at(1, 0) >> 8) & 0xFF), 128, 2);
  EXPECT_EQ(target.at(2, 0), 0xFF000000u);
  KH::ColorReplacement wide = e;
  wide.MAX = 200;
  EXPECT_THROW(KH::ColorReplace(target, source, {wide}), std::invalid_argument);
  KH::ColorReplacement kind = e;
  kind.T = "pattern";
  EXPECT_THROW(KH::ColorReplace(target, source, {kind}), std::invalid_argument);
}

TEST(KHBitmap, PaletteRunsThroughTheHuesFromWhiteToBlack) {
  KH::Bitmap pal = KH::CreatePalette(12, 40);
  EXPECT_FALSE(KH::BitmapDataIsTransparent(*pal));
  // The pure colour sits at half height; above it the column fades to white and below it to black.
  uint32_t mid = pal->at(0, 20);  // column 0: angle 0 gives R 255, G and B 64
  EXPECT_NEAR(int((mid >> 16) & 0xFF), 255, 8);
  EXPECT_NEAR(int(mid & 0xFF), 64, 8);
  EXPECT_GT(pal->at(0, 0) & 0xFF, 230u) << "white at the top";
  EXPECT_LT((pal->at(0, 39) >> 16) & 0xFF, 20u) << "black at the bottom";
  KH::Bitmap neutral = KH::CreatePalette(12, 40, true);
  // Row 1 would be almost white in the ordinary palette. Here blue is still about 64, so the fade
  // to white is gone.
  EXPECT_NEAR(int(neutral->at(0, 1) & 0xFF), 64, 8) << "neutral stays on the colour";
}

TEST(KHBitmap, EncodeBmdWritesJpegXr) {
  Pixels p(16, 16, 0xFF336699);
  plat::BytesRef out = KH::EncodeBmd(p);
  ASSERT_GT(out->size(), 16u);
  // JPEG XR files start with "II" and the format's magic 0xBC.
  EXPECT_EQ((*out)[0], 'I');
  EXPECT_EQ((*out)[1], 'I');
  EXPECT_EQ((*out)[2], 0xBC);
  plat::BytesRef into = plat::Bytes::FromText("ab");
  // Writing starts at the position, so the two text bytes stay in front. The given buffer is
  // returned and ends up exactly 2 bytes longer than a fresh encoding of the same picture.
  into->setPosition(2);
  EXPECT_EQ(KH::EncodeBmd(p, into), into);
  EXPECT_EQ(into->size(), 2 + out->size());
  // The quantization level trades size for detail.
  Pixels noisy(64, 64);
  // The product wraps at 32 bits and the shift leaves 24, so the colours look random while alpha
  // stays 0xFF: i = 1 gives 0xFF9E3779. Flat pictures would compress too well to show a difference
  // between the levels.
  for (int i = 0; i < 64 * 64; ++i) noisy.pixels()[i] = 0xFF000000u | (uint32_t(i) * 2654435761u >> 8);
  EXPECT_GT(KH::EncodeBmd(noisy, nullptr, 0)->size(), KH::EncodeBmd(noisy, nullptr, 120)->size());
}

// Sizes, scales and positions that are not numbers, infinite or far out of range, and the ratios
// that an empty bitmap or a zero-sized container give (0, infinite, not a number): every bitmap
// helper answers a bitmap of one pixel up to the largest side, or the clear error of a bitmap
// too large to make, and never converts such a value to a whole number of pixels unchecked.
TEST(KHBitmap, OutOfRangeSizesAndScalesGiveBoundedBitmaps) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  // 4e9 is beyond a 32-bit int, while 1e7 fits in one and exceeds only the largest side, 16384, so
  // the two take different ways below.
  const double values[] = {kNaN, kInf, -kInf, 0, 1e300, -1e300, 4e9, 1e7};
  const Pixels pic(4, 2, 0xFF00FF00);
  const Pixels empty;
  auto huge = plat::Node::Create();  // wider and higher than any bitmap
  huge->pen().fill(0xFF0000);
  huge->pen().rect(0, 0, 1e10, 1e10);
  huge->pen().endFill();
  auto small = plat::Node::Create();
  small->pen().fill(0xFF0000);
  small->pen().rect(0, 0, 10, 6);
  small->pen().endFill();
  using Size = std::pair<int, int>;
  auto size = [](const KH::Bitmap& b) { return Size{b->width(), b->height()}; };
  // No helper may return a bitmap without pixels, so 0 x 0 is free to stand for the exception.
  constexpr Size kRefused{0, 0};  // too large to make: PixelsError
  struct Case {
    const char* name;
    std::function<Size(double)> run;
    // A target size, as in ScaleBitmapDataTo, becomes 1 for the first seven values and is cut to
    // 16384 for 1e7. A scale factor is not cut: 4 x 1e7 pixels is refused. SpriteToBitmapData
    // instead falls back to the node's own size for the first six. Keep exactly eight entries per
    // row, since missing ones would be filled with 0 x 0 and read as kRefused.
    Size expect[8];  // for each of the values, in order
  } cases[] = {
      {"ScaleBitmapData", [&](double v) { return size(KH::ScaleBitmapData(pic, v)); },
       {{1, 1}, kRefused, {1, 1}, {1, 1}, kRefused, {1, 1}, kRefused, kRefused}},
      {"ScaleBitmapData, empty", [&](double v) { return size(KH::ScaleBitmapData(empty, v)); },
       {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}},
      {"ScaleBitmapDataTo", [&](double v) { return size(KH::ScaleBitmapDataTo(pic, v, 3)); },
       {{1, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 3}, {16384, 3}}},
      {"CenterBitmapData", [&](double v) { return size(KH::CenterBitmapData(pic, v, 8)); },
       {{1, 8}, {1, 8}, {1, 8}, {1, 8}, {1, 8}, {1, 8}, {1, 8}, {16384, 8}}},
      {"CenterBitmapData, empty", [&](double v) { return size(KH::CenterBitmapData(empty, 8, v)); },
       {{8, 1}, {8, 1}, {8, 1}, {8, 1}, {8, 1}, {8, 1}, {8, 1}, {8, 16384}}},
      {"RotateBitmapData", [&](double v) { return size(KH::RotateBitmapData(pic, v)); },
       {{4, 2}, {4, 2}, {4, 2}, {4, 2}, {4, 2}, {4, 2}, {4, 2}, {4, 2}}},
      {"CopyBmdToBmd",
       [&](double v) {
         Pixels into(8, 8);
         // Both coordinates of the position take the extreme value. The target's size cannot
         // change, so this row checks that the call returns at all.
         KH::CopyBmdToBmd(into, pic, v, v);
         return Size{into.width(), into.height()};
       },
       {{8, 8}, {8, 8}, {8, 8}, {8, 8}, {8, 8}, {8, 8}, {8, 8}, {8, 8}}},
      {"SpriteToBitmapData, scale",
       [&](double v) { return size(KH::SpriteToBitmapData(*small, v)); },
       {{10, 6}, {10, 6}, {10, 6}, {10, 6}, {10, 6}, {10, 6}, {10, 6}, {10, 6}}},
      {"SpriteToBitmapData, place",
       [&](double v) { return size(KH::SpriteToBitmapData(*small, 1, v, 4, v, v)); },
       {{10, 4}, {10, 4}, {10, 4}, {10, 4}, {10, 4}, {10, 4}, {1, 4}, {16384, 4}}},
      {"SpriteToBitmapData, huge node",
       [&](double v) { return size(KH::SpriteToBitmapData(*huge, 1, v, 5)); },
       {{16384, 5}, {16384, 5}, {16384, 5}, {16384, 5}, {16384, 5}, {16384, 5}, {1, 5},
        {16384, 5}}},
      {"BitmapDataFill", [&](double v) { return size(KH::BitmapDataFill(pic, v, 2)); },
       {{1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {16384, 2}}},
      {"LayoutBitmapData, Fit",
       [&](double v) { return size(KH::LayoutBitmapData(v, 6, pic, "Fit")); },
       {{1, 6}, {1, 6}, {1, 6}, {1, 6}, {1, 6}, {1, 6}, {1, 6}, {16384, 6}}},
      {"LayoutBitmapData, Adapt",
       [&](double v) { return size(KH::LayoutBitmapData(6, v, pic, "Adapt")); },
       {{6, 1}, {6, 1}, {6, 1}, {6, 1}, {6, 1}, {6, 1}, {6, 1}, {6, 16384}}},
      {"LayoutBitmapData, Stretch",
       [&](double v) { return size(KH::LayoutBitmapData(v, 6, pic, "Stretch")); },
       {{1, 6}, {1, 6}, {1, 6}, {1, 6}, {1, 6}, {1, 6}, {1, 6}, {16384, 6}}},
      {"LayoutBitmapData, Center",
       [&](double v) { return size(KH::LayoutBitmapData(6, v, pic, "Center")); },
       {{6, 1}, {6, 1}, {6, 1}, {6, 1}, {6, 1}, {6, 1}, {6, 1}, {6, 16384}}},
      {"DrawBitmapDataToSprite",
       [&](double v) {
         auto n = plat::Node::Create();
         KH::DrawBitmapDataToSprite(*n, v, 6, pic, "Fit");
         n->pen().endFill();
         // The node's bounds reveal the rectangle that was drawn, so the limits on its sides can
         // be read without rendering it.
         return Size{int(n->width()), int(n->height())};
       },
       {{1, 6}, {1, 6}, {1, 6}, {1, 6}, {1, 6}, {1, 6}, {1, 6}, {16384, 6}}},
      {"ScaleBmdToPPI", [&](double v) { return size(KH::ScaleBmdToPPI(pic, v, 1)); },
       {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {70, 35}}},
      {"ScaleBmdToPPI, empty", [&](double v) { return size(KH::ScaleBmdToPPI(empty, v, v)); },
       {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < std::size(values); ++i) {
      Size got;
      // Only PixelsError counts as a refusal. Any other exception escapes the loop and fails the
      // test.
      try {
        got = c.run(values[i]);
      } catch (const plat::PixelsError&) {
        got = kRefused;
      }
      EXPECT_EQ(got, c.expect[i]) << c.name << " of " << values[i];
    }
  }
}
