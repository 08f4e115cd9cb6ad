/*
 * Draws a track frame with a bar frame over it; Scale keeps the width, SetProgress keeps the
 * fraction, and both redraw from the two kept values.
 */
#include "cmp/scr/LoaderBar.h"

#include <algorithm>
#include <cmath>

#include "cmp/Kit.h"
#include "cmp/sub/Frame.h"

LoaderBar::LoaderBar()
    : Background(std::make_shared<Frame>("DatSup")), Bar(std::make_shared<Frame>("DatDis")) {
  name = "LoaderBar";
  Background->name = "Background";
  Bar->name = "Bar";
  addChild(Background);
  addChild(Bar);
  KeepSize(0, kit::ITS());
}

void LoaderBar::Scale(double w) {
  KeepSize(w, kit::ITS());
  SetProgress(Progress);
}

void LoaderBar::SetProgress(double progress) {
  Progress = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
  const int32_t its = kit::ITS();
  const int32_t inset = kit::Cut(its / 2.1);
  KeepSize(CW, its);
  Background->Move(0, 0);
  Background->Scale(std::max(0, CW), its);
  Bar->Move(inset, inset);
  // With ITS 40 the inset is 19, so width 138 at progress 0.5 gives a bar 50 by 2.
  Bar->Scale(std::max(0, kit::Round((CW - 2 * inset) * Progress)), std::max(0, its - 2 * inset));
}
