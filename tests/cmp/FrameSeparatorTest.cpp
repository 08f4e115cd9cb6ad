// Frames, separators and separator schemes, read back from the stage.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KitFixture.h"
#include "cmp/Kit.h"
#include "cmp/cps/SeparatorScheme.h"
#include "cmp/sub/Frame.h"
#include "cmp/sub/Separator.h"

using kittest::Program;
using kittest::RectText;

namespace {

constexpr uint32_t kMenSupMedium = 0xD8D8E5;  // opaque fills, so the stage shows them exactly
// The line colours of the "Men" prefix at full, semi-weak and weak strength.
constexpr uint32_t kMenSep = 0xB2B2B2, kMenSepMedium = 0xCCCCCC, kMenSepWeak = 0xE5E5E5;

using Frames = Program;
using Separators = Program;
using Schemes = Program;

// Position and size lose their fractions, so 57.9 x 33.2 becomes 57 x 33. The offset shrinks the
// painted part on all four sides but leaves the touch area as it is.
TEST_F(Frames, FillTheirSizeInsetByTheOffsetAndCatchTouchesOverAllOfIt) {
  struct Case {
    double w, h, offset;
  } cases[] = {{30, 20, 0}, {57.9, 33.2, 0}, {40, 30, 4}, {10, 3, 2}, {12, 12, 7}};
  auto frame = std::make_shared<Frame>("MenSupMedium");
  layer()->addChild(frame);
  frame->Move(20.6, 10.2);
  EXPECT_EQ(frame->x(), 20);
  EXPECT_EQ(frame->y(), 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " offset " << c.offset);
    // Set before Scale, which then draws with the new offset.
    frame->SetOffset(c.offset);
    frame->Scale(c.w, c.h);
    const int w = int(c.w), h = int(c.h), o = int(c.offset);
    EXPECT_EQ(frame->GetWidth(), w);
    EXPECT_EQ(frame->GetHeight(), h);
    plat::Pixels shot = Shot();
    // Starts one pixel before the frame and ends one after it, so paint that spills over any edge
    // is caught.
    for (int y = -1; y <= h; ++y) {
      for (int x = -1; x <= w; ++x) {
        // With 40 x 30 and offset 4 the fill covers x 4 to 35 and y 4 to 25. With 10 x 3 and
        // offset 2, y would have to be at least 2 and below 1, so nothing is painted.
        const bool fill = x >= o && y >= o && x < w - o && y < h - o;
        ASSERT_EQ(Rgb(shot, 20 + x, 10 + y), fill ? kMenSupMedium : 0u) << x << "," << y;
      }
    }
    // A frame whose offset leaves nothing to fill still catches touches over its whole area.
    EXPECT_TRUE(frame->hitTestPoint(20 + 0.5, 10 + 0.5));
    // Half a pixel inside the far corner hits; half a pixel past the right edge no longer does.
    EXPECT_TRUE(frame->hitTestPoint(20 + w - 0.5, 10 + h - 0.5));
    EXPECT_FALSE(frame->hitTestPoint(20 + w + 0.5, 10 + 0.5));
  }
}

TEST_F(Frames, DrawNothingWithoutAPositiveSizeAndRedrawOnANewKey) {
  auto frame = std::make_shared<Frame>("MenSupMedium");
  layer()->addChild(frame);
  EXPECT_TRUE(frame->pen().empty()) << "nothing before the first Scale";
  frame->SetTheme("IntDis");
  EXPECT_TRUE(frame->pen().empty()) << "a new key at size 0 x 0 draws nothing";
  frame->Scale(20, 10);
  frame->SetTheme("MenSepWeak");
  EXPECT_EQ(Rgb(Shot(), 5, 5), kMenSepWeak) << "SetTheme draws again at the kept size";
  // The last pair is positive but drops to 0 wide once its fraction is cut, so it counts as empty
  // as well.
  for (auto [w, h] : {std::pair{0.0, 10.0}, {10.0, 0.0}, {-5.0, 10.0}, {0.9, 40.0}}) {
    frame->Scale(w, h);
    EXPECT_TRUE(frame->pen().empty()) << w << " x " << h;
    EXPECT_FALSE(frame->hitTestPoint(0.5, 0.5));
  }
  frame->SetOffset(2);
  // Update draws again from the size kept by the last Scale, here 0 x 40, and a new offset must
  // not bring anything back.
  frame->Update();  // still the empty kept size
  EXPECT_TRUE(frame->pen().empty());
}

TEST_F(Frames, SupIsTransparentButSpansItsRectangle) {
  // An empty prefix leaves the bare key "Sup".
  auto frame = std::make_shared<Frame>(kit::ThemeKey("", "Sup"));
  layer()->addChild(frame);
  frame->Scale(30, 30);
  EXPECT_EQ(frame->GetTheme(), "Sup");
  EXPECT_EQ(Rgb(Shot(), 15, 15), 0u);
  EXPECT_TRUE(frame->hitTestPoint(15, 15));
  EXPECT_EQ(frame->width(), 30);
}

struct SepCase {
  int its;
  // The gap is in pixels, while the line's width is a factor that is multiplied by SPS.
  double sepwid, linewid;
  bool hasoffset;
  const char* dir;
  double size;
  // Expected thickness, gap and line together.
  int across;
  plat::Rect line;  // where the line lies inside the separator
};

TEST_F(Separators, SizeAcrossIsGapPlusLineWidthTimesSpsWithTheLineInTheMiddle) {
  // Thickness is sepwid + linewid x SPS, and the line starts after half the gap. For ITS 60 with
  // gap 5, SPS is 2: 5 + 2 = 7 thick, line at 2.5 rounded to 3. With hasoffset the line is
  // shortened by IOF, a quarter of ITS, at both ends: ITS 40 and length 200 give x 10 and 200 - 20
  // = 180. For ITS 25, 100 - 12.5 is cut to 87. In the last case 15 - 20 is negative, so no line
  // is drawn.
  const SepCase cases[] = {
      {40, 0, 1, false, "H", 100, 1, {0, 0, 100, 1}},        // SPS 1: exactly SPS thick
      {40, 0, 2, false, "H", 100, 2, {0, 0, 100, 2}},
      {100, 0, 1, false, "H", 80, 2, {0, 0, 80, 2}},         // SPS 2
      {100, 0, 2, false, "V", 80, 4, {0, 0, 4, 80}},
      {40, 40, 1, true, "H", 200, 41, {10, 20, 180, 1}},     // gap of one row: middle, IOF short
      {25, 25, 1, true, "V", 100, 26, {13, 6, 1, 87}},       // IOF 6.25: placed at 6, 87 long
      {60, 5, 1, false, "H", 50, 7, {0, 3, 50, 2}},          // offset 2.5 rounds up to 3
      {40, 0, 1, true, "H", 15, 1, {10, 0, 0, 0}},           // shorter than both insets: no line
  };
  for (const SepCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "ITS " << c.its << " gap " << c.sepwid << " width "
                                    << c.linewid << " " << c.dir << " " << c.size);
    UseMetrics(c.its);
    auto sep = std::make_shared<Separator>("Men", c.sepwid, c.linewid, c.hasoffset);
    layer()->addChild(sep);
    sep->Move(30, 40);
    // The thickness is known before the first Draw, so an owner can lay out around a separator
    // that is not drawn yet.
    EXPECT_EQ(sep->GetSize(), c.across);
    EXPECT_EQ(sep->Draw(c.dir, c.size), c.across);
    const bool h = std::string(c.dir) == "H";
    EXPECT_EQ(sep->GetWidth(), h ? int(c.size) : c.across);
    EXPECT_EQ(sep->GetHeight(), h ? c.across : int(c.size));
    // Checked apart from the pixels, because a line with no length still has a position but leaves
    // nothing to see.
    EXPECT_EQ(sep->GetLine()->x(), c.line.x);
    EXPECT_EQ(sep->GetLine()->y(), c.line.y);
    plat::Pixels shot = Shot();
    const int spanW = h ? int(c.size) : c.across, spanH = h ? c.across : int(c.size);
    for (int y = -1; y <= spanH; ++y) {
      for (int x = -1; x <= spanW; ++x) {
        const bool line = x >= c.line.x && y >= c.line.y && x < c.line.x + c.line.w &&
                          y < c.line.y + c.line.h;
        ASSERT_EQ(Rgb(shot, 30 + x, 40 + y), line ? kMenSep : 0u) << x << "," << y;
      }
    }
    layer()->removeChild(sep);
  }
}

TEST_F(Separators, StrengthPicksTheKeyAndAnotherDirectionDrawsNothing) {
  UseMetrics(40);
  auto sep = std::make_shared<Separator>("Men");
  layer()->addChild(sep);
  EXPECT_EQ(sep->GetKey(), "MenSep");
  sep->Draw("H", 20);
  EXPECT_EQ(Rgb(Shot(), 5, 0), kMenSep);
  sep->SetAsSemiWeak();
  EXPECT_EQ(Rgb(Shot(), 5, 0), kMenSep) << "a new strength shows from the next Draw";
  sep->Draw("H", 20);
  EXPECT_EQ(sep->GetKey(), "MenSepMedium");
  EXPECT_EQ(Rgb(Shot(), 5, 0), kMenSepMedium);
  sep->SetAsWeak();
  sep->Draw("H", 20);
  EXPECT_EQ(sep->GetKey(), "MenSepWeak");
  EXPECT_EQ(Rgb(Shot(), 5, 0), kMenSepWeak);
  sep->SetLineWid(3);
  sep->SetSepWid(2);
  // An unknown direction still answers the thickness, 2 + 3 x 1 = 5, but it also clears the line
  // drawn before.
  EXPECT_EQ(sep->Draw("diagonal", 20), 5);
  EXPECT_TRUE(sep->GetLine()->pen().empty());
  EXPECT_EQ(Rgb(Shot(), 5, 0), 0u);

  auto defaults = std::make_shared<Separator>();
  EXPECT_EQ(defaults->GetKey(), "DatSep");
  auto clear = std::make_shared<Separator>("");
  // The strength makes no difference without a prefix: the key stays "Sup" and does not become a
  // weak separator key.
  clear->SetAsWeak();
  EXPECT_EQ(clear->GetKey(), "Sup") << "an empty prefix draws transparent";
  layer()->addChild(clear);
  clear->Move(0, 10);
  clear->Draw("H", 20);
  EXPECT_EQ(Rgb(Shot(), 5, 10), 0u);
  // The line's extent does not depend on its colour, so a transparent separator keeps its place in
  // a layout.
  EXPECT_EQ(clear->GetLine()->width(), 20) << "but its line still spans its length";
}

// Every key the primitives form from the kit's prefixes stands in the theme table.
TEST_F(Separators, EveryKeyFormedFromTheKitsPrefixesIsInTheTable) {
  // A wrong key is plain text and fails at run time at the earliest, so the three strengths and
  // the fill are looked up for each prefix.
  for (const char* prefix : {"Men", "MenInt", "DatInt", "Dat"}) {
    auto sep = std::make_shared<Separator>(prefix);
    EXPECT_NE(im().GetTheme(sep->GetKey()), nullptr) << sep->GetKey();
    sep->SetAsSemiWeak();
    EXPECT_NE(im().GetTheme(sep->GetKey()), nullptr) << sep->GetKey();
    sep->SetAsWeak();
    EXPECT_NE(im().GetTheme(sep->GetKey()), nullptr) << sep->GetKey();
    EXPECT_NE(im().GetTheme(kit::ThemeKey(prefix, "Sup")), nullptr) << prefix;
  }
}

// Every combination of sides, each set from the one before, so separators are added and removed.
// The content is scaled to the content area as an owner does; every pixel of the box is then
// either a line or content.
TEST_F(Schemes, ContentAreaIsTheBoxLessTheSeparatorsPresent) {
  const int its = 100, sps = 2, W = 120, H = 80;
  UseMetrics(its);
  auto scheme = std::make_shared<SeparatorScheme>("Men");
  layer()->addChild(scheme);
  scheme->Move(50, 60);
  auto content = std::make_shared<Frame>("MenSupMedium");
  // Added once and kept through all combinations, so the content container must survive the
  // separators' coming and going.
  scheme->GetCnt()->addChild(content);
  EXPECT_EQ(scheme->GetSepSize(), sps);
  // Counting up changes several sides at once: from 7 to 8 the top, bottom and left lines go while
  // the right one comes.
  for (int bits = 0; bits < 16; ++bits) {
    const bool t = bits & 1, b = bits & 2, l = bits & 4, r = bits & 8;
    SCOPED_TRACE(testing::Message() << "t" << t << " b" << b << " l" << l << " r" << r);
    scheme->SetSeperators(t, b, l, r);
    scheme->Scale(W, H);
    // The flags add up as 0 or 1, so both sides present give 2 x 2 = 4 and a content width of 120
    // - 4 = 116.
    EXPECT_EQ(scheme->GetSepW(), sps * (l + r));
    EXPECT_EQ(scheme->GetSepH(), sps * (t + b));
    EXPECT_EQ(scheme->GetCntW(), W - sps * (l + r));
    EXPECT_EQ(scheme->GetCntH(), H - sps * (t + b));
    EXPECT_EQ(scheme->GetCnt()->x(), l ? sps : 0);
    EXPECT_EQ(scheme->GetCnt()->y(), t ? sps : 0);
    // One child is the content container; a separator that is switched off must leave the scheme,
    // not just be hidden.
    EXPECT_EQ(scheme->numChildren(), size_t(1 + t + b + l + r));
    // The scheme reports the content area but does not resize what lies in it; that is the owner's
    // part.
    content->Scale(scheme->GetCntW(), scheme->GetCntH());
    // Shows that the lines lie within the box and do not add to it.
    const plat::Rect box = scheme->bounds(nullptr);
    EXPECT_EQ(RectText(box), RectText({50, 60, double(W), double(H)}));
    plat::Pixels shot = Shot();
    for (int y = -1; y <= H; ++y) {
      for (int x = -1; x <= W; ++x) {
        const bool inside = x >= 0 && y >= 0 && x < W && y < H;
        // A corner where two lines meet counts as line, whichever of them covers it.
        const bool line = inside && ((t && y < sps) || (b && y >= H - sps) || (l && x < sps) ||
                                     (r && x >= W - sps));
        const uint32_t want = !inside ? 0u : line ? kMenSep : kMenSupMedium;
        ASSERT_EQ(Rgb(shot, 50 + x, 60 + y), want) << x << "," << y;
      }
    }
  }
  // From all four sides to none in one call, the largest step, which the loop does not take.
  scheme->SetSeperators(true, true, true, true);
  scheme->SetSeperators(false, false, false, false);
  scheme->Scale(W, H);
  EXPECT_EQ(scheme->GetCntW(), W);
  EXPECT_EQ(scheme->GetCntH(), H);
  EXPECT_EQ(scheme->numChildren(), 1u);
  EXPECT_EQ(scheme->GetTop(), nullptr);
}

// The box is cut to 70 x 50 first and the lines are then placed back from its far edges, at y 49
// and x 69. Both run the full length and share the corner pixel.
TEST_F(Schemes, BottomAndRightLinesStayInsideTheBox) {
  UseMetrics(40);
  auto scheme = std::make_shared<SeparatorScheme>();
  layer()->addChild(scheme);
  scheme->SetSeperators(false, true, false, true);
  scheme->Scale(70.8, 50.3);
  EXPECT_EQ(scheme->GetWidth(), 70);
  EXPECT_EQ(scheme->GetHeight(), 50);
  EXPECT_EQ(scheme->GetCntW(), 69);
  EXPECT_EQ(scheme->GetCntH(), 49);
  EXPECT_EQ(RectText(scheme->GetBottom()->bounds(scheme.get())), RectText({0, 49, 70, 1}));
  EXPECT_EQ(RectText(scheme->GetRight()->bounds(scheme.get())), RectText({69, 0, 1, 50}));
  // A scheme built without a prefix passes "Dat" on to its separators.
  EXPECT_EQ(scheme->GetBottom()->GetKey(), "DatSep");
}

}  // namespace
