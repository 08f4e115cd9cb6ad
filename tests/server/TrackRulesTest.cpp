// The checker of the track rules: it passes a drivable track and names each rule a track breaks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "TrackRules.h"
#include "TrackShapes.h"

using gameserver::Track;
using gameserver::TrackRules;

namespace {

// Looks for part of a message, since one change to a track can break several rules and only the
// one under test has to be named.
bool Mentions(const std::vector<std::string>& violations, const std::string& word) {
  for (const std::string& v : violations) {
    if (v.find(word) != std::string::npos) return true;
  }
  return false;
}

// Gives an empty string for no violations, so comparing with "" prints the broken rules when a
// test fails.
std::string Joined(const std::vector<std::string>& violations) {
  std::string out;
  for (const std::string& v : violations) out += v + "; ";
  return out;
}

}  // namespace

TEST(TrackRules, AWideCircleIsDrivable) {
  // 180 turns of 2 degrees make 360, so the last point joins the first with the same spacing and
  // turn as elsewhere.
  const Track circle = trackshapes::Circle(180, 2.0);
  EXPECT_EQ(Joined(TrackRules::Violations(circle)), "");
}

TEST(TrackRules, NamesEveryBrokenRule) {
  struct Case {
    const char* name;
    std::function<void(Track&)> spoil;
    const char* expected;
  };
  // Each change is made to a fresh 180-point circle, or replaces it. The 72-point circle still
  // closes (72 x 5 = 360), so its count is what differs. The stadium has half circles of radius 14
  // and a length of about 488, which gives 424 points, with its straights 28 apart.
  const std::vector<Case> cases = {
      {"one point too many for the building layout",
       [](Track& t) { t.points.push_back(t.points.back()); }, "181 points"},
      {"fewer points than the hills need", [](Track& t) { t = trackshapes::Circle(72, 5.0); },
       "72 points"},
      {"more points than the random table serves",
       [](Track& t) { t = trackshapes::Circle(2004, 0.5, 0.2); }, "2004 points"},
      {"a point given twice", [](Track& t) { t.points[10] = t.points[9]; }, "is 0 long"},
      {"points stretched apart", [](Track& t) { t = trackshapes::Circle(180, 2.0, 1.6); },
       "is 1.6 long"},
      {"a kink", [](Track& t) { t.points[100].x += 0.3; }, "turns"},
      {"a step up", [](Track& t) { t.points[100].y += 0.2; }, "climbs"},
      {"a vertical segment",
       [](Track& t) {
         // With x and z equal the segment has no horizontal length, so a slope taken as rise over
         // run would divide by zero. The rise of 1.1 keeps the two points from coinciding.
         t.points[101].x = t.points[100].x, t.points[101].z = t.points[100].z;
         t.points[101].y = t.points[100].y + 1.1;
       },
       "climbs"},
      {"off the square",
       [](Track& t) {
         // The circle's radius is about 33 round x = 250, so the shift puts x between about 517
         // and 583.
         for (auto& p : t.points) p.x += 300;
       },
       "outside"},
      {"under the ground",
       [](Track& t) {
         // Every point gets the same height, so no slope is added to the broken height rule.
         for (auto& p : t.points) p.y = -0.5;
       },
       "height"},
      {"not a number", [](Track& t) { t.points[5].z = std::numeric_limits<double>::quiet_NaN(); },
       "not finite"},
      {"random table short", [](Track& t) { t.randomTable.pop_back(); }, "999 entries"},
      {"random entry above 1000", [](Track& t) { t.randomTable[7] = 1001; }, "entry 7 is 1001"},
      {"random entry below 0", [](Track& t) { t.randomTable[8] = -1; }, "entry 8 is -1"},
      {"right-hand banking past the limit", [](Track& t) { t = trackshapes::Circle(120, -3.0); },
       "banks -15"},
      {"two stretches of road side by side", [](Track& t) { t = trackshapes::Stadium(200, 28); },
       "apart"},
  };
  for (const Case& c : cases) {
    Track track = trackshapes::Circle(180, 2.0);
    c.spoil(track);
    // The high limit keeps the sought message from being cut off when a rule is broken at every
    // point.
    const std::vector<std::string> violations = TrackRules::Violations(track, 100000);
    EXPECT_TRUE(Mentions(violations, c.expected))
        << c.name << ": expected \"" << c.expected << "\" in: " << Joined(violations);
  }
}

// The game banks a left-hand bend at most 11 degrees and a right-hand one by whatever its turns
// add up to: five times the turn per point on a steady bend.
TEST(TrackRules, BanksAsTheGameDoes) {
  struct Case {
    size_t points;
    double turn;
    double bank;
  };
  // Five times 2 gives 10, under the left-hand limit. Five times 3 gives 15, which is held to 11
  // on the left but stays -15 on the right.
  const std::vector<Case> cases = {
      {180, 2.0, 10.0}, {180, -2.0, -10.0}, {120, 3.0, 11.0}, {120, -3.0, -15.0}};
  for (const Case& c : cases) {
    const std::vector<double> banks =
        TrackRules::BankAngles(trackshapes::Circle(c.points, c.turn).points);
    ASSERT_EQ(banks.size(), c.points);
    // Steps of 17 on 120 points sample both index 0 and index 119, so the banking must carry on
    // across the join of the last and first points.
    for (size_t i = 0; i < banks.size(); i += 17)
      EXPECT_NEAR(banks[i], c.bank, 1e-6) << "turn " << c.turn << " at point " << i;
  }
}

TEST(TrackRules, ReportsAtMostWhatIsAsked) {
  Track track = trackshapes::Circle(180, 2.0);
  // Puts all 180 points outside, so there are more violations than the first limit lets through.
  for (auto& p : track.points) p.x += 300;
  EXPECT_EQ(TrackRules::Violations(track, 3).size(), 3u);
  EXPECT_GT(TrackRules::Violations(track, 1000).size(), 100u);
}
