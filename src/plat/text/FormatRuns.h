#pragma once
// The formats of a text's characters as runs: consecutive stretches of one format that cover
// the text from 0 to length() without gaps; neighbouring runs always differ. Positions are
// UTF-16 code units and are clamped into the text.

#include <vector>

#include "plat/text/TextFormat.h"

namespace plat {

class FormatRuns {
 public:
  struct Run {
    int start = 0;
    int end = 0;
    CharFormat format;
  };

  int length() const { return runs_.empty() ? 0 : runs_.back().end; }
  const std::vector<Run>& runs() const { return runs_; }
  // The format of character i (clamped to the last one); `fallback` for an empty text.
  const CharFormat& at(int i, const CharFormat& fallback) const;
  // The run holding character i (clamped); runs().size() when there is none.
  size_t runIndex(int i) const;

  void reset(int length, const CharFormat& format);
  // `count` more characters of `format` at the end (joined to the last run when equal): runs
  // built one after another cost their number, not its square.
  void append(int count, const CharFormat& format);
  void insert(int pos, int count, const CharFormat& format);
  void insert(int pos, const FormatRuns& other);
  void erase(int start, int end);
  void set(int start, int end, const CharFormat& format);
  void change(int start, int end, const FormatChange& change);
  FormatRuns slice(int start, int end) const;

 private:
  void splitAt(int pos);  // makes `pos` a run boundary
  void shiftFrom(size_t index, int delta);
  void merge();
  std::vector<Run> runs_;
};

}  // namespace plat
