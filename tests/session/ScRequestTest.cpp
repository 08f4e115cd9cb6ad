/*
 * Follows a gateway request from the caller's record to the posted body, and the reply back to a
 * callback and the host's message boxes. Replies arrive when the loop runs, so tests start a
 * request, advance the clock and then compare. Callbacks push into host.calls beside the host's
 * own entries, which lets one comparison check the order of both. Further tests hold the posted
 * bodies against zlib, so that the codec is not judged by its own decoder, and check the text and
 * level of the log lines.
 */
#include <zlib.h>

#include <random>

#include "LogCapture.h"
#include "SessionFixture.h"

namespace {

using plat::Value;

// All four entry points draw on one counter, so an id is unique across kinds of request.
// PlayNetStream takes its number even with no stream to play on.
TEST_F(SessionTest, IdsCountEveryKindOfRequestFromOne) {
  std::vector<std::string> ids;
  ids.push_back(sc().Request(nullptr, "", nullptr, nullptr, false, Rec({{"command", "A"}})));
  ids.push_back(sc().Upload(nullptr, "", nullptr, nullptr, false, std::string(kServer) + "/up",
                            {"f.bin", plat::Bytes::FromText("x")}, Rec({})));
  ids.push_back(sc().Download(nullptr, nullptr, nullptr, false, "f.bin", 10, Rec({})));
  ids.push_back(sc().PlayNetStream(nullptr, Rec({})));
  ids.push_back(sc().Request(nullptr, "", nullptr, nullptr, false, Rec({{"command", "B"}})));
  EXPECT_EQ(ids, (std::vector<std::string>{"Req-1", "Req-2", "Req-3", "Req-4", "Req-5"}));
}

TEST_F(SessionTest, GatewayPostCarriesTheRecordTheKeyAndTheCacheHeader) {
  Value req = Rec({{"command", "Game.GetRaceSeasons"}});
  Value gotReq;
  // The true before the record asks for the record back as the callback's second argument; with
  // false that argument is absent.
  sc().Request(nullptr, "", [&](const Value&, const Value& r) { gotReq = r; }, nullptr, true, req);
  loop.advance(0);
  ASSERT_EQ(http.exchanges().size(), 1u);
  const plat::HttpRequest& sent = http.last().request;
  EXPECT_EQ(sent.url, std::string(kServer) + "/KGW");
  EXPECT_EQ(sent.method, plat::HttpRequest::Method::Post);
  ASSERT_EQ(sent.headers.size(), 1u);
  EXPECT_EQ(sent.headers[0].first, "Cache-Control");
  EXPECT_EQ(sent.headers[0].second, "no-store, no-cache");
  EXPECT_EQ(SentCommand(0), "Game.GetRaceSeasons");
  EXPECT_EQ(SentKey(0), "0");  // nobody logged in
  // The caller's own record holds the key afterwards, and comes back with retdata.
  EXPECT_EQ(req.get("sessionkey").textOr(""), "0");
  EXPECT_TRUE(gotReq.sameAs(req));
}

TEST_F(SessionTest, CompletionGetsDataAloneUnlessTheRequestIsAskedBack) {
  AnswerWith("X", [] { return OkReply(Rec({{"n", 7}})); });
  // Starts as true, so that finding it absent later proves the callback ran and overwrote it.
  Value data, reqdata = Value(true);
  sc().Request(nullptr, "", [&](const Value& d, const Value& r) { data = d, reqdata = r; },
               nullptr, false, Rec({{"command", "X"}}));
  loop.advance(0);
  EXPECT_EQ(data.get("n").numberOr(0), 7);
  EXPECT_TRUE(reqdata.isAbsent());
  EXPECT_EQ(sc().PendingCount(), 0u);
}

TEST_F(SessionTest, SuccessRemovesTheMessageBeforeTheCallback) {
  // An empty message shows no box, yet RemoveMessage is still called when the request settles.
  const char* messages[] = {"Loading...", ""};
  for (const char* message : messages) {
    SCOPED_TRACE(message);
    host.calls.clear();
    sc().Request(&host, message, [&](const Value&, const Value&) { host.calls.push_back("compcb"); },
                 nullptr, false, Rec({{"command", "X"}}));
    std::vector<std::string> expected;
    if (*message) expected.push_back(std::string("DisplayMessage ") + message);
    // Nothing but the message may have happened yet: the completion callback is not run from
    // inside Request.
    EXPECT_EQ(host.calls, expected);
    loop.advance(0);
    expected.push_back("RemoveMessage");
    expected.push_back("compcb");
    EXPECT_EQ(host.calls, expected);
  }
}

// One way for a request to fail, and the single text that both the error callback and the host's
// box must show for it. The reply is a function, so each pass over the cases builds a new one.
struct FailureCase {
  const char* name;
  std::function<plat::HttpResponse()> reply;
  const char* text;
};

// Has status 200, so that only the decoding of the body can fail.
plat::HttpResponse Garbage() { return plat::FakeHttp::Reply(200, plat::Bytes::FromText("<html>")); }

// Pairs any status with a well-encoded body, to test the status and the record independently.
plat::HttpResponse StatusWith(int status, Value record) {
  return plat::FakeHttp::Reply(status, KH::EncodeData(record));
}

// With an error status, the server's own text is used only if the body decodes to a record with
// stat "error" and a textual error; otherwise the text is Connection Failed. With status 200 the
// fallback is the format error instead. A numeric error shows the difference: 413 under status 413
// gives Connection Failed, 5 under status 200 gives the format error.
TEST_F(SessionTest, EveryFailureSettlesWithItsTextCallbackFirstThenTheHost) {
  const FailureCase cases[] = {
      {"no connection", [] { return plat::FakeHttp::Failure(); }, "Connection Failed"},
      {"HTTP error status", [] { return plat::FakeHttp::Reply(502, KH::EncodeData(Rec({}))); },
       "Connection Failed"},
      // A refusal by status that carries the server's error record reads as that error.
      {"too large, with the server's error record",
       [] { return StatusWith(413, Rec({{"stat", "error"}, {"error", "Request too large"}})); },
       "Request too large"},
      {"server fault, with the server's error record",
       [] { return StatusWith(500, Rec({{"stat", "error"}, {"error", "Server error"}})); },
       "Server error"},
      {"error status, a page that is no record",
       [] { return plat::FakeHttp::Reply(502, plat::Bytes::FromText("<html>Bad Gateway")); },
       "Connection Failed"},
      {"error status, no body", [] { return plat::FakeHttp::Reply(503, plat::Bytes::Make()); },
       "Connection Failed"},
      {"error status, a record claiming success",
       [] { return StatusWith(500, Rec({{"stat", "ok"}, {"data", 1}})); }, "Connection Failed"},
      {"error status, an error record without a text",
       [] { return StatusWith(413, Rec({{"stat", "error"}, {"error", 413}})); },
       "Connection Failed"},
      {"undecodable reply", Garbage, "Error : Response is not corretly formated"},
      {"empty reply", [] { return plat::FakeHttp::Reply(200, plat::Bytes::Make()); },
       "Error : Response is not corretly formated"},
      {"stat neither ok nor error", [] { return plat::FakeHttp::Reply(200,
           KH::EncodeData(Rec({{"stat", "maybe"}, {"data", 1}}))); },
       "Error : Response is not corretly formated"},
      {"reply not a record",
       [] { return plat::FakeHttp::Reply(200, KH::EncodeData(Value("ok"))); },
       "Error : Response is not corretly formated"},
      {"error without a text", [] { return plat::FakeHttp::Reply(200,
           KH::EncodeData(Rec({{"stat", "error"}, {"error", 5}}))); },
       "Error : Response is not corretly formated"},
      {"error reply", [] { return ErrorReply("Race is closed"); }, "Race is closed"},
  };
  // The block flag changes only the last box: DisplayMessage when set, DisplayAcknowledge when
  // not.
  for (bool block : {false, true}) {
    for (const FailureCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (block ? " (block)" : ""));
      // Replaces the list of answers instead of adding to it, so no reply of an earlier case can
      // be used here.
      answers["X"] = {c.reply};
      host.calls.clear();
      Value req = Rec({{"command", "X"}});
      bool completed = false;
      sc().Request(&host, "Wait", [&](const Value&, const Value&) { completed = true; },
                   [&](const std::string& text, const Value& r) {
                     host.calls.push_back("errcb " + text);
                     EXPECT_TRUE(r.sameAs(req));
                   },
                   false, req, block);
      loop.advance(0);
      EXPECT_FALSE(completed);
      // The order is the reverse of success: the error callback runs while the waiting message is
      // still up, and only then is the message removed and the error shown.
      std::vector<std::string> expected = {"DisplayMessage Wait", std::string("errcb ") + c.text,
                                           "RemoveMessage",
                                           (block ? "DisplayMessage " : "DisplayAcknowledge ") +
                                               std::string(c.text)};
      EXPECT_EQ(host.calls, expected);
      EXPECT_EQ(sc().PendingCount(), 0u);
    }
  }
}

// A record the codec refuses (holding itself, or nested deeper than it allows) settles through
// the error path like any failed request, never by throwing into the caller.
TEST_F(SessionTest, RequestThatCannotBeEncodedSettlesThroughItsErrorPath) {
  Value self = Rec({{"command", "Game.SaveRace"}});
  // A Value refers to a shared record, so this makes a true cycle and not a nested copy.
  self.set("ghost", self);
  Value deep = Rec({{"command", "Game.SaveRace"}});
  Value inner = deep;
  // Each pass hangs a new record under the innermost one and steps into it. Since inner shares its
  // record with deep, this nests deep itself 300 levels down.
  for (int i = 0; i < 300; ++i) {
    Value next = Value::NewRecord();
    inner.set("lap", next);
    inner = next;
  }
  const std::pair<const char*, Value> cases[] = {{"holds itself", self}, {"too deep", deep}};
  for (bool block : {false, true}) {
    for (const auto& [name, req] : cases) {
      SCOPED_TRACE(std::string(name) + (block ? " (block)" : ""));
      host.calls.clear();
      ASSERT_NO_THROW(sc().Request(
          &host, "Saving", nullptr,
          [&](const std::string& text, const Value& r) {
            host.calls.push_back("errcb " + text);
            EXPECT_TRUE(r.sameAs(req));
          },
          false, req, block));
      loop.advance(0);
      // A request that cannot be encoded reports the same text as a reply that cannot be decoded.
      const std::string text = "Error : Response is not corretly formated";
      EXPECT_EQ(host.calls,
                (std::vector<std::string>{"DisplayMessage Saving", "errcb " + text, "RemoveMessage",
                                          (block ? "DisplayMessage " : "DisplayAcknowledge ") +
                                              text}));
      EXPECT_EQ(sc().PendingCount(), 0u);
    }
  }
  // Encoding fails before anything is handed to the HTTP layer.
  EXPECT_TRUE(http.exchanges().empty());
  self.record()->remove("ghost");  // the cycle would outlive the test
}

// The record holds a password, which plain HTTP would carry over the network unencrypted. The
// request settles as Connection Failed without an exchange.
TEST_F(SessionTest, PlainHttpGatewayOffTheLoopbackIsNeverContacted) {
  KE::DAT.set("Server", "http://games.example.org");
  std::string error;
  sc().Request(nullptr, "", nullptr, [&](const std::string& t, const Value&) { error = t; }, false,
               Rec({{"command", "Account.Login"}, {"password", "123"}}));
  loop.advance(0);
  EXPECT_EQ(error, "Connection Failed");
  EXPECT_TRUE(http.exchanges().empty());
}

TEST_F(SessionTest, TimeOutReportsConnectionFailed) {
  // Leaves the request unanswered, so that only the time limit can settle it. The limit is exact:
  // nothing at 29999 ms, the error at 30000 ms.
  Hold("Slow");
  sc().SetStallTimeoutMs(30000);
  std::string error;
  sc().Request(nullptr, "", nullptr, [&](const std::string& t, const Value&) { error = t; }, false,
               Rec({{"command", "Slow"}}));
  loop.advance(29999);
  EXPECT_EQ(error, "");
  loop.advance(1);
  EXPECT_EQ(error, "Connection Failed");
}

// A reply of exactly `size` bytes: random bytes do not compress, so the length can be steered.
plat::BytesRef ReplyOfSize(size_t size) {
  // The compressed length is not a steady function of the noise length, so several noises are
  // tried for each length.
  for (size_t n = size; n + 300 > size && n > 0; --n) {
    for (unsigned seed = 0; seed < 8; ++seed) {
      // Gives every pair of length and seed a generator of its own: length 100 uses 800 to 807,
      // length 101 uses 808 to 815. The seeds are fixed, so each run finds the same reply.
      std::mt19937 random(static_cast<unsigned>(n) * 8 + seed);
      std::vector<uint8_t> noise(n);
      for (auto& b : noise) b = static_cast<uint8_t>(random());
      plat::BytesRef enc =
          KH::EncodeData(Rec({{"stat", "ok"}, {"data", Value(plat::Bytes::Make(noise))}}));
      if (enc->size() == size) return enc;
    }
  }
  // No length within 300 bytes below the target gave the exact size; the caller has to check for
  // null.
  return nullptr;
}

TEST_F(SessionTest, DebugLinesGiveTimeAndSizeOrTheErrorText) {
  struct SizeCase {
    size_t bytes;
    const char* kb;
  };
  // Size is bytes / 1024 rounded to one decimal, with a trailing .0 left out. The last two cases
  // sit on either side of a rounding step: 1075 / 1024 is 1.0498 and prints 1, 1076 / 1024 is
  // 1.0508 and prints 1.1.
  const SizeCase sizes[] = {{2457, "2.4"}, {3072, "3"}, {1075, "1"}, {1076, "1.1"}};
  for (const SizeCase& s : sizes) {
    SCOPED_TRACE(s.bytes);
    plat::BytesRef body = ReplyOfSize(s.bytes);
    ASSERT_TRUE(body);
    // The reply is delayed by 125 ms, the time the log line must then give. The responder holds
    // body by reference, so it must not be called once this pass is over; the next setResponder
    // replaces it.
    http.setResponder([&](const plat::HttpRequest&) { return plat::FakeHttp::Reply(200, body); },
                      125);
    log.clear();
    sc().Request(nullptr, "", nullptr, nullptr, false, Rec({{"command", "X"}}));
    loop.advance(125);
    EXPECT_EQ(log, std::vector<std::string>{std::string("Req : 125ms : ") + s.kb + "kb"});
  }
  http.setResponder([](const plat::HttpRequest&) { return ErrorReply("wrongcode"); });
  log.clear();
  sc().Request(nullptr, "", nullptr, nullptr, false, Rec({{"command", "X"}}));
  loop.advance(0);
  // A failed request logs its error text in place of time and size.
  EXPECT_EQ(log, std::vector<std::string>{"Error  ---- wrongcode"});
}

// The fields packed in "data" are added beside those the item already has, and "data" itself is
// removed.
TEST_F(SessionTest, DecompressItemMovesTheEncodedKeysIntoTheRecord) {
  Value item = Rec({{"id", 3}, {"data", Value(KH::EncodeData(Rec({{"name", "Dock"}, {"laps", 2}})))}});
  EXPECT_TRUE(sc().DecompressItem(item));
  EXPECT_EQ(item.get("name").textOr(""), "Dock");
  EXPECT_EQ(item.get("laps").numberOr(0), 2);
  EXPECT_TRUE(item.get("data").isAbsent());

  // When the bytes do not decode, the result is false and "data" stays in place, so the caller
  // still has the original.
  Value broken = Rec({{"data", Value(plat::Bytes::FromText("junk"))}});
  EXPECT_FALSE(sc().DecompressItem(broken));
  EXPECT_TRUE(broken.get("data").isBytes());
}

// What zlib itself, rather than the codec's own reading, makes of a stream: a peer's view.
std::vector<uint8_t> InflatedByZlib(const plat::Bytes& stream, size_t expected) {
  // The 64 spare bytes let a stream that inflates to slightly too much come back longer than
  // expected, which shows more in a failed comparison than an empty result.
  std::vector<uint8_t> out(expected + 64);
  // In and out: uncompress reads it as the room available and writes back the length produced. On
  // failure the empty vector cannot equal a real request.
  uLongf size = out.size();
  if (uncompress(out.data(), &size, stream.data(), stream.size()) != Z_OK) return {};
  out.resize(size);
  return out;
}

// Texts that make the compressor name every kind of repeat it can: runs, repeats of every
// length group near and far, bytes above ASCII, few and many literals, and sizes on both sides
// of where it changes its method.
std::vector<std::pair<std::string, std::string>> LogTexts() {
  // The fixed seed yields the same texts on each run, so a failing case can be repeated by its
  // name.
  std::mt19937 random(4242);
  auto letters = [&](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + random() % 26);
    return s;
  };
  auto times = [](const std::string& piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
  };
  std::vector<std::pair<std::string, std::string>> texts = {
      {"empty", ""},
      {"short", "App Launch"},
      {"run", std::string(1000, 'x')},
      {"pairs", times("ab", 300)},
      {"accents", times("\xC3\x9C" "n" "\xC3\xAF" "c" "\xC3\xB8" "d" "\xC3\xA9 \xE2\x9C\x93 ", 40)},
      {"190 letters", letters(190)},
      {"200 letters", letters(200)},
      {"3000 letters", letters(3000)},
  };
  // The second copy of the word starts exactly distance bytes after the first: for 5 there is one
  // dash between them, for 4000 there are 3996. All but the last are the first distance of a
  // deflate distance code, where the count of extra bits or the code itself changes. Four letters
  // are enough, as deflate repeats start at three bytes.
  for (size_t distance : {5, 9, 17, 33, 65, 129, 257, 513, 1025, 2049, 3073, 4000}) {
    const std::string word = letters(4);
    texts.push_back({"distance " + std::to_string(distance),
                     word + std::string(distance - word.size(), '-') + word});
  }
  // After the 3, deflate's shortest repeat, the lengths come in pairs on either side of a length
  // code boundary. From 10 to 11, for instance, the first extra bit appears, and from 114 to 115
  // the fixed code goes from 7-bit to 8-bit symbols.
  for (size_t length : {3, 10, 11, 18, 19, 34, 35, 66, 67, 114, 115, 130, 131, 162, 163}) {
    const std::string word = letters(length);
    texts.push_back({"length " + std::to_string(length), word + "|" + word});
  }
  for (size_t size : {4000, 4040, 4080, 4120}) {
    texts.push_back({std::to_string(size) + " bytes", std::string(size, 'y')});
  }
  return texts;
}

TEST_F(SessionTest, GatewayBodyIsAZlibStreamOfTheRequestWhateverItsText) {
  for (const auto& [name, text] : LogTexts()) {
    SCOPED_TRACE(name);
    Value request = Rec({{"command", "Game.SendLog"}, {"logdata", text}});
    sc().Request(nullptr, "", nullptr, nullptr, false, request);
    loop.advance(0);
    const plat::BytesRef& body = http.last().request.body;
    ASSERT_TRUE(body);
    // The request as it went out, the session key written in.
    const std::vector<uint8_t> plain = KH::EncodeUncompressed(request);
    EXPECT_EQ(InflatedByZlib(*body, plain.size()), plain);
  }
}

// Without a sink of the client's own, the request line goes to the program's log, at its level.
TEST_F(SessionTest, RequestLineReachesTheLogOnlyAtDebugLevel) {
  sc().SetLogSink(nullptr);
  const std::pair<plat::LogLevel, size_t> cases[] = {{plat::LogLevel::Debug, 1},
                                                     {plat::LogLevel::Info, 0}};
  for (const auto& [level, lines] : cases) {
    SCOPED_TRACE(plat::LogLevelName(level));
    // A capture for each case keeps the lines of one level out of the other's count.
    LogCapture capture(level);
    sc().Request(nullptr, "", nullptr, nullptr, false, Rec({{"command", "X"}}));
    loop.advance(0);
    size_t found = 0;
    for (const std::string& line : capture.lines()) {
      // The reply comes without delay and is small enough to round down to 0kb, hence the fixed
      // numbers in the text.
      if (line.find("net: Req : 0ms : 0kb") != std::string::npos) ++found;
    }
    EXPECT_EQ(found, lines);
  }
}

}  // namespace
