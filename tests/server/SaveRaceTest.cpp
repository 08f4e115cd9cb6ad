// Saving finished runs through the gateway: the key of one start saves one run, the validation
// record and the recording must fit the run, saves come within the race's time, and the replies
// rank the player's best run among everyone's, as the season's standings do.
#include <cctype>
#include <string>
#include <vector>

#include "RunFixture.h"

using plat::Value;

namespace {

// Every test starts with Ann logged in and the season's six races listed oldest first. Time moves
// only when a test sets `clock`, so the order of saves and the age of a start are exact.
class SaveRace : public RunFixture {
 protected:
  // The base set-up must come first: listing the races sends requests with Ann's session key. The
  // size check also guards `races[0]`, and as a fatal failure here it keeps the test body from
  // running.
  void SetUp() override {
    RunFixture::SetUp();
    races = openRaces();
    ASSERT_EQ(races.size(), 6u);
    first = races[0];
  }

  // The results part of a save reply as "R P NP NR".
  static std::string Results(const Value& data) {
    const Value r = data.get("results");
    std::string out;
    for (const char* key : {"R", "P", "NP", "NR"}) {
      // A missing or non-numeric field prints as -1, which cannot pass for a rank or a count.
      out +=
          (out.empty() ? "" : " ") + std::to_string(static_cast<int64_t>(r.get(key).numberOr(-1)));
    }
    return out;
  }
  // Gives "best first", "best -" or "- -". Missing flags count as false, so "- -" alone does not
  // prove that a run was stored; the first test therefore counts the rows as well.
  static std::string Flags(const Value& data) {
    return std::string(data.get("isbestime").boolOr(false) ? "best" : "-") + " " +
           (data.get("isfirstrace").boolOr(false) ? "first" : "-");
  }
  // The player's standing of the race in the season's stats, as "position numplayers".
  std::string standing(const Player& p, const std::string& raceId) {
    const Value block =
        ok(game(p, "Game.GetSeasonRaces", {{"seasonid", seasonOf(raceId)}})).get("stats");
    if (!block.isBytes()) return "no stats";
    // The stats travel as an encoded record inside the reply, keyed by race id, so they need a
    // second decoding.
    const Value s = RecordCodec::Decode(*block.bytes()).get(raceId);
    return std::to_string(static_cast<int64_t>(s.get("position").numberOr(-1))) + " " +
           std::to_string(static_cast<int64_t>(s.get("numplayers").numberOr(-1)));
  }
  // The player's own best run as the next start hands it out.
  Value ownGhost(const Player& p, const std::string& raceId) {
    // This sends a real Game.StartRace, so each call also hands out a new key. Without a stored
    // best run the result is an absent value.
    const Value block = startData(p, raceId).get("ghosts").get("playerghost");
    return block.isBytes() ? RecordCodec::Decode(*block.bytes()) : Value();
  }

  std::vector<std::string> races;
  std::string first;
};

TEST_F(SaveRace, TheFirstRunEntersTheRaceAndOnlyAFasterOneReplacesTheBest) {
  // 3000 steps at 100/30 hundredths each give a race time of 10000; the 3300 steps below give
  // 11000 and the 2700 steps 9000.
  const Value entered = race(ann, first, RunOf(3000));
  EXPECT_EQ(Flags(entered), "best first");
  EXPECT_EQ(Results(entered), "1 1 1 1");
  EXPECT_EQ(standing(ann, first), "1 1");

  clock += Minute;
  EXPECT_EQ(Flags(race(ann, first, RunOf(3300))), "- -") << "slower";
  clock += Minute;
  // Phase 3 moves the first checkpoint from step 6 to step 3 while length and time stay the same.
  // Only the recording can then tell which of the two equal runs was kept, hence the check that
  // they differ.
  const Run sameTime = RunOf(3000, -1, 3);
  ASSERT_NE(sameTime.steps, RunOf(3000).steps);
  EXPECT_EQ(Flags(race(ann, first, sameTime)), "- -") << "as fast: the earlier run stays";
  Value best = ownGhost(ann, first);
  EXPECT_EQ(best.get("besttime").numberOr(-1), 10000);
  ASSERT_TRUE(best.get("recdata").isBytes());
  EXPECT_EQ(RecordCodec::DecompressBytes(*best.get("recdata").bytes(), "lzma"), RunOf(3000).steps);

  clock += Minute;
  const Value faster = race(ann, first, RunOf(2700));
  EXPECT_EQ(Flags(faster), "best -");
  EXPECT_EQ(Results(faster), "1 1 1 1");
  best = ownGhost(ann, first);
  EXPECT_EQ(best.get("besttime").numberOr(-1), 9000);
  // RunOf sets the best lap to a third of the race time: 9000 / 3. The lap, time and recording
  // must all come from the new run.
  EXPECT_EQ(best.get("bestlap").numberOr(-1), 3000);
  EXPECT_EQ(RecordCodec::DecompressBytes(*best.get("recdata").bytes(), "lzma"), RunOf(2700).steps);
  EXPECT_EQ(count("SELECT COUNT(*) FROM runs"), 4) << "every saved run is kept";
  EXPECT_EQ(standing(ann, races[1]), "0 0") << "another race has no runs";
}

// The best times end as Cid 8000, Bob 9000, Ann 10000 and Dan 12000. The clock moves between saves
// so that equal times have an earlier and a later run.
TEST_F(SaveRace, ResultsAndStandingsRankEveryPlayersBestRun) {
  Player bob = join("bob@example.org", "Bob");
  Player cid = join("cid@example.org", "Cid");
  Player dan = join("dan@example.org", "Dan");
  EXPECT_EQ(Results(race(ann, first, RunOf(3000))), "1 1 1 1");
  clock += Minute;
  EXPECT_EQ(Results(race(bob, first, RunOf(2700))), "1 1 2 2");
  clock += Minute;
  EXPECT_EQ(Results(race(cid, first, RunOf(3000))), "3 3 3 3") << "as fast as Ann, but later";
  clock += Minute;
  EXPECT_EQ(Results(race(dan, first, RunOf(3600))), "4 4 4 4");
  clock += Minute;
  EXPECT_EQ(Results(race(dan, first, RunOf(3900))), "4 4 4 4") << "a slower run ranks the best";
  // Ann and Cid both have 10000 here; Ann saved first and stays ahead. Dan's two runs count as one
  // player, so the total is 4 and not 5.
  EXPECT_EQ(standing(ann, first), "2 4");
  EXPECT_EQ(standing(cid, first), "3 4");

  clock += Minute;
  // Cid's 8000 lifts him from third to first and pushes Bob and Ann down one place each, while the
  // number of players stays at 4.
  EXPECT_EQ(Results(race(cid, first, RunOf(2400))), "1 1 4 4");
  EXPECT_EQ(standing(ann, first), "3 4");
  EXPECT_EQ(standing(bob, first), "2 4");
  EXPECT_EQ(standing(cid, first), "1 4");
  EXPECT_EQ(standing(dan, first), "4 4");
}

TEST_F(SaveRace, AStartsKeySavesOneRun) {
  const std::string valkey = startKey(ann, first);
  const Value request = saveRequest(ann, first, valkey, RunOf(3000));
  EXPECT_EQ(Flags(ok(request)), "best first");
  // A refused key comes back as an "ok" reply whose data is the text "wrongvalkey", so it is read
  // with `ok` and not with `error`.
  EXPECT_EQ(ok(request).textOr("<not a text>"), "wrongvalkey") << "the same save again";
  EXPECT_EQ(save(ann, first, valkey, RunOf(2700)).textOr("<not a text>"), "wrongvalkey")
      << "another run with a used key";
  EXPECT_EQ(count("SELECT COUNT(*) FROM runs"), 1);
  // The second attempt carried a faster run of 9000, so a best time still at 10000 shows that it
  // left no trace in the ranking either.
  EXPECT_EQ(ownGhost(ann, first).get("besttime").numberOr(-1), 10000);
  EXPECT_EQ(Flags(race(ann, first, RunOf(2700))), "best -") << "a new start, a new key";
  for (const std::string& line : logLines)
    EXPECT_EQ(line.find(valkey), std::string::npos) << "a validation key was logged: " << line;
}

TEST_F(SaveRace, OnlyTheKeyHandedToThisPlayerForThisRace) {
  Player bob = join("bob@example.org", "Bob");
  const std::string valkey = startKey(ann, first);
  std::string otherCase = valkey;
  // Swaps the case of every letter and leaves other characters alone. A key without letters would
  // come out unchanged and be rightly accepted, so the check below rules that out.
  for (char& c : otherCase)
    c = static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
  ASSERT_NE(otherCase, valkey);
  struct Case {
    const char* name;
    std::string key;
  };
  // Building this table starts the race for Bob and another race for Ann, both after `valkey` was
  // handed out. The final save thus also shows that later starts do not cancel an earlier key.
  const std::vector<Case> cases = {
      {"a key never handed out", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
      {"an empty key", ""},
      {"a key of one character", "A"},
      {"the key in other letter cases", otherCase},
      {"the key cut short", valkey.substr(0, valkey.size() - 1)},
      {"another player's key for this race", startKey(bob, first)},
      {"this player's key for another race", startKey(ann, races[1])},
  };
  for (const Case& c : cases) {
    // Everything else fits the key (or, for keys too short to scramble with, the right one), so
    // only the key itself can be refused.
    const Run run = RunOf(3000);
    Value request = saveRequest(ann, first, c.key.size() >= 2 ? c.key : valkey, run);
    request.set("valkey", c.key);
    EXPECT_EQ(ok(request).textOr("<not a text>"), "wrongvalkey") << c.name;
  }
  EXPECT_EQ(storedRuns(), 0) << "a refused save stored something";
  EXPECT_EQ(Flags(save(ann, first, valkey, RunOf(3000))), "best first")
      << "refused saves leave the key unused";
}

TEST_F(SaveRace, TheValidationRecordMustFitTheRun) {
  Player bob = join("bob@example.org", "Bob");
  const std::string valkey = startKey(ann, first);
  const Run run = RunOf(3000);
  // `rl` is the size of the compressed recording, not the number of steps. It matches the save
  // request because the same steps are compressed in the same way there.
  const double length = static_cast<double>(Lzma(run.steps)->size());
  auto encoded = [&](const Value& record) {
    return Scrambler::Scramble(*RecordCodec::Encode(record), valkey);
  };
  Value proper = Value::NewRecord();
  proper.set("rt", run.racetime);
  proper.set("rl", length);
  // Works on a copy so that the pad stays out of `proper`, which one of the cases encodes as it
  // is. Both numbers in the padded record are right, so only its extra content can be the reason
  // for refusal.
  const Value padded = RecordCodec::Copy(proper);
  padded.set("pad", std::string(3000, 'x'));
  Value onlyTime = Value::NewRecord();
  onlyTime.set("rt", run.racetime);
  // Holds both right values, but by position instead of under the names "rt" and "rl".
  Value asList = Value::NewList();
  asList.push(run.racetime);
  asList.push(length);
  std::vector<uint8_t> garbage;
  // Fixed bytes that wrap at 256, so each run of the test sends the same ones: the first is 11,
  // and the eighth is 270 - 256 = 14.
  for (int i = 0; i < 40; ++i) garbage.push_back(static_cast<uint8_t>(i * 37 + 11));
  struct Case {
    const char* name;
    plat::BytesRef vdatenc;
  };
  const std::vector<Case> cases = {
      {"garbage", plat::Bytes::Make(garbage)},
      {"empty", plat::Bytes::Make()},
      {"not scrambled", RecordCodec::Encode(proper)},
      {"scrambled with another player's key",
       Validation(run.racetime, length, startKey(bob, first))},
      {"another race time", Validation(run.racetime + 1, length, valkey)},
      {"another recording length", Validation(run.racetime, length + 1, valkey)},
      {"a huge recording length", Validation(run.racetime, 1e12, valkey)},
      {"the length as text", Validation(run.racetime, std::to_string(int64_t(length)), valkey)},
      {"no length", encoded(onlyTime)},
      {"a list", encoded(asList)},
      {"padded far past two numbers", encoded(padded)},
  };
  for (const Case& c : cases) {
    // Starts from a request that would be accepted and replaces only the validation record. The
    // key stays right and unused, which the last save of the test relies on.
    Value request = saveRequest(ann, first, valkey, run);
    request.set("vdatenc", c.vdatenc);
    EXPECT_EQ(ok(request).textOr("<not a text>"), "wrongvalkey") << c.name;
  }
  EXPECT_EQ(storedRuns(), 0) << "a refused save stored something";
  EXPECT_EQ(Flags(save(ann, first, valkey, run)), "best first");
}

// Each case's validation record fits what it sends, so only the check of the run refuses it.
TEST_F(SaveRace, RefusesRunsThatCannotBeReal) {
  const std::vector<uint8_t> steps = RunOf(3000).steps;
  const Value lzma = Lzma(steps);
  std::vector<uint8_t> bigDictionary = lzma.bytes()->vector();
  // Bytes 1 to 4 of an LZMA header hold the dictionary size, lowest byte first, so these make
  // 0x04000000, or 64 MiB. The compressed steps behind them are untouched.
  bigDictionary[1] = 0, bigDictionary[2] = 0, bigDictionary[3] = 0, bigDictionary[4] = 0x04;
  std::vector<uint8_t> incompressible;
  uint32_t x = 12345;
  // Takes the top byte of a 32-bit generator that wraps on overflow. LZMA can hardly shrink such
  // bytes, so about 70 KiB remain after compression, whereas the 100 KiB of zeros in the cases
  // become tiny and are refused for their unpacked content instead.
  for (int i = 0; i < 70 * 1024; ++i)
    incompressible.push_back(static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 24));
  // Keeps the header and the first half of the data, so the recording starts properly and then
  // ends too early.
  const std::vector<uint8_t> cut(lzma.bytes()->vector().begin(),
                                 lzma.bytes()->vector().begin() + lzma.bytes()->size() / 2);
  struct Case {
    const char* name;
    Value racetime;
    Value bestlap;
    Value recdata;
    const char* expected;
  };
  // The times sit just past what is accepted. 3001 steps take 10003.3, so 9998 is 5.3 short, while
  // TakesTimesRightAtTheEdgesOfTheSteps accepts 9999. For 3000 steps 10002 is refused and 10001
  // accepted. 10802 steps take 36006.7, so 36004 would fit its steps and fails only the limit on
  // race time; -1 for a single step is likewise near enough to 3.3 to fail only on range.
  const std::vector<Case> cases = {
      {"a zlib recording", 10000, 3000,
       plat::Bytes::Make(RecordCodec::CompressBytes(plat::Bytes(steps), "zlib")), "recording"},
      {"an uncompressed recording", 10000, 3000, plat::Bytes::Make(steps), "not valid"},
      {"a cut recording", 10000, 3000, plat::Bytes::Make(cut), "not valid"},
      {"a recording shorter than its header", 0, 0, plat::Bytes::Make(std::vector<uint8_t>(5, 0)),
       "not LZMA"},
      {"an empty recording", 0, 0, Lzma({}), "empty"},
      {"a recording of 100 KiB", 34133, 100, Lzma(std::vector<uint8_t>(100 * 1024, 0)),
       "not valid"},
      {"70 KiB of recording", 10000, 3000, Lzma(incompressible), "too large"},
      {"a 64 MiB dictionary", 10000, 3000, plat::Bytes::Make(bigDictionary), "dictionary"},
      {"too short a time for the steps", 9998, 3000, Lzma(RunOf(3001).steps), "does not match"},
      {"too long a time for the steps", 10002, 3000, lzma, "does not match"},
      {"longer than a race lasts", 36004, 3000, Lzma(RunOf(10802).steps), "Race time out of range"},
      {"a negative time", -1, 0, Lzma({0}), "Race time out of range"},
      {"a negative best lap", 10000, -1, lzma, "Best lap"},
      {"a best lap longer than the race", 10000, 10001, lzma, "Best lap"},
      {"a time with a fraction", 10000.5, 3000, lzma, "invalid request value: racetime"},
      {"a time as text", "10000", 3000, lzma, "invalid request value: racetime"},
      {"an enormous time", 1e300, 3000, lzma, "invalid request value: racetime"},
      {"a best lap with a fraction", 10000, 0.5, lzma, "invalid request value: bestlap"},
      {"no best lap", 10000, Value(), lzma, "invalid request value: bestlap"},
      {"no recording", 10000, 3000, Value(), "invalid request value: recdata"},
      {"a recording as text", 10000, 3000, "recording", "invalid request value: recdata"},
  };
  // All cases share this one key, so a case that used it up would make the later ones fail for the
  // wrong reason.
  const std::string valkey = startKey(ann, first);
  for (const Case& c : cases) {
    const double length = c.recdata.isBytes() ? static_cast<double>(c.recdata.bytes()->size()) : 0;
    Value request = game(ann, "Game.SaveRace", {{"raceid", first}, {"valkey", valkey}});
    // An absent value leaves its key out of the request, which is how the "no best lap" and "no
    // recording" cases are made.
    for (auto [key, value] : {std::pair<const char*, Value>{"racetime", c.racetime},
                              {"bestlap", c.bestlap},
                              {"recdata", c.recdata}})
      if (!value.isAbsent()) request.set(key, value);
    // Built from the case's own race time, even when that is a text or has a fraction, so that the
    // record agrees with the request. A recording that is not bytes counts as length 0.
    request.set("vdatenc", Validation(c.racetime, length, valkey));
    // Runs that cannot be real get an "error" reply with a reason, unlike bad keys and validation
    // records, which get "ok" with "wrongvalkey".
    const std::string why = error(request);
    EXPECT_NE(why.find(c.expected), std::string::npos) << c.name << ": " << why;
  }
  EXPECT_EQ(storedRuns(), 0) << "a refused save stored something";
  EXPECT_EQ(Flags(save(ann, first, valkey, RunOf(3000))), "best first");
}

TEST_F(SaveRace, RefusesRequestsWithoutTheirRaceOrKey) {
  const std::string valkey = startKey(ann, first);
  const Value good = saveRequest(ann, first, valkey, RunOf(3000));
  struct Case {
    const char* name;
    const char* key;
    Value value;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"no race", "raceid", Value(), "invalid request value: raceid"},
      {"an unknown race", "raceid", "999999", "Unknown race"},
      {"a race id with SQL", "raceid", first + " OR 1=1", "Unknown race"},
      {"no key", "valkey", Value(), "invalid request value: valkey"},
      {"a key as bytes", "valkey", plat::Bytes::FromText(valkey), "invalid request value: valkey"},
      {"no validation record", "vdatenc", Value(), "invalid request value: vdatenc"},
      {"a validation record as text", "vdatenc", "record", "invalid request value: vdatenc"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one case's change out of the next and leaves `good` whole
    // for the save at the end. The key is removed first, so an absent value means a request
    // without it.
    const Value request = RecordCodec::Copy(good);
    request.record()->remove(c.key);
    if (!c.value.isAbsent()) request.set(c.key, c.value);
    const std::string why = error(request);
    EXPECT_NE(why.find(c.expected), std::string::npos) << c.name << ": " << why;
  }
  Value noSession = RecordCodec::Copy(good);
  // "0" is also what the fixture's login sends when there is no session yet.
  noSession.set("sessionkey", "0");
  EXPECT_NE(error(noSession).find("Session"), std::string::npos);
  EXPECT_EQ(storedRuns(), 0);
  EXPECT_EQ(Flags(ok(good)), "best first");
}

TEST_F(SaveRace, TakesTimesRightAtTheEdgesOfTheSteps) {
  struct Case {
    size_t steps;
    int64_t racetime;
  };
  // 3000 steps take 10000 hundredths, 3001 steps 10003.3, 10801 steps 36003.3.
  const std::vector<Case> cases = {{3001, 9999}, {3000, 10001}, {10801, 36003}, {1, 0}, {1, 4}};
  // The first time is 4.3 hundredths under its steps and the second 1 over. 36003 is the longest
  // race time accepted, one below the 36004 refused above. A single step takes 3.3, so both 0 and
  // 4 pass.
  for (const Case& c : cases) {
    const Value data = race(ann, first, RunOf(c.steps, c.racetime));
    // Only an accepted save carries a results record; the text of a refusal goes into the failure
    // message.
    EXPECT_TRUE(data.get("results").isRecord())
        << c.steps << " steps in " << c.racetime << ": " << data.textOr("");
  }
}

TEST_F(SaveRace, ComesWithinTheRacesTime) {
  gameserver::SeasonStore store(server->database().sql());
  // This local hides the fixture's `race` method, so the test takes its keys and saves its runs in
  // separate steps, which it needs anyway to move the clock between them.
  const gameserver::Race race = *store.race(std::stoll(first));
  const std::string early = startKey(ann, first);
  clock = race.closesMs - Minute;
  relogin(ann);
  const std::string late = startKey(ann, first);
  // Each refusal below gets its own unused key, so neither can be put down to a key already spent.
  const std::string last = startKey(ann, first);

  // Saves are taken until 15 minutes after closing, that moment excluded: this is the last
  // millisecond accepted, and the one after it is already too late.
  clock = race.closesMs + RunFixture::Minute * 15 - 1;
  relogin(ann);
  EXPECT_EQ(Flags(save(ann, first, early, RunOf(3000))), "best first")
      << "a start of long ago, saved within the grace";
  clock += 1;
  EXPECT_EQ(save(ann, first, late, RunOf(2700)).textOr("<not a text>"), "outoftime");
  clock += Day;
  // A day is far beyond the 75 minutes of a session; without a new login the save would fail for
  // its session and not for its time.
  relogin(ann);
  EXPECT_EQ(save(ann, first, last, RunOf(2700)).textOr("<not a text>"), "outoftime");
  EXPECT_EQ(count("SELECT COUNT(*) FROM runs"), 1);
}

TEST_F(SaveRace, AKeyFromBeforeTheRaceOpenedIsOutOfTime) {
  gameserver::SeasonStore store(server->database().sql());
  const int64_t account = std::stoll(ann.accountId);
  // The newest race has not opened yet at the fixture's starting time, which the check below
  // confirms.
  const gameserver::Race late = *store.race(std::stoll(races[5]));
  ASSERT_GT(late.opensMs, clock);
  // Starts are written straight to the database so that their times can be chosen to the
  // millisecond. A start counts from the opening moment on, and one at the closing moment no
  // longer does.
  store.addStart(late.id, account, "StartedBeforeTheRaceOpened000000", late.opensMs - 1);
  store.addStart(late.id, account, "StartedAfterTheRaceClosed0000000", late.closesMs);
  store.addStart(late.id, account, "StartedRightAsTheRaceOpened00000", late.opensMs);
  // One minute after opening, the saves themselves are in time, so only the time of the start can
  // decide between the three keys.
  clock = late.opensMs + Minute;
  relogin(ann);
  EXPECT_EQ(save(ann, races[5], "StartedBeforeTheRaceOpened000000", RunOf(3000)).textOr(""),
            "outoftime");
  EXPECT_EQ(save(ann, races[5], "StartedAfterTheRaceClosed0000000", RunOf(3000)).textOr(""),
            "outoftime");
  EXPECT_EQ(storedRuns(), 0);
  EXPECT_EQ(Flags(save(ann, races[5], "StartedRightAsTheRaceOpened00000", RunOf(3000))),
            "best first");
}

}  // namespace
