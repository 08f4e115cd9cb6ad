/*
 * Covers uploads, downloads and streams, which carry their record as encoded text in a form field
 * or in the address instead of as the posted body. The tests decode that text again to see which
 * key and fields really went out. The fixture answers the file choice itself from chosenPath, so a
 * download runs without a user. Transfers wait for a key renewal as other requests do, and settle
 * through their callbacks and the host's loader box. The last two tests check that the log masks
 * session keys and the derived password.
 */
#include <random>

#include "LogCapture.h"
#include "SessionFixture.h"

namespace {

using plat::Value;

// Takes everything after "?data=", whose length is the 6, up to the end of the address, so it
// relies on data being the last parameter. An address without it gives an empty text.
std::string QueryData(const std::string& url) {
  size_t at = url.find("?data=");
  return at == std::string::npos ? "" : url.substr(at + 6);
}

class TransferTest : public SessionTest {
 protected:
  TransferTest() {
    // Answers at once and reads chosenPath when it is asked, so a test can change the outcome
    // before each download. An empty optional stands for a user who declines.
    sc().SetSaveChooser([this](const std::string& proposed,
                               std::function<void(std::optional<std::string>)> choose) {
      proposedNames.push_back(proposed);
      choose(chosenPath);
    });
  }
  std::optional<std::string> chosenPath = std::string("/tmp/h5-never-written.bin");
  std::vector<std::string> proposedNames;
};

TEST_F(TransferTest, DownloadGatewayAddressIsUrlSafeAndCarriesTheKey) {
  ud().SetNewSessionKey("K1");
  std::mt19937 random(3);
  // Noise of 0 to 273 bytes gives encoded texts of many lengths and contents. That matters because
  // '+', '/' and '=' turn up in plain base64 only for some inputs.
  for (int i = 0; i < 40; ++i) {
    std::vector<uint8_t> noise(static_cast<size_t>(i * 7));
    for (auto& b : noise) b = static_cast<uint8_t>(random());
    Value data = Rec({{"file", Value(plat::Bytes::Make(noise))}, {"n", i}});
    std::string url = sc().GetDownloadUrl(data);
    // Searching backwards from position 0 can match only at the start, so this is a test of the
    // prefix.
    ASSERT_EQ(url.rfind(std::string(kServer) + "/BGW?data=", 0), 0u);
    std::string value = QueryData(url);
    EXPECT_EQ(value.find_first_of("+/="), std::string::npos) << value;
    Value back = KH::DecodeData(KH::Base64ToBytearray(value, true));
    EXPECT_EQ(back.get("sessionkey").textOr(""), "K1");
    EXPECT_EQ(back.get("n").numberOr(-1), i);
  }
}

TEST_F(TransferTest, DownloadAddressIsBuiltWhenItGoesOutAfterARenewal) {
  LogIn("K1");
  AnswerWith("Account.ReloadSession", [] { return OkReply("K2"); });
  http.setResponder([this](const plat::HttpRequest& r) -> std::optional<plat::HttpResponse> {
    // Leaves the download itself open while posts, the renewal among them, get their usual
    // answers.
    if (r.method == plat::HttpRequest::Method::Get) return std::nullopt;
    return Answer(r);
  });
  loop.advance(61 * 60000);
  sc().Download(&host, nullptr, nullptr, false, "track.bin", 100, Rec({{"fileid", 9}}));
  loop.advance(1000);
  ASSERT_EQ(http.exchanges().size(), 3u);
  const std::string& url = http.exchanges()[2].request.url;
  // An address built when Download was called could not hold K2, since the renewal had not been
  // answered then.
  Value sent = KH::DecodeData(KH::Base64ToBytearray(QueryData(url), true));
  EXPECT_EQ(sent.get("sessionkey").textOr(""), "K2");
  EXPECT_EQ(sent.get("fileid").numberOr(0), 9);
  EXPECT_EQ(proposedNames, std::vector<std::string>{"track.bin"});
}

TEST_F(TransferTest, DownloadShowsProgressOfTheCallersSizeAndCancels) {
  http.setResponder([](const plat::HttpRequest&) { return std::nullopt; });
  bool completed = false;
  sc().Download(&host, [&](const Value&) { completed = true; }, nullptr, false, "a.bin", 200,
                Rec({}));
  loop.advance(0);
  ASSERT_EQ(http.active(), 1u);
  // The total is reported as 0, so the bar has to use the size given by the caller: 50 of 200 is
  // 0.25.
  http.reportProgress(http.last().id, 50, 0);
  // Cancelling removes the box, ends the exchange and forgets the request, all without running the
  // completion callback.
  EXPECT_TRUE(host.PressCancel());
  EXPECT_EQ(host.calls, (std::vector<std::string>{"DisplayLoader Downloading... [Cancel]",
                                                  "SetLoaderProgress 0.25", "RemoveLoader"}));
  EXPECT_EQ(http.active(), 0u);
  EXPECT_EQ(sc().PendingCount(), 0u);
  EXPECT_FALSE(completed);
}

TEST_F(TransferTest, DownloadOutcomes) {
  struct Case {
    const char* name;
    std::optional<plat::HttpResponse> reply;  // none: the user declines the file choice
    bool completes;
    bool staysOpen;  // failed in transfer: not reported, the loader box stays
  };
  const Case cases[] = {
      {"complete", plat::FakeHttp::Reply(200, nullptr), true, false},
      {"failed in transfer", plat::FakeHttp::Reply(404, nullptr), false, true},
      {"file choice declined", std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.calls.clear();
    chosenPath = c.reply ? std::optional<std::string>("/tmp/x.bin") : std::nullopt;
    http.setResponder([&](const plat::HttpRequest&) { return c.reply; });
    Value got;
    bool completed = false;
    Value req = Rec({{"k", 1}});
    // The true asks for the record back, which is why the completion callback is expected to
    // receive req.
    std::string rid = sc().Download(&host, [&](const Value& r) { completed = true, got = r; },
                                    nullptr, true, "x.bin", 10, req);
    loop.advance(0);
    EXPECT_EQ(completed, c.completes);
    if (c.completes) {
      EXPECT_TRUE(got.sameAs(req));
    }
    EXPECT_EQ(sc().PendingCount(), c.staysOpen ? 1u : 0u);
    EXPECT_EQ(host.calls.back(), c.staysOpen ? "DisplayLoader Downloading... [Cancel]"
                                             : "RemoveLoader");
    // The id returned by Download names the request to cancel; this is what clears the one still
    // open after a failed transfer.
    if (c.staysOpen) sc().OnLoaderCancel(rid);
    EXPECT_EQ(sc().PendingCount(), 0u);
  }
}

// The status alone decides: 200 and 301 complete, while 500 and a missing connection fail. The
// completion callback gets an absent value because the record is not asked back.
TEST_F(TransferTest, UploadSendsTheFormAndSettlesByStatus) {
  struct Case {
    const char* name;
    plat::HttpResponse reply;
    bool success;
  };
  const Case cases[] = {
      {"ok", plat::FakeHttp::Reply(200, plat::Bytes::FromText("fine")), true},
      {"moved permanently", plat::FakeHttp::Reply(301, nullptr), true},
      {"server error", plat::FakeHttp::Reply(500, nullptr), false},
      {"no connection", plat::FakeHttp::Failure(), false},
  };
  ud().SetNewSessionKey("K7");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.calls.clear();
    http.setResponder([&](const plat::HttpRequest&) { return c.reply; });
    std::vector<std::string> outcome;
    sc().Upload(&host, "Sending", [&](const Value& r) { outcome.push_back(r.isAbsent() ? "done" : "?"); },
                [&] { outcome.push_back("failed"); }, false, std::string(kServer) + "/UGW",
                {"pic.jpg", plat::Bytes::FromText("JPEG")}, Rec({{"kind", "avatar"}}));
    // Read before the clock moves, because an upload with a fresh key goes out during the call
    // itself.
    const plat::HttpRequest& sent = http.last().request;
    EXPECT_EQ(sent.url, std::string(kServer) + "/UGW");
    ASSERT_TRUE(sent.file.has_value());
    EXPECT_EQ(sent.file->field, "file");
    EXPECT_EQ(sent.file->fileName, "pic.jpg");
    ASSERT_EQ(sent.form.size(), 1u);
    EXPECT_EQ(sent.form[0].name, "data");
    Value data = KH::DecodeData(KH::Base64ToBytearray(sent.form[0].value, true));
    EXPECT_EQ(data.get("sessionkey").textOr(""), "K7");
    EXPECT_EQ(data.get("kind").textOr(""), "avatar");
    EXPECT_EQ(sent.headers.at(0).second, "no-store, no-cache");
    loop.advance(0);
    EXPECT_EQ(outcome, std::vector<std::string>{c.success ? "done" : "failed"});
    // Failure also begins by removing the loader box; the acknowledge box comes after it.
    std::vector<std::string> expected = {"DisplayLoader Sending", "RemoveLoader"};
    if (!c.success) expected.push_back("DisplayAcknowledge Error : Upload Failed");
    EXPECT_EQ(host.calls, expected);
    EXPECT_EQ(sc().PendingCount(), 0u);
  }
}

// The form carries the session key, so it may go only where scheme, host and port all match the
// server. The cases differ in host, in port and in scheme, and the last cannot be read as an
// address. Each fails without an exchange.
TEST_F(TransferTest, UploadGoesOnlyToTheServersOrigin) {
  const char* urls[] = {"https://elsewhere.example.org/UGW", "http://127.0.0.1:9999/UGW",
                        "https://127.0.0.1:8080/UGW", "not an address"};
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    host.calls.clear();
    size_t before = http.exchanges().size();
    bool failed = false;
    sc().Upload(&host, "", nullptr, [&] { failed = true; }, false, url,
                {"a", plat::Bytes::FromText("x")}, Rec({}));
    loop.advance(0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(http.exchanges().size(), before);
    EXPECT_EQ(host.calls.back(), "DisplayAcknowledge Error : Upload Failed");
  }
}

TEST_F(TransferTest, UploadProgressReachesTheLoaderBar) {
  http.setResponder([](const plat::HttpRequest&) { return std::nullopt; });
  sc().Upload(&host, "", nullptr, nullptr, false, std::string(kServer) + "/UGW",
              {"a", plat::Bytes::FromText("x")}, Rec({}));
  // Here the reported total counts: 30 of 120 is 0.25.
  http.reportProgress(http.last().id, 30, 120);
  EXPECT_EQ(host.calls.back(), "SetLoaderProgress 0.25");
}

// Keeps every address it is told to play, which shows both when playing began and with which key.
struct RecordingStream : SC::NetStream {
  void Play(const std::string& url) override { played.push_back(url); }
  std::vector<std::string> played;
};

// A record the codec refuses ends the transfer through its error path, never by throwing into
// the caller or leaving the loader box up.
TEST_F(TransferTest, TransferOfARecordThatCannotBeEncodedFails) {
  Value self = Rec({{"fileid", 9}});
  self.set("again", self);
  RecordingStream stream;
  // Wraps the three kinds of transfer as functions, so that one loop can put them through the same
  // checks.
  struct Case {
    const char* name;
    std::function<void()> start;
    const char* shown;  // the acknowledge box, or nullptr for none
  };
  int failed = 0;
  const Case cases[] = {
      {"upload",
       [&] {
         sc().Upload(&host, "Sending", nullptr, [&] { ++failed; }, false,
                     std::string(kServer) + "/UGW", {"a.jpg", plat::Bytes::FromText("x")}, self);
       },
       "DisplayAcknowledge Error : Upload Failed"},
      {"download",
       [&] {
         sc().Download(&host, nullptr, [&] { ++failed; }, false, "a.bin", 10, self);
       },
       "DisplayAcknowledge Error : Download Failed"},
      {"stream", [&] { sc().PlayNetStream(&stream, self); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.calls.clear();
    failed = 0;
    ASSERT_NO_THROW(c.start());
    loop.advance(0);
    EXPECT_EQ(sc().PendingCount(), 0u);
    // A stream has neither host nor error callback, so for it the checks are that the call does
    // not throw, nothing stays pending and nothing is played.
    if (c.shown) {
      EXPECT_EQ(failed, 1);
      ASSERT_GE(host.calls.size(), 2u);
      EXPECT_EQ(host.calls[host.calls.size() - 2], "RemoveLoader");
      EXPECT_EQ(host.calls.back(), c.shown);
    }
  }
  EXPECT_TRUE(stream.played.empty());
  EXPECT_TRUE(http.exchanges().empty());
  // The failure is found before the user is asked for a file name.
  EXPECT_TRUE(proposedNames.empty());
  self.record()->remove("again");
}

TEST_F(TransferTest, StreamPlaysTheDownloadAddressOnceNoRenewalRuns) {
  LogIn("K1");
  Hold("Account.ReloadSession");
  loop.advance(61 * 60000);
  RecordingStream stream;
  sc().PlayNetStream(&stream, Rec({{"video", 5}}));
  // Several 1000 ms checks pass while the renewal is held, and none of them may start the stream.
  loop.advance(3000);
  EXPECT_TRUE(stream.played.empty());
  http.respond(http.exchanges()[1].id, OkReply("K2"));
  loop.advance(1000);
  ASSERT_EQ(stream.played.size(), 1u);
  Value sent = KH::DecodeData(KH::Base64ToBytearray(QueryData(stream.played[0]), true));
  EXPECT_EQ(sent.get("sessionkey").textOr(""), "K2");
}

TEST_F(TransferTest, NoLogLineHoldsTheSessionKeyOrTheDerivedPassword) {
  const std::string key = "SESSION-7f3a9c";
  LogIn(key);
  // A failed request logs the error text of its reply, so a server that repeats the key in that
  // text is a direct way for it to reach the log.
  AnswerWith("X", [key] { return ErrorReply("session " + key + " is not valid"); });
  AnswerWith("Account.ReloadSession", [key] { return ErrorReply("no: " + key); });
  sc().Request(nullptr, "", nullptr, nullptr, false, Rec({{"command", "X"}}));
  sc().Request(nullptr, "", nullptr, nullptr, false, Rec({{"command", "Y"}}));
  // Settles the first two requests and ages the key, so that the next request starts a renewal
  // whose error replies repeat the key as well.
  loop.advance(61 * 60000);
  sc().Request(nullptr, "", nullptr, nullptr, false, Rec({{"command", "Y"}}));
  loop.advance(20000);
  // Without any lines the loop below would pass while checking nothing.
  ASSERT_FALSE(log.empty());
  const std::string password = UD::EncryptPassword("secret");
  for (const std::string& line : log) {
    EXPECT_EQ(line.find(key), std::string::npos) << line;
    EXPECT_EQ(line.find(password), std::string::npos) << line;
  }
}

// The masking is the log's own: a line written by any part of the game, not only by SC, keeps
// the session key and the derived password out, also a key that has since been replaced.
TEST_F(TransferTest, EveryLogLineKeepsTheSessionKeyAndPasswordOut) {
  const std::string first = "SESSION-51c0de";
  // The second login replaces this key, which must stay masked all the same.
  LogIn(first);
  const std::string second = "SESSION-9ab2e7";
  LogIn(second);
  const std::string password = UD::EncryptPassword("secret");
  LogCapture capture(plat::LogLevel::Debug);
  plat::LogWarning("game", "sent " + first + " then " + second + " with " + password);
  // Puts the key where the name of the logging part goes, as the masking has to cover the whole
  // line and not just the message.
  plat::LogDebug(second, password);
  const std::vector<std::string> lines = capture.lines();
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) {
    for (const std::string& secret : {first, second, password})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
  // Each hidden text becomes four asterisks and the words around it stay readable.
  EXPECT_NE(lines[0].find("sent **** then **** with ****"), std::string::npos) << lines[0];
}

}  // namespace
