/*
 * Keeps a gap, a line width and a strength, and fills a child node with the matching theme key at
 * each Draw. The setters only store their values, so a change shows at the next Draw.
 */
#include "cmp/sub/Separator.h"

#include <algorithm>

#include "cmp/Kit.h"
#include "sys/IM.h"

Separator::Separator(std::string theme, double sepwid, double linewid, bool hasoffset)
    : Theme(std::move(theme)),
      SepWid(kit::Cut(sepwid)),
      LineWid(kit::Cut(linewid)),
      HasOffset(hasoffset),
      Line(plat::Node::Create()) {
  name = "Separator";
  Line->name = "Line";
  addChild(Line);
}

void Separator::SetLineWid(double linewid) { LineWid = kit::Cut(linewid); }

void Separator::SetSepWid(double sepwid) { SepWid = kit::Cut(sepwid); }

int32_t Separator::GetSize() const { return SepWid + LineWid * kit::SPS(); }

std::string Separator::GetKey() const {
  switch (Type) {
    case Strength::SemiWeak:
      return kit::ThemeKey(Theme, "Sep", "Medium");
    case Strength::Weak:
      return kit::ThemeKey(Theme, "Sep", "Weak");
    case Strength::Normal:
      break;
  }
  return kit::ThemeKey(Theme, "Sep");
}

int32_t Separator::Draw(const std::string& dir, double size) {
  const double inset = HasOffset ? kit::IOF() : 0;
  const int32_t thickness = LineWid * kit::SPS();
  const int32_t across = SepWid + thickness;
  // Centres the line in its gap: SepWid 6, LineWid 1 and SPS 2 give thickness 2, across 8 and
  // offset 3.
  const int32_t offset = kit::Round(across / 2.0 - thickness / 2.0);
  // A size shorter than the two insets gives length 0, not a negative one.
  const int32_t length = std::max(0, kit::Cut(size - 2 * inset));
  if (dir == "H") {
    KeepSize(size, across);
    Line->setPosition(kit::Cut(inset), offset);
    kit::Theme().DrawThemeData(*Line, length, thickness, 0, GetKey());
  } else if (dir == "V") {
    KeepSize(across, size);
    Line->setPosition(offset, kit::Cut(inset));
    kit::Theme().DrawThemeData(*Line, thickness, length, 0, GetKey());
  } else {
    // Wipes the earlier line but leaves the kept size as it was.
    Line->pen().clear();
  }
  return across;
}
