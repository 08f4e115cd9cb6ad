/*
 * Parses a pattern once, in the constructor, into code point ranges that each allow or exclude;
 * allows() then searches them from last to first, so the latest matching entry decides and the
 * default covers the rest.
 */
#include "plat/text/Restriction.h"

#include "plat/text/Utf16Map.h"

namespace plat {
namespace {

std::u32string CodePoints(std::string_view utf8) {
  std::u16string u = Utf16Map::Decode(utf8);
  std::u32string out;
  for (size_t i = 0; i < u.size(); ++i) {
    char32_t c = u[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size()) {
      // The pair D83D DE00 gives 0xF400 + 0x200 + 0x10000 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
      ++i;
    }
    out += c;
  }
  return out;
}

}  // namespace

Restriction::Restriction(std::string_view pattern) : pattern_(pattern) {
  if (pattern_.empty()) return;
  std::u32string s = CodePoints(pattern_);
  size_t i = 0;
  bool allow = true;
  allowByDefault_ = false;
  if (!s.empty() && s[0] == U'^') {
    allowByDefault_ = true;
    allow = false;
    i = 1;
  }
  while (i < s.size()) {
    char32_t c = s[i];
    if (c == U'^') {
      allow = !allow;
      ++i;
      continue;
    }
    // An unescaped caret was handled above, so an escaped one becomes an ordinary character here;
    // a backslash ending the pattern stands for itself.
    if (c == U'\\' && i + 1 < s.size()) c = s[++i];
    ++i;
    char32_t hi = c;
    // "c-d": a range when a character follows the hyphen; otherwise the hyphen is literal.
    if (i + 1 < s.size() && s[i] == U'-') {
      size_t k = i + 1;
      if (s[k] == U'\\' && k + 1 < s.size()) ++k;
      hi = s[k];
      i = k + 1;
      if (hi < c) continue;  // backwards: holds nothing
    }
    rules_.push_back({c, hi, allow});
  }
}

bool Restriction::allows(char32_t c) const {
  for (auto it = rules_.rbegin(); it != rules_.rend(); ++it) {
    if (c >= it->lo && c <= it->hi) return it->allow;
  }
  return allowByDefault_;
}

}  // namespace plat
