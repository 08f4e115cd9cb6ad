/*
 * Keeps edits in a deque split by position_, with done steps before it and undone ones from it on;
 * recording cuts off the undone tail, then lets trim enforce the limits.
 */
#include "plat/text/EditHistory.h"

namespace plat {

void EditHistory::setLimits(size_t steps, size_t units) {
  maxSteps_ = steps;
  maxUnits_ = units;
  trim();
}

void EditHistory::record(TextEdit edit) {
  while (steps_.size() > position_) {
    units_ -= steps_.back().units();
    steps_.pop_back();
  }
  units_ += edit.units();
  steps_.push_back(std::move(edit));
  position_ = steps_.size();
  trim();
}

void EditHistory::trim() {
  // A step larger than maxUnits_ by itself goes too, leaving the history empty.
  while (!steps_.empty() && (steps_.size() > maxSteps_ || units_ > maxUnits_)) {
    units_ -= steps_.front().units();
    steps_.pop_front();
    if (position_ > 0) --position_;
  }
}

const TextEdit* EditHistory::undo() {
  if (!canUndo()) return nullptr;
  return &steps_[--position_];
}

const TextEdit* EditHistory::redo() {
  if (!canRedo()) return nullptr;
  return &steps_[position_++];
}

void EditHistory::clear() {
  steps_.clear();
  position_ = 0;
  units_ = 0;
}

}  // namespace plat
