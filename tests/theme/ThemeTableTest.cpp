/*
 * Checks the theme's colour table and the colour arithmetic behind it, without a loop, stage or
 * icon library. SetTheme fills the table from the default theme data, and the tests compare the
 * entries both as packed colours and as separate channels. The colour cycle and the helper
 * functions are called without building the table first.
 */
#include <gtest/gtest.h>

#include "sys/IM.h"

namespace {

// The expected entry for one key: the colour packed as 0xRRGGBB with whole channels, and the
// opacity from 0 to 1.
struct Row {
  const char* key;
  uint32_t color;
  double alpha;
};

// The table in the order it is built.
const Row kRows[] = {
    {"Sup", 0xFFFFFF, 0.50},          {"BasSup", 0xFFFFFF, 0.25},
    {"BasDis", 0x000000, 1},          {"MenSupHig", 0xD8D8E5, 0.75},
    {"MenSup", 0xE5E5F2, 0.75},       {"MenSupMedium", 0xD8D8E5, 1},
    {"MenSupWeak", 0xFFFFFF, 1},      {"MenDis", 0x0C0C19, 1},
    {"MenDisMedium", 0x9999A5, 1},    {"MenDisWeak", 0xCCCCD8, 1},
    {"MenSep", 0xB2B2B2, 1},          {"MenSepMedium", 0xCCCCCC, 1},
    {"MenSepWeak", 0xE5E5E5, 1},      {"MenIntSupHig", 0xE5E5E5, 0.75},
    {"MenIntSup", 0xF1F1F1, 0.75},    {"MenIntSupMedium", 0xF2F2F2, 1},
    {"MenIntSupWeak", 0xFFFFFF, 1},   {"MenIntDis", 0x0C0C0C, 1},
    {"MenIntDisMedium", 0x999999, 1}, {"MenIntDisWeak", 0xCCCCCC, 1},
    {"MenIntSep", 0xB2B2B2, 1},       {"MenIntSepMedium", 0xCCCCCC, 1},
    {"MenIntSepWeak", 0xE5E5E5, 1},   {"DatIntSupHig", 0xDEE5DE, 0.75},
    {"DatIntSup", 0xEBF1EB, 0.75},    {"DatIntSupMedium", 0xEEF1EE, 1},
    {"DatIntSupWeak", 0xFBFEFB, 1},   {"DatIntDis", 0x0C0C0C, 1},
    {"DatIntDisMedium", 0x999999, 1}, {"DatIntDisWeak", 0xE5E5E5, 1},
    {"DatIntSep", 0xBFBFBF, 1},       {"DatIntSepMedium", 0xD8D8D8, 1},
    {"DatIntSepWeak", 0xF2F2F2, 1},   {"DatSup", 0xFFFFFF, 0.75},
    {"DatDis", 0x000000, 1},          {"DatDisMedium", 0xA5A5A5, 1},
    {"DatDisWeak", 0xF2F2F2, 1},      {"DatSep", 0xBFBFBF, 1},
    {"DatSepMedium", 0xD8D8D8, 1},    {"DatSepWeak", 0xF2F2F2, 1},
    {"IntSupHig", 0xFFFFE5, 0.75},    {"IntSup", 0xF2F2D8, 0.75},
    {"IntDis", 0x333319, 1},          {"IntDisMedium", 0xBFBFA5, 1},
    {"IntDisWeak", 0xFFFFE5, 1},      {"IntSep", 0xBFBFA5, 1},
    {"InpSup", 0xFFFFFF, 0.75},       {"InpFra", 0xF2F2F2, 0.75},
    {"InpDis", 0x0C0C0C, 1},          {"TitSup", 0xD8D8FF, 0.75},
    {"TitDis", 0x0C0C19, 1},          {"TagSup", 0xF2F2FF, 0.75},
    {"TagDis", 0x0C0C19, 1},          {"ScrSup", 0xF2F2F2, 0.75},
    {"ScrBar", 0xD8D8D8, 1},
};

}  // namespace

TEST(ThemeTable, HoldsExactlyTheFiftyFiveKeysRowByRow) {
  IM im;
  EXPECT_EQ(im.GetTheme("MenSup"), nullptr) << "empty until the theme is built";
  im.SetTheme();
  // Checks the expected list itself first. Together with the equal table size and the lookup of
  // each row, this rules out extra keys as well as missing ones.
  ASSERT_EQ(std::size(kRows), 55u);
  EXPECT_EQ(im.ThemeSize(), 55u);
  for (const Row& r : kRows) {
    const IM::ThemeItem* item = im.GetTheme(r.key);
    ASSERT_NE(item, nullptr) << r.key;
    EXPECT_EQ(item->color, r.color) << r.key;
    EXPECT_DOUBLE_EQ(item->alpha, r.alpha) << r.key;
  }
  // Lookup is exact: "menSup" differs from a real key only in its first letter and is still not
  // found, and an unknown key gives nullptr rather than a default entry.
  for (const char* missing : {"", "SupHig", "MenFra", "menSup", "DatIntBar"}) {
    EXPECT_EQ(im.GetTheme(missing), nullptr) << missing;
  }
}

// The packed colour cuts each channel to a whole number while the rgb record keeps the fraction.
// MenSepWeak holds 229.5 and MenIntSupHig 229, yet both pack to 0xE5E5E5, so only the record can
// tell them apart.
TEST(ThemeTable, ChannelsKeepTheirFractionsAndRangesUseWholeSteps) {
  IM im;
  im.SetTheme();
  struct Case {
    const char* key;
    double r, g, b;
  } cases[] = {{"MenIntSupHig", 229, 229, 229},    {"MenSepWeak", 229.5, 229.5, 229.5},
               {"DatIntSupHig", 222.75, 229, 222.75}, {"DatIntSupWeak", 251.25, 254.25, 251.25},
               {"IntDis", 51, 51, 25.5},            {"MenSupHig", 216.75, 216.75, 229.5}};
  for (const Case& c : cases) {
    const plat::Value& rgb = im.GetTheme(c.key)->rgb;
    EXPECT_DOUBLE_EQ(rgb.get("R").number(), c.r) << c.key;
    EXPECT_DOUBLE_EQ(rgb.get("G").number(), c.g) << c.key;
    EXPECT_DOUBLE_EQ(rgb.get("B").number(), c.b) << c.key;
  }
  plat::Value data = im.GetThemeData();
  EXPECT_EQ(data.get("Interface").get("G").number(), 188);
  EXPECT_EQ(data.get("Highlight").get("A").number(), 100);
}

TEST(ThemeTable, TheColourCycleRunsThroughTwelveColours) {
  IM im;
  const uint32_t cycle[12] = {0xCD3737, 0x37CD37, 0x3737CD, 0x37CDCD, 0xCD37CD, 0xCDCD37,
                              0x813737, 0x378137, 0x373781, 0x82CDCD, 0xCD82CD, 0xCDCD82};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(im.GetCycleColor(i), cycle[i]) << i;
  // The index wraps in both directions: 12 and -12 give entry 0, and -1 gives entry 11. A plain
  // C++ remainder would leave -1 negative, so negative indices need their own handling.
  EXPECT_EQ(im.GetCycleColor(12), 0xCD3737u);
  EXPECT_EQ(im.GetCycleColor(6), 0x813737u);
  EXPECT_EQ(im.GetCycleColor(-1), 0xCDCD82u);
  EXPECT_EQ(im.GetCycleColor(-12), 0xCD3737u);
}

TEST(ThemeTable, ColourHelpers) {
  IM im;
  // The median colour squeezes 0 to 255 into 55 to 205, as 55 + c * 150 / 255. For 51 that is 55 +
  // 30 = 85.
  plat::Value m = im.GetMedianColor(im.GetBaseRgb(255, 0, 51));
  EXPECT_DOUBLE_EQ(m.get("R").number(), 205);
  EXPECT_DOUBLE_EQ(m.get("G").number(), 55);
  EXPECT_DOUBLE_EQ(m.get("B").number(), 85);
  // Maps 0 to 255 linearly onto the given range: 127.5 is halfway, so it lands on 150 between 100
  // and 200.
  plat::Value r = im.RangeRGB(im.GetBaseRgb(255, 0, 127.5), 100, 200);
  EXPECT_DOUBLE_EQ(r.get("R").number(), 200);
  EXPECT_DOUBLE_EQ(r.get("G").number(), 100);
  EXPECT_DOUBLE_EQ(r.get("B").number(), 150);
}
