// The race commands through the gateway, in-process: seasons, a season's races with outlines and
// standings, and race starts with their track and validation key.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "GameCommands.h"
#include "SeasonStore.h"
#include "ServerFixture.h"
#include "TempFolder.h"
#include "TrackData.h"
#include "TrackRules.h"

using plat::Value;

namespace {

constexpr int64_t Minute = 60 * 1000;
// 24 * 60 * 60,000 = 86,400,000 milliseconds.
constexpr int64_t Day = 24 * 60 * Minute;

// Signs Ann in before each test and keeps her session key and account id for the helpers. The key
// ages with the clock: a test that moves past the session's lifetime must log in again and replace
// it before it sends further commands.
class Races : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    signIn();
  }
  void signIn() {
    // This failure does not stop the method. The fallback "0" below keeps stoll from throwing on
    // an empty text when the login failed too.
    if (create("ann@example.org", "Ann", "1234567") != "done") ADD_FAILURE() << "no account";
    Value session = login("ann@example.org", "1234567");
    key = session.get("sessionkey").textOr("");
    account = std::stoll(session.get("accountid").textOr("0"));
  }

  // Only builds the request and adds the current session key. The caller sends it through ok,
  // error or reply, depending on the outcome it expects.
  Value game(const std::string& command,
             std::initializer_list<std::pair<const char*, Value>> keys = {}) {
    Value r = Request(command, keys);
    r.set("sessionkey", key);
    return r;
  }
  // The seasons as the game lists them, by creation date.
  std::vector<Value> seasons() {
    Value list = ok(game("Game.GetRaceSeasons")).get("seasons");
    // Anything other than a list becomes an empty vector, so a bad reply shows up in the tests'
    // size checks.
    std::vector<Value> out = list.isList() ? list.list()->items : std::vector<Value>{};
    std::sort(out.begin(), out.end(), [](const Value& a, const Value& b) {
      return a.get("creationdate").numberOr(0) < b.get("creationdate").numberOr(0);
    });
    return out;
  }
  // The index counts from the oldest season. On a fresh database 0 is the past one, 1 the running
  // one and 2 the coming one. An index out of range gives an empty id.
  std::string seasonId(size_t index) {
    std::vector<Value> all = seasons();
    return index < all.size() ? all[index].get("itemid").textOr("") : "";
  }
  Value seasonRaces(const std::string& id) {
    return ok(game("Game.GetSeasonRaces", {{"seasonid", id}}));
  }
  std::vector<Value> races(const std::string& id) {
    Value list = seasonRaces(id).get("races");
    return list.isList() ? list.list()->items : std::vector<Value>{};
  }
  // The standings travel as an encoded block inside the reply and need a decode of their own. The
  // result is a record keyed by race id. Without a block it is an absent value, and the -1
  // fallbacks in the tests then fail the comparison.
  Value stats(const std::string& id) {
    Value block = seasonRaces(id).get("stats");
    if (!block.isBytes()) return Value();
    return RecordCodec::Decode(*block.bytes());
  }
  // Returns the whole reply, not just its data, so that a test can look at the status and the
  // error text too.
  Value start(const std::string& raceId) {
    return reply(game("Game.StartRace", {{"raceid", raceId}}));
  }
  // The race ids of a season straight from the store, for seasons the game is not shown.
  std::vector<std::string> storedRaceIds(size_t seasonIndex) {
    // Works on the running server's own connection, so it sees what that server has stored. at()
    // throws if there is no such season.
    gameserver::SeasonStore store(server->database().sql());
    std::vector<std::string> out;
    for (const auto& race : store.races(store.seasons().at(seasonIndex).id))
      out.push_back(std::to_string(race.id));
    return out;
  }
  // Writes the row straight into the table, without a race being run. The best lap is simply a
  // third of the race time, 6000 giving 2000, and savedMs is what separates equal times in the
  // standings.
  void addBestRun(const std::string& raceId, int64_t accountId, int64_t racetime, int64_t savedMs) {
    gameserver::SqlConnection::Statement q(
        server->database().sql(),
        "INSERT INTO best_runs (race_id, account_id, racetime, bestlap, saved_ms)"
        " VALUES (?1, ?2, ?3, ?4, ?5)");
    q.bind(1, std::stoll(raceId)).bind(2, accountId).bind(3, racetime).bind(4, racetime / 3);
    q.bind(5, savedMs);
    q.run();
  }

  std::string key;
  int64_t account = 0;
};

// True for an empty text as well, so the length has to be checked separately.
bool LettersAndDigits(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Empty when there are no violations. Comparing the result with "" therefore prints the broken
// rules when a test fails.
std::string Joined(const std::vector<std::string>& violations) {
  std::string out;
  for (const std::string& v : violations) out += v + "; ";
  return out;
}

}  // namespace

TEST_F(Races, FirstStartOffersAPastARunningAndAComingSeason) {
  const std::vector<Value> all = seasons();
  ASSERT_EQ(all.size(), 3u);
  std::set<std::string> ids;
  for (const Value& s : all) {
    EXPECT_TRUE(s.get("itemid").isText());
    EXPECT_TRUE(s.get("creationdate").isNumber());
    ASSERT_TRUE(s.get("isactive").isBool());
    ids.insert(s.get("itemid").textOr(""));
  }
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_FALSE(all[0].get("isactive").boolean());
  EXPECT_TRUE(all[1].get("isactive").boolean());
  EXPECT_FALSE(all[2].get("isactive").boolean());

  // The coming season starts 89 days after the first start, so one more minute puts the clock just
  // inside it.
  clock += 89 * Day + Minute;
  // The session from SetUp has long expired by now, and seasons() would be refused with the old
  // key.
  key = login("ann@example.org", "1234567").get("sessionkey").textOr("");
  const std::vector<Value> later = seasons();
  ASSERT_EQ(later.size(), 3u);
  EXPECT_FALSE(later[1].get("isactive").boolean()) << "the running season has ended";
  EXPECT_TRUE(later[2].get("isactive").boolean()) << "the coming one has begun";
}

TEST_F(Races, CommandsNeedALiveSession) {
  // Both ids are fetched while the session is live, so the refusals below can only be about the
  // session key.
  const std::string season = seasonId(1);
  const std::string race = races(season).at(0).get("itemid").textOr("");
  const std::vector<Value> requests = {Request("Game.GetRaceSeasons"),
                                       Request("Game.GetSeasonRaces", {{"seasonid", season}}),
                                       Request("Game.StartRace", {{"raceid", race}})};
  for (const Value& r : requests) {
    for (const char* sessionKey : {"0", "", "not a key"}) {
      r.set("sessionkey", sessionKey);
      EXPECT_NE(error(r).find("Session"), std::string::npos) << r.get("command").text();
    }
  }
  // Time alone ends the session here: game() still sends the key that worked at the start of the
  // test.
  clock += 76 * Minute;
  EXPECT_NE(error(game("Game.StartRace", {{"raceid", race}})).find("Session"), std::string::npos);
}

TEST_F(Races, SeasonRacesCarryOutlinesAndTheWaitOfEach) {
  const std::string season = seasonId(1);
  const std::vector<Value> list = races(season);
  ASSERT_EQ(list.size(), 6u);
  // Starts below any valid date, so the first race passes, and each later one must have a strictly
  // greater date.
  double lastDate = -1;
  for (const Value& race : list) {
    EXPECT_TRUE(race.get("itemid").isText());
    ASSERT_TRUE(race.get("creationdate").isNumber());
    EXPECT_GT(race.get("creationdate").number(), lastDate) << "races come in their order";
    lastDate = race.get("creationdate").number();
    ASSERT_TRUE(race.get("lowresmap").isBytes());
    const Value outline = RecordCodec::Decode(*race.get("lowresmap").bytes(), "lzma");
    ASSERT_TRUE(outline.isList());
    ASSERT_GT(outline.list()->size(), 20u);
    for (const Value& p : outline.list()->items) {
      // The fallbacks lie just outside the 0 to 500 range, so a point with a missing coordinate
      // fails instead of passing as zero.
      EXPECT_GE(p.get("x").numberOr(-1), 0);
      EXPECT_LE(p.get("x").numberOr(501), 500);
      EXPECT_GE(p.get("y").numberOr(-1), 0);
      EXPECT_LE(p.get("y").numberOr(501), 500);
    }
  }

  // One standing per race: a new player has no place yet; the last race opens an hour from now.
  auto remtimes = [&] {
    // Fetched anew on each call so that the waits follow the clock, while the list of races stays
    // the one read above.
    Value standings = stats(season);
    std::vector<double> out;
    for (const Value& race : list) {
      const Value s = standings.get(race.get("itemid").textOr(""));
      EXPECT_EQ(s.get("position").numberOr(-1), 0);
      EXPECT_EQ(s.get("numplayers").numberOr(-1), 0);
      out.push_back(s.get("remtime").numberOr(-1));
    }
    return out;
  };
  EXPECT_EQ(remtimes(), (std::vector<double>{0, 0, 0, 0, 0, 3600}));
  // Leaves 1800.5 seconds of the hour, which must be reported as 1801. Rounding down would promise
  // the opening too early.
  clock += 30 * Minute - 500;
  EXPECT_EQ(remtimes(), (std::vector<double>{0, 0, 0, 0, 0, 1801})) << "seconds round up";
  // Exactly one hour has now passed, and the wait is 0 at the opening moment itself.
  clock += 30 * Minute + 500;
  EXPECT_EQ(remtimes(), (std::vector<double>{0, 0, 0, 0, 0, 0}));
}

TEST_F(Races, StandingsRankTheBestRuns) {
  ASSERT_EQ(create("bob@example.org", "Bob", "1234567"), "done");
  ASSERT_EQ(create("cid@example.org", "Cid", "1234567"), "done");
  const int64_t bob = std::stoll(login("bob@example.org", "1234567").get("accountid").text());
  const int64_t cid = std::stoll(login("cid@example.org", "1234567").get("accountid").text());
  const std::string season = seasonId(1);
  const std::vector<Value> list = races(season);
  const std::string first = list.at(0).get("itemid").text();
  const std::string second = list.at(1).get("itemid").text();
  addBestRun(first, bob, 5000, clock);
  addBestRun(first, cid, 6000, clock - 1);  // as fast as Ann, but earlier
  addBestRun(first, account, 6000, clock);
  addBestRun(second, bob, 7000, clock);

  const Value standings = stats(season);
  // Bob leads with 5000. Cid and Ann both have 6000, but Cid's run was saved one millisecond
  // earlier, so Ann comes third of three.
  EXPECT_EQ(standings.get(first).get("position").numberOr(-1), 3);
  EXPECT_EQ(standings.get(first).get("numplayers").numberOr(-1), 3);
  // Only Bob has run this race: it counts one player, and position 0 means that Ann has no place.
  EXPECT_EQ(standings.get(second).get("position").numberOr(-1), 0);
  EXPECT_EQ(standings.get(second).get("numplayers").numberOr(-1), 1);
}

TEST_F(Races, StartRaceHandsOutItsTrackAndAFreshKey) {
  const std::string season = seasonId(1);
  const Value race = races(season).at(0);
  const std::string raceId = race.get("itemid").text();

  const Value first = start(raceId);
  ASSERT_EQ(first.get("stat").textOr(""), "ok") << first.get("error").textOr("");
  const Value data = first.get("data");
  EXPECT_EQ(data.get("remtime").numberOr(-1), 0);
  EXPECT_EQ(data.get("isready").boolOr(false), true);
  const std::string valkey = data.get("valkey").textOr("");
  EXPECT_EQ(valkey.size(), gameserver::GameCommands::kValidationKeyLength);
  EXPECT_TRUE(LettersAndDigits(valkey)) << valkey;
  ASSERT_TRUE(data.get("ghosts").isRecord());
  EXPECT_EQ(data.get("ghosts").record()->size(), 0u) << "no saved runs yet";
  ASSERT_TRUE(data.get("mapdata").isBytes());
  const gameserver::Track track = gameserver::TrackData::Decode(*data.get("mapdata").bytes());
  // The track is decoded from the bytes the client receives, so encoding and track rules are
  // checked together.
  EXPECT_EQ(Joined(gameserver::TrackRules::Violations(track)), "");

  // The tile's outline is this very track.
  const Value outline = RecordCodec::Decode(*race.get("lowresmap").bytes(), "lzma");
  for (const Value& p : outline.list()->items) {
    // Starts far above any real distance, so a track without points would fail the check below.
    double nearest = 1e9;
    // Finds the track point closest to each outline point. The outline's y is compared with the
    // track's z.
    for (const auto& t : track.points)
      nearest = std::min(nearest, std::hypot(t.x - p.get("x").number(), t.z - p.get("y").number()));
    EXPECT_LE(nearest, 0.08);
  }

  // Whatever the seed would give now, the race keeps the track it was first run on.
  gameserver::SqlConnection::Statement reseed(server->database().sql(),
                                              "UPDATE races SET seed = seed + 1 WHERE id = ?1");
  // Changes the stored seed between the two starts. A track generated again from the seed would
  // then differ from the first one.
  reseed.bind(1, std::stoll(raceId));
  reseed.run();
  const Value second = start(raceId).get("data");
  EXPECT_NE(second.get("valkey").textOr(""), valkey) << "every start gets its own key";
  ASSERT_TRUE(second.get("mapdata").isBytes());
  EXPECT_TRUE(second.get("mapdata").bytes()->vector() == data.get("mapdata").bytes()->vector())
      << "the race keeps its track";
  gameserver::SeasonStore store(server->database().sql());
  // The newest key comes first, and the earlier one stays stored: starting again does not withdraw
  // a key already handed out.
  EXPECT_EQ(store.validationKeys(std::stoll(raceId), account),
            (std::vector<std::string>{second.get("valkey").text(), valkey}));
  for (const std::string& line : logLines)
    EXPECT_EQ(line.find(valkey), std::string::npos) << "a validation key was logged: " << line;
}

TEST_F(Races, ARaceNotOpenYetOnlyTellsTheWait) {
  const std::string season = seasonId(1);
  // Index 5 is the last race of the running season, the one that opens an hour after the first
  // start.
  const std::string late = races(season).at(5).get("itemid").text();
  clock += 15 * Minute;
  const Value data = ok(game("Game.StartRace", {{"raceid", late}}));
  EXPECT_EQ(data.get("isready").boolOr(true), false);
  // 15 of the 60 minutes have passed, so 45 * 60 = 2700 seconds remain.
  EXPECT_EQ(data.get("remtime").numberOr(-1), 45 * 60);
  EXPECT_TRUE(data.get("valkey").isAbsent());
  EXPECT_TRUE(data.get("mapdata").isAbsent());
  gameserver::SeasonStore store(server->database().sql());
  // A start that only reports the wait must not leave a key in the store.
  EXPECT_TRUE(store.validationKeys(std::stoll(late), account).empty());

  // Completes the hour, and the same request now gets the track.
  clock += 45 * Minute;
  const Value open = ok(game("Game.StartRace", {{"raceid", late}}));
  EXPECT_EQ(open.get("isready").boolOr(false), true);
  EXPECT_TRUE(open.get("mapdata").isBytes());
}

TEST_F(Races, PastAndComingSeasons) {
  // The races of a past season can still be listed, but starting one is an error.
  const std::string past = seasonId(0);
  const std::vector<Value> pastRaces = races(past);
  ASSERT_EQ(pastRaces.size(), 6u);
  EXPECT_NE(
      error(game("Game.StartRace", {{"raceid", pastRaces[0].get("itemid").text()}})).find("over"),
      std::string::npos);

  const std::string coming = seasonId(2);
  EXPECT_NE(error(game("Game.GetSeasonRaces", {{"seasonid", coming}})).find("not started"),
            std::string::npos);
  // The gateway refuses to list this season's races, so the id has to come from the store.
  const std::string comingRace = storedRaceIds(2).at(0);
  // Unlike the listing, starting a race of the coming season is no error: the reply is ok and
  // tells the wait, here 89 * 86,400 = 7,689,600 seconds.
  const Value data = ok(game("Game.StartRace", {{"raceid", comingRace}}));
  EXPECT_EQ(data.get("isready").boolOr(true), false);
  EXPECT_EQ(data.get("remtime").numberOr(-1), 89.0 * 24 * 3600);
  EXPECT_TRUE(data.get("mapdata").isAbsent());
}

TEST_F(Races, RefusesBadIds) {
  struct Case {
    const char* name;
    Value id;
    const char* expected;
  };
  // There are three kinds of refusal: a value that is no text, a text that is too long, and a text
  // that names nothing. "01", " 1", "1.0" and "1e0" must not be read as id 1, and the last row is
  // larger than a signed 64-bit number can hold. The explicit length 2 keeps the NUL in its text.
  const std::vector<Case> cases = {
      {"missing", Value(), "Missing or invalid request value"},
      {"null", nullptr, "Missing or invalid request value"},
      {"a number", 1, "Missing or invalid request value"},
      {"a boolean", true, "Missing or invalid request value"},
      {"bytes", plat::Bytes::FromText("1"), "Missing or invalid request value"},
      {"a list", Value::NewList(), "Missing or invalid request value"},
      {"a record", Value::NewRecord(), "Missing or invalid request value"},
      {"very long", std::string(100000, '1'), "too long"},
      {"empty", "", "Unknown"},
      {"zero", "0", "Unknown"},
      {"negative", "-1", "Unknown"},
      {"leading zero", "01", "Unknown"},
      {"with a fraction", "1.0", "Unknown"},
      {"exponent", "1e0", "Unknown"},
      {"blank in front", " 1", "Unknown"},
      {"SQL", "1 OR 1=1", "Unknown"},
      {"NUL inside", std::string("1\0", 2), "Unknown"},
      {"not UTF-8", "\xff\xfe", "Unknown"},
      {"largest id form, unused", "999999999999999999", "Unknown"},
      {"past the largest id form", "9999999999999999999", "Unknown"},
  };
  for (const char* command : {"Game.GetSeasonRaces", "Game.StartRace"}) {
    // The conversion to std::string makes this compare the characters and not two pointers.
    const char* keyName = std::string(command) == "Game.StartRace" ? "raceid" : "seasonid";
    for (const Case& c : cases) {
      Value r = game(command);
      if (!c.id.isAbsent()) r.set(keyName, c.id);
      const std::string why = error(r);
      EXPECT_NE(why.find(c.expected), std::string::npos)
          << command << ", " << c.name << ": " << why;
    }
  }
  // Goes through the running season's races, the only ones open for a start, to see that no
  // refused request stored a key.
  gameserver::SeasonStore store(server->database().sql());
  for (const auto& race : store.races(store.seasons().at(1).id))
    EXPECT_TRUE(store.validationKeys(race.id, account).empty()) << "a refused start was stored";
}

// Opens its own servers one after another on a single database file. Seeding happens when a server
// is opened, so each open() is a restart at the current value of now.
TEST(RaceSeeding, IsKeptAcrossRestartsAndRenewedWhenAllHasEnded) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string db = folder.file("server.sqlite");
  int64_t now = 1700000000000;
  auto open = [&] {
    gameserver::ServerConfig config;
    config.databasePath = db;
    config.hashCost = gameserver::ServerCrypto::HashCost::Fast;
    // Holds a reference, so the server sees later changes to now, and now has to outlive every
    // server made here.
    config.clockMs = [&now] { return now; };
    config.log = [](const std::string&) {};
    return std::make_unique<gameserver::GameServer>(config);
  };
  // Reads the file through a connection of its own and writes one line per season: id, number,
  // start and end, then each race's id, opening time and seed. Equal results mean that none of
  // these changed.
  auto shape = [&] {
    gameserver::ServerDatabase database(db);
    gameserver::SeasonStore store(database.sql());
    std::vector<std::string> out;
    for (const auto& s : store.seasons()) {
      std::string line = std::to_string(s.id) + "#" + std::to_string(s.number) + " " +
                         std::to_string(s.startsMs) + ".." + std::to_string(s.endsMs) + ":";
      for (const auto& r : store.races(s.id))
        line += " " + std::to_string(r.id) + "@" + std::to_string(r.opensMs) + "/" +
                std::to_string(r.seed);
      out.push_back(line);
    }
    return out;
  };
  // The returned server is dropped at once, so it seeds the database and shuts down again before
  // shape() reads the file.
  open();
  const std::vector<std::string> first = shape();
  ASSERT_EQ(first.size(), 3u);
  now += 10 * Day;
  open();
  EXPECT_EQ(shape(), first) << "a restart adds nothing while a season runs or is to come";

  // 210 days after the first start even the coming season, which began on day 89, is over, so
  // opening must add a new one.
  now += 200 * Day;
  auto server = open();
  const std::vector<std::string> renewed = shape();
  ASSERT_EQ(renewed.size(), 4u);
  // The three old seasons stay as they were, and the new one is added after them.
  EXPECT_EQ(std::vector<std::string>(renewed.begin(), renewed.begin() + 3), first);
  gameserver::SeasonStore store(server->database().sql());
  EXPECT_TRUE(store.seasons().back().activeAt(now));
  // Closes the server before the next one opens the same file. The store above works on this
  // server's connection and must not be used from here on.
  server.reset();
  open();
  // The renewed season is running now, so this restart adds nothing either.
  EXPECT_EQ(shape(), renewed);
}
