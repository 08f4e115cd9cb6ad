// The ghosts a race is run against: which of the server's runs are kept (each player's run once,
// the player's own best only when the list lacks it), what crosses to the worker (the runs with
// their recordings) and what stays on the main thread (the runs without them), and hostile
// ghost blocks.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WorldManagerFixture.h"
#include "codec/RecordCodec.h"
#include "game/GhostRecord.h"

namespace {

using racetest::Rec;

// Builds ghost blocks in the record encoding and follows them two ways: a table of cases goes
// straight through GhostRecord's Candidates and Select, and a race manager's Init hands the kept
// runs to the worker's block, which is decoded again. Recording packs one byte per step with lzma.
// The number of steps depends on the ghost's rank, so a kept run can be matched with its own
// recording, and the screen names show which runs were kept and in what order.
plat::BytesRef Recording(int steps, int seed) {
  plat::Bytes raw;
  for (int i = 0; i < steps; ++i) raw.writeInt8((i * 7 + seed) % 5 == 0 ? 1 : 0);
  return plat::Bytes::Make(RecordCodec::CompressBytes(raw, "lzma"));
}

// The rank feeds every number: rank 3 gives a best time of 9003, a best lap of 3003 and 630
// recorded steps. The account id is a Value because cases pass it as text, as a number or as null.
plat::Value Ghost(plat::Value accountid, const std::string& name, int rank) {
  return Rec({{"accountid", accountid},
              {"screenname", name},
              {"besttime", 9000 + rank},
              {"bestlap", 3000 + rank},
              {"position", rank},
              {"rank", rank},
              {"recdata", Recording(600 + rank * 10, rank)}});
}

plat::Value List(std::vector<plat::Value> items) {
  plat::Value list = plat::Value::NewList();
  for (plat::Value& v : items) list.push(v);
  return list;
}

plat::Value Encoded(const plat::Value& v) { return plat::Value(KH::EncodeData(v)); }

struct SelectionCase {
  const char* name;
  // A function, so that each run of a case gets fresh blocks: reading them empties their bytes.
  std::function<plat::Value()> ghosts;  // the race data's `ghosts` record
  plat::Value session;                  // the session's account id
  std::vector<std::string> kept;        // screen names, in order
  // One flag for each name in `kept`, in the same order.
  std::vector<bool> isplayer;
};

const std::vector<SelectionCase>& SelectionCases() {
  static const std::vector<SelectionCase> cases = {
      {"player's best is added after the list",
       [] {
         return Rec({{"raceghosts", Encoded(List({Ghost("7", "Bob", 1), Ghost("8", "Cid", 2)}))},
                     {"playerghost", Encoded(Ghost("42", "Ann", 3))}});
       },
       "42", {"Bob", "Cid", "Ann"}, {false, false, true}},
      {"player's run in the list drops the player's best; only the first is kept",
       [] {
         // Account 42 occurs three times. Ann1 comes first in the list and stays in its place,
         // Ann2 is a repeat, and Ann3 is not needed because the list already has a run of the
         // player.
         return Rec({{"raceghosts", Encoded(List({Ghost("7", "Bob", 1), Ghost("42", "Ann1", 2),
                                                  Ghost("8", "Cid", 3), Ghost("42", "Ann2", 4)}))},
                     {"playerghost", Encoded(Ghost("42", "Ann3", 5))}});
       },
       "42", {"Bob", "Ann1", "Cid"}, {false, true, false}},
      {"an account id sent as a number is the same account",
       [] {
         return Rec({{"raceghosts", Encoded(List({Ghost(42, "Ann1", 1)}))},
                     {"playerghost", Encoded(Ghost("42", "Ann2", 2))}});
       },
       "42", {"Ann1"}, {true}},
      {"without a session account nobody is the player",
       [] {
         // Both runs of account 42 stay, since repeats are dropped only for the session's own
         // account. The null id checks that a missing account on both sides does not count as a
         // match.
         return Rec({{"raceghosts", Encoded(List({Ghost("42", "Ann1", 1), Ghost("42", "Ann2", 2)}))},
                     {"playerghost", Encoded(Ghost(plat::Value(nullptr), "Nobody", 3))}});
       },
       plat::Value(), {"Ann1", "Ann2", "Nobody"}, {false, false, false}},
      {"no ghost blocks", [] { return Rec({}); }, "42", {}, {}},
      {"a list that does not decode is skipped, the player's best kept",
       [] {
         return Rec({{"raceghosts", plat::Value(plat::Bytes::FromText("not a record encoding"))},
                     {"playerghost", Encoded(Ghost("42", "Ann", 1))}});
       },
       "42", {"Ann"}, {true}},
      {"entries that are not records are left out",
       [] {
         // The numbers and texts around Bob are skipped one by one without losing him. The
         // player's best is a list holding a record, not a record, so it is dropped although Ann
         // is inside.
         return Rec({{"raceghosts",
                      Encoded(List({plat::Value(5), Ghost("7", "Bob", 1), plat::Value("x")}))},
                     {"playerghost", Encoded(List({Ghost("42", "Ann", 2)}))}});
       },
       "42", {"Bob"}, {false}},
      {"a list that is a record, and a truncated best",
       [] {
         // Half of a valid encoding must not yield a partly filled run. Bob's block decodes well
         // but is a bare record where a list is expected, so nothing is kept from either block.
         plat::BytesRef cut = KH::EncodeData(Ghost("42", "Ann", 2));
         cut->resize(cut->size() / 2);
         return Rec({{"raceghosts", Encoded(Ghost("7", "Bob", 1))}, {"playerghost", cut}});
       },
       "42", {}, {}},
  };
  return cases;
}

TEST(RaceGhostSelection, KeepsEachRunOnceAndThePlayersFirst) {
  for (const SelectionCase& c : SelectionCases()) {
    SCOPED_TRACE(c.name);
    const plat::Value ghosts = c.ghosts();
    const std::vector<plat::Value> kept =
        GhostRecord::Select(GhostRecord::Candidates(ghosts), c.session);
    std::vector<std::string> names;
    std::vector<bool> players;
    for (const plat::Value& r : kept) {
      names.push_back(r.get("screenname").textOr("?"));
      // The flag counts only when it is stored as a boolean; a run without it reads as not the
      // player's.
      players.push_back(r.get("isplayer").boolOr(false) && r.get("isplayer").isBool());
    }
    EXPECT_EQ(names, c.kept);
    EXPECT_EQ(players, c.isplayer);
    // Holds for every case, so also for blocks that fail to decode and for a player's best that
    // was read but not kept.
    for (const char* block : {"raceghosts", "playerghost"}) {
      const plat::Value b = ghosts.get(block);
      if (b.isBytes()) {
        EXPECT_TRUE(b.bytes()->empty()) << block << " is cleared once read";
      }
    }
  }
}

class RaceGhostHandOver : public racetest::RaceProgram {
 protected:
  // The script is written after the common set-up but before any Init, as Init brings up the
  // worker that reads it.
  void SetUp() override {
    RaceProgram::SetUp();
    race->steps = {racetest::Step(1), racetest::Step(2, 3), racetest::Step(2, 7)};
  }
};

TEST_F(RaceGhostHandOver, TheWorkerGetsTheRecordingsAndTheRaceKeepsTheRunsWithout) {
  // The login has to come before Init: the session's account, 42, is what marks Ann1 as the player
  // and drops Ann2 and Ann3.
  LogIn();
  const plat::Value ghosts =
      Rec({{"raceghosts", Encoded(List({Ghost("7", "Bob", 1), Ghost("42", "Ann1", 2),
                                        Ghost("8", "Cid", 3), Ghost("42", "Ann2", 4)}))},
           {"playerghost", Encoded(Ghost("42", "Ann3", 5))}});
  const plat::Value sent = RaceData(kValKey, ghosts);
  Init(sent);

  // The worker's block: the kept runs in the record encoding, each with its recording.
  ASSERT_FALSE(blocks["SharedGhostData"]->empty());
  plat::Bytes handed;
  blocks["SharedGhostData"]->copyTo(handed);
  const plat::Value list = KH::DecodeData(handed);
  ASSERT_TRUE(list.isList());
  std::vector<std::string> names;
  for (const plat::Value& r : list.list()->items) {
    names.push_back(r.get("screenname").textOr("?"));
    const plat::Value rec = r.get("recdata");
    ASSERT_TRUE(rec.isBytes());
    // The unpacked length ties each recording to its run: Bob has 610 steps, Ann1 620 and Cid 630,
    // so swapped or damaged recordings would show.
    EXPECT_EQ(RecordCodec::DecompressBytes(*rec.bytes(), "lzma", 1 << 20).size(),
              size_t(600 + r.get("rank").number() * 10))
        << "the worker can follow " << names.back();
    EXPECT_EQ(r.get("isplayer").boolOr(false), names.back() == "Ann1");
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Bob", "Ann1", "Cid"}));

  // The main thread keeps the same runs without their recordings; the race data's blocks and
  // its track data are emptied.
  ASSERT_EQ(wm->GetGhostsData().size(), 3u);
  // The field stays in place as empty bytes instead of being removed, so code that reads "recdata"
  // still finds a bytes value.
  for (const plat::Value& r : wm->GetGhostsData()) {
    ASSERT_TRUE(r.get("recdata").isBytes());
    EXPECT_TRUE(r.get("recdata").bytes()->empty());
  }
  // Init was given a copy of the record, but the copy shares its byte blocks with `ghosts` and
  // `sent`, so the emptying is visible here.
  EXPECT_TRUE(ghosts.get("raceghosts").bytes()->empty());
  EXPECT_TRUE(ghosts.get("playerghost").bytes()->empty());
  EXPECT_TRUE(sent.get("mapdata").bytes()->empty());

  AwaitStart();
  // The three frames take the scripted steps in turn, with states 1, 2 and 2, which shows that the
  // race runs on after the hand-over.
  Frames(3);
  EXPECT_EQ(wm->GetShipData().RaceStat, 2);
}

TEST_F(RaceGhostHandOver, ARaceWithoutGhostsHandsOverNothingAndRuns) {
  LogIn();
  Start(RaceData(kValKey, Rec({})));
  // No bytes at all are handed over, not an encoded list without entries.
  EXPECT_TRUE(blocks["SharedGhostData"]->empty());
  EXPECT_TRUE(wm->GetGhostsData().empty());
  Frames(4);
  // A lower bound, because the worker runs on its own thread: by the fourth frame four steps are
  // finished, and the fifth may still be under way.
  EXPECT_GE(race->taken, 3);
  EXPECT_EQ(wm->GetShipData().RaceStat, 2);
  EXPECT_EQ(wm->GetShipData().NumGhosts, 0);
  EXPECT_TRUE(wm->GetVisibleGhosts().empty());
}

}  // namespace
