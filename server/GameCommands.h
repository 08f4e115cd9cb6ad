#pragma once
// The race commands: the seasons, a season's races with the player's standings, and the start of
// a race with its track and validation key. Builds the first seasons when the database has none.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "CommandTable.h"
#include "SeasonStore.h"

namespace gameserver {

class GameServer;

class GameCommands {
 public:
  explicit GameCommands(GameServer& server);

  CommandReply getRaceSeasons(CommandCall& call);
  CommandReply getSeasonRaces(CommandCall& call);
  CommandReply startRace(CommandCall& call);

  // Letters and digits from the system's CSPRNG; the game's scrambler needs at least 2.
  static constexpr size_t kValidationKeyLength = 32;
  // Ids are whole numbers written in decimal, without sign or leading zeros.
  static constexpr size_t kMaxIdDigits = 18;
  static std::optional<int64_t> ParseId(const std::string& text);

 private:
  // The race's track, made from its seed at its first use and stored.
  StoredTrack trackOf(const Race& race);
  plat::Value raceRecord(const Race& race);
  plat::Value standings(const Season& season, int64_t accountId, int64_t nowMs);

  GameServer& server_;
  SeasonStore store_;
};

}  // namespace gameserver
