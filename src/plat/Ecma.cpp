/*
 * Converts between doubles and text by the ECMAScript rules, wraps doubles to 32 bits, and
 * transcodes UTF-8 and UTF-16. Number output takes its digits from to_chars and places the point
 * itself; number input trims and checks the text before from_chars sees it, because that
 * function's grammar differs. The functions keep no state, and malformed input yields NaN or
 * U+FFFD rather than an exception.
 */
#include "plat/Ecma.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace plat {

namespace {

// Shortest round-trip digits of |x| (no leading zeros) and the exponent n such that the value is
// 0.d1d2...dk x 10^n.
void ShortestDigits(double x, std::string& digits, int& n) {
  char buf[64];
  // Without a precision argument to_chars picks the shortest digits that read back. 1234.5 comes
  // out as 1.2345e+03, which becomes digits "12345" and n = 4.
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string_view s(buf, static_cast<size_t>(res.ptr - buf));
  size_t e = s.find('e');
  std::string_view mant = s.substr(0, e);
  int exp10 = std::atoi(std::string(s.substr(e + 1)).c_str());
  digits.clear();
  for (char c : mant) {
    if (c != '.') digits.push_back(c);
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // One more than the printed exponent, because the point moves from behind the first digit to in
  // front of it.
  n = exp10 + 1;
}

bool IsSpace(char16_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Takes no sign, so "0x-5" ends as NaN. "1f" in base 16 gives 1 * 16 + 15 = 31. The sum is a
// double, so values past 2^53 may be rounded instead of wrapping.
double ParseRadix(std::string_view s, int radix) {
  if (s.empty()) return std::numeric_limits<double>::quiet_NaN();
  double v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'z') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z') d = c - 'A' + 10;
    else return std::numeric_limits<double>::quiet_NaN();
    if (d >= radix) return std::numeric_limits<double>::quiet_NaN();
    v = v * radix + d;
  }
  return v;
}

// StrDecimalLiteral without its sign: digits [. digits] [e[+-]digits], or . digits [exponent].
bool IsDecimalLiteral(std::string_view s) {
  size_t i = 0, intDigits = 0, fracDigits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++intDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++fracDigits;
  }
  // "5." and ".5" pass, but a lone "." has no digit on either side and fails.
  if (intDigits + fracDigits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == s.size();
}

// The power of ten of the first significant digit of a decimal literal (no sign, valid, not all
// zeros): "123" gives 2, "0.05" gives -2, "1e400" gives 400. Only its side of zero matters to the
// caller, so the exponent is clamped far beyond any digit count a literal can have.
int64_t LeadingPowerOfTen(std::string_view s) {
  size_t i = 0;
  int64_t intDigits = 0;
  while (i < s.size() && s[i] == '0') ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++intDigits;
  int64_t power = intDigits - 1;
  if (i < s.size() && s[i] == '.') {
    ++i;
    // Zeros after the point lower the power only when no significant integer digit came first:
    // "0.05" starts at -1 and one zero makes it -2.
    if (intDigits == 0) {
      while (i < s.size() && s[i] == '0') ++i, --power;
    }
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool minus = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    constexpr int64_t Clamp = int64_t{1} << 40;
    int64_t exponent = 0;
    // Capping after every digit keeps the product within int64_t, however long the exponent is.
    for (; i < s.size(); ++i) exponent = std::min(Clamp, exponent * 10 + (s[i] - '0'));
    power += minus ? -exponent : exponent;
  }
  return power;
}

}  // namespace

std::string Ecma::NumberToString(double x) {
  if (std::isnan(x)) return "NaN";
  if (x == 0) return "0";
  if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
  std::string sign = x < 0 ? "-" : "";
  std::string d;
  int n = 0;
  ShortestDigits(std::fabs(x), d, n);
  const int k = static_cast<int>(d.size());
  // Whole numbers are padded with zeros: 1200 has digits "12" and n = 4, so two are added.
  if (k <= n && n <= 21) return sign + d + std::string(static_cast<size_t>(n - k), '0');
  // The point falls inside the digits: 12.5 has "125" and n = 2.
  if (0 < n && n <= 21) return sign + d.substr(0, n) + "." + d.substr(n);
  // Small fractions get -n zeros after the point: 0.00015 has "15" and n = -3. 1e-7 has n = -6,
  // misses this range and is written with an exponent.
  if (-6 < n && n <= 0) return sign + "0." + std::string(static_cast<size_t>(-n), '0') + d;
  int e = n - 1;
  std::string exp = (e < 0 ? "e-" : "e+") + std::to_string(std::abs(e));
  if (k == 1) return sign + d + exp;
  return sign + d.substr(0, 1) + "." + d.substr(1) + exp;
}

double Ecma::StringToNumber(std::string_view text) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // White space is judged on UTF-16 code units, as the language does.
  std::u16string u = Utf8ToUtf16(text);
  size_t b = 0, e = u.size();
  while (b < e && IsSpace(u[b])) ++b;
  while (e > b && IsSpace(u[e - 1])) --e;
  std::string s;
  for (size_t i = b; i < e; ++i) {
    // Trimming has already removed the non-ASCII spaces, so one left here is malformed. This also
    // keeps the cast to char lossless.
    if (u[i] > 0x7F) return nan;
    s.push_back(static_cast<char>(u[i]));
  }
  if (s.empty()) return 0;
  // Prefixes are tested before any sign is stripped, so "-0x10" reaches the decimal check and
  // gives NaN, as does a bare "0x".
  if (s.size() > 2 && s[0] == '0') {
    char p = s[1];
    if (p == 'x' || p == 'X') return ParseRadix(std::string_view(s).substr(2), 16);
    if (p == 'o' || p == 'O') return ParseRadix(std::string_view(s).substr(2), 8);
    if (p == 'b' || p == 'B') return ParseRadix(std::string_view(s).substr(2), 2);
  }
  bool negative = false;
  std::string_view body(s);
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body == "Infinity") {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  // from_chars alone would also accept "inf" and "nan", and would stop quietly at trailing
  // characters.
  if (!IsDecimalLiteral(body)) return nan;
  double v = 0;
  auto res = std::from_chars(body.data(), body.data() + body.size(), v);
  if (res.ec == std::errc::result_out_of_range) {
    // from_chars reports overflow and underflow instead of rounding to infinity or zero. Which
    // one it was follows from where the first significant digit sits, not from the exponent's
    // sign alone: "0.000...01" has no exponent and "1000...0e-10" a negative one.
    v = LeadingPowerOfTen(body) >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (res.ec != std::errc() || res.ptr != body.data() + body.size()) {
    return nan;
  }
  // Negating last keeps the sign of zero: "-0" and "-1e-400" both give -0.
  return negative ? -v : v;
}

int32_t Ecma::ToInt32(double x) { return static_cast<int32_t>(ToUint32(x)); }

uint32_t Ecma::ToUint32(double x) {
  if (!std::isfinite(x)) return 0;
  double t = std::trunc(x);
  double m = std::fmod(t, 4294967296.0);
  // fmod keeps the sign of its dividend, so negatives are lifted into range before the cast: -1
  // becomes 4294967295, which ToInt32 turns back into -1.
  if (m < 0) m += 4294967296.0;
  return static_cast<uint32_t>(m);
}

// Ties go towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
double Ecma::RoundHalfUp(double x) { return std::floor(x + 0.5); }

std::u16string Ecma::Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    uint8_t c = static_cast<uint8_t>(s[i]);
    // These defaults stand for a bad sequence: one U+FFFD and a step of one byte, so decoding
    // resumes at the very next byte. A cut-off E2 82 at the end therefore gives two.
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else {
      size_t need = 0;
      if (c >= 0xC2 && c <= 0xDF) need = 1;
      else if (c >= 0xE0 && c <= 0xEF) need = 2;
      else if (c >= 0xF0 && c <= 0xF4) need = 3;
      if (need > 0 && need < s.size() - i) {
        // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 continuation
        // bytes.
        uint32_t v = c & (0x3Fu >> need);
        bool ok = true;
        for (size_t k = 1; ok && k <= need; ++k) {
          uint8_t cc = static_cast<uint8_t>(s[i + k]);
          if ((cc & 0xC0) != 0x80) ok = false;
          else v = (v << 6) | (cc & 0x3F);
        }
        // The smallest value each length may carry, which rejects overlong forms such as E0 80 80.
        // Surrogate values are let through on purpose of the round trip.
        const uint32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        if (ok && v >= minimum[need] && v <= 0x10FFFF) {
          cp = v;
          len = need + 1;
        }
      }
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into D83D and DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string Ecma::Utf16ToUtf8(std::u16string_view u) {
  std::string out;
  out.reserve(u.size());
  for (size_t i = 0; i < u.size(); ++i) {
    uint32_t cp = u[i];
    // Only a high unit directly followed by a low one is joined. A lone surrogate drops to the
    // three-byte branch: D83D alone becomes ED A0 BD.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 &&
        u[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (u[i + 1] - 0xDC00);
      ++i;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace plat
