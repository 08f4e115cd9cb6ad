/*
 * Runs the session client against a fake HTTP layer on a clock the tests move by hand, to pin down
 * when a session key expires and how it is renewed. Most tests log in, let the key grow 61 minutes
 * old and make a request; that request starts an Account.ReloadSession exchange and waits for its
 * outcome. The list http.exchanges() is the shared record of what went out and in which order.
 * After LogIn, index 0 is the login and index 1 the first renewal, so an answer has to be
 * registered before the request that triggers it.
 */
#include "SessionFixture.h"

namespace {

using plat::Value;

// In milliseconds, the unit of loop.now() and loop.advance().
constexpr double kMinute = 60000;

// Age is counted in whole minutes: 3,659,999 ms is still 60 and keeps the key, 3,660,000 ms is 61
// and drops it.
TEST_F(SessionTest, KeyCountsAsExpiredFrom61WholeMinutes) {
  struct AgeCase {
    double ageMs;
    bool renews;
  };
  const AgeCase cases[] = {
      {60 * kMinute, false},
      {60 * kMinute + 59999, false},  // still 60 whole minutes
      {61 * kMinute, true},
      {300 * kMinute, true},
  };
  for (const AgeCase& c : cases) {
    SCOPED_TRACE(c.ageMs);
    ud().SetNewSessionKey("K1");
    double setAt = loop.now();
    // Subtracts the time already passed since the key was set, so the key is exactly ageMs old
    // when it is tested.
    loop.advance(c.ageMs - (loop.now() - setAt));
    EXPECT_EQ(ud().NeedsSessionReload(), c.renews);
    // Finding the key expired also resets it to "0". The answer true therefore comes once per key,
    // and a caller that ignores it gets false from then on.
    EXPECT_EQ(ud().GetSessionKey(), c.renews ? "0" : "K1");
    EXPECT_FALSE(ud().NeedsSessionReload());  // a second test changes nothing
  }
}

TEST_F(SessionTest, RenewalGoesFirstWithKeyZeroThenTheRequestWithTheNewKey) {
  LogIn("K1");
  AnswerWith("Account.ReloadSession", [] { return OkReply("K2"); });
  loop.advance(61 * kMinute);
  double asked = loop.now();
  sc().Request(nullptr, "", nullptr, nullptr, false, Rec({{"command", "Game.GetRaceSeasons"}}));
  ASSERT_EQ(http.exchanges().size(), 2u);
  Value renewal = Sent(1);
  EXPECT_EQ(renewal.get("command").textOr(""), "Account.ReloadSession");
  // The old key is already gone here, so the renewal identifies the user by email and derived
  // password instead.
  EXPECT_EQ(renewal.get("sessionkey").textOr(""), "0");
  EXPECT_EQ(renewal.get("email").textOr(""), "ann@example.org");
  EXPECT_EQ(renewal.get("password").textOr(""), UD::EncryptPassword("secret"));

  loop.advance(999);  // renewal answered at once; the request waits for its 1000 ms check
  EXPECT_EQ(http.exchanges().size(), 2u);
  EXPECT_EQ(ud().GetSessionKey(), "K2");
  loop.advance(1);
  ASSERT_EQ(http.exchanges().size(), 3u);
  EXPECT_EQ(SentCommand(2), "Game.GetRaceSeasons");
  EXPECT_EQ(SentKey(2), "K2");
  // K2 was there long before this moment, so the start time shows that the periodic check releases
  // the request, not the renewal's reply.
  EXPECT_EQ(http.exchanges()[2].startedAt, asked + 1000);
  EXPECT_EQ(ud().GetLoginStatus(), "LoggedIn");
}

// Without a user there is nothing to renew with, so even after 500 minutes the request leaves at
// once with key "0".
TEST_F(SessionTest, NobodyLoggedInNeverRenews) {
  loop.advance(500 * kMinute);
  sc().Request(nullptr, "", nullptr, nullptr, false, Rec({{"command", "X"}}));
  ASSERT_EQ(http.exchanges().size(), 1u);
  EXPECT_EQ(SentKey(0), "0");
  EXPECT_FALSE(sc().IsReloading());
}

// One renewal serves every waiting request: the second joins at 3000 ms and starts none of its
// own. Attempts start at 0, 2000, 4000, 6000 and 8000 ms, and after the fifth both requests fail
// in the order they were made.
TEST_F(SessionTest, FailingRenewalIsRetriedEvery2sThenFailsTheWaitingRequests) {
  LogIn("K1");
  AnswerWith("Account.ReloadSession", [] { return plat::FakeHttp::Failure(); });
  loop.advance(61 * kMinute);
  double t0 = loop.now();
  std::vector<std::string> errors;
  sc().Request(&host, "Wait", nullptr,
               [&](const std::string& e, const Value&) { errors.push_back("first " + e); }, false,
               Rec({{"command", "A"}}));
  loop.advance(3000);
  sc().Request(nullptr, "", nullptr,
               [&](const std::string& e, const Value&) { errors.push_back("second " + e); }, false,
               Rec({{"command", "B"}}));
  loop.advance(20000);

  std::vector<double> renewals;
  // Starts at 1 to pass over the login exchange.
  for (size_t i = 1; i < http.exchanges().size(); ++i) {
    EXPECT_EQ(SentCommand(i), "Account.ReloadSession") << "a waiting request went out";
    renewals.push_back(http.exchanges()[i].startedAt - t0);
  }
  EXPECT_EQ(renewals, (std::vector<double>{0, 2000, 4000, 6000, 8000}));
  EXPECT_EQ(errors,
            (std::vector<std::string>{"first Connection Failed", "second Connection Failed"}));
  // These calls come from the first request alone, as the second was given no host.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"DisplayMessage Wait", "RemoveMessage",
                                                  "DisplayAcknowledge Connection Failed"}));
  EXPECT_FALSE(sc().IsReloading());
  EXPECT_EQ(sc().PendingCount(), 0u);
}

// A renewal that gave up leaves the user logged in without a key. Each later request starts a
// renewal of its own, with as many attempts as the first, until one succeeds.
TEST_F(SessionTest, RenewalThatGaveUpStartsAgainWithTheNextRequest) {
  LogIn("K1");
  sc().SetMaxRenewalAttempts(3);
  bool renewalWorks = false;
  // Captures renewalWorks by reference, so setting it later changes the answer without registering
  // a new one.
  answers["Account.ReloadSession"] = {[&] {
    return renewalWorks ? OkReply("K2") : plat::FakeHttp::Failure();
  }};
  loop.advance(61 * kMinute);
  // Counts the renewals among the exchanges from the given index on; each comparison adds 0 or 1.
  auto renewalsSince = [this](size_t from) {
    size_t n = 0;
    for (size_t i = from; i < http.exchanges().size(); ++i)
      n += SentCommand(i) == "Account.ReloadSession";
    return n;
  };
  for (const char* command : {"A", "B", "C"}) {
    SCOPED_TRACE(command);
    size_t from = http.exchanges().size();
    std::string error;
    sc().Request(nullptr, "", nullptr, [&](const std::string& e, const Value&) { error = e; },
                 false, Rec({{"command", command}}));
    EXPECT_TRUE(sc().IsReloading());
    loop.advance(30000);
    EXPECT_EQ(renewalsSince(from), 3u);
    // Three exchanges in total, all of them renewals, leaves no room for the request itself.
    EXPECT_EQ(http.exchanges().size() - from, 3u) << "the request went out without a key";
    EXPECT_EQ(error, "Connection Failed");
    EXPECT_FALSE(sc().IsReloading());
    EXPECT_EQ(ud().GetLoginStatus(), "LoggedIn");
  }
  renewalWorks = true;
  size_t from = http.exchanges().size();
  Value data;
  sc().Request(nullptr, "", [&](const Value& d, const Value&) { data = d; }, nullptr, false,
               Rec({{"command", "D"}}));
  loop.advance(1000);
  ASSERT_EQ(http.exchanges().size() - from, 2u);
  EXPECT_EQ(SentCommand(from), "Account.ReloadSession");
  EXPECT_EQ(SentCommand(from + 1), "D");
  EXPECT_EQ(SentKey(from + 1), "K2");
  EXPECT_EQ(data.textOr(""), "done");
  EXPECT_EQ(sc().PendingCount(), 0u);
}

TEST_F(SessionTest, RenewalAnsweredWithoutAKeyIsAFailedAttempt) {
  LogIn("K1");
  // The two answers are used in the order they are registered: the first attempt gets a record
  // where the key text belongs, the retry gets K3.
  AnswerWith("Account.ReloadSession", [] { return OkReply(Rec({{"oops", 1}})); });
  AnswerWith("Account.ReloadSession", [] { return OkReply("K3"); });
  loop.advance(61 * kMinute);
  sc().Request(nullptr, "", nullptr, nullptr, false, Rec({{"command", "X"}}));
  loop.advance(2000);  // retry answered with a key
  EXPECT_EQ(ud().GetSessionKey(), "K3");
  // The waiting request still needs its next 1000 ms check after the key has arrived.
  loop.advance(1000);
  EXPECT_EQ(SentKey(http.exchanges().size() - 1), "K3");
}

TEST_F(SessionTest, LogoutWhileTheRenewalIsAnsweredKeepsTheUserLoggedOut) {
  LogIn("K1");
  // Keeps the renewal unanswered, so that the logout falls between its sending and its reply.
  Hold("Account.ReloadSession");
  loop.advance(61 * kMinute);
  sc().Request(nullptr, "", nullptr, nullptr, false, Rec({{"command", "X"}}));
  ASSERT_EQ(http.exchanges().size(), 2u);
  ud().Logout();
  // The late K2 has to be dropped; storing it would give a key to a user who has logged out.
  http.respond(http.exchanges()[1].id, OkReply("K2"));
  loop.advance(1000);
  EXPECT_EQ(ud().GetSessionKey(), "0");
  EXPECT_EQ(ud().GetLoginStatus(), "NotLogged");
  EXPECT_FALSE(sc().IsReloading());
  ASSERT_EQ(http.exchanges().size(), 3u);
  // The waiting request is not lost with the logout: it goes out as one from nobody, with key "0".
  EXPECT_EQ(SentKey(2), "0");
}

TEST_F(SessionTest, LogoutBeforeARenewalRetryEndsTheRenewal) {
  LogIn("K1");
  AnswerWith("Account.ReloadSession", [] { return ErrorReply("busy"); });
  loop.advance(61 * kMinute);
  sc().Request(nullptr, "", nullptr, nullptr, false, Rec({{"command", "X"}}));
  // The first attempt has failed by now and the retry is due at 2000 ms, so a logout at 500 ms
  // lands between the two.
  loop.advance(500);
  ud().Logout();
  // Ends 3500 ms after the request, well past the time of the retry that must not happen.
  loop.advance(3000);
  size_t renewals = 0;
  for (size_t i = 0; i < http.exchanges().size(); ++i)
    renewals += SentCommand(i) == "Account.ReloadSession";
  EXPECT_EQ(renewals, 1u);
  EXPECT_FALSE(sc().IsReloading());
  EXPECT_EQ(SentCommand(http.exchanges().size() - 1), "X");
  EXPECT_EQ(SentKey(http.exchanges().size() - 1), "0");
}

}  // namespace
