#pragma once
// The format of one character of a rich text: font, size, colour, style, paragraph alignment,
// the gap under each line and a link. A text keeps one format per character (as runs, see
// FormatRuns); a FormatChange sets some properties and leaves the others as they are.

#include <cstdint>
#include <optional>
#include <string>

namespace plat {

enum class TextAlign { Left, Center, Right };

struct CharFormat {
  std::string family = "verdana";
  double size = 12;        // pixels (the em size)
  uint32_t color = 0;      // 0xRRGGBB
  bool bold = false;
  bool italic = false;
  bool underline = false;
  // Read from the first character of a paragraph: a paragraph has one alignment and one leading.
  TextAlign align = TextAlign::Left;
  double leading = 0;      // pixels added under every line
  std::string url;         // a web address or "event:" and a payload; empty: no link
  std::string target;      // where a web link opens (kept for the owner, e.g. "_blank")

  bool operator==(const CharFormat&) const = default;
};

struct FormatChange {
  std::optional<std::string> family;
  std::optional<double> size;
  std::optional<uint32_t> color;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> underline;
  std::optional<TextAlign> align;
  std::optional<double> leading;
  std::optional<std::string> url;
  std::optional<std::string> target;

  void applyTo(CharFormat& f) const {
    if (family) f.family = *family;
    if (size) f.size = *size;
    if (color) f.color = *color & 0xFFFFFF;
    if (bold) f.bold = *bold;
    if (italic) f.italic = *italic;
    if (underline) f.underline = *underline;
    if (align) f.align = *align;
    if (leading) f.leading = *leading;
    if (url) f.url = *url;
    if (target) f.target = *target;
  }
};

}  // namespace plat
