/*
 * Fills a kept rectangle with a theme colour; redraws go through Scale, which clears the drawing
 * when either kept side is zero or less.
 */
#include "cmp/sub/Frame.h"

#include "cmp/Kit.h"
#include "sys/IM.h"

Frame::Frame(std::string theme) : Theme(std::move(theme)) { name = "Frame"; }

void Frame::SetTheme(const std::string& theme) {
  Theme = theme;
  Update();
}

void Frame::Update() { Scale(CW, CH); }

void Frame::Scale(double w, double h) {
  KeepSize(w, h);
  if (CW > 0 && CH > 0) {
    kit::Theme().DrawThemeData(*this, CW, CH, Offset, Theme);
  } else {
    pen().clear();
  }
}

void Frame::SetOffset(double offset) { Offset = kit::Cut(offset); }
