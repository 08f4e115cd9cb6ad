/*
 * Fills and queries the season, race and race start tables through a borrowed connection, on which
 * those tables must already exist. ensureSeasons has to run before there is anything to list: it
 * decides which seasons are missing, and addSeason writes each one together with its races. Reads
 * go the other way, from a season's id to its races and from a race's id to its track and keys.
 * Nothing is cached, so each call sees the tables as they stand.
 */
#include "SeasonStore.h"

#include "SeededRandom.h"
#include "SqlTransaction.h"

namespace gameserver {

namespace {

// ReadSeason picks columns by position, so a change of order here needs the same change there.
constexpr const char* kSeasonColumns = "SELECT id, number, starts_ms, ends_ms FROM seasons";
// Read by position in ReadRace. The two track columns are left out, so listing races does not load
// their track texts; storedTrack fetches those.
constexpr const char* kRaceColumns =
    "SELECT id, season_id, place, seed, created_ms, opens_ms, closes_ms FROM races";

Season ReadSeason(const SqlConnection::Statement& q) {
  return Season{q.integer(0), q.integer(1), q.integer(2), q.integer(3)};
}

Race ReadRace(const SqlConnection::Statement& q) {
  Race r;
  r.id = q.integer(0);
  r.seasonId = q.integer(1);
  r.place = q.integer(2);
  // SQLite integers are signed, so a seed of 2^63 or more is stored as a negative number; this
  // cast brings back the same 64 bits.
  r.seed = static_cast<uint64_t>(q.integer(3));
  r.createdMs = q.integer(4);
  r.opensMs = q.integer(5);
  r.closesMs = q.integer(6);
  return r;
}

std::string Sql(const char* columns, const char* rest) { return std::string(columns) + " " + rest; }

}  // namespace

int64_t Race::secondsUntilOpenAt(int64_t nowMs) const {
  if (nowMs >= opensMs) return 0;
  // Adding 999 before the division rounds up: 1 ms left gives 1000 / 1000 = 1, and 1001 ms gives
  // 2000 / 1000 = 2. Zero is thus returned only once the race is open.
  return (opensMs - nowMs + 999) / 1000;
}

void SeasonStore::ensureSeasons(int64_t nowMs) {
  // An exception on the way skips the commit at the end, so a season is not committed without its
  // full set of races.
  SqlTransaction transaction(db_);
  if (count("SELECT COUNT(*) FROM seasons") == 0) {
    addSeason(1, nowMs - 60 * kDayMs, nowMs - 30 * kDayMs);
    // Started a day ago, so it ends in 89 days. Its late race opens 25 hours after the start,
    // which is one hour from now.
    addSeason(2, nowMs - kDayMs, nowMs - kDayMs + kSeasonMs);
    // Starts at the very millisecond season 2 ends; as activeAt excludes the end, the two never
    // run together.
    addSeason(3, nowMs - kDayMs + kSeasonMs, nowMs - kDayMs + 2 * kSeasonMs);
  } else {
    // Coming seasons count too, so a gap before one of them is not filled.
    SqlConnection::Statement q(db_, "SELECT COUNT(*) FROM seasons WHERE ends_ms > ?1");
    q.bind(1, nowMs);
    q.step();
    if (q.integer(0) == 0) {
      const int64_t last = count("SELECT MAX(number) FROM seasons");
      addSeason(last + 1, nowMs, nowMs + kSeasonMs);
    }
  }
  transaction.commit();
}

// The races of a season are listed in the order of their creation dates, a minute apart.
void SeasonStore::addSeason(int64_t number, int64_t startsMs, int64_t endsMs) {
  SqlConnection::Statement season(
      db_, "INSERT INTO seasons (number, starts_ms, ends_ms) VALUES (?1, ?2, ?3)");
  season.bind(1, number).bind(2, startsMs).bind(3, endsMs);
  season.run();
  // Must be read before the loop, whose race inserts change the last id.
  const int64_t seasonId = db_.lastInsertId();
  for (int place = 0; place < kRacesPerSeason; ++place) {
    const bool late = place == kRacesPerSeason - 1;
    // The seed depends on season number and place alone, so every database gets the same seeds for
    // the same season.
    const uint64_t seed =
        SeededRandom::Mix(static_cast<uint64_t>(number), static_cast<uint64_t>(place));
    SqlConnection::Statement race(
        db_,
        "INSERT INTO races (season_id, place, seed, created_ms, opens_ms, closes_ms)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    race.bind(1, seasonId)
        .bind(2, int64_t{place})
        .bind(3, static_cast<int64_t>(seed))
        .bind(4, startsMs + place * int64_t{60000})
        .bind(5, late ? startsMs + kLateRaceMs : startsMs)
        .bind(6, endsMs);
    race.run();
  }
}

int64_t SeasonStore::count(const char* sql) {
  SqlConnection::Statement q(db_, sql);
  q.step();
  // An aggregate query yields a row even for an empty table, but MAX is then NULL, which becomes
  // 0.
  return q.isNull(0) ? 0 : q.integer(0);
}

std::vector<Season> SeasonStore::seasons() {
  SqlConnection::Statement q(db_, Sql(kSeasonColumns, "ORDER BY starts_ms, id").c_str());
  std::vector<Season> out;
  while (q.step()) out.push_back(ReadSeason(q));
  return out;
}

std::optional<Season> SeasonStore::season(int64_t id) {
  SqlConnection::Statement q(db_, Sql(kSeasonColumns, "WHERE id = ?1").c_str());
  q.bind(1, id);
  if (!q.step()) return std::nullopt;
  return ReadSeason(q);
}

std::vector<Race> SeasonStore::races(int64_t seasonId) {
  SqlConnection::Statement q(db_, Sql(kRaceColumns, "WHERE season_id = ?1 ORDER BY place").c_str());
  q.bind(1, seasonId);
  std::vector<Race> out;
  while (q.step()) out.push_back(ReadRace(q));
  return out;
}

std::optional<Race> SeasonStore::race(int64_t id) {
  SqlConnection::Statement q(db_, Sql(kRaceColumns, "WHERE id = ?1").c_str());
  q.bind(1, id);
  if (!q.step()) return std::nullopt;
  return ReadRace(q);
}

std::optional<StoredTrack> SeasonStore::storedTrack(int64_t raceId) {
  // An unknown race and one whose track is not stored yet look the same to the caller: both give
  // nullopt.
  SqlConnection::Statement q(db_,
                             "SELECT mapdata, lowresmap FROM races WHERE id = ?1"
                             " AND mapdata IS NOT NULL AND lowresmap IS NOT NULL");
  q.bind(1, raceId);
  if (!q.step()) return std::nullopt;
  return StoredTrack{q.text(0), q.text(1)};
}

void SeasonStore::storeTrack(int64_t raceId, const StoredTrack& track) {
  // Both columns are written together, so testing mapdata alone is enough to protect the pair.
  SqlConnection::Statement q(
      db_, "UPDATE races SET mapdata = ?2, lowresmap = ?3 WHERE id = ?1 AND mapdata IS NULL");
  q.bind(1, raceId).bind(2, track.mapdata).bind(3, track.lowresmap);
  q.run();
}

void SeasonStore::addStart(int64_t raceId, int64_t accountId, const std::string& validationKey,
                           int64_t nowMs) {
  SqlConnection::Statement q(
      db_,
      "INSERT INTO race_starts (race_id, account_id, valkey, started_ms) VALUES (?1, ?2, ?3, ?4)");
  q.bind(1, raceId).bind(2, accountId).bind(3, validationKey).bind(4, nowMs);
  q.run();
}

std::vector<std::string> SeasonStore::validationKeys(int64_t raceId, int64_t accountId) {
  // Ordering by id keeps the latest start first even when two share a millisecond or the clock was
  // set back.
  SqlConnection::Statement q(
      db_,
      "SELECT valkey FROM race_starts WHERE race_id = ?1 AND account_id = ?2 ORDER BY id DESC");
  q.bind(1, raceId).bind(2, accountId);
  std::vector<std::string> out;
  while (q.step()) out.push_back(q.text(0));
  return out;
}

}  // namespace gameserver
