#pragma once
// The one place where text indices change units. Outward, text positions count UTF-16 code units
// (as the game's texts do); Pango counts bytes of UTF-8. A map is built once per text and answers
// both ways. Lone surrogates, which UTF-8 cannot hold, are shown as U+FFFD, which has the same
// three-byte length, so nothing shifts.

#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Utf16Map {
 public:
  Utf16Map() : bytes_{0} {}
  explicit Utf16Map(std::u16string_view text);

  const std::string& utf8() const { return utf8_; }
  int units() const { return static_cast<int>(bytes_.size()) - 1; }
  // The byte where the code unit starts; clamped into the text; the second unit of a surrogate
  // pair gives the pair's first byte.
  int byteOf(int unit) const;
  // The code unit where the character holding the byte starts; clamped into the text.
  int unitOf(int byte) const;

  // Text from outside: broken UTF-8 and encoded surrogates become U+FFFD.
  static std::u16string Decode(std::string_view utf8);
  static std::string Encode(std::u16string_view text);
  // Lone surrogates become U+FFFD.
  static std::u16string Sanitize(std::u16string_view text);
  // `index` clamped into [0, size] and moved back out of the middle of a surrogate pair.
  static int Snap(std::u16string_view text, int index);

 private:
  std::string utf8_;
  std::vector<int> bytes_;  // the byte offset of every unit, and of the end
};

}  // namespace plat
