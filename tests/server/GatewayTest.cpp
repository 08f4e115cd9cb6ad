#include <httplib.h>
#include <zlib.h>

#include <random>
#include <thread>

#include "GatewayHttp.h"
#include "LogCommands.h"
#include "Outside.h"
#include "ServerFixture.h"
#include "ServerOptions.h"

using gameserver::ServerOptions;
using plat::Value;

namespace {

constexpr size_t MiB = 1024 * 1024;

// Bytes that do not compress, so the body is as large as the record.
Value Noise(size_t size) {
  std::mt19937 random(7);
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return Value(plat::Bytes::Make(std::move(bytes)));
}

std::string Encoded(const Value& v, std::string_view comptype = "zlib") {
  return std::string(RecordCodec::Encode(v, comptype)->view());
}

// A zlib stream that inflates to `size` zero bytes, made without ever holding them.
std::string DeflatedZeros(size_t size) {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, Z_BEST_COMPRESSION), Z_OK);
  std::vector<uint8_t> zeros(64 * 1024, 0);
  std::string out;
  std::vector<uint8_t> chunk(64 * 1024);
  for (size_t left = size; true;) {
    size_t now = std::min(left, zeros.size());
    left -= now;
    z.next_in = zeros.data();
    z.avail_in = static_cast<uInt>(now);
    int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int rc = Z_OK;
    do {
      z.next_out = chunk.data();
      z.avail_out = static_cast<uInt>(chunk.size());
      rc = deflate(&z, flush);
      out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - z.avail_out);
    } while (z.avail_out == 0);
    if (rc == Z_STREAM_END) break;
  }
  deflateEnd(&z);
  return out;
}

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
      {"too large", std::string(5 * 1024 * 1024, 'x'), "Request too large"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(server->handleGateway(c.body)), c.error) << c.name;
  EXPECT_TRUE(ok(Request("Game.SendLog", {{"logdata", "still serving"}})).isNull());
}

TEST_F(ServerFixture, RequestsInflateOnlyUpToTheirLimit) {
  auto padded = [](Value padding) {
    Value r = Request("Game.SendLog", {{"logdata", "padded"}});
    r.set("padding", padding);
    return Encoded(r);
  };
  // The legacy .lzma header: properties, a 4 GiB dictionary, an unknown length.
  std::string hugeDictionary = {'\x5d', '\xff', '\xff', '\xff', '\xff', '\xff', '\xff',
                                '\xff', '\xff', '\xff', '\xff', '\xff', '\xff', '\0'};
  struct Case {
    const char* name;
    std::string body;
    const char* error;  // "" for served
  };
  const std::vector<Case> cases = {
      {"close to 4 MiB, incompressible", padded(Noise(4 * MiB - 64 * 1024)), ""},
      {"inflates to just over 4 MiB", padded(Value(std::string(4 * MiB, 'z'))),
       "Request is not a valid record"},
      {"zlib bomb of 64 MiB", DeflatedZeros(64 * MiB), "Request is not a valid record"},
      {"the .lzma form, never read", Encoded(Request("Game.SendLog", {{"logdata", "x"}}), "lzma"),
       "Request is not a valid record"},
      {"an .lzma header asking for a 4 GiB dictionary", hugeDictionary,
       "Request is not a valid record"},
  };
  for (const auto& c : cases) {
    Value r = Decode(server->handleGateway(c.body));
    EXPECT_EQ(r.get("stat").textOr(""), *c.error ? "error" : "ok") << c.name;
    EXPECT_EQ(r.get("error").textOr(""), c.error) << c.name;
  }
}

TEST(GameServerText, PrintableIsValidUtf8CutAtACharacter) {
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string text;
    size_t max;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"plain", "Ann", 200, "Ann"},
      {"controls", "a\nb\x1b[0m\x7f", 200, "a?b?[0m?"},
      {"a C1 control", "a\xC2\x85z", 200, "a?z"},
      {"cut before a character that does not fit", "ab\xE2\x82\xAC", 4, "ab..."},
      {"a character that just fits", "ab\xE2\x82\xAC", 5, "ab\xE2\x82\xAC"},
      {"four-byte character", "\xF0\x9F\x9A\x80", 200, "\xF0\x9F\x9A\x80"},
      {"stray byte", "a\xFFz", 200, "a" + replacement + "z"},
      {"lone continuation byte", "\x80", 200, replacement},
      {"overlong slash", "\xC0\xAF", 200, replacement + replacement},
      {"surrogate", "\xED\xA0\x80", 200, replacement + replacement + replacement},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 200,
       replacement + replacement + replacement + replacement},
      {"truncated at the end", "ab\xE2\x82", 200, "ab" + replacement + replacement},
  };
  for (const auto& c : cases) {
    std::string out = gameserver::GameServer::Printable(c.text, c.max);
    EXPECT_EQ(out, c.expected) << c.name;
    EXPECT_TRUE(outside::IsValidUtf8(out)) << c.name;
  }
}

// What the server echoes of a request is valid text however the request's text was cut or broken.
TEST_F(ServerFixture, EchoedTextsAreValidUtf8) {
  const std::string euro = "\xE2\x82\xAC";
  std::string name = std::string(79, 'x') + euro + "\xFF";
  std::string error = ErrorOf(server->handleGateway(Encoded(Request(name))));
  EXPECT_EQ(error, "Unknown command: " + std::string(79, 'x') + "...");
  EXPECT_TRUE(outside::IsValidUtf8(error));
  ASSERT_TRUE(outside::IsValidUtf8(logLines.back())) << logLines.back();

  std::string line;
  while (line.size() + euro.size() <= gameserver::LogCommands::MaxLineBytes) line += euro;
  EXPECT_TRUE(ok(Request("Game.SendLog", {{"logdata", line}})).isNull());
  EXPECT_TRUE(outside::IsValidUtf8(logLines.back())) << logLines.back();
  EXPECT_NE(logLines.back().find(euro + "..."), std::string::npos) << logLines.back();

  ok(Request("Game.SendLog", {{"logdata", "broken \xC3 text"}}));
  EXPECT_TRUE(outside::IsValidUtf8(logLines.back())) << logLines.back();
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

// The body is the record whatever the client calls it, and however it arrives it is cut off at the
// limit: a compressed Content-Encoding is inflated no further than the limit either.
TEST_F(ServerFixture, GatewayTakesAnyContentTypeAndBoundsEveryBody) {
  gameserver::GatewayHttp gateway(*server, gameserver::GatewayOptions{});
  int port = gateway.bind("127.0.0.1", 0);
  ASSERT_GT(port, 0);
  std::thread serving([&] { gateway.run(); });
  httplib::Client client("127.0.0.1", port);

  Value request = Request("Game.SendLog", {{"logdata", "typed"}});
  request.set("padding", Noise(100 * 1024));
  const std::string body = Encoded(request);
  for (const char* type : {"application/octet-stream", "application/x-www-form-urlencoded",
                           "text/plain", "multipart/form-data; boundary=x", ""}) {
    auto res = client.Post("/KGW", body, type);
    ASSERT_TRUE(res) << type;
    EXPECT_EQ(Decode(res->body).get("stat").textOr(""), "ok") << type;
  }
  auto chunked = client.Post(
      "/KGW",
      [&](size_t offset, httplib::DataSink& sink) {
        if (offset == body.size()) {
          sink.done();
        } else {
          sink.write(body.data() + offset, std::min<size_t>(4096, body.size() - offset));
        }
        return true;
      },
      "application/octet-stream");
  ASSERT_TRUE(chunked);
  EXPECT_EQ(Decode(chunked->body).get("stat").textOr(""), "ok") << "chunked";

  const std::string bomb = DeflatedZeros(256 * MiB);
  const long peakBefore = outside::PeakResidentKb();
  auto inflated = client.Post("/KGW", {{"Content-Encoding", "deflate"}}, bomb,
                              "application/octet-stream");
  ASSERT_TRUE(inflated);
  EXPECT_EQ(ErrorOf(inflated->body), "Request too large");
  EXPECT_LT(outside::PeakResidentKb() - peakBefore, 64 * 1024)
      << "a " << bomb.size() << "-byte body was inflated far past its limit";

  gateway.stop();
  serving.join();
}

// A body that does not arrive in time is refused (here the time is none at all).
TEST_F(ServerFixture, GatewayRefusesABodyPastItsTime) {
  gameserver::GatewayOptions options;
  options.bodyTime = std::chrono::seconds(0);
  gameserver::GatewayHttp gateway(*server, options);
  int port = gateway.bind("127.0.0.1", 0);
  std::thread serving([&] { gateway.run(); });
  httplib::Client client("127.0.0.1", port);
  auto res = client.Post("/KGW", Encoded(Request("Game.SendLog", {{"logdata", "late"}})),
                         "application/octet-stream");
  ASSERT_TRUE(res);
  EXPECT_EQ(ErrorOf(res->body), "Request took too long to arrive");
  gateway.stop();
  serving.join();
  EXPECT_TRUE(server->database().logs().empty());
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
      {"log level", {"--log-level", "debug"}, true},
      {"unknown log level", {"--log-level", "verbose"}, false},
      {"log level in capitals", {"--log-level", "INFO"}, false},
      {"log level without a value", {"--log-level"}, false},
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
  EXPECT_EQ(d.logLevel, plat::LogLevel::Info);
  EXPECT_EQ(ServerOptions::Parse({"--log-level", "warning"}).logLevel, plat::LogLevel::Warning);
  ServerOptions t = ServerOptions::Parse(cases.back().args);
  EXPECT_EQ(t.gateway.replyDelayMs, 250);
  EXPECT_EQ(t.server.databasePath, "x.sqlite");
}
