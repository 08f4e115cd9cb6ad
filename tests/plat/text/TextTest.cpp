/*
 * Checks font file lookup and text measurement. Sizes of real text are held to ratios and loose
 * bounds, not to fixed pixel values, while line counts and the width of empty text are exact. The
 * tests share no state: each one builds its own FontSpec values.
 */
#include <gtest/gtest.h>

#include "plat/text/Fonts.h"
#include "plat/text/TextMetrics.h"

#include <cmath>
#include <thread>

namespace plat {
namespace {

TEST(Fonts, FamiliesResolveWithoutUserConfiguration) {
  EXPECT_NE(Fonts::ResolvedFile("testfont", false).find("testfont-regular"), std::string::npos);
  EXPECT_NE(Fonts::ResolvedFile("testfont", true).find("testfont-bold"), std::string::npos);
  EXPECT_NE(Fonts::ResolvedFile("verdana", false).find("DejaVuSans.ttf"), std::string::npos);
  EXPECT_NE(Fonts::ResolvedFile("Verdana", true).find("DejaVuSans-Bold.ttf"), std::string::npos);
}

TEST(TextMetrics, LineMetricsAreSaneForBothFamilies) {
  for (const char* family : {"verdana", "testfont"}) {
    // The bounds scale with the size: at 20 the ascent must lie between 10 and 30, and ascent plus
    // descent must stay below 40.
    for (double size : {8.0, 20.0, 64.0}) {
      LineMetrics m = TextMetrics::Line(FontSpec{family, size, true});
      EXPECT_GT(m.ascent, size * 0.5) << family << " " << size;
      EXPECT_LT(m.ascent, size * 1.5) << family << " " << size;
      EXPECT_GT(m.descent, 0) << family << " " << size;
      EXPECT_LT(m.ascent + m.descent, size * 2) << family << " " << size;
    }
  }
}

TEST(TextMetrics, SizeGrowsWithTextAndFont) {
  FontSpec f{"verdana", 20};
  TextSize one = TextMetrics::Measure(f, "Pp Gg Yy lL");
  TextSize two = TextMetrics::Measure(f, "Pp Gg Yy lL Pp Gg Yy lL");
  EXPECT_GT(one.width, 50);
  EXPECT_GT(two.width, one.width * 1.8);
  EXPECT_EQ(one.lines, 1);
  TextSize lines = TextMetrics::Measure(f, "a\nb\nc");
  EXPECT_EQ(lines.lines, 3);
  EXPECT_NEAR(lines.height, 3 * one.height, 1.0);
  // The same spec is changed step by step from here, so the size 40 check measures bold text
  // against the regular height at 20.
  f.bold = true;
  EXPECT_GT(TextMetrics::Measure(f, "Pp Gg Yy lL").width, one.width);
  f.size = 40;
  EXPECT_GT(TextMetrics::Measure(f, "Pp Gg Yy lL").height, one.height * 1.8);
  EXPECT_EQ(TextMetrics::Measure(f, "").width, 0);
}

TEST(TextMetrics, TheDisplayFontIsNotTheDeviceFont) {
  FontSpec v{"verdana", 30, false}, t{"testfont", 30, false};
  double vw = TextMetrics::Measure(v, "Hover Racing 2024").width;
  double tw = TextMetrics::Measure(t, "Hover Racing 2024").width;
  EXPECT_GT(std::abs(vw - tw), 5) << vw << " vs " << tw;
  LineMetrics vl = TextMetrics::Line(v), tl = TextMetrics::Line(t);
  EXPECT_NE(vl.ascent, tl.ascent);
}

TEST(TextMetrics, BrokenUtf8IsMeasuredNotRejected) {
  // The literal is split because a hex escape takes in every hex digit after it: unsplit, \xfe
  // would swallow "cd".
  std::string bad = "ab\xff\xfe" "cd";
  TextSize s = TextMetrics::Measure(FontSpec{"verdana", 12}, bad);
  EXPECT_GT(s.width, 0);
}

TEST(TextMetrics, WorksOnAnotherThread) {
  double main = TextMetrics::Measure(FontSpec{"testfont", 18}, "Worker").width;
  double other = 0;
  std::thread t([&] { other = TextMetrics::Measure(FontSpec{"testfont", 18}, "Worker").width; });
  // The join must come before the comparison, as the thread writes the result without a lock.
  t.join();
  EXPECT_DOUBLE_EQ(main, other);
}

}  // namespace
}  // namespace plat
