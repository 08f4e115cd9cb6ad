#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Fixture.h"

namespace {

struct MetricsCase {
  const char* holder;
  int w, h;            // stage
  int screenW, screenH;
  int maxInt, minInt, interfaceSize, its;
  double iof, siof;
  int sps, lns, leading;
};

// The first rows are the Part's own examples; the last two clamp from above and from below.
const MetricsCase kCases[] = {
    {"Android", 720, 960, 1920, 1080, 51, 25, 40, 40, 10, 14, 1, 1, 10},
    {"Android", 960, 720, 1920, 1080, 51, 25, 40, 40, 10, 14, 1, 1, 10},
    {"Android", 990, 990, 1920, 1080, 70, 25, 52, 52, 13, 18.2, 2, 1, 13},
    {"Android", 480, 800, 1920, 1080, 34, 25, 30, 30, 7.5, 10.5, 1, 1, 7},
    {"Android", 300, 300, 1920, 1080, 21, 21, 21, 21, 5.25, 7.35, 1, 0, 5},
    {"Browser", 800, 600, 900, 700, 42, 25, 30, 30, 7.5, 10.5, 1, 1, 7},
    {"Desktop", 800, 600, 900, 700, 42, 25, 30, 30, 7.5, 10.5, 1, 1, 7},
    {"Desktop", 400, 300, 3840, 2160, 21, 21, 47, 21, 5.25, 7.35, 1, 0, 5},
    {"Desktop", 1400, 1400, 300, 300, 100, 25, 24, 25, 6.25, 8.75, 1, 0, 6},
};

class Metrics : public ::testing::TestWithParam<MetricsCase> {};

TEST_P(Metrics, ComputedAtStartFromStageAndScreen) {
  const MetricsCase& c = GetParam();
  GameProgram p(c.w, c.h, nullptr, c.screenW, c.screenH);
  p.Start(c.holder);
  IM& im = p.im();
  EXPECT_EQ(im.GetMaxInt(), c.maxInt);
  EXPECT_EQ(im.GetMinInt(), c.minInt);
  EXPECT_EQ(im.GetDefaultOptions().get("InterfaceSize").number(), c.interfaceSize);
  EXPECT_EQ(p.dat("ITS"), c.its);
  EXPECT_EQ(p.dat("IOF"), c.iof);
  EXPECT_EQ(p.dat("SIOF"), c.its * 0.25 + c.its * 0.1);
  EXPECT_NEAR(p.dat("SIOF"), c.siof, 1e-12);
  EXPECT_EQ(p.dat("SPS"), c.sps);
  EXPECT_EQ(p.dat("LNS"), c.lns);
  EXPECT_EQ(im.GetTextLeading(), c.leading);
  EXPECT_EQ(p.dat("TXS"), std::floor((c.its - 2 * c.iof) / 1.25));
  EXPECT_EQ(im.GetLayout(), c.h > c.w ? "V" : "H");
  EXPECT_EQ(im.GetMinRes(), 14);
}

// Named by holder, stage and screen, e.g. Android_720x960_on_1920x1080.
INSTANTIATE_TEST_SUITE_P(StageSizes, Metrics, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MetricsCase>& info) {
                           const MetricsCase& c = info.param;
                           return std::string(c.holder) + "_" + std::to_string(c.w) + "x" +
                                  std::to_string(c.h) + "_on_" + std::to_string(c.screenW) + "x" +
                                  std::to_string(c.screenH);
                         });

TEST(PixelToFontSize, LastSizeThatFitsAndBoundedSearch) {
  GameProgram p(720, 960);
  p.Start();
  IM& im = p.im();
  std::vector<plat::FontSpec> asked;
  im.SetFontMeasure([&](const plat::FontSpec& f) {
    asked.push_back(f);
    return f.size * 1.25;
  });
  EXPECT_EQ(im.PixelToFontSize(20), 16);  // 16 * 1.25 = 20 fits, 17 does not
  ASSERT_FALSE(asked.empty());
  EXPECT_LE(asked.size(), 10u);  // halving over 0..500, not one measurement per size
  EXPECT_TRUE(asked.back().bold);
  EXPECT_EQ(asked.back().family, "verdana");
  // A font that never grows would make the search run forever; it stops at the field's size.
  im.SetFontMeasure([](const plat::FontSpec&) { return 0.0; });
  EXPECT_EQ(im.PixelToFontSize(20), 500);
}

TEST(PixelToFontSize, RealFontGivesAPlausibleSize) {
  GameProgram p(720, 960);
  p.Start();
  IM& im = p.im();
  im.SetFontMeasure([](const plat::FontSpec& f) {
    if (f.size <= 0) return 0.0;
    plat::LineMetrics m = plat::TextMetrics::Line(f);
    return m.ascent + m.descent;
  });
  const int size = im.PixelToFontSize(20);
  EXPECT_GE(size, 12);
  EXPECT_LE(size, 20);
}

// Halving finds what measuring every size from 0 upwards finds, as long as line heights never
// shrink as the size grows: both are checked on the real font, for every pixel height a field
// of the game can have (half the interface size, at most a few hundred pixels) and beyond.
TEST(PixelToFontSize, HalvingMatchesTheSizeBySizeSearchOnTheRealFont) {
  GameProgram p(720, 960);
  p.Start();
  IM& im = p.im();
  plat::FontSpec font;
  font.family = "verdana";
  font.bold = true;
  std::vector<double> height(501);
  for (int size = 0; size <= 500; ++size) {
    font.size = size;
    if (size > 0) {
      const plat::LineMetrics m = plat::TextMetrics::Line(font);
      height[size] = m.ascent + m.descent;
    }
    if (size > 0) {
      ASSERT_GE(height[size], height[size - 1]) << "size " << size;
    }
  }
  im.SetFontMeasure([&](const plat::FontSpec& f) { return height.at(f.size); });
  auto sizeBySize = [&](double pixels) {
    for (int size = 0; size <= 500; ++size) {
      if (height[size] > pixels) return size - 1;
    }
    return 500;
  };
  for (double pixels = -1; pixels <= 700; pixels += 0.25) {
    ASSERT_EQ(im.PixelToFontSize(pixels), sizeBySize(pixels)) << pixels << " px";
  }
  EXPECT_EQ(im.PixelToFontSize(std::nan("")), 500);
}

}  // namespace

namespace {

TEST(DefaultTextFormat, TakesFontSizeAndLeadingFromTheMetrics) {
  GameProgram p(480, 800);
  p.Start();
  const TextFormat f = p.im().GetDefaultTextFormat();
  EXPECT_EQ(f.font, "verdana");
  EXPECT_EQ(f.size, p.dat("TXS"));
  EXPECT_EQ(f.size, 12);  // floor(15 / 1.25)
  EXPECT_EQ(f.color, 0xFF00FFu);
  EXPECT_TRUE(f.kerning);
  EXPECT_EQ(f.leading, 7);  // IOF 7.5 cut
  EXPECT_EQ(f.align, TextFormat::Align::Left);
  EXPECT_FALSE(f.bold);
}

}  // namespace
