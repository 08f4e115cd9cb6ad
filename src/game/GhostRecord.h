#pragma once
// The ghosts a race is run against, chosen on the main thread from the server's race data. The
// server sends a list of earlier runs and, apart from it, the player's own best run; both are
// records in the record encoding: {accountid, screenname, besttime, bestlap, position, rank,
// recdata (the compressed recording), ...}. The race keeps each run once, and the player's own
// run only once: the first of the player's runs wins.

#include <vector>

#include "plat/Value.h"

class GhostRecord {
 public:
  // The runs of the race data's `ghosts` record: those of `raceghosts` (a list), then the one of
  // `playerghost` (a record). Each block read is cleared. A missing block gives nothing; one
  // that does not decode, or decodes to something else, is logged and gives nothing; a list
  // entry that is not a record is left out.
  static std::vector<plat::Value> Candidates(const plat::Value& ghosts);

  // Sets `isplayer` on each candidate and answers, in order, the ones kept: every run of another
  // player, and the first run of the player.
  static std::vector<plat::Value> Select(const std::vector<plat::Value>& candidates,
                                         const plat::Value& accountId);

  // Whether two account ids name the same account: the session keeps its id as text, while a
  // run may carry it as a number. Absent or other kinds name no account.
  static bool SameAccount(const plat::Value& a, const plat::Value& b);

  // Empties the recording of every run (it has been handed over).
  static void ClearRecordings(const std::vector<plat::Value>& kept);

  static plat::Value ToList(const std::vector<plat::Value>& records);
};
