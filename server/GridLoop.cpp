/*
 * Grows a random block of grid cells and returns the corners of its outline as points in the track
 * square. Make draws the grid lines, then adds one free neighbouring cell at a time to Cells and
 * takes it back if the outline would stop being one loop. Tracing the outline depends on that
 * check, since corners() keeps a single outgoing edge per grid point. Each random choice draws
 * from the same SeededRandom, so adding or reordering draws changes the shapes that follow.
 */
#include "GridLoop.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace gameserver {

namespace {

constexpr double kSquare = 500;

struct Cell {
  int c = 0;
  int r = 0;
};

}  // namespace

// The chosen cells, with a ring of empty cells around the grid so the outside is one region too.
class GridLoop::Cells {
 public:
  Cells(int cols, int rows)
      : cols_(cols), rows_(rows), in_(static_cast<size_t>((cols + 2) * (rows + 2)), false) {}

  // Cells outside the grid read as empty, so callers can ask about the neighbours of border cells
  // without a range check.
  bool has(int c, int r) const {
    if (c < 0 || r < 0 || c >= cols_ || r >= rows_) return false;
    return in_[slot(c, r)];
  }
  // The count moves without a look at the old value, so each call must really change the cell:
  // Make sets only free cells and clears only the one it has just set.
  void set(Cell cell, bool on) {
    in_[slot(cell.c, cell.r)] = on;
    count_ += on ? 1 : -1;
  }
  int count() const { return count_; }

  // Free cells beside a chosen one, in scan order.
  std::vector<Cell> frontier() const {
    std::vector<Cell> out;
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < cols_; ++c) {
        if (has(c, r)) continue;
        if (has(c - 1, r) || has(c + 1, r) || has(c, r - 1) || has(c, r + 1)) out.push_back({c, r});
      }
    }
    return out;
  }

  // One piece without holes and without two cells that meet at a corner only: then the outline
  // passes every grid point at most once.
  bool outlineIsOneLoop() const { return !hasPinch() && outsideIsConnected(); }

  // The outline's corners, counter-clockwise, as grid line numbers.
  std::vector<std::pair<int, int>> corners() const {
    const int width = cols_ + 1;
    std::vector<int> next(static_cast<size_t>(width * (rows_ + 1)), -1);
    int edges = 0;
    auto edge = [&](int c0, int r0, int c1, int r1) {
      next[static_cast<size_t>(r0 * width + c0)] = r1 * width + c1;
      ++edges;
    };
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < cols_; ++c) {
        if (!has(c, r)) continue;
        // Only sides facing a free cell become edges, each directed with the chosen cell on its
        // left; that makes the loop counter-clockwise.
        if (!has(c, r - 1)) edge(c, r, c + 1, r);
        if (!has(c + 1, r)) edge(c + 1, r, c + 1, r + 1);
        if (!has(c, r + 1)) edge(c + 1, r + 1, c, r + 1);
        if (!has(c - 1, r)) edge(c, r + 1, c, r);
      }
    }
    const int start = static_cast<int>(
        std::find_if(next.begin(), next.end(), [](int v) { return v >= 0; }) - next.begin());
    std::vector<int> loop;
    for (int v = start; loop.empty() || v != start; v = next[static_cast<size_t>(v)]) {
      if (v < 0 || static_cast<int>(loop.size()) > edges)
        throw std::logic_error("grid outline broken");
      loop.push_back(v);
    }
    // A hole would have an outline of its own that this walk never reaches, leaving the loop
    // shorter than the edge count.
    if (static_cast<int>(loop.size()) != edges) throw std::logic_error("grid outline not one loop");
    std::vector<std::pair<int, int>> out;
    const size_t n = loop.size();
    for (size_t i = 0; i < n; ++i) {
      const int prev = loop[(i + n - 1) % n], here = loop[i], after = loop[(i + 1) % n];
      // Point numbers change by 1 along a row and by width between rows. With width 5, points 6,
      // 7, 8 give 1 and 1, so 7 is dropped; 7, 8, 13 give 1 and 5, so 8 is a corner.
      const bool straight = (here - prev) == (after - here);
      if (!straight) out.emplace_back(here % width, here / width);
    }
    return out;
  }

 private:
  size_t slot(int c, int r) const { return static_cast<size_t>((r + 1) * (cols_ + 2) + (c + 1)); }

  bool hasPinch() const {
    for (int r = -1; r < rows_; ++r) {
      for (int c = -1; c < cols_; ++c) {
        const bool a = has(c, r), b = has(c + 1, r), d = has(c, r + 1), e = has(c + 1, r + 1);
        if ((a && e && !b && !d) || (b && d && !a && !e)) return true;
      }
    }
    return false;
  }

  bool outsideIsConnected() const {
    const int w = cols_ + 2, h = rows_ + 2;
    std::vector<bool> seen(static_cast<size_t>(w * h), false);
    std::vector<Cell> todo = {{-1, -1}};
    seen[slot(-1, -1)] = true;
    int reached = 0;
    while (!todo.empty()) {
      Cell at = todo.back();
      todo.pop_back();
      ++reached;
      for (Cell step : {Cell{1, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}}) {
        Cell n{at.c + step.c, at.r + step.r};
        if (n.c < -1 || n.r < -1 || n.c > cols_ || n.r > rows_) continue;
        if (seen[slot(n.c, n.r)] || has(n.c, n.r)) continue;
        seen[slot(n.c, n.r)] = true;
        todo.push_back(n);
      }
    }
    // The flood fill must reach every free cell, ring included. On a 4 x 4 grid that is 36 cells;
    // eight chosen around a free one leave 28, but only 27 are reached.
    return reached == w * h - count_;
  }

  int cols_;
  int rows_;
  std::vector<bool> in_;
  int count_ = 0;
};

// Grid lines of one axis: cells of random width, the grid placed at random inside the square.
std::vector<double> GridLoop::Lines(SeededRandom& random, int count) {
  const double room = kSquare - 2 * kEdgeRoom;
  // Sharing out the room keeps the sum of the widths within it. The room is 468, so 6 cells get at
  // most 78 each, while 4 are held to 110 instead of 117. With 8 cells the limit would drop below
  // kMinCell.
  const double widest = std::min(kMaxCell, room / count);
  std::vector<double> widths;
  double total = 0;
  for (int i = 0; i < count; ++i) {
    widths.push_back(random.between(kMinCell, widest));
    total += widths.back();
  }
  std::vector<double> lines = {kEdgeRoom + random.between(0, room - total)};
  for (double w : widths) lines.push_back(lines.back() + w);
  return lines;
}

std::vector<PlanePoint> GridLoop::Make(SeededRandom& random) {
  const int cols = 4 + static_cast<int>(random.below(3));
  const int rows = 4 + static_cast<int>(random.below(3));
  const std::vector<double> xs = Lines(random, cols);
  const std::vector<double> zs = Lines(random, rows);
  const int target =
      std::max(4, static_cast<int>(std::lround(cols * rows * random.between(0.3, 0.6))));

  Cells cells(cols, rows);
  cells.set({static_cast<int>(random.below(static_cast<uint64_t>(cols))),
             static_cast<int>(random.below(static_cast<uint64_t>(rows)))},
            true);
  while (cells.count() < target) {
    std::vector<Cell> options = cells.frontier();
    for (size_t i = options.size(); i > 1; --i) std::swap(options[i - 1], options[random.below(i)]);
    bool grown = false;
    // Candidates share a side with the block, which is what keeps it in one piece;
    // outlineIsOneLoop does not test that.
    for (Cell cell : options) {
      cells.set(cell, true);
      if (cells.outlineIsOneLoop()) {
        grown = true;
        break;
      }
      cells.set(cell, false);
    }
    // With no cell left that fits, the block stays smaller than the target but still has a single
    // outline.
    if (!grown) break;
  }

  std::vector<PlanePoint> out;
  for (auto [i, j] : cells.corners())
    out.push_back({xs[static_cast<size_t>(i)], zs[static_cast<size_t>(j)]});
  return out;
}

}  // namespace gameserver
