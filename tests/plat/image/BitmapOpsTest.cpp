/*
 * Checks pixel operations on tiny bitmaps whose results can be worked out by hand. Pixels are
 * 0xAARRGGBB with straight alpha, so a colour is stored undarkened even when it is see-through.
 * Most targets start with a recognisable fill, and the tests read one pixel that must change and a
 * neighbour that must not. Blending is also compared with drawing, as both must give the same
 * picture.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include "plat/image/BitmapOps.h"
#include "plat/image/PixelCanvas.h"

using plat::Pixels;
using plat::PixelRect;

TEST(BitmapOps, DrawingLeavesUntouchedPixelsExactlyAsTheyWere) {
  Pixels target(4, 4, 0x00FFFFFF);  // transparent white
  Pixels dot(1, 1, 0xFF102030);
  plat::DrawPixels(target, dot, plat::Matrix2D::translation(2, 1));
  EXPECT_EQ(target.at(2, 1), 0xFF102030u);
  EXPECT_EQ(target.at(0, 0), 0x00FFFFFFu);
  EXPECT_EQ(target.at(3, 3), 0x00FFFFFFu);
}

TEST(BitmapOps, DrawingBlendsByAlphaAndScales) {
  Pixels target(4, 2, 0xFF0000FF);
  Pixels half(1, 1, 0x80FF0000);
  // The single source pixel is stretched over the whole 4x2 target. Its alpha of 128 then leaves
  // red near 128 and blue near 255 - 128 = 127.
  plat::DrawPixels(target, half, plat::Matrix2D::scaling(4, 2));
  uint32_t p = target.at(1, 1);
  EXPECT_EQ(p >> 24, 0xFFu);
  EXPECT_NEAR(int((p >> 16) & 0xFF), 128, 2);
  EXPECT_NEAR(int(p & 0xFF), 127, 2);
}

TEST(BitmapOps, BlendingLaysStraightColoursOverAsDrawingDoes) {
  // For the two halves, alpha is 128 + 128 * 127 / 255, about 192 (0xC0). Red carries 128 of those
  // 192 parts, 255 * 128 / 192 = 170 (0xAA), and green the other 64, which gives 85 (0x55).
  struct Case {
    uint32_t src, dst, want;
  } cases[] = {
      {0xFF102030, 0xFF0000FF, 0xFF102030},  // opaque replaces
      {0x00FFFFFF, 0xFF0000FF, 0xFF0000FF},  // see-through keeps
      {0x80FF0000, 0xFF0000FF, 0xFF80007F},  // half over opaque
      {0x80FF0000, 0x00000000, 0x80FF0000},  // over nothing: the colour itself, not darkened
      {0x80FF0000, 0x8000FF00, 0xC0AA5500},  // two halves
  };
  for (const Case& c : cases) {
    Pixels blended(1, 1, c.dst), drawn(1, 1, c.dst);
    plat::BlendPixels(blended, Pixels(1, 1, c.src), 0, 0);
    EXPECT_EQ(blended.at(0, 0), c.want) << std::hex << c.src << " over " << c.dst;
    plat::DrawPixels(drawn, Pixels(1, 1, c.src));
    // The two routes may round differently, so each channel may be one step apart.
    for (int shift : {0, 8, 16, 24}) {
      EXPECT_NEAR(int((blended.at(0, 0) >> shift) & 255), int((drawn.at(0, 0) >> shift) & 255), 1)
          << std::hex << c.src << " over " << c.dst << " channel " << shift;
    }
  }
  Pixels dst(4, 4, 0xFF000000);
  // At (2, -1) the 3x3 source covers columns 2..4 and rows -1..1, of which columns 2..3 and rows
  // 0..1 lie inside the target.
  plat::BlendPixels(dst, Pixels(3, 3, 0xFFFFFFFF), 2, -1);
  EXPECT_EQ(dst.at(3, 1), 0xFFFFFFFFu);
  EXPECT_EQ(dst.at(1, 1), 0xFF000000u);
  EXPECT_EQ(dst.at(3, 2), 0xFF000000u) << "the source's last row lands on row 1";
}

TEST(BitmapOps, ACanvasOnAnAreaDrawsInTheTargetsPlaceAndDropsTheRest) {
  Pixels target(8, 8, 0x00FFFFFF);
  {
    plat::PixelCanvas canvas(target, 2, 3, 4, 2);  // columns 2..5, rows 3..4
    cairo_set_source_rgba(canvas.cr(), 1, 0, 0, 1);
    // Paint has no shape of its own and fills all it may reach, so a missing clip would show at
    // the three neighbours read below. The target is read after the canvas has gone out of scope.
    cairo_paint(canvas.cr());
  }
  EXPECT_EQ(target.at(2, 3), 0xFFFF0000u);
  EXPECT_EQ(target.at(5, 4), 0xFFFF0000u);
  EXPECT_EQ(target.at(1, 3), 0x00FFFFFFu);
  EXPECT_EQ(target.at(6, 4), 0x00FFFFFFu);
  EXPECT_EQ(target.at(2, 5), 0x00FFFFFFu);
  // An area partly or wholly outside the target is cut to it.
  plat::PixelCanvas(target, 6, 6, 10, 10);
  { plat::PixelCanvas outside(target, 20, 20, 4, 4); cairo_paint(outside.cr()); }
  // This pixel lies inside the first canvas's cut area, but nothing was drawn there, and the paint
  // on the second canvas has no target pixels to reach.
  EXPECT_EQ(target.at(7, 7), 0x00FFFFFFu);
}

TEST(BitmapOps, CopyReplacesAndClipsAtEveryEdge) {
  Pixels src(3, 3, 0x11223344);
  src.at(0, 0) = 0x00ABCDEF;
  struct Case {
    int dx, dy;
    int setX, setY;      // a pixel the copy must reach
    int keepX, keepY;    // a pixel it must not touch
  } cases[] = {{0, 0, 0, 0, 3, 3}, {2, 2, 3, 3, 1, 1}, {-2, -2, 0, 0, 1, 1}, {3, -1, 3, 0, 2, 0}};
  // With an offset of (-2, -2) just the source's pixel (2, 2) is left, landing on (0, 0), so (1,
  // 1) keeps its fill. With (3, -1) source column 0 lands on column 3, its rows 1 and 2 on rows 0
  // and 1.
  for (const Case& c : cases) {
    Pixels dst(4, 4, 0xFF000000);
    plat::CopyPixels(dst, src, PixelRect::Of(src), c.dx, c.dy);
    EXPECT_NE(dst.at(c.setX, c.setY), 0xFF000000u) << c.dx << "," << c.dy;
    EXPECT_EQ(dst.at(c.keepX, c.keepY), 0xFF000000u) << c.dx << "," << c.dy;
  }
  Pixels dst(4, 4, 0xFF000000);
  plat::CopyPixels(dst, src, PixelRect::Of(src), 0, 0);
  EXPECT_EQ(dst.at(0, 0), 0x00ABCDEFu) << "a copy does not blend";
}

// Each source value is masked before the comparison, and a hit writes the given colour. With the
// alpha mask the four pixels read FF, 80, FF and 00, so Equal to FF hits two and Less hits the
// other two. Where `copy` is set, a missed pixel takes the source's value; otherwise it keeps its
// own, which `at1` shows for pixel 1.
TEST(BitmapOps, ThresholdTestsMaskedValues) {
  Pixels src(4, 1);
  src.at(0, 0) = 0xFF000010;
  src.at(1, 0) = 0x80000010;
  src.at(2, 0) = 0xFF0000F0;
  src.at(3, 0) = 0x00000000;
  struct Case {
    plat::Compare op;
    uint32_t threshold, mask;
    bool copy;
    int hits;
    uint32_t at1;
  } cases[] = {
      {plat::Compare::Equal, 0xFF000000, 0xFF000000, false, 2, 0x12345678},
      {plat::Compare::Less, 0xFF000000, 0xFF000000, false, 2, 0xCAFEBABE},
      {plat::Compare::Greater, 0x00000080, 0x000000FF, true, 1, 0x80000010},
      {plat::Compare::NotEqual, 0, 0xFFFFFFFF, false, 3, 0xCAFEBABE},
  };
  for (const Case& c : cases) {
    Pixels dst(4, 1, 0x12345678);
    int hits = plat::Threshold(dst, src, PixelRect::Of(src), 0, 0, c.op, c.threshold, 0xCAFEBABE,
                               c.mask, c.copy);
    EXPECT_EQ(hits, c.hits);
    EXPECT_EQ(dst.at(1, 0), c.at1);
  }
}

TEST(BitmapOps, CopyChannelMovesOneChannelOnly) {
  Pixels src(1, 1, 0x40AABBCC), dst(1, 1, 0xFF112233);
  plat::CopyChannel(dst, src, PixelRect::Of(src), 0, 0, plat::ColorChannel::Red, plat::ColorChannel::Alpha);
  EXPECT_EQ(dst.at(0, 0), 0xAA112233u);
  // This starts from the result above: source alpha 0x40 replaces blue 0x33, while the alpha of
  // 0xAA stays.
  plat::CopyChannel(dst, src, PixelRect::Of(src), 0, 0, plat::ColorChannel::Alpha, plat::ColorChannel::Blue);
  EXPECT_EQ(dst.at(0, 0), 0xAA112240u);
}

TEST(BitmapOps, ColourTransformWorksOnStraightValues) {
  Pixels p(1, 1, 0x80402010);
  plat::ColorTransform ct;
  ct.redMul = 2;
  ct.greenOff = 100;
  ct.alphaMul = 0.5;
  ct.blueMul = 0;
  ct.blueOff = 300;  // clamps
  plat::TransformColors(p, PixelRect::Of(p), ct);
  // Alpha 0x80 halves to 0x40, red 0x40 doubles to 0x80, green 0x20 + 100 = 132 is 0x84, and blue
  // 0 + 300 stops at 0xFF.
  EXPECT_EQ(p.at(0, 0), 0x408084FFu);
}

TEST(BitmapOps, RotationByAQuarterTurnMovesCornersAround) {
  Pixels src(4, 2, 0xFF000000);
  src.at(0, 0) = 0xFFFF0000;  // top-left
  Pixels r = plat::RotatePixels(src, 90, 2, 4, false);
  ASSERT_EQ(r.width(), 2);
  ASSERT_EQ(r.height(), 4);
  // Clockwise on screen (y down): the top-left corner goes to the top-right.
  EXPECT_EQ(r.at(1, 0), 0xFFFF0000u);
  // The bottom-left corner comes from the source's bottom-right one, which is black.
  EXPECT_EQ(r.at(0, 3), 0xFF000000u);
}

TEST(BitmapOps, OuterGlowSpreadsColourAroundTheShape) {
  Pixels p(21, 21, 0);
  for (int y = 8; y < 13; ++y)
    for (int x = 8; x < 13; ++x) p.at(x, y) = 0xFF000000;
  plat::GlowFilter f;
  f.color = 0x00FF00;
  f.blurX = f.blurY = 6;
  f.strength = 2;
  plat::ApplyGlow(p, f);
  // The shape covers 8..12 both ways, so this point is two pixels left of its edge, while (0, 0)
  // is eight pixels away on both axes.
  uint32_t near = p.at(6, 10);
  EXPECT_GT(near >> 24, 0u) << "glow reaches outside";
  EXPECT_GT((near >> 8) & 0xFF, 200u) << "in the glow colour";
  EXPECT_EQ(p.at(0, 0) >> 24, 0u) << "but not far";
  EXPECT_EQ(p.at(10, 10), 0xFF000000u) << "the shape stays on top";
}
