#pragma once
// The race commands: the seasons, a season's races with the player's standings, the start of a
// race with its track, validation key and ghosts, and the save of a finished run with the
// player's new standing. Builds the first seasons when the database has none.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "CommandTable.h"
#include "RunStore.h"
#include "SeasonStore.h"

namespace gameserver {

class GameServer;

class GameCommands {
 public:
  explicit GameCommands(GameServer& server);

  CommandReply getRaceSeasons(CommandCall& call);
  CommandReply getSeasonRaces(CommandCall& call);
  CommandReply startRace(CommandCall& call);
  CommandReply saveRace(CommandCall& call);

  // Letters and digits from the system's CSPRNG; the game's scrambler needs at least 2.
  static constexpr size_t kValidationKeyLength = 32;
  // Ids are whole numbers written in decimal, without sign or leading zeros.
  static constexpr size_t kMaxIdDigits = 18;
  static std::optional<int64_t> ParseId(const std::string& text);
  // A save is taken until the race closes and this long after, so a run started just before the
  // close can finish.
  static constexpr int64_t kSaveGraceMs = int64_t{15} * 60 * 1000;
  // The other players' runs handed out as ghosts at a start.
  static constexpr int64_t kGhostCount = 5;

 private:
  // The race's track, made from its seed at its first use and stored.
  StoredTrack trackOf(const Race& race);
  plat::Value raceRecord(const Race& race);
  plat::Value standings(const Season& season, int64_t accountId, int64_t nowMs);
  // The best runs of the race to race against: other players' and the player's own.
  plat::Value ghosts(int64_t raceId, int64_t accountId);

  GameServer& server_;
  SeasonStore store_;
  RunStore runs_;
};

}  // namespace gameserver
