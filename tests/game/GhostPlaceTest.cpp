// The ghosts in each racing step: which are drawn and where, their kinds, the player's place
// among them, and the ghosts block they are written to.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TrafficTestSupport.h"
#include "game/RaceGhosts.h"

namespace {

using ghosttest::CameraAt;
using ghosttest::GhostEntries;
using ghosttest::GhostEntry;
using ghosttest::GhostRecord;
using ghosttest::PutGhosts;
using ghosttest::Recording;

// A ghost by rank, the lead of its recording (its progress is lead + perStep x step in the
// middle of its run), and whether it is the player's own run.
struct Ghost {
  int rank;
  int lead;
  bool isplayer = false;
  int perStep = 1;
  int bytes = 600;
};

class GhostPlace : public ::testing::Test {
 protected:
  void Load(const std::vector<Ghost>& list) {
    std::vector<plat::Value> records;
    for (const Ghost& g : list)
      records.push_back(GhostRecord(g.rank, Recording(g.lead, g.perStep, g.bytes), g.isplayer));
    plat::SharedBytes block;
    PutGhosts(block, records);
    ghosts.Load(block);
    ASSERT_EQ(ghosts.NumGhosts, int(list.size()));
  }
  // A step with the ship on the road at its checkpoint count and the camera 5000 behind it.
  std::vector<GhostEntry> Step(int frame, int cur) {
    const Vector3D ship{0, 0, cur * 1000.0};
    return Step(frame, cur, ship, CameraAt({0, 0, ship.z - 5000}));
  }
  std::vector<GhostEntry> Step(int frame, int cur, const Vector3D& ship, const Matrix3D& inv) {
    ghosts.Update(world, frame, cur, ship, inv, out);
    return GhostEntries(out);
  }

  ShipWorld world = ghosttest::StraightWorld(400);
  RaceGhosts ghosts;
  plat::SharedBytes out;
};

TEST_F(GhostPlace, NoGhostsWriteNothingAndThePlayerLeads) {
  out.resize(64);
  for (int frame : {0, 31, 500}) {
    EXPECT_TRUE(Step(frame, 10).empty()) << frame;
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(ghosts.Curpos, 1);
    EXPECT_EQ(ghosts.CurRank, 1);
  }
}

// One ghost whose progress at step f is f + 1 away from the ends of its curve (which covers
// steps 0 to 598), seen with the camera at camZ.
TEST_F(GhostPlace, ShownOnlyInRaceNearThePlayerBeforeItsEndAndInFrontOfTheCamera) {
  world = ghosttest::StraightWorld(1000);  // longer than the run: no wrap
  Load({{1, 1}});
  struct Case {
    std::string name;
    int frame;
    int cur;
    double camZ;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"step 0", 0, 1, -5000, false},
      {"step 30", 30, 31, 0, false},
      {"step 31", 31, 32, 0, true},
      {"100 checkpoints behind the player", 100, 201, 0, false},
      {"99 checkpoints behind the player", 100, 200, 0, true},
      {"100 checkpoints ahead of the player", 100, 1, 0, false},
      {"99 checkpoints ahead of the player", 100, 2, 0, true},
      {"two steps before its end", 597, 598, 590000, true},
      {"the step its curve ends", 598, 598, 590000, false},
      {"long after its end", 2000, 598, 590000, false},
      {"3000 behind the camera", 40, 41, 41000 + 3000, false},
      {"2999 behind the camera", 40, 41, 41000 + 2999, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<GhostEntry> shown =
        Step(c.frame, c.cur, {5000, 0, c.cur * 1000.0}, CameraAt({0, 0, c.camZ}));
    ASSERT_EQ(shown.size(), c.shown ? 1u : 0u);
    // Point spacing is 1000: progress p is drawn at z = 1000 p (41000 in step 40).
    const double p = ghosts.GhostRecs()[0].ProgressAt(c.frame);
    if (c.shown) {
      EXPECT_NEAR(shown[0].pos.z, p * 1000, 0.1);
    }
  }
}

// Within three ship sizes of the ship a ghost sinks by a whole ship size, beyond nine it sits
// on the road, and in between it rises in proportion.
TEST_F(GhostPlace, SinksNearTheShip) {
  Load({{1, 1}});
  const struct {
    double dist, y;
  } cases[] = {{0, -400}, {1200, -400}, {2400, -200}, {3000, -100}, {3600, 0}, {9000, 0}};
  for (const auto& c : cases) {
    const std::vector<GhostEntry> shown =
        Step(40, 41, {c.dist, 0, 41000}, CameraAt({0, 0, 30000}));
    ASSERT_EQ(shown.size(), 1u) << c.dist;
    EXPECT_NEAR(shown[0].pos.y, c.y, 1e-3) << c.dist;
    EXPECT_EQ(shown[0].pos.x, 0);
    EXPECT_EQ(shown[0].pos.z, 41000);
  }
}

// Two ghosts at progress 41 (rank 1) and 82 (rank 2) in step 40: a ghost level with the player
// is neither ahead of it nor behind it.
TEST_F(GhostPlace, ThePlayersPlaceAmongTheGhosts) {
  Load({{2, 2, false, 2}, {1, 1}});
  const struct {
    int cur, curRank, curpos;
  } cases[] = {{40, 3, 3}, {41, 3, 2}, {42, 1, 2}, {81, 1, 2}, {82, 1, 1}, {83, 1, 1}};
  for (const auto& c : cases) {
    Step(40, c.cur);
    EXPECT_EQ(ghosts.CurRank, c.curRank) << c.cur;
    EXPECT_EQ(ghosts.Curpos, c.curpos) << c.cur;
  }
  EXPECT_EQ(ghosts.NumRanks, 2);
}

// A run that has ended keeps its last progress for the ranking, though it is no longer drawn.
TEST_F(GhostPlace, AnEndedRunCountsByItsLastProgress) {
  Load({{1, 0, false, 1, 100}});
  const double last = ghosts.GhostRecs()[0].recdata.back();
  Step(3000, int(last) + 1);
  EXPECT_EQ(ghosts.CurRank, 1);
  EXPECT_EQ(ghosts.Curpos, 1);
  EXPECT_TRUE(out.empty());
  Step(3000, int(last) - 1);
  EXPECT_EQ(ghosts.CurRank, 2);
  EXPECT_EQ(ghosts.Curpos, 2);
}

// Kinds in rank order: the player's run 1 whatever its place; another's 0 when ahead of the
// ghost ranked just above it, else 2 (the first of the order always). Progress in step 40 is
// lead + 40, and each ghost is known by where it is drawn.
TEST_F(GhostPlace, KindsCompareEachGhostWithTheOneRankedAbove) {
  struct Scenario {
    std::string name;
    std::vector<Ghost> ghosts;
    std::vector<int> kinds;  // in the order of `ghosts`
  };
  const std::vector<Scenario> scenarios = {
      {"others",
       {{1, 10}, {2, 20}, {3, 30, true}, {4, 5}, {5, 4}, {6, 4}, {7, 15}},
       {2, 0, 1, 2, 2, 2, 0}},
      {"the player's run ranked first", {{1, 10, true}, {2, 20}}, {1, 0}},
      {"the player's run ahead of the one above", {{1, 10}, {2, 20, true}}, {2, 1}},
      {"the first of the order ahead of all", {{1, 30}, {2, 20}}, {2, 2}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    ghosts = RaceGhosts();
    Load(s.ghosts);
    const std::vector<GhostEntry> shown = Step(40, 50, {8000, 0, 50000}, CameraAt({0, 0, 0}));
    ASSERT_EQ(shown.size(), s.ghosts.size());
    for (size_t i = 0; i < s.ghosts.size(); ++i) {
      const double z = (s.ghosts[i].lead + 40) * 1000.0;
      const auto at = std::find_if(shown.begin(), shown.end(),
                                   [&](const GhostEntry& e) { return e.pos.z == z; });
      ASSERT_NE(at, shown.end()) << i;
      EXPECT_EQ(at->kind, s.kinds[i]) << i;
    }
  }
}

// Nearest the ship first; as the ship moves on, the same entries come out in the new order, and
// a step that shows fewer ghosts ends the block after the last of them.
TEST_F(GhostPlace, NearestFirstAndTheBlockEndsAfterTheLast) {
  Load({{1, 10}, {2, 20}, {3, 30}});  // at z 50000, 60000 and 70000 in step 40
  out.resize(200);
  struct Case {
    double shipZ;
    double camZ;
    std::vector<double> order;
  };
  const std::vector<Case> cases = {
      {62000, 0, {60000, 70000, 50000}},
      {49000, 0, {50000, 60000, 70000}},
      {90000, 0, {70000, 60000, 50000}},
      {90000, 63001, {70000}},
      {90000, 80000, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shipZ);
    const std::vector<GhostEntry> shown = Step(40, 50, {0, 0, c.shipZ}, CameraAt({0, 0, c.camZ}));
    EXPECT_EQ(out.size(), c.order.size() * RaceGhosts::kEntryBytes);
    std::vector<double> order;
    for (const GhostEntry& e : shown) order.push_back(e.pos.z);
    EXPECT_EQ(order, c.order);
  }
}

// Progress between two points is drawn between their surface points; progress below zero
// (a run that lost checkpoints) wraps back into the track however far it goes.
TEST_F(GhostPlace, PositionsFollowTheRoadAndWrap) {
  world = ghosttest::StraightWorld(40);
  // 1 checkpoint every second step: progress 1 + f / 2, half-way between two points in odd steps.
  std::vector<uint8_t> halves(600);
  for (size_t i = 0; i < halves.size(); ++i) halves[i] = i % 2 == 0 ? 1 : 0;
  std::vector<plat::Value> records = {GhostRecord(1, halves),
                                      GhostRecord(2, Recording(uint8_t(-60), 0, 600))};
  plat::SharedBytes block;
  PutGhosts(block, records);
  ghosts.Load(block);
  ASSERT_EQ(ghosts.NumGhosts, 2);
  // Step 41: progress 21.5 on a loop of 40 points, and -60, which is point 20.
  const std::vector<GhostEntry> shown =
      Step(41, 10, {0, 0, 1e6}, CameraAt({0, 0, -1e6}));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_DOUBLE_EQ(shown[0].pos.z, 21500);
  EXPECT_DOUBLE_EQ(shown[1].pos.z, 20000);
}

}  // namespace
