#pragma once
// Number and text semantics that the game's formats and derived values rely on: the script-language
// number-to-text rule (shortest digits that read back), its text-to-number rule, 32-bit wrapping of
// whole numbers, half-up rounding and UTF-16 code units. Locale-free.

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

class Ecma {
 public:
  // "Infinity", "-Infinity", "NaN"; -0 gives "0"; plain notation from 1e-6 to below 1e21.
  static std::string NumberToString(double x);
  // Leading/trailing white space is ignored, "" gives 0, anything malformed gives NaN.
  // Accepts decimal literals, "Infinity" with a sign, and 0x/0o/0b integers.
  static double StringToNumber(std::string_view text);
  // Wraps modulo 2^32 into a signed 32-bit value; NaN and the infinities give 0.
  static int32_t ToInt32(double x);
  static uint32_t ToUint32(double x);
  // floor(x + 0.5) in doubles.
  static double RoundHalfUp(double x);
  // Invalid UTF-8 sequences become U+FFFD; lone surrogates survive the round trip as WTF-8.
  static std::u16string Utf8ToUtf16(std::string_view utf8);
  static std::string Utf16ToUtf8(std::u16string_view utf16);
};

}  // namespace plat
