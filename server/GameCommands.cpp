/*
 * Serves the race commands over two stores that share the server's database, one for seasons,
 * races, tracks and starts, the other for runs and standings. A race is played in two calls:
 * startRace records a start under a fresh key and hands out key, track and ghosts, and saveRace
 * accepts a run only against such an unsaved start. Tracks are generated from the race's seed when
 * first asked for, by a listing or a start, and read from the store afterwards. Bad input leaves a
 * command as a CommandFailure, while a refused key or a late save is a normal reply carrying a
 * code.
 */
#include "GameCommands.h"

#include <cmath>

#include "GameServer.h"
#include "RunCheck.h"
#include "ServerCrypto.h"
#include "TrackData.h"
#include "TrackGenerator.h"
#include "TrackOutline.h"
#include "codec/Base64.h"
#include "codec/RecordCodec.h"

namespace gameserver {

namespace {

std::string NewValidationKey() {
  return ServerCrypto::RandomText(
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
      GameCommands::kValidationKeyLength);
}

std::string Id(int64_t id) { return std::to_string(id); }

// Being noreturn, it lets the readers below use the value straight after their check. The wording
// matches the failure of CommandCall::text.
[[noreturn]] void InvalidValue(const char* key) {
  throw CommandFailure(std::string("Missing or invalid request value: ") + key);
}

// Times are whole numbers; the bound keeps every one of them exact in a double.
int64_t WholeNumber(const CommandCall& call, const char* key) {
  constexpr double kLimit = 9007199254740992.0;  // 2^53
  const plat::Value v = call.request().get(key);
  // The negated <= also refuses NaN, for which every comparison is false, and the range makes the
  // cast below well defined. 61250 passes; 61250.5 does not, since trunc gives 61250. Negative
  // whole numbers pass here.
  if (!v.isNumber() || !(std::fabs(v.number()) <= kLimit) || v.number() != std::trunc(v.number()))
    InvalidValue(key);
  return static_cast<int64_t>(v.number());
}

plat::BytesRef ByteBlock(const CommandCall& call, const char* key) {
  const plat::Value v = call.request().get(key);
  // A value can be of the bytes type and still hold a null reference, so both are tested; saveRace
  // dereferences the result without a check of its own.
  if (!v.isBytes() || !v.bytes()) InvalidValue(key);
  return v.bytes();
}

plat::Value GhostRecord(const RankedRun& run) {
  plat::Value record = plat::Value::NewRecord();
  record.set("accountid", Id(run.accountId));
  record.set("screenname", run.screenName);
  record.set("besttime", run.racetime);
  record.set("bestlap", run.bestlap);
  record.set("position", run.place);
  // Position and rank both carry the run's place.
  record.set("rank", run.place);
  record.set("recdata", plat::Bytes::Make(run.recording));
  return record;
}

CommandReply SaveReply(const SaveOutcome& outcome) {
  plat::Value results = plat::Value::NewRecord();
  // Two pairs of keys with equal values: R and P are the player's position, NP and NR the number
  // of players.
  results.set("R", outcome.standing.position);
  results.set("P", outcome.standing.position);
  results.set("NP", outcome.standing.players);
  results.set("NR", outcome.standing.players);
  plat::Value data = plat::Value::NewRecord();
  data.set("isbestime", outcome.isBestTime);
  data.set("isfirstrace", outcome.isFirstRace);
  data.set("results", results);
  return CommandReply::Ok(data);
}

}  // namespace

GameCommands::GameCommands(GameServer& server)
    : server_(server), store_(server.database().sql()), runs_(server.database().sql()) {
  // This runs inside GameServer's constructor, through registerCommands, so it may rely only on
  // members already built there, such as the config behind nowMs() and the database.
  store_.ensureSeasons(server_.nowMs());
}

std::optional<int64_t> GameCommands::ParseId(const std::string& text) {
  // At most 18 digits keeps the value below 10^18, so the loop cannot overflow an int64_t.
  // Refusing a leading zero gives each id a single spelling, and refuses "0" itself.
  if (text.empty() || text.size() > kMaxIdDigits || text[0] == '0') return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // For "42" the value goes 0, 4, 42.
    value = value * 10 + (c - '0');
  }
  return value;
}

StoredTrack GameCommands::trackOf(const Race& race) {
  // A stored track wins over generating one, so a race keeps the track its earlier runs were
  // driven on even if the generator's output changes.
  if (std::optional<StoredTrack> stored = store_.storedTrack(race.id)) return *stored;
  const Track track = TrackGenerator::Generate(race.seed);
  StoredTrack made{Base64::Encode(*TrackData::Encode(track)),
                   Base64::Encode(*TrackOutline::Encode(track))};
  store_.storeTrack(race.id, made);
  server_.log("made the track of race " + Id(race.id) + ": " + std::to_string(track.points.size()) +
              " points");
  return made;
}

plat::Value GameCommands::raceRecord(const Race& race) {
  plat::Value record = plat::Value::NewRecord();
  record.set("itemid", Id(race.id));
  record.set("creationdate", race.createdMs);
  // Needing the outline makes the whole track, so the first listing of a season generates each of
  // its races that has no stored track yet.
  record.set("lowresmap", Base64::Decode(trackOf(race).lowresmap));
  return record;
}

// Keyed by race id as text, with one entry for each race of the season.
plat::Value GameCommands::standings(const Season& season, int64_t accountId, int64_t nowMs) {
  plat::Value byRace = plat::Value::NewRecord();
  for (const Race& race : store_.races(season.id)) {
    const Standing standing = runs_.standing(race.id, accountId);
    plat::Value entry = plat::Value::NewRecord();
    entry.set("position", standing.position);
    entry.set("numplayers", standing.players);
    entry.set("remtime", race.secondsUntilOpenAt(nowMs));
    byRace.set(Id(race.id), entry);
  }
  return byRace;
}

CommandReply GameCommands::getRaceSeasons(CommandCall& call) {
  const int64_t now = server_.nowMs();
  plat::Value list = plat::Value::NewList();
  for (const Season& season : store_.seasons()) {
    plat::Value record = plat::Value::NewRecord();
    record.set("itemid", Id(season.id));
    record.set("creationdate", season.startsMs);
    record.set("isactive", season.activeAt(now));
    list.push(record);
  }
  plat::Value data = plat::Value::NewRecord();
  data.set("seasons", list);
  server_.log("Game.GetRaceSeasons account " + Id(*call.accountId()));
  return CommandReply::Ok(data);
}

CommandReply GameCommands::getSeasonRaces(CommandCall& call) {
  const std::optional<int64_t> id = ParseId(call.text("seasonid", 64));
  // A malformed id and an id that no season has end in the same error.
  const std::optional<Season> season = id ? store_.season(*id) : std::nullopt;
  if (!season) throw CommandFailure("Unknown season");
  const int64_t now = server_.nowMs();
  if (now < season->startsMs) throw CommandFailure("This season has not started yet");
  plat::Value races = plat::Value::NewList();
  for (const Race& race : store_.races(season->id)) races.push(raceRecord(race));
  plat::Value data = plat::Value::NewRecord();
  data.set("races", races);
  // The standings travel as an encoded record inside the reply's record, so the reader has to
  // decode them separately.
  data.set("stats", RecordCodec::Encode(standings(*season, *call.accountId(), now)));
  server_.log("Game.GetSeasonRaces season " + Id(season->id) + " account " + Id(*call.accountId()));
  return CommandReply::Ok(data);
}

plat::Value GameCommands::ghosts(int64_t raceId, int64_t accountId) {
  plat::Value ghosts = plat::Value::NewRecord();
  const std::vector<RankedRun> others = runs_.fastestOthers(raceId, accountId, kGhostCount);
  // With no other runs the "raceghosts" key is left out rather than sent as an empty list;
  // "playerghost" likewise when the player has no run. The result can therefore be an empty
  // record, but never an absent value.
  if (!others.empty()) {
    plat::Value list = plat::Value::NewList();
    for (const RankedRun& run : others) list.push(GhostRecord(run));
    ghosts.set("raceghosts", RecordCodec::Encode(list));
  }
  if (std::optional<RankedRun> own = runs_.bestOf(raceId, accountId))
    ghosts.set("playerghost", RecordCodec::Encode(GhostRecord(*own)));
  return ghosts;
}

// A race that has not opened yet answers with the wait alone: the game then only shows the time
// left, so no key is handed out and no track sent.
CommandReply GameCommands::startRace(CommandCall& call) {
  const std::optional<int64_t> id = ParseId(call.text("raceid", 64));
  const std::optional<Race> race = id ? store_.race(*id) : std::nullopt;
  if (!race) throw CommandFailure("Unknown race");
  // One reading of the clock serves the close check, the remaining time, the ready flag and the
  // recorded start, so they cannot disagree. A start at exactly closesMs is already too late.
  const int64_t now = server_.nowMs();
  if (now >= race->closesMs) throw CommandFailure("This race is over");
  const int64_t account = *call.accountId();
  plat::Value data = plat::Value::NewRecord();
  data.set("remtime", race->secondsUntilOpenAt(now));
  data.set("isready", race->openAt(now));
  if (!race->openAt(now)) {
    server_.log("Game.StartRace race " + Id(race->id) + " not open yet, account " + Id(account));
    return CommandReply::Ok(data);
  }
  const StoredTrack track = trackOf(*race);
  const std::string key = NewValidationKey();
  // The start is stored with its time before the key goes out, because saveRace looks the key up
  // for this race and account and judges the opening by that time. The track comes first, so a
  // failure in making it records no start.
  store_.addStart(race->id, account, key, now);
  data.set("valkey", key);
  data.set("ghosts", ghosts(race->id, account));
  data.set("mapdata", Base64::Decode(track.mapdata));
  server_.log("Game.StartRace race " + Id(race->id) + " account " + Id(account));
  return CommandReply::Ok(data);
}

// A key that this player was not handed for this race, one already used for a save, or a
// validation record that does not match the run answer "wrongvalkey"; a run started outside the
// race's opening, or saved after its close and the grace, "outoftime". Both are codes the game
// shows as they are; a run that cannot be real is refused with an error. A refused save stores
// nothing and leaves its key unused.
CommandReply GameCommands::saveRace(CommandCall& call) {
  const std::optional<int64_t> id = ParseId(call.text("raceid", 64));
  const std::optional<Race> race = id ? store_.race(*id) : std::nullopt;
  if (!race) throw CommandFailure("Unknown race");
  NewRun run;
  run.raceId = race->id;
  run.accountId = *call.accountId();
  run.racetime = WholeNumber(call, "racetime");
  run.bestlap = WholeNumber(call, "bestlap");
  // The result is not used: impossible times are refused by an exception, which ends the command
  // before the key is looked up.
  RunCheck::CheckTimes(run.racetime, run.bestlap);
  const plat::BytesRef recdata = ByteBlock(call, "recdata");
  const plat::BytesRef vdatenc = ByteBlock(call, "vdatenc");
  const std::string valkey = call.text("valkey");
  const std::string what = "Game.SaveRace race " + Id(run.raceId) + " account " + Id(run.accountId);

  const std::optional<OpenStart> start = runs_.openStart(run.raceId, run.accountId, valkey);
  if (!start) {
    server_.log(what + ": the key is not one of an unsaved start of the race by the account");
    // The code is sent as the data of an "ok" reply, not as an error.
    return CommandReply::Ok("wrongvalkey");
  }
  // Ties the validation record to the key, the claimed time and the recording's size; the
  // recording's content is not looked at yet.
  if (!RunCheck::ValidationMatches(*vdatenc, valkey, run.racetime, recdata->size())) {
    server_.log(what + ": the validation record does not fit the run");
    return CommandReply::Ok("wrongvalkey");
  }
  const int64_t now = server_.nowMs();
  // The start must lie within the opening, while the save may come up to 15 minutes (900,000 ms)
  // after the close. With closesMs at 10,000,000, a save at 10,899,999 is taken and one at
  // 10,900,000 is not.
  if (!race->openAt(start->startedMs) || now >= race->closesMs + kSaveGraceMs) {
    server_.log(what + ": out of time");
    return CommandReply::Ok("outoftime");
  }
  // Reading the steps out of the recording waits until key, validation record and time have
  // passed, so a request refused for those never costs that work. A mismatch with the claimed time
  // throws, before anything is stored.
  RunCheck::CheckStepsMatch(run.racetime, RunCheck::RecordedSteps(*recdata));
  run.recording = recdata->vector();
  // The start goes along with the run because a key counts for one save only.
  const SaveOutcome outcome = runs_.save(*start, run, now);
  server_.log(what + ": time " + std::to_string(run.racetime) +
              (outcome.isBestTime ? ", a new best" : "") + ", position " +
              std::to_string(outcome.standing.position) + " of " +
              std::to_string(outcome.standing.players));
  return SaveReply(outcome);
}

}  // namespace gameserver
