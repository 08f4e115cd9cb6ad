// The ghost list as the race manager hands it to the worker: decoded once into curves in rank
// order, with hostile blocks and records left out and logged rather than thrown.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "TrafficTestSupport.h"
#include "LogCapture.h"
#include "game/RaceGhosts.h"

namespace {

using ghosttest::GhostRecord;
using ghosttest::Lzma;
using ghosttest::PutGhosts;
using ghosttest::Recording;

plat::BytesRef Raw(std::vector<uint8_t> bytes) { return plat::Bytes::Make(std::move(bytes)); }

// A valid recording cut in half: its LZMA stream ends early.
plat::BytesRef TruncatedLzma() {
  plat::BytesRef whole = Lzma(Recording(0, 1, 3000));
  std::vector<uint8_t> half(whole->vector().begin(), whole->vector().begin() + whole->size() / 2);
  return Raw(std::move(half));
}

struct HostileCase {
  std::string name;
  plat::Value record;
};

std::vector<HostileCase> HostileRecords() {
  return {
      {"text", plat::Value("ghost")},
      {"number", plat::Value(7)},
      {"list", plat::Value::NewList()},
      {"no recdata", GhostRecord(plat::Value(3), plat::Value())},
      {"text recdata", GhostRecord(plat::Value(3), plat::Value("XQAAAAE="))},
      {"garbage recdata", GhostRecord(plat::Value(3), plat::Value(Raw({1, 2, 3, 4, 5, 6, 7, 8})))},
      {"empty recdata", GhostRecord(plat::Value(3), plat::Value(Raw({})))},
      {"truncated lzma", GhostRecord(plat::Value(3), plat::Value(TruncatedLzma()))},
      // Two megabytes of steps is no race; it inflates past what a recording may be.
      {"inflates too far", GhostRecord(3, std::vector<uint8_t>(size_t{2} << 20, 0))},
      {"one step", GhostRecord(3, std::vector<uint8_t>{1})},
      {"no steps", GhostRecord(3, std::vector<uint8_t>{})},
      {"no rank", GhostRecord(plat::Value(), plat::Value(Lzma(Recording(0, 1, 100))))},
      {"text rank", GhostRecord(plat::Value("1"), plat::Value(Lzma(Recording(0, 1, 100))))},
      {"fractional rank", GhostRecord(plat::Value(1.5), plat::Value(Lzma(Recording(0, 1, 100))))},
      {"rank 0", GhostRecord(plat::Value(0), plat::Value(Lzma(Recording(0, 1, 100))))},
      {"rank beyond the counters",
       GhostRecord(plat::Value(double(std::numeric_limits<int>::max())),
                   plat::Value(Lzma(Recording(0, 1, 100))))},
  };
}

// Every hostile record between two good ones is left out with a warning; the good ones are
// kept, in rank order, and the rank of the bad one counts nowhere.
TEST(GhostLoad, HostileRecordsAreSkippedAndTheRestKept) {
  for (const HostileCase& c : HostileRecords()) {
    SCOPED_TRACE(c.name);
    plat::SharedBytes block;
    PutGhosts(block, {GhostRecord(2, Recording(0, 1, 200)), c.record,
                      GhostRecord(1, Recording(0, 2, 300), true)});
    RaceGhosts ghosts;
    LogCapture log;
    ASSERT_NO_THROW(ghosts.Load(block));
    ASSERT_EQ(ghosts.NumGhosts, 2);
    ASSERT_EQ(ghosts.GhostRecs().size(), 2u);
    EXPECT_EQ(ghosts.GhostRecs()[0].rank, 1);
    EXPECT_TRUE(ghosts.GhostRecs()[0].isplayer);
    EXPECT_EQ(ghosts.GhostRecs()[0].numframes, 299);
    EXPECT_EQ(ghosts.GhostRecs()[1].rank, 2);
    EXPECT_FALSE(ghosts.GhostRecs()[1].isplayer);
    EXPECT_EQ(ghosts.NumRanks, 2);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(block.empty());
  }
}

// A block that is no ghost list gives a race without ghosts: nothing thrown, one warning, and
// the next placing writes nothing and puts the player first.
TEST(GhostLoad, ABlockThatIsNoListGivesNoGhosts) {
  const plat::BytesRef good = RecordCodec::Encode([] {
    plat::Value list = plat::Value::NewList();
    list.push(GhostRecord(1, Recording(0, 1, 200)));
    return list;
  }());
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"garbage", {0x13, 0x37, 0, 0xff, 0x42, 9, 9, 9, 9, 9, 9, 9}},
      {"one byte", {1}},
      {"truncated", std::vector<uint8_t>(good->vector().begin(), good->vector().end() - 7)},
      {"a record, not a list", RecordCodec::Encode(GhostRecord(1, Recording(0, 1, 200)))->vector()},
      {"a number", RecordCodec::Encode(plat::Value(5))->vector()},
  };
  const ShipWorld world = ghosttest::StraightWorld(400);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::SharedBytes block;
    block.assign(c.bytes.data(), c.bytes.size());
    RaceGhosts ghosts;
    LogCapture log;
    ASSERT_NO_THROW(ghosts.Load(block));
    EXPECT_EQ(ghosts.NumGhosts, 0);
    EXPECT_EQ(ghosts.NumRanks, 0);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(block.empty());

    plat::SharedBytes out;
    out.assign(c.bytes.data(), c.bytes.size());
    ghosts.Update(world, 200, 150, {0, 0, 150000}, ghosttest::CameraAt({0, 0, 140000}), out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(ghosts.Curpos, 1);
    EXPECT_EQ(ghosts.CurRank, 1);
  }
}

// Equal ranks keep the order of the list (a list long enough that an unstable sort would mix
// them up); numframes tells the records apart.
TEST(GhostLoad, EqualRanksKeepTheirListOrder) {
  std::vector<plat::Value> records;
  const int ranks[] = {3, 1, 2, 1, 3, 2, 2, 1};
  for (int i = 0; i < 48; ++i) {
    records.push_back(GhostRecord(ranks[i % 8], Recording(0, 1, 40 + i)));
  }
  plat::SharedBytes block;
  PutGhosts(block, records);
  RaceGhosts ghosts;
  ghosts.Load(block);
  ASSERT_EQ(ghosts.NumGhosts, 48);
  EXPECT_EQ(ghosts.NumRanks, 3);
  for (int r = 1; r <= 3; ++r) {
    std::vector<int> got, want;
    for (const GhostCurve& g : ghosts.GhostRecs())
      if (g.rank == r) got.push_back(g.numframes + 1 - 40);
    for (int i = 0; i < 48; ++i)
      if (ranks[i % 8] == r) want.push_back(i);
    EXPECT_EQ(got, want) << "rank " << r;
  }
  for (size_t i = 1; i < ghosts.GhostRecs().size(); ++i)
    EXPECT_LE(ghosts.GhostRecs()[i - 1].rank, ghosts.GhostRecs()[i].rank);
}

// The block is decoded once and cleared: a later reset that finds it empty keeps the ghosts; a
// new block of another length replaces them; one of the same length as the block decoded last
// is taken for that block again and left alone.
TEST(GhostLoad, DecodesEachHandedOverBlockOnce) {
  plat::SharedBytes block;
  PutGhosts(block, {GhostRecord(1, Recording(0, 1, 100)), GhostRecord(2, Recording(0, 1, 100))});
  const size_t first = block.size();
  RaceGhosts ghosts;
  ghosts.Load(block);
  EXPECT_TRUE(block.empty());
  EXPECT_EQ(ghosts.NumGhosts, 2);
  ghosts.Load(block);
  EXPECT_EQ(ghosts.NumGhosts, 2);

  PutGhosts(block, {GhostRecord(1, Recording(0, 1, 100)), GhostRecord(2, Recording(0, 1, 100))});
  ASSERT_EQ(block.size(), first);
  ghosts.Load(block);
  EXPECT_EQ(block.size(), first);
  EXPECT_EQ(ghosts.NumGhosts, 2);

  PutGhosts(block, {GhostRecord(4, Recording(0, 1, 100))});
  ghosts.Load(block);
  EXPECT_TRUE(block.empty());
  EXPECT_EQ(ghosts.NumGhosts, 1);
  EXPECT_EQ(ghosts.NumRanks, 4);
}

}  // namespace
