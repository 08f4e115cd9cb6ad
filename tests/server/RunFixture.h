#pragma once
// Players who start races and save runs through the gateway, as the game does at the end of a
// race: the recording of one byte per racing step compressed with LZMA, and the validation
// record {rt, rl} in the record encoding, scrambled with the start's key.

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "SeasonStore.h"
#include "ServerFixture.h"
#include "codec/RecordCodec.h"
#include "codec/Scrambler.h"

class RunFixture : public ServerFixture {
 protected:
  struct Player {
    std::string email;
    std::string name;
    std::string key;
    std::string accountId;  // as the login reports it
  };

  // A finished run: its steps, and the times the game reports for them.
  struct Run {
    std::vector<uint8_t> steps;
    int64_t racetime = 0;
    int64_t bestlap = 0;
  };

  static constexpr int64_t Minute = 60 * 1000;
  static constexpr int64_t Day = 24 * 60 * Minute;

  void SetUp() override {
    ServerFixture::SetUp();
    ann = join("ann@example.org", "Ann");
  }

  Player join(const std::string& email, const std::string& name) {
    if (create(email, name, "1234567") != "done") ADD_FAILURE() << "no account for " << name;
    Player p{email, name, "", ""};
    relogin(p);
    return p;
  }
  // Sessions last 75 minutes: tests that move the clock far log in again.
  void relogin(Player& p) {
    const Value session = login(p.email, "1234567");
    p.key = session.get("sessionkey").textOr("");
    p.accountId = session.get("accountid").textOr("");
  }

  Value game(const Player& p, const std::string& command,
             std::initializer_list<std::pair<const char*, Value>> keys = {}) {
    Value r = Request(command, keys);
    r.set("sessionkey", p.key);
    return r;
  }

  // The races of the running season, as the game lists them, by creation date.
  std::vector<std::string> openRaces() {
    const Value seasons = ok(game(ann, "Game.GetRaceSeasons")).get("seasons");
    std::string running;
    for (const Value& s : seasons.isList() ? seasons.list()->items : std::vector<Value>{})
      if (s.get("isactive").boolOr(false)) running = s.get("itemid").textOr("");
    const Value races = ok(game(ann, "Game.GetSeasonRaces", {{"seasonid", running}})).get("races");
    std::vector<Value> list = races.isList() ? races.list()->items : std::vector<Value>{};
    std::sort(list.begin(), list.end(), [](const Value& a, const Value& b) {
      return a.get("creationdate").numberOr(0) < b.get("creationdate").numberOr(0);
    });
    std::vector<std::string> ids;
    for (const Value& race : list) ids.push_back(race.get("itemid").textOr(""));
    return ids;
  }
  std::string seasonOf(const std::string& raceId) {
    gameserver::SeasonStore store(server->database().sql());
    return std::to_string(store.race(std::stoll(raceId))->seasonId);
  }

  Value startData(const Player& p, const std::string& raceId) {
    return ok(game(p, "Game.StartRace", {{"raceid", raceId}}));
  }
  std::string startKey(const Player& p, const std::string& raceId) {
    return startData(p, raceId).get("valkey").textOr("");
  }

  // `steps` racing steps passing a checkpoint every seventh (`phase` moves them), timed as the
  // game times them: 100/30 hundredths a step.
  static Run RunOf(size_t steps, int64_t racetime = -1, size_t phase = 0) {
    Run run;
    for (size_t i = 0; i < steps; ++i) run.steps.push_back((i + phase) % 7 == 6 ? 1 : 0);
    run.racetime = racetime >= 0 ? racetime : static_cast<int64_t>(steps) * 100 / 30;
    run.bestlap = run.racetime / 3;
    return run;
  }
  static plat::BytesRef Lzma(const std::vector<uint8_t>& bytes) {
    return plat::Bytes::Make(RecordCodec::CompressBytes(plat::Bytes(bytes), "lzma"));
  }
  static plat::BytesRef Validation(const Value& rt, const Value& rl, const std::string& valkey) {
    Value record = Value::NewRecord();
    record.set("rt", rt);
    record.set("rl", rl);
    return Scrambler::Scramble(*RecordCodec::Encode(record), valkey);
  }

  // The save request the game sends for a run.
  Value saveRequest(const Player& p, const std::string& raceId, const std::string& valkey,
                    const Run& run) {
    const plat::BytesRef recdata = Lzma(run.steps);
    return game(
        p, "Game.SaveRace",
        {{"raceid", raceId},
         {"racetime", run.racetime},
         {"bestlap", run.bestlap},
         {"recdata", recdata},
         {"valkey", valkey},
         {"vdatenc", Validation(run.racetime, static_cast<double>(recdata->size()), valkey)}});
  }
  // The data of the save's "ok" reply.
  Value save(const Player& p, const std::string& raceId, const std::string& valkey,
             const Run& run) {
    return ok(saveRequest(p, raceId, valkey, run));
  }
  // A start of the race and the save of the run from it.
  Value race(const Player& p, const std::string& raceId, const Run& run) {
    return save(p, raceId, startKey(p, raceId), run);
  }

  int64_t count(const char* sql) {
    gameserver::SqlConnection::Statement q(server->database().sql(), sql);
    q.step();
    return q.integer(0);
  }
  int64_t storedRuns() {
    return count("SELECT COUNT(*) FROM runs") + count("SELECT COUNT(*) FROM best_runs");
  }

  Player ann;
};
