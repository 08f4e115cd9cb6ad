#pragma once
// Measuring plain text with Pango and fontconfig. Families: "testfont" is the embedded display
// font; "verdana" resolves to DejaVu Sans; other names go through fontconfig's usual matching.
// No user font configuration is needed or read. Safe to call from any thread.

#include <string>
#include <string_view>

namespace plat {

struct FontSpec {
  std::string family = "verdana";
  double size = 12;  // pixels (the em size)
  bool bold = false;
  bool italic = false;
};

struct LineMetrics {
  double ascent = 0;   // baseline to the top of the line box
  double descent = 0;  // baseline to the bottom of the line box
  double leading = 0;  // extra gap the font asks for between lines (often 0)
  double height() const { return ascent + descent + leading; }
};

struct TextSize {
  double width = 0;   // logical width of the widest line
  double height = 0;  // logical height of all lines ("\n" breaks lines)
  int lines = 0;
};

class TextMetrics {
 public:
  static LineMetrics Line(const FontSpec& font);
  static TextSize Measure(const FontSpec& font, std::string_view utf8);
};

}  // namespace plat
