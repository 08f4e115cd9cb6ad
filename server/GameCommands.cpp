#include "GameCommands.h"

#include "GameServer.h"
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

}  // namespace

GameCommands::GameCommands(GameServer& server) : server_(server), store_(server.database().sql()) {
  store_.ensureSeasons(server_.nowMs());
}

std::optional<int64_t> GameCommands::ParseId(const std::string& text) {
  if (text.empty() || text.size() > kMaxIdDigits || text[0] == '0') return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

StoredTrack GameCommands::trackOf(const Race& race) {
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
  record.set("lowresmap", Base64::Decode(trackOf(race).lowresmap));
  return record;
}

plat::Value GameCommands::standings(const Season& season, int64_t accountId, int64_t nowMs) {
  plat::Value byRace = plat::Value::NewRecord();
  for (const Race& race : store_.races(season.id)) {
    const Standing standing = store_.standing(race.id, accountId);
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
  const std::optional<Season> season = id ? store_.season(*id) : std::nullopt;
  if (!season) throw CommandFailure("Unknown season");
  const int64_t now = server_.nowMs();
  if (now < season->startsMs) throw CommandFailure("This season has not started yet");
  plat::Value races = plat::Value::NewList();
  for (const Race& race : store_.races(season->id)) races.push(raceRecord(race));
  plat::Value data = plat::Value::NewRecord();
  data.set("races", races);
  data.set("stats", RecordCodec::Encode(standings(*season, *call.accountId(), now)));
  server_.log("Game.GetSeasonRaces season " + Id(season->id) + " account " + Id(*call.accountId()));
  return CommandReply::Ok(data);
}

// A race that has not opened yet answers with the wait alone: the game then only shows the time
// left, so no key is handed out and no track sent.
CommandReply GameCommands::startRace(CommandCall& call) {
  const std::optional<int64_t> id = ParseId(call.text("raceid", 64));
  const std::optional<Race> race = id ? store_.race(*id) : std::nullopt;
  if (!race) throw CommandFailure("Unknown race");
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
  store_.addStart(race->id, account, key, now);
  data.set("valkey", key);
  data.set("ghosts", plat::Value::NewRecord());
  data.set("mapdata", Base64::Decode(track.mapdata));
  server_.log("Game.StartRace race " + Id(race->id) + " account " + Id(account));
  return CommandReply::Ok(data);
}

}  // namespace gameserver
