#include "plat/Ecma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using plat::Ecma;

TEST(EcmaNumberToString, MatchesTheLanguageRule) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {2.5, "2.5"},
      {3, "3"},
      {-3, "-3"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e21, "1e+21"},
      {999999999999999900000.0, "999999999999999900000"},
      {1.5e-7, "1.5e-7"},
      {0.000001, "0.000001"},
      {1e-7, "1e-7"},
      {123e-20, "1.23e-18"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {inf, "Infinity"},
      {-inf, "-Infinity"},
      {std::nan(""), "NaN"},
      {4503599627370497.0, "4503599627370497"},  // 2^52 + 1
      {9007199254740993.0, "9007199254740992"},  // 2^53 + 1 is not representable
      {100, "100"},
      {1234.5678, "1234.5678"},
      {-0.0000015, "-0.0000015"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Ecma::NumberToString(c.value), c.text) << c.text;
  }
}

TEST(EcmaStringToNumber, ParsesLiteralsAndRejectsTheRest) {
  struct Case {
    const char* text;
    double value;  // NaN means "must be NaN"
  } cases[] = {
      {"2.5", 2.5},       {"  42\n", 42},     {"", 0},          {"   ", 0},
      {"-0", -0.0},       {"+7", 7},          {"1e+21", 1e21},  {"1.5e-7", 1.5e-7},
      {".5", 0.5},        {"5.", 5},          {"0x1F", 31},     {"0b101", 5},
      {"0o17", 15},       {"Infinity", INFINITY}, {"-Infinity", -INFINITY},
      {"1e400", INFINITY}, {"1e-400", 0},
      {"abc", NAN},       {"1a", NAN},        {"inf", NAN},     {"nan", NAN},
      {"1e", NAN},        {".", NAN},         {"--1", NAN},     {"0x", NAN},
      {"-0x10", NAN},     {"1 2", NAN},
  };
  for (const auto& c : cases) {
    double got = Ecma::StringToNumber(c.text);
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(got)) << '"' << c.text << '"';
    } else {
      EXPECT_EQ(got, c.value) << '"' << c.text << '"';
      EXPECT_EQ(std::signbit(got), std::signbit(c.value)) << '"' << c.text << '"';
    }
  }
}

TEST(EcmaNumberText, RoundTripsEveryKindOfDouble) {
  const double values[] = {1.0 / 3, 2.0 / 3, 1e-300, 6.02214076e23, -123456789.125,
                           0.000123, 987654321987654321.0, 5e-324, 1.7976931348623157e308};
  for (double v : values) {
    EXPECT_EQ(Ecma::StringToNumber(Ecma::NumberToString(v)), v) << Ecma::NumberToString(v);
  }
}

TEST(EcmaToInt32, WrapsAndZeroesNonFinite) {
  EXPECT_EQ(Ecma::ToInt32(2147483648.0), -2147483647 - 1);
  EXPECT_EQ(Ecma::ToInt32(4294967296.0 + 5), 5);
  EXPECT_EQ(Ecma::ToInt32(-1.9), -1);
  EXPECT_EQ(Ecma::ToInt32(3.99), 3);
  EXPECT_EQ(Ecma::ToInt32(-4294967297.0), -1);
  EXPECT_EQ(Ecma::ToInt32(std::nan("")), 0);
  EXPECT_EQ(Ecma::ToInt32(INFINITY), 0);
  EXPECT_EQ(Ecma::ToInt32(-INFINITY), 0);
  EXPECT_EQ(Ecma::ToUint32(-1), 4294967295u);
}

TEST(EcmaRoundHalfUp, RoundsHalvesTowardsPlusInfinity) {
  EXPECT_EQ(Ecma::RoundHalfUp(2.5), 3);
  EXPECT_EQ(Ecma::RoundHalfUp(-2.5), -2);
  EXPECT_EQ(Ecma::RoundHalfUp(-2.6), -3);
  EXPECT_EQ(Ecma::RoundHalfUp(0.49999999999999994), 1);  // floor(x + 0.5) in doubles, as specified
}

TEST(EcmaUtf16, CountsCodeUnitsAndRoundTrips) {
  EXPECT_EQ(Ecma::Utf8ToUtf16("é").size(), 1u);
  EXPECT_EQ(Ecma::Utf8ToUtf16("\xF0\x9F\x9A\x80").size(), 2u);  // a rocket: surrogate pair
  for (const char* s : {"plain", "h\xC3\xA9llo", "\xE2\x82\xAC 5", "\xF0\x9F\x9A\x80!"}) {
    EXPECT_EQ(Ecma::Utf16ToUtf8(Ecma::Utf8ToUtf16(s)), s);
  }
  // Broken sequences become U+FFFD one byte at a time instead of reading past the end.
  EXPECT_EQ(Ecma::Utf8ToUtf16("\xC3"), std::u16string(1, u'\uFFFD'));
  EXPECT_EQ(Ecma::Utf8ToUtf16("\xE2\x82"), std::u16string(2, u'\uFFFD'));
  EXPECT_EQ(Ecma::Utf8ToUtf16("\xC0\xAF"), std::u16string(2, u'\uFFFD'));  // overlong
}
