#pragma once
// The progress bar of the screen host's loader box: a "DatSup" track one row (ITS) high with a
// "DatDis" bar inside it, inset by ITS / 2.1 (cut) on every side, as long as the progress says.
//
// The owner lays it out with Scale(W); SetProgress redraws at the kept width. The progress is
// clamped to 0..1 (not-a-number counts as 0), so a transfer that reports more than its announced
// size shows a full bar, not one that runs out of the track.

#include <cstdint>
#include <memory>

#include "cmp/Widget.h"

class Frame;

class LoaderBar : public Widget {
 public:
  LoaderBar();

  // Keeps `w` and draws with the kept progress; the height is always one row.
  void Scale(double w);
  void Update() { Scale(CW); }
  void SetProgress(double progress);
  double GetProgress() const { return Progress; }

  const std::shared_ptr<Frame>& GetBackground() const { return Background; }
  const std::shared_ptr<Frame>& GetBar() const { return Bar; }

 private:
  std::shared_ptr<Frame> Background;
  std::shared_ptr<Frame> Bar;
  double Progress = 0;
};
