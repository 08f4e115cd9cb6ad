#include "cmp/itf/NumberCorrection.h"

#include <algorithm>

namespace {

// Far above any bound a caller can give and far below int64 overflow: a longer digit string
// stops growing here.
constexpr int64_t kSaturated = int64_t{1} << 60;

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

std::optional<NumberCorrection::Result> NumberCorrection::Decimal(std::u16string_view text,
                                                                  int caret) {
  const int size = static_cast<int>(text.size());
  caret = std::clamp(caret, 0, size);
  const auto points = std::count(text.begin(), text.end(), u'.');
  if (points == 0) return std::nullopt;
  if (text == u".") return Result{u"0.0", 2};
  if (points >= 2) {
    // The point just typed stands before the caret: it goes again.
    if (caret > 0 && text[static_cast<size_t>(caret - 1)] == u'.') {
      std::u16string out(text);
      out.erase(static_cast<size_t>(caret - 1), 1);
      return Result{std::move(out), caret - 1};
    }
    // Points that came in some other way (a paste): the first one stays.
    std::u16string out;
    int at = caret;
    bool seen = false;
    for (int i = 0; i < size; ++i) {
      const char16_t c = text[static_cast<size_t>(i)];
      if (c == u'.' && seen) {
        if (i < caret) --at;
        continue;
      }
      seen = seen || c == u'.';
      out += c;
    }
    return Result{std::move(out), at};
  }
  const int point = static_cast<int>(text.find(u'.'));
  if (point == size - 1 && caret == size) {
    std::u16string out(text.substr(0, static_cast<size_t>(point)));
    out += u".0";
    const int end = static_cast<int>(out.size());
    return Result{std::move(out), end - 1};
  }
  if (point == 0 && caret == 1) return Result{u"0." + std::u16string(text.substr(1)), 2};
  return std::nullopt;
}

int64_t NumberCorrection::ReadDigits(std::u16string_view text) {
  int64_t v = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return 0;
    const int64_t d = c - u'0';
    v = v > (kSaturated - d) / 10 ? kSaturated : v * 10 + d;
  }
  return v;
}

std::u16string NumberCorrection::Digits(std::u16string_view text, int64_t min, int64_t max) {
  int64_t v = ReadDigits(text);
  if (v > max) v = max;
  if (v < min) v = min;
  return Ascii(std::to_string(v));
}
