#pragma once
// The undo history of an editable text: each step is one replacement (what was removed, what was
// put in its place, with their formats, and the selection before and after), so a step costs what
// it changed, not the whole text. Bounded by a number of steps and by the text they hold; the
// oldest steps go first. A new step drops the steps that redo would have restored.

#include <cstddef>
#include <deque>
#include <string>

#include "plat/text/FormatRuns.h"

namespace plat {

struct TextEdit {
  int start = 0;
  std::u16string removed;
  FormatRuns removedFormats;
  std::u16string inserted;
  FormatRuns insertedFormats;
  int anchorBefore = 0, caretBefore = 0;
  int anchorAfter = 0, caretAfter = 0;
  size_t units() const { return removed.size() + inserted.size(); }
};

class EditHistory {
 public:
  static constexpr size_t kDefaultSteps = 200;
  static constexpr size_t kDefaultUnits = size_t{4} << 20;

  void setLimits(size_t steps, size_t units);
  void record(TextEdit edit);
  // The step to take back (then the position moves before it), or null.
  const TextEdit* undo();
  // The step to apply again (then the position moves after it), or null.
  const TextEdit* redo();
  bool canUndo() const { return position_ > 0; }
  bool canRedo() const { return position_ < steps_.size(); }
  size_t size() const { return steps_.size(); }
  size_t units() const { return units_; }
  void clear();

 private:
  void trim();
  std::deque<TextEdit> steps_;
  size_t position_ = 0;  // steps before it are done
  size_t units_ = 0;
  size_t maxSteps_ = kDefaultSteps;
  size_t maxUnits_ = kDefaultUnits;
};

}  // namespace plat
