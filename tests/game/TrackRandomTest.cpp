// The track's random numbers and the track world's index wrapping.

#include <gtest/gtest.h>

#include <vector>

#include "KH.h"
#include "game/TrackRandom.h"
#include "game/WorldBuilder.h"

namespace {

// A table whose entry k is k, except where a case sets one.
std::vector<double> Table(std::initializer_list<std::pair<int, double>> set = {}) {
  std::vector<double> t(1000);
  for (int k = 0; k < 1000; ++k) t[size_t(k)] = k % 1001;
  for (auto [k, v] : set) t[size_t(k)] = v;
  return t;
}

TEST(TrackRandom, DrawsRoundHalvesUpFromTheEntryInThousandths) {
  struct Case {
    double entry, min, max, expect;
  };
  const Case cases[] = {
      {500, 0, 1, 1},   {499, 0, 1, 0},    {166, 1, 4, 1},    {167, 1, 4, 2},
      {0, 2, 4, 2},     {1000, 2, 4, 4},   {1000, 1, 3, 3},   {750, 0, 4, 3},
      {0, -5000.0 / 3, 5000.0 / 3, -5000.0 / 3},  // a fraction stays when min has one
  };
  for (const Case& c : cases) {
    TrackRandom random(Table({{0, c.entry}}));
    EXPECT_EQ(random.GetRandom(c.min, c.max), c.expect) << c.entry << " " << c.min << ".." << c.max;
    EXPECT_EQ(random.GetRandom(c.min, c.max, 0), c.expect) << "at a position";
  }
}

// The fraction is taken first and the product rounded after: 0.82 is a little below 82/100, so
// 75 x 0.82 falls short of the half that 75 x 820 / 1000 reaches.
TEST(TrackRandom, TakesTheFractionBeforeTheProduct) {
  TrackRandom random(Table({{3, 820}}));
  EXPECT_EQ(random.GetRandom(0, 75, 3), 61);
}

TEST(TrackRandom, SequentialDrawsAdvanceAndWrapAfterTheLastEntry) {
  TrackRandom random(Table({{998, 1000}, {999, 0}, {0, 500}, {1, 250}}));
  for (int k = 0; k < 998; ++k) random.GetRandom(0, 1);
  EXPECT_EQ(random.Cursor(), 998u);
  EXPECT_EQ(random.GetRandom(0, 10), 10);  // entry 998
  EXPECT_EQ(random.GetRandom(0, 10), 0);   // entry 999
  EXPECT_EQ(random.Cursor(), 0u);
  EXPECT_EQ(random.GetRandom(0, 10), 5);   // entry 0 again
  EXPECT_EQ(random.GetRandom(0, 4), 1);    // entry 1
}

TEST(TrackRandom, FixedPositionsReadTheirEntryWhateverTheCursor) {
  TrackRandom random(Table({{7, 1000}, {2, 0}}));
  for (int k = 0; k < 5; ++k) random.GetRandom(0, 1);
  EXPECT_EQ(random.GetRandom(0, 9, 7), 9);
  EXPECT_EQ(random.GetRandom(0, 9, 7), 9);
  EXPECT_EQ(random.Cursor(), 5u) << "a fixed draw leaves the cursor alone";
  // Positions one table away wrap once.
  EXPECT_EQ(random.GetRandom(0, 9, 1007), 9);
  EXPECT_EQ(random.GetRandom(0, 9, -998), 0);
  EXPECT_THROW(random.GetRandom(0, 9, 2007), std::out_of_range);
  EXPECT_THROW(random.GetRandom(0, 9, -1001), std::out_of_range);
}

TEST(TrackRandom, AnEmptyTableIsRefused) {
  TrackRandom random;
  EXPECT_THROW(random.GetRandom(0, 1), std::logic_error);
  EXPECT_THROW(random.GetRandom(0, 1, 0), std::out_of_range);
}

// The world's wrap goes round once by the total, where the helper class's trim takes the
// remainder by total + 1.
TEST(TrackWrapping, WrapsOnceByTheTotalUnlikeTheHelperClass) {
  struct Case {
    int index, total, expect;
  };
  const Case cases[] = {{-1, 1000, 999}, {1000, 1000, 0}, {999, 1000, 999}, {0, 1000, 0},
                        {2500, 1000, 1500}, {-1500, 1000, -500}, {1003, 1000, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(WorldBuilder::TrimNumCirc(c.index, c.total), c.expect) << c.index << " " << c.total;
  EXPECT_EQ(KH::TrimNumCirc(1000, 1000), 1000);
  EXPECT_NE(WorldBuilder::TrimNumCirc(1000, 1000), KH::TrimNumCirc(1000, 1000));
}

}  // namespace
