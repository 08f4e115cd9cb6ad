/*
 * Checks KH's Base64 conversion and its key-driven byte shift. Base64 is tested in both directions
 * with the standard and URL-safe characters, then with missing padding and with text that must
 * throw. The shift is pinned by worked tables, then by random round trips and by keys too short to
 * use.
 */
#include <gtest/gtest.h>

#include <random>

#include "KH.h"

namespace {

// The length comes from the view, not from a terminator, so the zero bytes in the test strings
// survive.
plat::Bytes Of(std::string_view s) {
  return plat::Bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

std::string TextOf(const plat::Bytes& b) { return std::string(b.view()); }

}  // namespace

// The URL-safe form writes -, _ and . where the standard one writes +, / and =. The bytes FB FF
// split into the six-bit values 62, 63 and 60, hence "+/8=" and "-_8.".
TEST(Base64, EncodesAndDecodesBothForms) {
  struct Case {
    std::string bytes;
    std::string standard;
    std::string urlsafe;
  } cases[] = {
      {"", "", ""},
      {"f", "Zg==", "Zg.."},
      {"fo", "Zm8=", "Zm8."},
      {"foo", "Zm9v", "Zm9v"},
      {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
      {"\xFB\xFF", "+/8=", "-_8."},
      {std::string("\0\0\0", 3), "AAAA", "AAAA"},
      {"\xFF\xFE\xFD\xFC", "//79/A==", "__79_A.."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KH::BytearrayToBase64(Of(c.bytes)), c.standard);
    EXPECT_EQ(KH::BytearrayToBase64(Of(c.bytes), true), c.urlsafe);
    EXPECT_EQ(TextOf(*KH::Base64ToBytearray(c.standard)), c.bytes) << c.standard;
    EXPECT_EQ(TextOf(*KH::Base64ToBytearray(c.urlsafe, true)), c.bytes) << c.urlsafe;
  }
}

TEST(Base64, MissingPaddingIsAccepted) {
  EXPECT_EQ(TextOf(*KH::Base64ToBytearray("Zg")), "f");
  EXPECT_EQ(TextOf(*KH::Base64ToBytearray("Zm8")), "fo");
  EXPECT_EQ(TextOf(*KH::Base64ToBytearray("-_8", true)), "\xFB\xFF");
  // The URL-safe reading only maps its three characters, so standard text still reads.
  EXPECT_EQ(TextOf(*KH::Base64ToBytearray("+/8=", true)), "\xFB\xFF");
}

// Padding may be left out but not half given: "Zg" reads, "Zg=" throws. Five characters leave one
// over, whose six bits cannot fill a byte.
TEST(Base64, InvalidTextIsRefused) {
  struct Case {
    std::string text;
    bool urlsafe;
  } cases[] = {
      {"Z", false},
      {"Zm9vY", false},
      {"Zg=", false},
      {"Zg==Zg==", false},
      {"Zm9v!", false},
      {"Zm 9v", false},
      {"Zm9v\n", false},
      {"-_8.", false},
      {"Z===", false},
      {"====", false},
      {"\xC3\xA9\xC3\xA9", false},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(KH::Base64ToBytearray(c.text, c.urlsafe), KH::DecodeError) << c.text;
  }
}

// The low byte of a UTF-16 key unit is added to a data byte modulo 256: 250 + 0x0A gives 4.
TEST(Scrambler, ShiftsByTheKeyWalkedOverAllButItsLastUnit) {
  struct Case {
    std::vector<uint8_t> data;
    std::string key;
    std::vector<uint8_t> scrambled;
  } cases[] = {
      {{250}, "\x0A\x0B", {4}},
      {{0, 1, 2, 3}, "ab", {97, 98, 99, 100}},         // two units: always the first
      {{0, 0, 0, 0, 0}, "abc", {97, 98, 97, 98, 97}},  // three: first and second in turn
      {{0, 0, 0, 0},
       "\xC4\x80"
       "bz",
       {0, 98, 0, 98}},                                     // U+0100 acts as 0
      {{0, 0, 0}, "\xF0\x9F\x98\x80", {0x3D, 0x3D, 0x3D}},  // one emoji is two units: D83D DE00
      {{10, 20}, "\xF0\x9F\x98\x80x", {10 + 0x3D, 20}},     // D83D, DE00 (low byte 0), x unused
      {{}, "key", {}},
  };
  for (const auto& c : cases) {
    plat::Bytes input(c.data);
    plat::BytesRef out = KH::EnCrypt(input, c.key);
    EXPECT_EQ(out->vector(), c.scrambled) << c.key;
    EXPECT_EQ(input.vector(), c.data) << "input unchanged";
    EXPECT_EQ(KH::DeCrypt(*out, c.key)->vector(), c.data) << c.key;
  }
}

TEST(Scrambler, RoundTripsRandomDataAndKeys) {
  // The fixed seed makes a failure repeat on the next run.
  std::mt19937 rng(7);
  for (int i = 0; i < 200; ++i) {
    std::vector<uint8_t> data(rng() % 300);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    std::string key;
    // Two to 21 printable ASCII characters, so the key never falls below the two-unit minimum.
    for (size_t n = 2 + rng() % 20; n > 0; --n) key.push_back(static_cast<char>(0x20 + rng() % 95));
    plat::Bytes input(data);
    EXPECT_EQ(KH::DeCrypt(*KH::EnCrypt(input, key), key)->vector(), data);
  }
}

TEST(Scrambler, KeysShorterThanTwoUnitsAreRefused) {
  plat::Bytes data(std::vector<uint8_t>{1, 2, 3});
  // The last key is two bytes of UTF-8 but a single unit: the minimum counts units, not bytes.
  for (const char* key : {"", "a", "\xC3\xA9"}) {
    EXPECT_THROW(KH::EnCrypt(data, key), std::invalid_argument) << key;
    EXPECT_THROW(KH::DeCrypt(data, key), std::invalid_argument) << key;
  }
}
