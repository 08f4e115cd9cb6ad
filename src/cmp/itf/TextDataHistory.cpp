/*
 * Keeps a linear list of text states with a cursor: Add cuts off what lies after the cursor,
 * appends, and trims from the front, while Undo and Redo only move the cursor.
 */
#include "cmp/itf/TextDataHistory.h"

namespace {

constexpr size_t kRunCost = 64;  // what a run record costs besides its text

}  // namespace

size_t TextDataHistory::BytesOf(const plat::Value& runs) {
  size_t bytes = 0;
  if (!runs.isList()) return bytes;
  for (const plat::Value& run : runs.list()->items) {
    bytes += kRunCost + run.get("T").textOr("").size() + run.get("URL").textOr("").size();
  }
  return bytes;
}

void TextDataHistory::Add(plat::Value runs) {
  // With five points and Pos 2, the last two go and the new one becomes the fourth.
  while (Points.size() > (Points.empty() ? 0 : Pos + 1)) {
    TotalBytes -= Points.back().bytes;
    Points.pop_back();
  }
  // Counted first, as the next line moves the value away.
  const size_t bytes = BytesOf(runs);
  Points.push_back({std::move(runs), bytes});
  TotalBytes += bytes;
  while (Points.size() > 1 && (Points.size() > kMaxPoints || TotalBytes > kMaxBytes)) {
    TotalBytes -= Points.front().bytes;
    Points.pop_front();
  }
  Pos = Points.size() - 1;
}

const plat::Value* TextDataHistory::Undo() {
  if (Pos == 0 || Points.empty()) return nullptr;
  --Pos;
  return &Points[Pos].runs;
}

const plat::Value* TextDataHistory::Redo() {
  if (Points.empty() || Pos + 1 >= Points.size()) return nullptr;
  ++Pos;
  return &Points[Pos].runs;
}
