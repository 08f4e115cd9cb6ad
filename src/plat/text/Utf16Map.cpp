/*
 * Converts between UTF-16 and UTF-8 and keeps, for each UTF-16 unit, the byte where its character
 * starts. The constructor fills the text and the offsets in one pass; after that byteOf() is a
 * table lookup and unitOf() a binary search, which works because the offsets never decrease.
 * Broken input is replaced by U+FFFD in either direction rather than rejected.
 */
#include "plat/text/Utf16Map.h"

#include <algorithm>

namespace plat {
namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void Put(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void PutUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // For U+1F600 this leaves 0xF600; the top ten bits give 0xD83D and the low ten 0xDE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// One strictly decoded UTF-8 sequence at `i`: its code point and length, or 0 length when broken
// (overlong forms, surrogates and values past U+10FFFF are broken).
size_t DecodeOne(std::string_view s, size_t i, char32_t* cp) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) {
    *cp = c;
    return 1;
  }
  // Continuation bytes and the leads 0xC0 and 0xC1, which could only start overlong forms, get
  // length 0.
  size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  if (len == 0 || c > 0xF4 || i + len > s.size()) return 0;
  // Strips the length marker from the lead byte: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3
  // and 4.
  char32_t v = c & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    v = (v << 6) | (b(i + k) & 0x3F);
  }
  // Two-byte overlongs need no test here, since leads below 0xC2 were already refused.
  if ((len == 3 && v < 0x800) || (len == 4 && (v < 0x10000 || v > 0x10FFFF)) ||
      (v >= 0xD800 && v <= 0xDFFF)) {
    return 0;
  }
  *cp = v;
  return len;
}

}  // namespace

Utf16Map::Utf16Map(std::u16string_view text) {
  utf8_.reserve(text.size() + text.size() / 2);
  bytes_.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    bytes_.push_back(static_cast<int>(utf8_.size()));
    char16_t c = text[i];
    if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
      char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      Put(utf8_, cp);
      bytes_.push_back(bytes_.back());  // the second unit starts where the pair does
      ++i;
    } else if (IsHigh(c) || IsLow(c)) {
      Put(utf8_, 0xFFFD);
    } else {
      Put(utf8_, c);
    }
  }
  // The closing entry lets the end of the text be looked up too. "a" followed by U+1F600 gives the
  // offsets 0, 1, 1, 5.
  bytes_.push_back(static_cast<int>(utf8_.size()));
}

int Utf16Map::byteOf(int unit) const {
  unit = std::clamp(unit, 0, units());
  return bytes_[static_cast<size_t>(unit)];
}

int Utf16Map::unitOf(int byte) const {
  byte = std::clamp(byte, 0, bytes_.back());
  // The last unit starting at or before the byte, then back to the first unit of that start.
  auto it = std::upper_bound(bytes_.begin(), bytes_.end(), byte);
  // The first offset is 0 and byte is not negative, so there is always an entry before `it`. With
  // offsets 0, 1, 1, 5, byte 3 finds start 1 and returns unit 1, not 2.
  int start = *(it - 1);
  auto first = std::lower_bound(bytes_.begin(), bytes_.end(), start);
  return static_cast<int>(first - bytes_.begin());
}

std::u16string Utf16Map::Decode(std::string_view utf8) {
  std::u16string out;
  // No sequence yields more units than it has bytes, so this is enough room.
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = 0;
    size_t n = DecodeOne(utf8, i, &cp);
    if (n == 0) {
      PutUtf16(out, 0xFFFD);
      // Only one byte is skipped, so decoding resumes at the next valid lead; an encoded surrogate
      // such as ED A0 80 becomes three U+FFFD.
      ++i;
    } else {
      PutUtf16(out, cp);
      i += n;
    }
  }
  return out;
}

std::string Utf16Map::Encode(std::u16string_view text) { return Utf16Map(text).utf8(); }

std::u16string Utf16Map::Sanitize(std::u16string_view text) {
  std::u16string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    if (IsHigh(out[i]) && i + 1 < out.size() && IsLow(out[i + 1])) {
      ++i;
    } else if (IsHigh(out[i]) || IsLow(out[i])) {
      // One unit replaces one unit, so indices into the text stay valid.
      out[i] = 0xFFFD;
    }
  }
  return out;
}

int Utf16Map::Snap(std::u16string_view text, int index) {
  int n = static_cast<int>(text.size());
  index = std::clamp(index, 0, n);
  // The bounds are tested first because index may equal n, where there is no unit to read.
  if (index > 0 && index < n && IsLow(text[static_cast<size_t>(index)]) &&
      IsHigh(text[static_cast<size_t>(index - 1)])) {
    --index;
  }
  return index;
}

}  // namespace plat
