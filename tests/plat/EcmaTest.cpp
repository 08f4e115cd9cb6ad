/*
 * Compares Ecma's conversions between doubles, text, 32-bit integers and UTF-16 with exact
 * expected results, mostly held in tables. Formatting and parsing are first tested apart and then
 * chained, so a double must come back from its own text unchanged. The tests share no state and
 * can run in any order, and a new edge case usually needs just one more table row.
 */
#include "plat/Ecma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using plat::Ecma;

// The rows sit on both sides of the switch to exponent form: 999999999999999900000 is written out
// but 1e21 is not, and 0.000001 stays positional while 1e-7 does not. Negative zero loses its
// sign, and 0.1 + 0.2 needs all 17 digits to differ from 0.3.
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

// Empty or blank text counts as 0, and white space around a number is ignored. A sign may precede
// a decimal literal but not a hex one, so "-0x10" is NaN. "inf" and "nan" must fail although C's
// strtod accepts both.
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
    // NaN compares unequal even to itself, so EXPECT_EQ could never pass for these rows.
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(got)) << '"' << c.text << '"';
    } else {
      EXPECT_EQ(got, c.value) << '"' << c.text << '"';
      // -0.0 == 0.0 holds, so only the sign bit shows that "-0" kept its minus.
      EXPECT_EQ(std::signbit(got), std::signbit(c.value)) << '"' << c.text << '"';
    }
  }
}

// Literals far longer than a double's digits, or with exponents far out of range, still give the
// correctly rounded value of the whole literal: infinity or zero only when that value is beyond the
// doubles, whatever the sign of the written exponent.
TEST(EcmaStringToNumber, LongAndExtremeLiteralsRoundAsAWhole) {
  // 400 places go past both ends of the double range (about 1e308 and 5e-324), so the digits taken
  // without their exponent would already overflow or vanish.
  const std::string zeros(400, '0');
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string text;
    double value;
  };
  // The written exponent has to be combined with the digits' own scale before rounding. In "0." +
  // zeros + "1e400" the 1 stands at place 401, so the value is 1e-401 * 1e400 = 0.1. Likewise
  // "10000e-330" is 1e-326, too small for any double, and a zero mantissa stays 0 whatever its
  // exponent.
  const std::vector<Case> cases = {
      {"0." + zeros + "1", 0},             // 1e-401
      {"-0." + zeros + "1", -0.0},         // -1e-401
      {"1" + zeros + "e-10", inf},         // 1e390
      {"-1" + zeros + "e-10", -inf},       // -1e390
      {"1" + zeros, inf},                  // 1e400 written out
      {"1" + zeros + "e-400", 1},          // 801 characters back in range
      {"123456789" + zeros + zeros + "e-800", 123456789},
      {"0." + zeros + "1e400", 0.1},
      {"0." + std::string(800, '3'), 1.0 / 3},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-400", 0},
      {"-1e-400", -0.0},
      {"1e99999999999999999999999", inf},
      {"1e-99999999999999999999999", 0},
      {".0001e400", inf},
      {"10000e-330", 0},
      {"0e99999999999", 0},
      {"0." + zeros + "e-99999", 0},
      {"2e-324", 0},  // below half the smallest subnormal
      {"3e-324", 5e-324},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"1.7976931348623159e308", inf},
      // 2^53 + 1 lies halfway between two doubles: a digit hundreds of places later decides.
      {"9007199254740993." + zeros, 9007199254740992.0},
      {"9007199254740993." + zeros + "1", 9007199254740994.0},
  };
  for (const auto& c : cases) {
    double got = Ecma::StringToNumber(c.text);
    // A failing literal can run to hundreds of characters, so the message keeps its first 30 and
    // its last 20, where the exponent stands.
    std::string shown = c.text.size() <= 60 ? c.text
                                             : c.text.substr(0, 30) + "..." +
                                                   c.text.substr(c.text.size() - 20);
    EXPECT_EQ(got, c.value) << shown << " (" << c.text.size() << " chars)";
    EXPECT_EQ(std::signbit(got), std::signbit(c.value)) << shown;
  }
}

// Equality is exact, without tolerance: a formatter that drops one needed digit, or a parser that
// rounds to a neighbouring double, fails here. The smallest subnormal and the largest finite
// double are included.
TEST(EcmaNumberText, RoundTripsEveryKindOfDouble) {
  const double values[] = {1.0 / 3, 2.0 / 3, 1e-300, 6.02214076e23, -123456789.125,
                           0.000123, 987654321987654321.0, 5e-324, 1.7976931348623157e308};
  for (double v : values) {
    EXPECT_EQ(Ecma::StringToNumber(Ecma::NumberToString(v)), v) << Ecma::NumberToString(v);
  }
}

// The fraction is cut towards zero, then the integer wraps modulo 2^32 into the signed range:
// -4294967297 is -2^32 - 1 and becomes -1, while 2^31 becomes -2^31.
TEST(EcmaToInt32, WrapsAndZeroesNonFinite) {
  // The minimum is spelled as a subtraction because 2147483648 does not fit an int literal.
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

// Negative halves tell this from std::round, which goes away from zero: -2.5 + 0.5 = -2 gives -2,
// whereas -2.6 + 0.5 = -2.1 floors to -3.
TEST(EcmaRoundHalfUp, RoundsHalvesTowardsPlusInfinity) {
  EXPECT_EQ(Ecma::RoundHalfUp(2.5), 3);
  EXPECT_EQ(Ecma::RoundHalfUp(-2.5), -2);
  EXPECT_EQ(Ecma::RoundHalfUp(-2.6), -3);
  EXPECT_EQ(Ecma::RoundHalfUp(0.49999999999999994), 1);  // floor(x + 0.5) in doubles, as specified
}

TEST(EcmaUtf16, CountsCodeUnitsAndRoundTrips) {
  EXPECT_EQ(Ecma::Utf8ToUtf16("é").size(), 1u);
  EXPECT_EQ(Ecma::Utf8ToUtf16("\xF0\x9F\x9A\x80").size(), 2u);  // a rocket: surrogate pair
  // Between them the strings hold UTF-8 sequences of one, two, three and four bytes.
  for (const char* s : {"plain", "h\xC3\xA9llo", "\xE2\x82\xAC 5", "\xF0\x9F\x9A\x80!"}) {
    EXPECT_EQ(Ecma::Utf16ToUtf8(Ecma::Utf8ToUtf16(s)), s);
  }
  // Broken sequences become U+FFFD one byte at a time instead of reading past the end.
  EXPECT_EQ(Ecma::Utf8ToUtf16("\xC3"), std::u16string(1, u'\uFFFD'));
  // The lead byte promises three bytes and two are there, so each of the two gets its own
  // replacement character.
  EXPECT_EQ(Ecma::Utf8ToUtf16("\xE2\x82"), std::u16string(2, u'\uFFFD'));
  EXPECT_EQ(Ecma::Utf8ToUtf16("\xC0\xAF"), std::u16string(2, u'\uFFFD'));  // overlong
}
