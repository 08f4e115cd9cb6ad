// The ghosts a race start hands out: the best runs of the fastest other players of that race,
// and the player's own best, each a ghost record in the record encoding with its recording.
#include <string>
#include <vector>

#include "RunFixture.h"

using plat::Value;

namespace {

class StartGhosts : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    races = openRaces();
    ASSERT_EQ(races.size(), 6u);
    first = races[0];
  }

  Value ghosts(const Player& p, const std::string& raceId) {
    const Value data = startData(p, raceId);
    EXPECT_TRUE(data.get("ghosts").isRecord());
    return data.get("ghosts");
  }
  static Value Decoded(const Value& block) {
    EXPECT_TRUE(block.isBytes());
    return block.isBytes() ? RecordCodec::Decode(*block.bytes()) : Value();
  }
  // A ghost record as "accountid screenname besttime bestlap position rank".
  static std::string Summary(const Value& ghost) {
    std::string out =
        ghost.get("accountid").textOr("?") + " " + ghost.get("screenname").textOr("?");
    for (const char* key : {"besttime", "bestlap", "position", "rank"})
      out += " " + std::to_string(static_cast<int64_t>(ghost.get(key).numberOr(-1)));
    return out;
  }
  static std::vector<uint8_t> Steps(const Value& ghost) {
    const Value recdata = ghost.get("recdata");
    if (!recdata.isBytes()) return {};
    return RecordCodec::DecompressBytes(*recdata.bytes(), "lzma");
  }

  std::vector<std::string> races;
  std::string first;
};

TEST_F(StartGhosts, TheOwnBestRunComesBackAsThePlayersGhost) {
  EXPECT_EQ(ghosts(ann, first).record()->size(), 0u) << "no runs yet";
  race(ann, first, RunOf(3000));
  clock += Minute;
  race(ann, first, RunOf(2700, -1, 2));
  clock += Minute;
  race(ann, first, RunOf(2900));

  const Value mine = ghosts(ann, first);
  EXPECT_TRUE(mine.get("raceghosts").isAbsent()) << "nobody else has run the race";
  const Value own = Decoded(mine.get("playerghost"));
  ASSERT_TRUE(own.isRecord());
  EXPECT_FALSE(ann.accountId.empty());
  EXPECT_EQ(Summary(own), ann.accountId + " Ann 9000 3000 1 1")
      << "the account id is the one the login reports";
  EXPECT_EQ(Steps(own), RunOf(2700, -1, 2).steps) << "the best run's own recording";

  Player bob = join("bob@example.org", "Bob");
  const Value theirs = ghosts(bob, first);
  EXPECT_TRUE(theirs.get("playerghost").isAbsent()) << "Bob has no run of his own";
  const Value list = Decoded(theirs.get("raceghosts"));
  ASSERT_TRUE(list.isList());
  ASSERT_EQ(list.list()->size(), 1u);
  EXPECT_EQ(Summary(list.at(0)), ann.accountId + " Ann 9000 3000 1 1");
  EXPECT_EQ(Steps(list.at(0)), RunOf(2700, -1, 2).steps);
  EXPECT_EQ(ghosts(bob, races[1]).record()->size(), 0u) << "runs of another race";
}

TEST_F(StartGhosts, TheFiveFastestOtherPlayersComeFastestFirst) {
  // Seven others: two faster than Ann, five slower; Gus's time equals Ann's but comes later.
  const std::vector<std::pair<const char*, size_t>> others = {
      {"Eve", 3300}, {"Bob", 2400}, {"Gus", 2700}, {"Hal", 3600},
      {"Cid", 2100}, {"Ida", 3900}, {"Jon", 3000}};
  race(ann, first, RunOf(2700));
  std::vector<Player> players;
  for (const auto& [name, steps] : others) {
    clock += Minute;
    players.push_back(join(std::string(name) + "@example.org", name));
    race(players.back(), first, RunOf(steps, -1, steps % 7));
  }
  // A best run kept without a recording (as an older server kept them) is no ghost.
  Player kim = join("kim@example.org", "Kim");
  gameserver::SqlConnection::Statement bare(
      server->database().sql(),
      "INSERT INTO best_runs (race_id, account_id, racetime, bestlap, saved_ms)"
      " VALUES (?1, ?2, 1, 1, 0)");
  bare.bind(1, std::stoll(first)).bind(2, std::stoll(kim.accountId));
  bare.run();

  const Value mine = ghosts(ann, first);
  const Value list = Decoded(mine.get("raceghosts"));
  ASSERT_TRUE(list.isList());
  std::vector<std::string> got;
  for (const Value& ghost : list.list()->items) got.push_back(Summary(ghost));
  auto id = [&](const char* name) {
    for (const Player& p : players)
      if (p.name == name) return p.accountId;
    return std::string("?");
  };
  // Kim's bare run takes the first place; Ann's is the fourth.
  EXPECT_EQ(got, (std::vector<std::string>{
                     id("Cid") + " Cid 7000 2333 2 2", id("Bob") + " Bob 8000 2666 3 3",
                     id("Gus") + " Gus 9000 3000 5 5", id("Jon") + " Jon 10000 3333 6 6",
                     id("Eve") + " Eve 11000 3666 7 7"}));
  for (const Value& ghost : list.list()->items) {
    const std::string name = ghost.get("screenname").textOr("");
    for (const auto& [other, steps] : others)
      if (name == other) {
        EXPECT_EQ(Steps(ghost), RunOf(steps, -1, steps % 7).steps) << name;
      }
  }
  EXPECT_EQ(Summary(Decoded(mine.get("playerghost"))), ann.accountId + " Ann 9000 3000 4 4");
}

}  // namespace
