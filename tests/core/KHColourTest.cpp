/*
 * Checks the KH helpers that convert colours between records, packed words and hex text, that
 * blend or step between two colours, and a few that split or encode text. Rgb and Argb build the
 * input records. The expected numbers pin down rounding and clamping, which differ from helper to
 * helper.
 */
#include <gtest/gtest.h>

#include "KH.h"

using plat::Value;

namespace {
Value Rgb(double r, double g, double b) { return KH::GetRGB(r, g, b); }
Value Argb(double r, double g, double b, double a) { return KH::GetARGB(r, g, b, a); }
}  // namespace

TEST(KHColour, HexFormsOfColourRecords) {
  EXPECT_EQ(KH::GetHex(255, 128, 0), 0xFFFF8000u);
  EXPECT_EQ(KH::GetHex(256, 0, 0), 0xFF000000u | (256u << 16)) << "channels are not masked";
  EXPECT_EQ(KH::RGBToHex(Rgb(255, 128, 0)), 0xFF8000u);
  Value fractional = Value::NewRecord();
  // Fractions are cut, not rounded: 12.9 gives 0x0C, and 255.99 stays 0xFF where rounding would
  // give 256 and spill out of its byte.
  fractional.set("R", 12.9);
  fractional.set("G", 0.5);
  fractional.set("B", 255.99);
  EXPECT_EQ(KH::RGBToHex(fractional), 0x0C00FFu);
  Value back = KH::HexToRGB(0xFF8000);
  EXPECT_EQ(back.get("R").number(), 255);
  EXPECT_EQ(back.get("G").number(), 128);
  EXPECT_EQ(back.get("B").number(), 0);
  struct Case {
    double a;
    uint32_t alphaByte;
  } alphas[] = {{100, 255}, {50, 127}, {0, 0}, {99, 252}};
  for (const Case& c : alphas) {
    EXPECT_EQ(KH::ARGBToHex(Argb(1, 2, 3, c.a)) >> 24, c.alphaByte) << c.a;
  }
  EXPECT_EQ(KH::HexToARGB(0xFF010203).get("A").number(), 100);
  EXPECT_EQ(KH::HexToARGB(0x80010203).get("A").number(), 50);
  EXPECT_EQ(KH::HexToARGB(0x80010203).get("B").number(), 3);
}

TEST(KHColour, HexText) {
  struct Case {
    double d;
    const char* hex;
  } cases[] = {{255, "FF"}, {10, "0A"}, {300, "FF"}, {0, "00"}, {171, "AB"}, {-5, "00"}};
  for (const Case& c : cases) EXPECT_EQ(KH::d2h(c.d), c.hex) << c.d;
  EXPECT_EQ(KH::DecToHex("255 128 0"), "0xFF8000");
  EXPECT_EQ(KH::HexToDec("0xFF8000"), "255 128 0");
  EXPECT_EQ(KH::HexToDec("0x0A"), "10");
}

TEST(KHColour, BlendAndTransitions) {
  // The last two arguments are weights: red is (255 x 1 + 0 x 2) / 3 = 85, and blue is (10 + 40) /
  // 3 = 16.67, cut to 16.
  Value b = KH::BlendColor(Rgb(255, 0, 10), Rgb(0, 255, 20), 1, 2);
  EXPECT_EQ(b.get("R").number(), 85);
  EXPECT_EQ(b.get("G").number(), 170);
  EXPECT_EQ(b.get("B").number(), 16);
  struct Case {
    double start, stop, n;
    // The step is (stop - start) / n and the last entry is replaced by stop, so 0 to 1 in 4 gives
    // 0.5 and then 1, not 0.75. With n = 1 only stop remains.
    std::vector<double> want;
  } cases[] = {{0, 1, 4, {0, 0.25, 0.5, 1}}, {5, 9, 1, {9}}, {0, 1, 0, {}}, {10, 0, 2, {10, 0}}};
  for (const Case& c : cases) {
    Value t = KH::GetTransition(c.start, c.stop, c.n);
    ASSERT_EQ(t.list()->size(), c.want.size());
    for (size_t i = 0; i < c.want.size(); ++i) EXPECT_DOUBLE_EQ(t.at(i).number(), c.want[i]);
  }
  Value stop = Argb(100, 0, 0, 100);
  Value rt = KH::GetRGBTransition(Argb(0, 0, 0, 0), stop, 4);
  ASSERT_EQ(rt.list()->size(), 4u);
  EXPECT_DOUBLE_EQ(rt.at(1).get("R").number(), 25);
  EXPECT_DOUBLE_EQ(rt.at(2).get("A").number(), 50);
  EXPECT_TRUE(rt.at(3).sameAs(stop)) << "the last entry is the stop record itself";
  EXPECT_TRUE(KH::GetRGBTransition(Rgb(0, 0, 0), Rgb(9, 9, 9), 3).at(1).get("A").isAbsent());
}

TEST(KHText, TextHelpers) {
  EXPECT_EQ(KH::GetVerticalText("ab"), "a\nb\n");
  EXPECT_EQ(KH::GetVerticalText(""), "");
  struct Names {
    const char *name, *file, *type;
  } names[] = {{"photo.jpg", "photo", "jpg"}, {"a.b.c", "a", "b"}, {"plain", "plain", ""},
               {"dot.", "dot", ""}};
  for (const Names& n : names) {
    EXPECT_EQ(KH::GetFileName(n.name), n.file);
    EXPECT_EQ(KH::GetFileType(n.name), n.type);
  }
  // Escapes are decoded except those of reserved characters, and + is not turned into a space.
  Value v = KH::UrlVarsToObject("a=1&b=x%20y&c=p%2Fq&d=%C3%A9&a=2&e=u=v&f+g=h+i");
  EXPECT_EQ(v.get("a").text(), "2") << "a later pair wins";
  EXPECT_EQ(v.get("b").text(), "x y");
  EXPECT_EQ(v.get("c").text(), "p%2Fq") << "reserved characters stay escaped";
  EXPECT_EQ(v.get("d").text(), "\xC3\xA9");
  EXPECT_EQ(v.get("e").text(), "u") << "a further = cuts the value";
  EXPECT_EQ(v.get("f+g").text(), "h+i");
  plat::BytesRef plain = KH::StringToBytearray("héllo", false);
  // The accented letter takes two bytes in UTF-8, so five letters make six bytes.
  EXPECT_EQ(plain->size(), 6u);
  plat::BytesRef packed = KH::StringToBytearray(std::string(1000, 'a'), true);
  EXPECT_LT(packed->size(), 100u);
  EXPECT_EQ((*packed)[0], 0x78) << "a zlib stream";
}
