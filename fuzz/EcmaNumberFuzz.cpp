// Number text of hostile bytes. Whatever the text, the number it gives must print and read back
// to itself; and a plain decimal literal, however long its digits or exponent, must give exactly
// the correctly rounded value that the C library's strtod computes for the whole literal.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plat/Ecma.h"

namespace {

size_t Digits(const std::string& s, size_t& i) {
  size_t start = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i - start;
}

// [+-] digits [. digits] [e [+-] digits], with a digit somewhere before the exponent.
bool PlainDecimal(const std::string& s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t mantissa = Digits(s, i);
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += Digits(s, i);
  }
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (Digits(s, i) == 0) return false;
  }
  return i == s.size();
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const double v = plat::Ecma::StringToNumber(text);
  if (!std::isnan(v)) {
    const double back = plat::Ecma::StringToNumber(plat::Ecma::NumberToString(v));
    if (!(back == v)) std::abort();
  }
  // strtod follows the C locale here: nothing in this program changes the locale.
  if (PlainDecimal(text) && !SameBits(v, std::strtod(text.c_str(), nullptr))) std::abort();
  return 0;
}
