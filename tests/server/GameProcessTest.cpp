// A player's way to a race against the real `gameserver` program over HTTP: log in, list the
// seasons, open the running one, start its first race and read the track as the game does.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>
#include <string>
#include <vector>

#include "GameServerProcess.h"
#include "GatewayPost.h"
#include "TempFolder.h"
#include "Track.h"
#include "TrackRules.h"
#include "codec/RecordCodec.h"

using plat::Value;

namespace {


Value Request(const std::string& command, const std::string& sessionKey,
              std::initializer_list<std::pair<const char*, Value>> keys = {}) {
  Value r = Value::NewRecord();
  r.set("command", command);
  r.set("sessionkey", sessionKey);
  for (const auto& [k, v] : keys) r.set(k, v);
  return r;
}

// The track data as the game reads it: the record in its LZMA form, the points as big-endian
// float32 triples.
gameserver::Track ReadTrack(const plat::Bytes& mapdata) {
  const Value record = RecordCodec::Decode(mapdata, "lzma");
  gameserver::Track track;
  if (!record.get("points").isBytes() || !record.get("random").isList()) return track;
  plat::Bytes points(record.get("points").bytes()->vector());
  points.setPosition(0);
  while (points.bytesLeft() >= 12) {
    gameserver::TrackPoint p;
    p.x = points.readFloat32();
    p.y = points.readFloat32();
    p.z = points.readFloat32();
    track.points.push_back(p);
  }
  for (const Value& v : record.get("random").list()->items)
    track.randomTable.push_back(static_cast<int>(v.numberOr(-1)));
  return track;
}

}  // namespace

TEST(GameProcess, StartsARaceWithADrivableTrack) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  GameServerProcess server({"--port", "0", "--db", folder.file("server.sqlite"), "--fast-hash"});
  ASSERT_FALSE(server.base().empty()) << "the server printed no start line";
  httplib::Client client("127.0.0.1", server.port());

  ASSERT_EQ(
      PostToGateway(client,
           Request("Account.CreateAccount", "0",
                   {{"email", "dee@example.org"}, {"screenname", "Dee"}, {"password", "1234567"}}))
          .get("data")
          .textOr(""),
      "done");
  const std::string key =
      PostToGateway(client,
           Request("Account.Login", "0", {{"email", "dee@example.org"}, {"password", "1234567"}}))
          .get("data")
          .get("sessionkey")
          .textOr("");
  ASSERT_FALSE(key.empty());

  const Value seasons =
      PostToGateway(client, Request("Game.GetRaceSeasons", key)).get("data").get("seasons");
  ASSERT_TRUE(seasons.isList());
  std::string season;
  for (const Value& s : seasons.list()->items) {
    if (s.get("isactive").boolOr(false)) season = s.get("itemid").textOr("");
  }
  ASSERT_FALSE(season.empty()) << "no running season";

  const Value races =
      PostToGateway(client, Request("Game.GetSeasonRaces", key, {{"seasonid", season}})).get("data");
  ASSERT_TRUE(races.get("races").isList());
  ASSERT_GE(races.get("races").list()->size(), 3u);
  ASSERT_TRUE(races.get("stats").isBytes());
  const Value standings = RecordCodec::Decode(*races.get("stats").bytes());
  const std::string race = races.get("races").at(0).get("itemid").textOr("");
  EXPECT_EQ(standings.get(race).get("remtime").numberOr(-1), 0);

  const Value start = PostToGateway(client, Request("Game.StartRace", key, {{"raceid", race}}));
  ASSERT_EQ(start.get("stat").textOr(""), "ok") << start.get("error").textOr("");
  const Value data = start.get("data");
  EXPECT_TRUE(data.get("isready").boolOr(false));
  EXPECT_GE(data.get("valkey").textOr("").size(), 2u);
  EXPECT_TRUE(data.get("ghosts").isRecord());
  ASSERT_TRUE(data.get("mapdata").isBytes());
  const gameserver::Track track = ReadTrack(*data.get("mapdata").bytes());
  std::string broken;
  for (const std::string& v : gameserver::TrackRules::Violations(track)) broken += v + "; ";
  EXPECT_EQ(broken, "");

  const Value refused =
      PostToGateway(client, Request("Game.StartRace", key, {{"raceid", "1; DROP TABLE races"}}));
  EXPECT_EQ(refused.get("stat").textOr(""), "error");
  EXPECT_EQ(PostToGateway(client, Request("Game.StartRace", key, {{"raceid", race}})).get("stat").textOr(""),
            "ok");
  EXPECT_EQ(server.stop(), 0);
}
