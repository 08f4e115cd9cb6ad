#include <httplib.h>

#include <thread>

#include "GatewayHttp.h"
#include "LogCommands.h"
#include "ServerFixture.h"
#include "ServerOptions.h"

using gameserver::ServerOptions;
using plat::Value;

namespace {

Value Decode(const std::string& body) {
  return RecordCodec::Decode(plat::Bytes(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

std::string ErrorOf(const std::string& body) {
  Value r = Decode(body);
  EXPECT_EQ(r.get("stat").textOr(""), "error");
  return r.get("error").textOr("");
}

}  // namespace

TEST_F(ServerFixture, MalformedRequestsGetClearErrors) {
  struct Case {
    const char* name;
    std::string body;
    const char* error;
  };
  auto encoded = [](const Value& v) { return std::string(RecordCodec::Encode(v)->view()); };
  Value noCommand = Value::NewRecord();
  noCommand.set("email", "a@b.c");
  Value numberCommand = Value::NewRecord();
  numberCommand.set("command", 5);
  std::string valid = encoded(Request("Game.SendLog", {{"logdata", "x"}}));
  const std::vector<Case> cases = {
      {"empty body", "", "Request is not a valid record"},
      {"text body", "command=Account.Login", "Request is not a valid record"},
      {"cut short", valid.substr(0, valid.size() / 2), "Request is not a valid record"},
      {"a number, not a record", encoded(Value(3)), "Request has no command"},
      {"record without command", encoded(noCommand), "Request has no command"},
      {"command not a text", encoded(numberCommand), "Request has no command"},
      {"unknown command", encoded(Request("Game.Nothing")), "Unknown command: Game.Nothing"},
      {"test hook while off", encoded(Request("Test.Garbage")), "Unknown command: Test.Garbage"},
      {"too large", std::string(2 * 1024 * 1024, 'x'), "Request too large"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(server->handleGateway(c.body)), c.error) << c.name;
  EXPECT_TRUE(ok(Request("Game.SendLog", {{"logdata", "still serving"}})).isNull());
}

TEST_F(ServerFixture, GarbageHookSendsAnUndecodableReply) {
  start(":memory:", true);
  std::string body = server->handleGateway(RecordCodec::Encode(Request("Test.Garbage"))->view());
  EXPECT_THROW(Decode(body), RecordCodec::DecodeError);
}

TEST_F(ServerFixture, SendLogKeepsLinesWithTheirAccount) {
  ASSERT_EQ(create("fay@example.org", "Fay", "1234567"), "done");
  Value session = login("fay@example.org", "1234567");
  EXPECT_TRUE(
      ok(Request("Game.SendLog", {{"logdata", "App Launch"}, {"sessionkey", "0"}})).isNull());
  EXPECT_TRUE(ok(Request("Game.SendLog", {{"logdata", "Context Was Lost : 1.5"},
                                          {"sessionkey", session.get("sessionkey")}}))
                  .isNull());
  EXPECT_FALSE(
      error(Request("Game.SendLog",
                    {{"logdata", std::string(gameserver::LogCommands::MaxLineBytes + 1, 'a')}}))
          .empty());
  EXPECT_FALSE(error(Request("Game.SendLog")).empty());
  EXPECT_FALSE(error(Request("Game.SendLog", {{"logdata", 12}})).empty());
  ok(Request("Game.SendLog", {{"logdata", "line\nwith\x1b[31mcontrols"}}));
  EXPECT_NE(logLines.back().find("line?with?[31mcontrols"), std::string::npos) << logLines.back();

  auto logs = server->database().logs();
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_EQ(logs[0].line, "App Launch");
  EXPECT_FALSE(logs[0].accountId.has_value());
  EXPECT_EQ(logs[1].line, "Context Was Lost : 1.5");
  ASSERT_TRUE(logs[1].accountId.has_value());
  EXPECT_EQ(std::to_string(*logs[1].accountId), session.get("accountid").text());
  EXPECT_EQ(logs[1].timeMs, clock);
  EXPECT_EQ(logs[2].line, "line\nwith\x1b[31mcontrols") << "the stored line is the client's own";
}

// The HTTP side in-process: the gateway's headers, its size cap and its replies to other paths.
TEST_F(ServerFixture, GatewayOverHttp) {
  gameserver::GatewayOptions options;
  options.maxRequestBytes = 4096;
  gameserver::GatewayHttp gateway(*server, options);
  int port = gateway.bind("127.0.0.1", 0);
  ASSERT_GT(port, 0);
  std::thread serving([&] { gateway.run(); });

  httplib::Client client("127.0.0.1", port);
  httplib::Headers noStore = {{"Cache-Control", "no-store, no-cache"}};
  std::string body(RecordCodec::Encode(Request("Game.SendLog", {{"logdata", "over http"}}))->view());
  auto res = client.Post("/KGW", noStore, body, "application/octet-stream");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store, no-cache");
  EXPECT_EQ(Decode(res->body).get("stat").textOr(""), "ok");

  auto big = client.Post("/KGW", noStore, std::string(8192, 'x'), "application/octet-stream");
  ASSERT_TRUE(big);
  EXPECT_EQ(ErrorOf(big->body), "Request too large");

  auto garbage = client.Post("/KGW", noStore, "garbage", "application/octet-stream");
  ASSERT_TRUE(garbage);
  EXPECT_EQ(ErrorOf(garbage->body), "Request is not a valid record");

  auto get = client.Get("/KGW");
  ASSERT_TRUE(get);
  EXPECT_NE(get->status, 200);
  auto other = client.Post("/other", body, "application/octet-stream");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 404);

  gateway.stop();
  serving.join();
  EXPECT_EQ(server->database().logs().size(), 1u);
}

TEST(ServerOptions, CommandLine) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"defaults", {}, true},
      {"free port", {"--port", "0"}, true},
      {"other loopback", {"--host", "127.0.0.2"}, true},
      {"ipv6 loopback", {"--host", "::1"}, true},
      {"localhost", {"--host", "localhost"}, true},
      {"any address", {"--host", "0.0.0.0"}, false},
      {"any address, allowed", {"--host", "0.0.0.0", "--allow-remote"}, true},
      {"public address", {"--host", "192.168.1.4"}, false},
      {"name", {"--host", "example.org"}, false},
      {"port too large", {"--port", "65536"}, false},
      {"port not a number", {"--port", "80a"}, false},
      {"negative delay", {"--reply-delay-ms", "-1"}, false},
      {"missing value", {"--db"}, false},
      {"unknown option", {"--verbose"}, false},
      {"test switches",
       {"--fast-hash", "--test-hooks", "--reply-delay-ms", "250", "--db", "x.sqlite"},
       true},
  };
  for (const auto& c : cases) {
    if (c.valid) {
      EXPECT_NO_THROW(ServerOptions::Parse(c.args)) << c.name;
    } else {
      EXPECT_THROW(ServerOptions::Parse(c.args), std::invalid_argument) << c.name;
    }
  }
  ServerOptions d = ServerOptions::Parse({});
  EXPECT_EQ(d.host, "127.0.0.1");
  EXPECT_FALSE(d.server.testHooks);
  EXPECT_EQ(d.server.hashCost, gameserver::ServerCrypto::HashCost::Interactive);
  ServerOptions t = ServerOptions::Parse(cases.back().args);
  EXPECT_EQ(t.gateway.replyDelayMs, 250);
  EXPECT_EQ(t.server.databasePath, "x.sqlite");
}
