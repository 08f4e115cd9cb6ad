#pragma once
// The undo history of a text zone: points of its text as text data (lists of text runs), and
// the position of the current one. A new point drops the points a redo would have restored. A
// player can type for hours, so the history is bounded by a number of points and by the text
// they hold together; the oldest points go first (the newest always stays).

#include <cstddef>
#include <deque>

#include "plat/Value.h"

class TextDataHistory {
 public:
  static constexpr size_t kMaxPoints = 100;
  static constexpr size_t kMaxBytes = size_t{4} << 20;  // text and run records of all points

  // `runs` is kept as given: the caller hands over a value nobody else holds.
  void Add(plat::Value runs);
  // The point to load after moving back (undo) or on (redo); null when there is none.
  const plat::Value* Undo();
  const plat::Value* Redo();

  size_t Size() const { return Points.size(); }
  size_t Position() const { return Pos; }
  size_t Bytes() const { return TotalBytes; }

 private:
  struct Point {
    plat::Value runs;
    size_t bytes = 0;
  };
  static size_t BytesOf(const plat::Value& runs);

  std::deque<Point> Points;
  size_t Pos = 0;
  size_t TotalBytes = 0;
};
