/*
 * Keeps character formats as a sorted list of half-open runs and edits them by position. Insert,
 * erase and change first cut runs at the edges of the edit, so that whole runs can be added,
 * dropped or reformatted, and finish with merge(), which restores the rule that neighbours differ.
 * Between those steps that rule may not hold, and insert and erase must shift the later runs
 * before merging.
 */
#include "plat/text/FormatRuns.h"

#include <algorithm>
#include <limits>

namespace plat {

const CharFormat& FormatRuns::at(int i, const CharFormat& fallback) const {
  size_t k = runIndex(i);
  return k < runs_.size() ? runs_[k].format : fallback;
}

size_t FormatRuns::runIndex(int i) const {
  if (runs_.empty()) return 0;
  i = std::clamp(i, 0, length() - 1);
  // Finds the first run whose end lies past i: with runs 0-3 and 3-5, i = 3 gives the second, as
  // ends are exclusive.
  auto it = std::upper_bound(runs_.begin(), runs_.end(), i,
                             [](int v, const Run& r) { return v < r.end; });
  return static_cast<size_t>(it - runs_.begin());
}

void FormatRuns::reset(int length, const CharFormat& format) {
  runs_.clear();
  if (length > 0) runs_.push_back({0, length, format});
}

void FormatRuns::append(int count, const CharFormat& format) {
  const int at = length();
  // Caps the total at the largest int, so at + count cannot overflow.
  count = std::min(count, std::numeric_limits<int>::max() - at);
  if (count <= 0) return;
  if (!runs_.empty() && runs_.back().format == format) {
    runs_.back().end += count;
  } else {
    runs_.push_back({at, at + count, format});
  }
}

void FormatRuns::splitAt(int pos) {
  if (pos <= 0 || pos >= length()) return;
  size_t k = runIndex(pos);
  Run& r = runs_[k];
  if (r.start == pos) return;
  // Copied before r is shortened; r is dead after the insert below, which may reallocate the
  // vector.
  Run tail{pos, r.end, r.format};
  r.end = pos;
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(k) + 1, std::move(tail));
}

void FormatRuns::shiftFrom(size_t index, int delta) {
  for (size_t k = index; k < runs_.size(); ++k) {
    runs_[k].start += delta;
    runs_[k].end += delta;
  }
}

void FormatRuns::merge() {
  std::vector<Run> out;
  out.reserve(runs_.size());
  for (Run& r : runs_) {
    if (r.end <= r.start) continue;
    if (!out.empty() && out.back().format == r.format) {
      // Extending the end is enough only because the runs are contiguous by now.
      out.back().end = r.end;
    } else {
      out.push_back(std::move(r));
    }
  }
  runs_ = std::move(out);
}

void FormatRuns::insert(int pos, int count, const CharFormat& format) {
  if (count <= 0) return;
  FormatRuns one;
  one.reset(count, format);
  insert(pos, one);
}

void FormatRuns::insert(int pos, const FormatRuns& other) {
  int count = other.length();
  if (count <= 0) return;
  pos = std::clamp(pos, 0, length());
  splitAt(pos);
  size_t k = 0;
  while (k < runs_.size() && runs_[k].start < pos) ++k;
  shiftFrom(k, count);
  // A copy, since the runs of `other` count from 0 and must be moved to pos.
  std::vector<Run> added = other.runs_;
  for (Run& r : added) {
    r.start += pos;
    r.end += pos;
  }
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(k), added.begin(), added.end());
  merge();
}

void FormatRuns::erase(int start, int end) {
  start = std::clamp(start, 0, length());
  end = std::clamp(end, start, length());
  if (end == start) return;
  splitAt(start);
  splitAt(end);
  auto first = std::find_if(runs_.begin(), runs_.end(), [&](const Run& r) { return r.start >= start; });
  auto last = std::find_if(first, runs_.end(), [&](const Run& r) { return r.start >= end; });
  size_t k = static_cast<size_t>(first - runs_.begin());
  runs_.erase(first, last);
  // Erasing 2-4 from runs 0-3 and 3-6 leaves 0-2 and 4-6; the latter moves by -2 to 2-4.
  shiftFrom(k, start - end);
  merge();
}

void FormatRuns::set(int start, int end, const CharFormat& format) {
  FormatChange all;
  all.family = format.family;
  all.size = format.size;
  all.color = format.color;
  all.bold = format.bold;
  all.italic = format.italic;
  all.underline = format.underline;
  all.align = format.align;
  all.leading = format.leading;
  all.url = format.url;
  all.target = format.target;
  change(start, end, all);
}

void FormatRuns::change(int start, int end, const FormatChange& c) {
  start = std::clamp(start, 0, length());
  end = std::clamp(end, start, length());
  if (end == start) return;
  splitAt(start);
  splitAt(end);
  for (Run& r : runs_) {
    // After the two splits no run straddles an edge, so a run is changed whole or not at all.
    if (r.start >= start && r.end <= end) c.applyTo(r.format);
  }
  merge();
}

FormatRuns FormatRuns::slice(int start, int end) const {
  start = std::clamp(start, 0, length());
  end = std::clamp(end, start, length());
  FormatRuns out;
  for (const Run& r : runs_) {
    int s = std::max(r.start, start), e = std::min(r.end, end);
    // Clipped runs keep their order and their differing neighbours, so no merge is needed.
    if (e > s) out.runs_.push_back({s - start, e - start, r.format});
  }
  return out;
}

}  // namespace plat
