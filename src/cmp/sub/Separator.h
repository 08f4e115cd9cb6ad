#pragma once
// A themed line of one of three strengths, drawn along a length in the middle of its gap. Its
// size across the line is the gap plus the line's thickness (the line width in SPS units).

#include <string>

#include "cmp/Widget.h"

class Separator : public Widget {
 public:
  enum class Strength { Normal, SemiWeak, Weak };

  // `theme` is a prefix; `sepwid` the gap in pixels; `linewid` the thickness in SPS units;
  // `hasoffset` stops the line IOF short of both ends.
  explicit Separator(std::string theme = "Dat", double sepwid = 0, double linewid = 1,
                     bool hasoffset = false);

  void SetLineWid(double linewid);
  void SetSepWid(double sepwid);
  // Draws the line along `size` pixels, "H" (left to right) or "V" (top to bottom); another
  // direction draws nothing. Answers the size across. Keeps size x across ("H") or across x size.
  int32_t Draw(const std::string& dir, double size);
  void SetAsSemiWeak() { Type = Strength::SemiWeak; }
  void SetAsWeak() { Type = Strength::Weak; }
  // SepWid + LineWid x SPS.
  int32_t GetSize() const;
  // The key the next Draw fills with: the prefix and "Sep", "SepMedium" or "SepWeak".
  std::string GetKey() const;
  const plat::NodeRef& GetLine() const { return Line; }

 private:
  std::string Theme;
  int32_t SepWid;
  int32_t LineWid;
  bool HasOffset;
  Strength Type = Strength::Normal;
  plat::NodeRef Line;
};
