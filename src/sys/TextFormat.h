#pragma once
// A character format for interface text: what GetDefaultTextFormat hands out and text widgets
// adjust.

#include <cstdint>
#include <string>

struct TextFormat {
  std::string font = "verdana";
  double size = 12;
  uint32_t color = 0x000000;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool kerning = false;
  double leading = 0;
  enum class Align { Left, Center, Right } align = Align::Left;
};
