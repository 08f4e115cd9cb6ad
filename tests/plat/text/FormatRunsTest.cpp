// Format runs: covering the text without gaps, joined when equal, through every change.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "plat/text/FormatRuns.h"

namespace plat {
namespace {

// Formats made here differ in bold alone, so two runs join as soon as their bold agrees.
CharFormat Bold(bool on = true) {
  CharFormat f;
  f.bold = on;
  return f;
}

// Each run as "start-end:b" (b for bold, p for plain).
std::vector<std::string> Shape(const FormatRuns& r) {
  std::vector<std::string> out;
  for (const auto& run : r.runs()) {
    out.push_back(std::to_string(run.start) + "-" + std::to_string(run.end) + ":" +
                  (run.format.bold ? "b" : "p"));
  }
  return out;
}

// The rules every change must keep: runs start at 0, follow each other without a gap or overlap,
// are never empty, and differ from their neighbour.
void ExpectWellFormed(const FormatRuns& r) {
  int at = 0;
  for (size_t k = 0; k < r.runs().size(); ++k) {
    EXPECT_EQ(r.runs()[k].start, at);
    EXPECT_GT(r.runs()[k].end, r.runs()[k].start);
    if (k > 0) {
      // Compares the whole format, while Shape shows bold only.
      EXPECT_FALSE(r.runs()[k].format == r.runs()[k - 1].format);
    }
    at = r.runs()[k].end;
  }
}

TEST(FormatRuns, EditsKeepRunsWholeAndJoined) {
  FormatRuns r;
  r.reset(10, Bold(false));
  r.set(2, 5, Bold());
  EXPECT_EQ(Shape(r), (std::vector<std::string>{"0-2:p", "2-5:b", "5-10:p"}));
  r.insert(3, 2, Bold());  // inside the bold run: it grows
  EXPECT_EQ(Shape(r), (std::vector<std::string>{"0-2:p", "2-7:b", "7-12:p"}));
  // Before a plain run the bold unit cannot join, so it becomes a run of its own and the others
  // move up by 1.
  r.insert(0, 1, Bold());
  EXPECT_EQ(Shape(r), (std::vector<std::string>{"0-1:b", "1-3:p", "3-8:b", "8-13:p"}));
  r.erase(1, 3);  // the plain run between two bold ones goes: they join
  EXPECT_EQ(Shape(r), (std::vector<std::string>{"0-6:b", "6-11:p"}));
  FormatChange plain;
  plain.bold = false;
  // The range is clamped to 0-11. With bold off everywhere the two runs are equal and must join.
  r.change(-4, 400, plain);
  EXPECT_EQ(Shape(r), (std::vector<std::string>{"0-11:p"}));
  // A slice counts from 0 again: units 3-5 become 0-2.
  FormatRuns s = r.slice(3, 5);
  EXPECT_EQ(Shape(s), (std::vector<std::string>{"0-2:p"}));
  r.insert(99, s);  // clamped to the end
  EXPECT_EQ(r.length(), 13);
  // An end before the start erases nothing.
  r.erase(5, 2);
  EXPECT_EQ(r.length(), 13);
  ExpectWellFormed(r);
}

TEST(FormatRuns, ChangeSetsOnePropertyAndLeavesTheOthers) {
  FormatRuns r;
  r.reset(6, Bold(false));
  r.set(0, 3, Bold());
  FormatChange italic;
  italic.italic = true;
  r.change(0, 6, italic);
  ASSERT_EQ(r.runs().size(), 2u);
  EXPECT_TRUE(r.runs()[0].format.bold && r.runs()[0].format.italic);
  EXPECT_TRUE(!r.runs()[1].format.bold && r.runs()[1].format.italic);
  CharFormat none;
  // Past the end the last run answers, not the fallback: `none` is not italic.
  EXPECT_TRUE(r.at(100, none).italic);
  FormatRuns empty;
  none.size = 33;
  // With no runs at all the fallback is returned.
  EXPECT_EQ(empty.at(0, none).size, 33);
}

TEST(FormatRuns, AppendingBuildsRunsInOrderAndJoinsEqualNeighbours) {
  FormatRuns r;
  r.append(3, Bold());
  r.append(2, Bold());  // joins
  r.append(0, Bold(false));
  // Had either of these calls added a run, the plain unit below would not stand alone at 5-6.
  r.append(-4, Bold(false));  // nothing
  r.append(1, Bold(false));
  r.append(4, Bold());
  EXPECT_EQ(Shape(r), (std::vector<std::string>{"0-5:b", "5-6:p", "6-10:b"}));
  // Ten units are there already, so the count is cut to what still fits below the largest int.
  r.append(std::numeric_limits<int>::max(), Bold(false));  // the length never overflows
  EXPECT_EQ(r.length(), std::numeric_limits<int>::max());
  // No room is left, so this must not add even an empty run, which the check below would catch.
  r.append(5, Bold());
  EXPECT_EQ(r.length(), std::numeric_limits<int>::max());
  ExpectWellFormed(r);
}

}  // namespace
}  // namespace plat
