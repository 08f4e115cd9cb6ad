// Whole races as a player runs them, against the real local game server on 127.0.0.1: the game
// program of the launcher on a headless stage with the virtual clock, logged in, a race started
// through the server client, raced on the real worker by a scripted driver that presses the
// controls, and its run saved. A second player then meets the first one's ghost. The worker must
// be gone and every shared block cleared after each race, however it ended.
#include <gtest/gtest.h>

#include <string>

#include "RaceRun.h"
#include "game/WorldManager.h"
#include "sys/UD.h"

namespace {

class RaceFlow : public ::testing::Test, protected racerun::RaceRun {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartServer("race"));
    // Small: the race's 3D view is not what these runs look at.
    Launch(480, 270, "Desktop");
    WaitForShell();
  }
  void TearDown() override { QuitRace(); }
};

TEST_F(RaceFlow, AFinishedRaceIsSavedAndBecomesTheNextPlayersGhost) {
  SignIn("ann@example.org", "Ann");
  const std::string raceid = OpenRace();
  StartRace(raceid);
  EXPECT_TRUE(ready);
  EXPECT_EQ(race->GetShipData().NumGhosts, 0) << "nobody has raced this track yet";
  Race(true);
  ASSERT_TRUE(results.isRecord()) << "a finished race hands its results over";
  ExpectReleased();
  const double racetime = results.get("racetime").numberOr(0);
  EXPECT_GT(racetime, 0);
  EXPECT_GE(results.get("recdata").bytes()->size(), 100u) << "the recording of a whole race";

  Outcome saved = SaveRun();
  ASSERT_TRUE(saved.error.empty()) << saved.error;
  ASSERT_TRUE(saved.data.isRecord()) << saved.data.textOr("(not a text)");
  EXPECT_TRUE(saved.data.get("isfirstrace").boolOr(false));
  EXPECT_EQ(saved.data.get("results").get("R").numberOr(0), 1);

  // The same run again is refused: its key was used.
  EXPECT_EQ(SaveRun().data.textOr(""), "wrongvalkey");

  // A second player races the same track against the first one's run, then abandons.
  KE::UDH->Logout();
  SignIn("bob@example.org", "Bob");
  StartRace(raceid);
  ASSERT_TRUE(race->GetGhostsData().size() == 1) << "the first player's run is a ghost now";
  EXPECT_FALSE(race->GetGhostsData()[0].get("isplayer").boolOr(true));
  ASSERT_TRUE(RunUntil([&] { return race->GetShipData().RaceStat == WorldManager::kRacing; }));
  EXPECT_EQ(race->GetShipData().NumGhosts, 1);
  int seen = 0;
  for (int i = 0; i < 600; ++i) {
    DriveFrame(true);
    if (!race->GetVisibleGhosts().empty()) ++seen;
  }
  EXPECT_GT(seen, 0) << "the ghost races alongside from its 31st step on";
  race->Shutdown();
  EXPECT_TRUE(shutDown);
  EXPECT_TRUE(results.isNone()) << "an abandoned race hands nothing over";
  ExpectReleased();
}

TEST_F(RaceFlow, ARaceRunOutOfTimeEndsWithTheBoxAndHandsNothingOver) {
  SignIn("cyd@example.org", "Cyd");
  StartRace(OpenRace());
  Race(false);
  EXPECT_TRUE(results.isNone());
  ExpectReleased();
}

}  // namespace
