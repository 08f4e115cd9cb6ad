// The races of the local game server as the game meets them: logged in through the server
// client, the running season's races are listed and started, and every track the server hands
// out builds into a world on the client (on the recording GPU facility).
#include <gtest/gtest.h>

#include <string>

#include "ServerClientFixture.h"
#include "WorldFixture.h"
#include "game/WorldData.h"

namespace {

using plat::Value;
using servertest::Rec;

// Drives a real server session on one side and a client-side world builder on the other. The
// season's id leads to its race list, each race is started by id, and the map bytes of an open one
// go through the builder and are decoded again. Commands go out one at a time, since Send waits
// for the reply.
class RaceTrackTest : public servertest::ServerClientFixture {
 protected:
  void SetUp() override {
    manager = std::make_unique<Gfx3DManager>(layer, [] {});
    loop.runPending();
  }
  void TearDown() override { manager.reset(); }

  // The item id of the running season.
  std::string RunningSeason() {
    Outcome seasons = Send(Rec({{"command", "Game.GetRaceSeasons"}}));
    EXPECT_TRUE(seasons.error.empty()) << seasons.error;
    const Value list = seasons.data.get("seasons");
    // An empty id stands for both a reply without a list and a list with no active season; the
    // caller asserts on it before asking for races.
    if (!list.isList()) return "";
    for (const Value& s : list.list()->items)
      if (s.get("isactive").boolOr(false)) return s.get("itemid").textOr("");
    return "";
  }

  // Declared before the manager that is built on it, so it is also destroyed after it.
  plat::RecordingGpuLayer layer{loop};
  std::unique_ptr<Gfx3DManager> manager;
};

TEST_F(RaceTrackTest, EveryOpenRaceOfTheRunningSeasonBuildsIntoAWorld) {
  StartServer();
  ASSERT_EQ(CreateAccount("eve@example.org", "Eve", "her pass"), "done");
  ASSERT_EQ(LogIn("eve@example.org", "her pass"), "LoggedIn");
  const std::string season = RunningSeason();
  ASSERT_FALSE(season.empty()) << "a first start offers a running season";

  Outcome races = Send(Rec({{"command", "Game.GetSeasonRaces"}, {"seasonid", season}}));
  ASSERT_TRUE(races.error.empty()) << races.error;
  const Value list = races.data.get("races");
  ASSERT_TRUE(list.isList());
  int built = 0;
  for (const Value& race : list.list()->items) {
    const std::string id = race.get("itemid").textOr("");
    Outcome start = Send(Rec({{"command", "Game.StartRace"}, {"raceid", id}}));
    ASSERT_TRUE(start.error.empty()) << id << ": " << start.error;
    // A closed race must give a positive remaining time; it is skipped and not counted as built.
    if (!start.data.get("isready").boolOr(false)) {
      EXPECT_GT(start.data.get("remtime").numberOr(0), 0) << id << ": a closed race says when";
      continue;
    }
    EXPECT_GE(start.data.get("valkey").textOr("").size(), 2u) << id;
    ASSERT_TRUE(start.data.get("mapdata").isBytes()) << id;
    const plat::BytesRef mapdata = start.data.get("mapdata").bytes();
    ASSERT_FALSE(mapdata->empty()) << id;
    // A new builder for each race, so the point and section counts checked below belong to this
    // map alone.
    WorldBuilder builder(*manager, worldtest::MakeAtlases(*manager));
    plat::BytesRef encoded;
    ASSERT_NO_THROW(encoded = builder.LoadMap(*mapdata)) << "race " << id;
    const Value world = WorldData::Decode(*encoded);
    ASSERT_TRUE(world.get("TrackData").isList());
    EXPECT_EQ(static_cast<int>(world.get("TrackData").list()->size()), builder.NumPoints());
    EXPECT_GT(world.get("TrackLen").numberOr(0), 0);
    EXPECT_GT(builder.NumRendSecs, 0);
    ++built;
  }
  // Guards against an empty pass: with no races listed, or all of them closed, the loop would
  // check no world at all.
  EXPECT_GE(built, 5) << "all but the last race of the running season are open at first start";
}

}  // namespace
