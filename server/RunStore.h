#pragma once
// The saved runs of races: every run a player saved, each player's best run of each race, and
// what is ranked from the best runs (standings, save results, ghosts). Best runs rank by race
// time, then by the time they were saved (the earlier first), then by account. Recordings are
// kept as Base64 of their compressed bytes. Not thread-safe: GameServer serialises all calls.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SqlConnection.h"

namespace gameserver {

struct Standing {
  // 0: the player has no run of the race.
  int64_t position = 0;
  int64_t players = 0;
};

// One start of a race whose validation key has not been used for a save.
struct OpenStart {
  int64_t id = 0;
  int64_t startedMs = 0;
};

struct NewRun {
  int64_t raceId = 0;
  int64_t accountId = 0;
  // Hundredths of a second.
  int64_t racetime = 0;
  int64_t bestlap = 0;
  std::vector<uint8_t> recording;
};

struct SaveOutcome {
  // The run became the player's best of the race.
  bool isBestTime = false;
  // The player had no saved run of the race before.
  bool isFirstRace = false;
  // The player's standing with the best run after the save.
  Standing standing;
};

// A player's best run of a race with its place among all best runs of that race.
struct RankedRun {
  int64_t accountId = 0;
  std::string screenName;
  int64_t racetime = 0;
  int64_t bestlap = 0;
  std::vector<uint8_t> recording;
  int64_t place = 0;
};

class RunStore {
 public:
  explicit RunStore(SqlConnection& db) : db_(db) {}

  // The start of the race that handed this key to the account and has no saved run yet.
  std::optional<OpenStart> openStart(int64_t raceId, int64_t accountId, const std::string& valkey);

  // Keeps the run as the save of `start`, and as the player's best when it is faster than the
  // best so far (an equal time keeps the earlier run). Throws SqlConstraint, storing nothing,
  // when the start already has a saved run.
  SaveOutcome save(const OpenStart& start, const NewRun& run, int64_t nowMs);

  Standing standing(int64_t raceId, int64_t accountId);
  // The best runs with a recording of up to `count` other players, the fastest first.
  std::vector<RankedRun> fastestOthers(int64_t raceId, int64_t accountId, int64_t count);
  // The player's own best run, when it has a recording.
  std::optional<RankedRun> bestOf(int64_t raceId, int64_t accountId);

 private:
  std::optional<int64_t> bestTime(int64_t raceId, int64_t accountId);
  std::vector<RankedRun> ranked(const char* where, int64_t raceId, int64_t accountId,
                                int64_t count);

  SqlConnection& db_;
};

}  // namespace gameserver
