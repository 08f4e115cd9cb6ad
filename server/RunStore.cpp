/*
 * Stores runs and answers ranking questions from the best runs. A save passes through openStart,
 * which finds the unused start for a key, and then save, which records the run and updates the
 * best one if it is faster. Standings and ranked lists are built on the same query prefix, which
 * numbers the places before any filter applies.
 */
#include "RunStore.h"

#include <string>

#include "SqlTransaction.h"
#include "codec/Base64.h"

namespace gameserver {

namespace {

// The best runs of race ?1 with their places: the one order that standings, save results and
// ghosts all rank by, so they never disagree.
constexpr const char* kRanked =
    "WITH ranked AS (SELECT account_id, racetime, bestlap, recdata,"
    " ROW_NUMBER() OVER (ORDER BY racetime, saved_ms, account_id) AS place"
    " FROM best_runs WHERE race_id = ?1) ";

std::vector<uint8_t> Recording(const std::string& stored) {
  return Base64::Decode(stored)->vector();
}

}  // namespace

std::optional<OpenStart> RunStore::openStart(int64_t raceId, int64_t accountId,
                                             const std::string& valkey) {
  // A start counts as used once a row in runs refers to it, so no flag needs updating on a save.
  // If several starts match, the one with the highest id wins.
  SqlConnection::Statement q(db_,
                             "SELECT s.id, s.started_ms FROM race_starts AS s"
                             " WHERE s.race_id = ?1 AND s.account_id = ?2 AND s.valkey = ?3"
                             " AND NOT EXISTS (SELECT 1 FROM runs WHERE runs.start_id = s.id)"
                             " ORDER BY s.id DESC LIMIT 1");
  q.bind(1, raceId).bind(2, accountId).bind(3, valkey);
  if (!q.step()) return std::nullopt;
  return OpenStart{q.integer(0), q.integer(1)};
}

std::optional<int64_t> RunStore::bestTime(int64_t raceId, int64_t accountId) {
  SqlConnection::Statement q(
      db_, "SELECT racetime FROM best_runs WHERE race_id = ?1 AND account_id = ?2");
  q.bind(1, raceId).bind(2, accountId);
  if (!q.step()) return std::nullopt;
  return q.integer(0);
}

SaveOutcome RunStore::save(const OpenStart& start, const NewRun& run, int64_t nowMs) {
  const std::string recording = Base64::Encode(plat::Bytes(run.recording));
  SqlTransaction transaction(db_);
  SqlConnection::Statement insert(
      db_,
      "INSERT INTO runs (start_id, race_id, account_id, racetime, bestlap, recdata, saved_ms)"
      " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  insert.bind(1, start.id).bind(2, run.raceId).bind(3, run.accountId).bind(4, run.racetime);
  insert.bind(5, run.bestlap).bind(6, recording).bind(7, nowMs);
  // Runs before best_runs is touched, so a start that was already used throws here, ahead of any
  // change to the best run.
  insert.run();

  // Must be read before the upsert below, which would replace the old best. With a best of 9000, a
  // run of 8999 becomes the new best and one of 9000 does not.
  const std::optional<int64_t> best = bestTime(run.raceId, run.accountId);
  SaveOutcome out;
  out.isFirstRace = !best;
  out.isBestTime = !best || run.racetime < *best;
  if (out.isBestTime) {
    SqlConnection::Statement keep(
        db_,
        "INSERT INTO best_runs (race_id, account_id, racetime, bestlap, recdata, saved_ms)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (race_id, account_id) DO UPDATE SET"
        " racetime = excluded.racetime, bestlap = excluded.bestlap,"
        " recdata = excluded.recdata, saved_ms = excluded.saved_ms");
    keep.bind(1, run.raceId).bind(2, run.accountId).bind(3, run.racetime).bind(4, run.bestlap);
    keep.bind(5, recording).bind(6, nowMs);
    keep.run();
  }
  transaction.commit();
  out.standing = standing(run.raceId, run.accountId);
  return out;
}

Standing RunStore::standing(int64_t raceId, int64_t accountId) {
  SqlConnection::Statement q(
      db_, (std::string(kRanked) +
            "SELECT COUNT(*), IFNULL(MAX(CASE WHEN account_id = ?2 THEN place END), 0) FROM ranked")
               .c_str());
  q.bind(1, raceId).bind(2, accountId);
  // An aggregate without GROUP BY yields exactly one row even for a race without runs, so the
  // result of step() needs no check. A player without a run gets position 0 through IFNULL.
  q.step();
  return Standing{q.integer(1), q.integer(0)};
}

// `where` becomes part of the SQL text, so callers pass fixed conditions that use ?2 and leave the
// values to bind(). Places are numbered before the filters: if the player holds place 1,
// fastestOthers starts at place 2, and runs without a recording are left out but still take up a
// place.
std::vector<RankedRun> RunStore::ranked(const char* where, int64_t raceId, int64_t accountId,
                                        int64_t count) {
  const std::string sql = std::string(kRanked) +
                          "SELECT r.account_id, a.screenname, r.racetime, r.bestlap, r.recdata,"
                          " r.place FROM ranked AS r JOIN accounts AS a ON a.id = r.account_id"
                          " WHERE r.recdata != '' AND " +
                          where + " ORDER BY r.place LIMIT ?3";
  SqlConnection::Statement q(db_, sql.c_str());
  q.bind(1, raceId).bind(2, accountId).bind(3, count);
  std::vector<RankedRun> out;
  while (q.step()) {
    RankedRun run;
    run.accountId = q.integer(0);
    run.screenName = q.text(1);
    run.racetime = q.integer(2);
    run.bestlap = q.integer(3);
    run.recording = Recording(q.text(4));
    run.place = q.integer(5);
    out.push_back(std::move(run));
  }
  return out;
}

std::vector<RankedRun> RunStore::fastestOthers(int64_t raceId, int64_t accountId, int64_t count) {
  return ranked("r.account_id != ?2", raceId, accountId, count);
}

// The primary filter leaves at most the player's own row, whose place still counts all players of
// the race.
std::optional<RankedRun> RunStore::bestOf(int64_t raceId, int64_t accountId) {
  std::vector<RankedRun> own = ranked("r.account_id = ?2", raceId, accountId, 1);
  if (own.empty()) return std::nullopt;
  return std::move(own.front());
}

}  // namespace gameserver
