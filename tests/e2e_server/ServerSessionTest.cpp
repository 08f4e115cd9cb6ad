// Accounts, sessions and broken exchanges: the server client and user session against the real
// game server (ServerClientFixture.h).
#include <gtest/gtest.h>

#include <random>

#include "KH.h"
#include "ServerClientFixture.h"
#include "sys/RecordingScreenHost.h"

namespace {

using plat::Value;
using servertest::Rec;

// Drives the service client and the user session against a server that each test starts first,
// then reads the result from three sides: the reply, the state kept in KE::UDH, and the lines the
// server prints. Accounts are created through the server before a test logs in with them. Waiting
// is done on the loop's clock, which tests advance by hand, while RunUntil lets a real exchange
// finish.
class ServerSessionTest : public servertest::ServerClientFixture {};

TEST_F(ServerSessionTest, CreateAccountThenLogInAndRefuseAWrongPassword) {
  StartServer();
  // The two refusals need this account to exist. The second call repeats only the email and the
  // third only the screen name, so each refusal has a single cause.
  EXPECT_EQ(CreateAccount("ann@example.org", "Ann", "first pass"), "done");
  EXPECT_EQ(CreateAccount("ann@example.org", "Other", "x"), "emailexists");
  EXPECT_EQ(CreateAccount("bob@example.org", "Ann", "x"), "screennameexists");

  // The wrong password is tried twice: sent raw to see the server's own answer, then through LogIn
  // to see the status the session ends in.
  EXPECT_EQ(SendForText(Rec({{"command", "Account.Login"},
                             {"email", "ann@example.org"},
                             {"password", UD::EncryptPassword("wrong pass")}})),
            "noauth");
  EXPECT_EQ(LogIn("ann@example.org", "wrong pass"), "NotLogged");
  // "0" stands for no session key, so a refused login must leave it in place.
  EXPECT_EQ(KE::UDH->GetSessionKey(), "0");

  EXPECT_EQ(LogIn("ann@example.org", "first pass"), "LoggedIn");
  EXPECT_NE(KE::UDH->GetSessionKey(), "0");
  EXPECT_EQ(KE::UDH->GetScreenName().textOr(""), "Ann");
  EXPECT_EQ(KE::UDH->GetEmail().textOr(""), "ann@example.org");
  EXPECT_FALSE(KE::UDH->GetAccountId().isNone());
  ASSERT_FALSE(log.empty());
  // rfind with position 0 can match only at the start, so a result of 0 means the line begins with
  // this prefix.
  EXPECT_EQ(log.back().rfind("Req : ", 0), 0u) << log.back();
}

TEST_F(ServerSessionTest, SessionIsRenewedOnceTheClockPasses61Minutes) {
  StartServer();
  ASSERT_EQ(CreateAccount("cy@example.org", "Cyril", "pw"), "done");
  ASSERT_EQ(LogIn("cy@example.org", "pw"), "LoggedIn");
  std::string first = KE::UDH->GetSessionKey();

  // 61 * 60000 is 3,660,000 ms of loop time, so nothing really waits an hour.
  loop.advance(61 * 60000);
  // Both callbacks hold a share of the outcome, so it lives as long as either of them does.
  auto out = std::make_shared<Outcome>();
  KE::SVC->Request(nullptr, "", [out](const Value& d, const Value&) { out->settled = true, out->data = d; },
                   [out](const std::string& e, const Value&) { out->settled = true, out->error = e; },
                   false, Rec({{"command", "Game.SendLog"}, {"logdata", "App Launch"}}));
  // Checked before the loop runs again: the request itself must have started the renewal.
  EXPECT_TRUE(KE::SVC->IsReloading());
  RunUntil([] { return !KE::SVC->IsReloading(); });
  std::string renewed = KE::UDH->GetSessionKey();
  EXPECT_NE(renewed, "0");
  EXPECT_NE(renewed, first);
  EXPECT_FALSE(out->settled);  // still waiting for its 1000 ms check
  loop.advance(1000);
  RunUntil([out] { return out->settled; });
  EXPECT_EQ(out->error, "");
  EXPECT_EQ(KE::UDH->GetLoginStatus(), "LoggedIn");
  // Neither the old key nor the renewed one may appear in any logged line.
  for (const std::string& line : log) {
    EXPECT_EQ(line.find(first), std::string::npos) << line;
    EXPECT_EQ(line.find(renewed), std::string::npos) << line;
  }
}

TEST_F(ServerSessionTest, PasswordIsResetWithTheCodeFromTheServersMail) {
  StartServer();
  ASSERT_EQ(CreateAccount("di@example.org", "Diana", "old pass"), "done");
  EXPECT_EQ(SendForText(Rec({{"command", "Account.RetrievePassword"}, {"email", "nobody@example.org"}})),
            "doesnotexist");
  EXPECT_EQ(SendForText(Rec({{"command", "Account.RetrievePassword"}, {"email", "di@example.org"}})),
            "done");
  std::string mail = server->waitForLine(std::regex("reset code"));
  std::smatch m;
  // The group takes the letters and digits between ">: " and the next space. The match points into
  // `mail`, which therefore has to stay a named string.
  ASSERT_TRUE(std::regex_search(mail, m, std::regex(">: ([A-Za-z0-9]+) "))) << mail;
  std::string code = m[1];

  auto reset = [&](const std::string& withCode) {
    return SendForText(Rec({{"command", "Account.ResetPassword"},
                            {"username", "di@example.org"},
                            {"resetcode", withCode},
                            {"newpassword", UD::EncryptPassword("new pass")}}));
  };
  // The wrong code goes first, which also shows that a failed try does not use up the real one.
  EXPECT_EQ(reset("WRONG1"), "wrongcode");
  EXPECT_NE(reset(code), "wrongcode");
  EXPECT_EQ(reset(code), "wrongcode");  // a code serves once
  EXPECT_EQ(LogIn("di@example.org", "old pass"), "NotLogged");
  EXPECT_EQ(LogIn("di@example.org", "new pass"), "LoggedIn");
}

TEST_F(ServerSessionTest, BrokenExchangesReachTheUserWithTheirTexts) {
  StartServer();
  RecordingScreenHost host;
  // With a host given, the same text must arrive twice: in the outcome and as an acknowledge on
  // the screen.
  Outcome garbage = Send(Rec({{"command", "Test.Garbage"}}), &host);
  EXPECT_EQ(garbage.error, "Error : Response is not corretly formated");
  EXPECT_EQ(host.calls.back(), "DisplayAcknowledge Error : Response is not corretly formated");

  Outcome unknown = Send(Rec({{"command", "No.Such"}}));
  // The wording is left open; it only has to differ from the text for a lost connection, since the
  // server did answer.
  EXPECT_FALSE(unknown.error.empty());
  EXPECT_NE(unknown.error, "Connection Failed");

  // Comes last because the exchanges above need a running server.
  server->kill();
  Outcome down = Send(Rec({{"command", "Game.SendLog"}, {"logdata", "x"}}), &host);
  EXPECT_EQ(down.error, "Connection Failed");
  EXPECT_EQ(host.calls.back(), "DisplayAcknowledge Connection Failed");
}

// A record of about `size` encoded bytes: random bytes do not compress, so the body that goes out
// really is that large (a saved race with its recording).
Value LogWithRecording(size_t size, const std::string& line) {
  // Seeding with the size gives the same bytes on every run.
  std::mt19937 random(static_cast<unsigned>(size));
  std::vector<uint8_t> noise(size);
  for (auto& b : noise) b = static_cast<uint8_t>(random());
  return Rec({{"command", "Game.SendLog"},
              {"logdata", line},
              {"recording", Value(plat::Bytes::Make(std::move(noise)))}});
}

// Bodies on both sides of the 8 KiB that servers allow a form body, up to a long recording.
TEST_F(ServerSessionTest, LargeRequestsArriveWhole) {
  StartServer();
  const size_t sizes[] = {7 * 1024, 9 * 1024, 100 * 1024, 900 * 1024};
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    // The size makes the line unique to its pass, so the wait below cannot be met by an earlier
    // pass's line.
    const std::string line = "saved race of " + std::to_string(size) + " bytes";
    Value request = LogWithRecording(size, line);
    Outcome o = Send(request);
    EXPECT_EQ(o.error, "");
    EXPECT_TRUE(o.data.isNull()) << "not the server's ok reply";
    // The record as it went out (the handler wrote the session key into it).
    size_t sent = KH::EncodeData(request)->size();
    // The lower bound shows the noise did not shrink, the upper one limits the overhead: for 7168
    // bytes at most 7168 + 71 + 100 = 7339.
    EXPECT_GE(sent, size);
    EXPECT_LE(sent, size + size / 100 + 100);
    // The server decoded the whole record: its command ran on it.
    if (o.error.empty()) {
      EXPECT_NE(server->waitForLine(std::regex("client log \\(no session\\): " + line + "$")),
                "");
    }
  }
}

TEST_F(ServerSessionTest, SlowReplyHitsTheTimeOut) {
  // The reply is held far longer than the 10000 ms stall limit, so the limit is what ends the
  // request.
  StartServer({"--reply-delay-ms", "60000"});
  KE::SVC->SetStallTimeoutMs(10000);
  auto out = std::make_shared<Outcome>();
  KE::SVC->Request(nullptr, "", [out](const Value&, const Value&) { out->settled = true; },
                   [out](const std::string& e, const Value&) { out->settled = true, out->error = e; },
                   false, Rec({{"command", "Game.SendLog"}, {"logdata", "x"}}));
  // The request goes out now; from then on nothing moves while the server holds its reply.
  RunUntilQuiet();
  // 9999 ms must not end the request and the next one must, which pins the limit to exactly 10000.
  loop.advance(9999);
  EXPECT_FALSE(out->settled);
  loop.advance(1);
  ASSERT_TRUE(out->settled);
  // A reply would also have settled the outcome, but with an empty error, so the text tells the
  // two apart.
  EXPECT_EQ(out->error, "Connection Failed");
}

}  // namespace
