#pragma once
// The seasons and races the server offers, their stored tracks and the starts of races (the runs
// saved from them are RunStore's). Times are milliseconds of the server's clock. Not thread-safe:
// GameServer serialises all calls.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SqlConnection.h"

namespace gameserver {

struct Season {
  int64_t id = 0;
  int64_t number = 0;
  int64_t startsMs = 0;
  int64_t endsMs = 0;

  bool activeAt(int64_t nowMs) const { return startsMs <= nowMs && nowMs < endsMs; }
};

struct Race {
  int64_t id = 0;
  int64_t seasonId = 0;
  int64_t place = 0;
  uint64_t seed = 0;
  int64_t createdMs = 0;
  // The race can be run from opensMs until just before closesMs.
  int64_t opensMs = 0;
  int64_t closesMs = 0;

  bool openAt(int64_t nowMs) const { return opensMs <= nowMs && nowMs < closesMs; }
  // Whole seconds until it opens, rounded up; 0 once it has.
  int64_t secondsUntilOpenAt(int64_t nowMs) const;
};

// The track data and outline of a race, as Base64 of their encodings.
struct StoredTrack {
  std::string mapdata;
  std::string lowresmap;
};

class SeasonStore {
 public:
  static constexpr int kRacesPerSeason = 6;
  static constexpr int64_t kDayMs = int64_t{24} * 60 * 60 * 1000;
  static constexpr int64_t kSeasonMs = 90 * kDayMs;
  // The last race of each season opens this long after the season starts, so a list always has
  // a race to wait for at first.
  static constexpr int64_t kLateRaceMs = int64_t{25} * 60 * 60 * 1000;

  explicit SeasonStore(SqlConnection& db) : db_(db) {}

  // The first start makes a past, a running and a coming season; a later start finds them and
  // adds nothing, unless every season has ended, when it adds one that starts now.
  void ensureSeasons(int64_t nowMs);

  // By start, the earliest first.
  std::vector<Season> seasons();
  std::optional<Season> season(int64_t id);
  // By place in the season.
  std::vector<Race> races(int64_t seasonId);
  std::optional<Race> race(int64_t id);

  std::optional<StoredTrack> storedTrack(int64_t raceId);
  // Keeps the first track stored for a race; a later one is ignored.
  void storeTrack(int64_t raceId, const StoredTrack& track);

  void addStart(int64_t raceId, int64_t accountId, const std::string& validationKey, int64_t nowMs);
  // The validation keys handed to the player for the race, the latest first.
  std::vector<std::string> validationKeys(int64_t raceId, int64_t accountId);

 private:
  void addSeason(int64_t number, int64_t startsMs, int64_t endsMs);
  int64_t count(const char* sql);

  SqlConnection& db_;
};

}  // namespace gameserver
