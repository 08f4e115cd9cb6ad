/*
 * Drives account creation, login, session renewal and password reset through requests to an
 * in-process server. Tests on the Accounts fixture start with one account, Ann's, and add others
 * as they need them. A refusal takes one of two forms: an ok reply holding a word such as "noauth"
 * or "wrongcode", or an error reply, and the tests tell the two apart. Expiry is tested by moving
 * the clock forward, and reset codes are read back from the captured log lines.
 */
#include <filesystem>
#include <set>
#include <thread>

#include "ServerFixture.h"

using plat::Value;

namespace {

// In milliseconds, the unit in which the tests advance the clock.
constexpr int64_t Minute = 60 * 1000;

// The length has to be checked too: an empty text holds no character outside the alphabet and
// would otherwise pass.
bool AllOf(const std::string& text, size_t length, const char* alphabet) {
  return text.size() == length && text.find_first_not_of(alphabet) == std::string::npos;
}

class Accounts : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on Ann's
    // account being there.
    ASSERT_EQ(create("ann@example.org", "Ann", "1234567"), "done");
  }
  // The reset code from the log line that stands in for the mail.
  std::string lastResetCode() const {
    // Searches from the newest line back, so the latest code wins when several have been issued.
    for (auto it = logLines.rbegin(); it != logLines.rend(); ++it) {
      if (it->find("reset code for account ") == std::string::npos) continue;
      size_t start = it->find(">: ");
      if (start == std::string::npos) return "";
      // Skips the three characters of the marker, then takes everything up to the next blank: ">:
      // AB12 x" gives "AB12". With no blank after the code, substr stops at the end of the line.
      start += 3;
      return it->substr(start, it->find(' ', start) - start);
    }
    return "";
  }
  // The code comes from the latest matching log line, whichever account that line is for, so it is
  // read straight after the request.
  std::string retrieveCode(const std::string& email) {
    EXPECT_EQ(ok(Request("Account.RetrievePassword", {{"email", email}})).textOr(""), "done");
    return lastResetCode();
  }
  // Sends no session key, so the server sees a reset from a client that is not signed in.
  Value reset(const std::string& username, const std::string& code, const std::string& password) {
    return ok(Request("Account.ResetPassword",
                      {{"username", username}, {"resetcode", code}, {"newpassword", password}}));
  }
};

}  // namespace

TEST_F(Accounts, CreateAccountAnswers) {
  struct Case {
    const char* name;
    std::string email, screenName, expected;
  };
  // The rows run in order against one database, and each "done" leaves an account behind. The
  // refused "taken e-mail" row asks for the name Bob, which the "new account" row can then still
  // take.
  const std::vector<Case> cases = {
      {"taken screen name, other case", "bob@example.org", "ANN", "screennameexists"},
      {"taken e-mail, other case", "ANN@example.org", "Bob", "emailexists"},
      {"both taken: the screen name is reported", "ann@example.org", "Ann", "screennameexists"},
      {"new account", "bob@example.org", "Bob", "done"},
      {"shortest allowed", "c@de", "Cee", "done"},
      {"longest screen name", "long@example.org", "FifteenCharsAbc", "done"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(create(c.email, c.screenName, "7654321"), c.expected) << c.name;
}

TEST_F(Accounts, CreateAccountRefusesBadValues) {
  struct Case {
    const char* name;
    Value email, screenName, password;
  };
  // Each length lies one step outside what is allowed: names of 2 and 16 characters against 3 to
  // 15, and an e-mail of 39 + 12 = 51 characters. All other values in a row are valid, so only the
  // named one can cause the refusal.
  const std::vector<Case> cases = {
      {"screen name of two", "x@example.org", "Xy", "1"},
      {"screen name of sixteen", "x@example.org", "SixteenCharsAbcd", "1"},
      {"e-mail of three", "x@e", "Xavier", "1"},
      {"e-mail of fifty-one", std::string(39, 'x') + "@example.org", "Xavier", "1"},
      {"empty password", "x@example.org", "Xavier", ""},
      {"password not a text", "x@example.org", "Xavier", 1234567},
      {"screen name missing", "x@example.org", Value(), "1"},
  };
  for (const auto& c : cases) {
    Value r = Request("Account.CreateAccount", {{"email", c.email}, {"password", c.password}});
    // An absent value leaves the key out of the request altogether, which is not the same as
    // sending an empty text.
    if (!c.screenName.isAbsent()) r.set("screenname", c.screenName);
    EXPECT_FALSE(error(r).empty()) << c.name;
  }
  // Every row above used this e-mail or this screen name, so success here shows that neither was
  // taken by a refused request.
  EXPECT_EQ(create("x@example.org", "Xavier", "1"), "done")
      << "a refused request left something behind";
}

TEST_F(Accounts, LoginGivesSessionOrNoauth) {
  Value session = login("ANN@example.org", "1234567");
  ASSERT_TRUE(session.isRecord());
  // The address comes back as it was given at creation, not as it was typed at login.
  EXPECT_EQ(session.get("email").textOr(""), "ann@example.org");
  EXPECT_EQ(session.get("screenname").textOr(""), "Ann");
  EXPECT_TRUE(session.get("accountid").isText());
  EXPECT_TRUE(AllOf(session.get("sessionkey").textOr(""), 64, "0123456789abcdef"));
  EXPECT_NE(login("ann@example.org", "1234567").get("sessionkey").textOr(""),
            session.get("sessionkey").textOr(""));

  // A wrong password and an unknown address get the same answer, so the reply does not tell which
  // addresses have accounts.
  EXPECT_EQ(login("ann@example.org", "1234568").textOr(""), "noauth");
  EXPECT_EQ(login("nobody@example.org", "1234567").textOr(""), "noauth");
  EXPECT_EQ(login("ann@example.org", "").textOr(""), "noauth");
  // A missing password is a malformed request and gives an error, unlike the empty password above.
  EXPECT_FALSE(error(Request("Account.Login", {{"email", "ann@example.org"}})).empty());
}

TEST_F(Accounts, ReloadSessionGivesANewLiveKey) {
  // "0" is no live key, so the e-mail and password alone must be enough to get a new one.
  Value key =
      ok(Request("Account.ReloadSession",
                 {{"email", "ann@example.org"}, {"password", "1234567"}, {"sessionkey", "0"}}));
  ASSERT_TRUE(key.isText());
  EXPECT_EQ(key.text().size(), 64u);
  EXPECT_TRUE(server->sessionAccount(key).has_value());
  // A refusal must be an error: an "ok" text would become the client's session key.
  EXPECT_FALSE(
      error(Request("Account.ReloadSession", {{"email", "ann@example.org"}, {"password", "1"}}))
          .empty());
}

TEST_F(Accounts, SessionsExpireAndGateCommands) {
  // The handler reads accountId() without a check. It depends on Access::Session turning away
  // calls without a live session before the handler runs.
  server->commands().add("Test.Whoami", gameserver::CommandTable::Access::Session,
                         [](gameserver::CommandCall& call) {
                           return gameserver::CommandReply::Ok(std::to_string(*call.accountId()));
                         });
  Value session = login("ann@example.org", "1234567");
  std::string key = session.get("sessionkey").text();
  auto whoami = [&](const std::string& k) {
    return reply(Request("Test.Whoami", {{"sessionkey", k}}));
  };

  EXPECT_EQ(whoami(key).get("data").textOr(""), session.get("accountid").text());
  for (const char* bad : {"0", "", "deadbeef", "x"}) {
    EXPECT_EQ(whoami(bad).get("stat").textOr(""), "error") << bad;
  }
  EXPECT_EQ(reply(Request("Test.Whoami")).get("stat").textOr(""), "error");

  // The session must live at 74 minutes and be gone at 76. The call at 74 also shows that using a
  // session does not extend it.
  clock += 74 * Minute;
  EXPECT_EQ(whoami(key).get("stat").textOr(""), "ok") << "the client renews only after 60 minutes";
  clock += 2 * Minute;
  Value expired = whoami(key);
  EXPECT_EQ(expired.get("stat").textOr(""), "error");
  EXPECT_NE(expired.get("error").textOr("").find("Session"), std::string::npos);
}

TEST_F(Accounts, RetrievePasswordAnswers) {
  EXPECT_EQ(ok(Request("Account.RetrievePassword", {{"email", ""}})).textOr(""), "noemail");
  EXPECT_EQ(ok(Request("Account.RetrievePassword", {{"email", "  "}})).textOr(""), "noemail");
  EXPECT_EQ(ok(Request("Account.RetrievePassword")).textOr(""), "noemail");
  EXPECT_EQ(ok(Request("Account.RetrievePassword", {{"email", "zed@example.org"}})).textOr(""),
            "doesnotexist");
  std::string code = retrieveCode("Ann@Example.org");
  EXPECT_TRUE(AllOf(code, 10, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) << code;
}

TEST_F(Accounts, ResetCodeIsSingleUseBoundAndExpiring) {
  ASSERT_EQ(create("bob@example.org", "Bob", "2222222"), "done");
  std::string code = retrieveCode("ann@example.org");
  ASSERT_FALSE(code.empty());

  // None of these three refusals may spend the code, because it is redeemed successfully below.
  EXPECT_EQ(reset("ann@example.org", "WRONGCODE1", "999999").textOr(""), "wrongcode");
  EXPECT_EQ(reset("bob@example.org", code, "999999").textOr(""), "wrongcode")
      << "code of another account";
  EXPECT_EQ(reset("nobody@example.org", code, "999999").textOr(""), "wrongcode");

  // Typed in lower case, as the form allows.
  std::string lower = code;
  // The cast matters because tolower is undefined for negative char values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(reset("ann@example.org", lower, "999999").textOr(""), "done");
  EXPECT_EQ(login("ann@example.org", "1234567").textOr(""), "noauth");
  EXPECT_TRUE(login("ann@example.org", "999999").isRecord());
  // Tried in its original upper case, so the refusal comes from the code being spent and not from
  // its spelling.
  EXPECT_EQ(reset("ann@example.org", code, "555555").textOr(""), "wrongcode") << "used twice";

  std::string first = retrieveCode("ann@example.org");
  // Asking again makes the earlier code worthless, even though it was never used.
  std::string second = retrieveCode("ann@example.org");
  EXPECT_EQ(reset("ann@example.org", first, "555555").textOr(""), "wrongcode") << "replaced code";
  clock += 31 * Minute;
  EXPECT_EQ(reset("ann@example.org", second, "555555").textOr(""), "wrongcode") << "expired code";

  // The screen name names the account as well.
  std::string byName = retrieveCode("bob@example.org");
  EXPECT_EQ(reset("BOB", byName, "333333").textOr(""), "done");
  EXPECT_TRUE(login("bob@example.org", "333333").isRecord());

  // A screen name that is another account's e-mail still reaches its own account's code.
  ASSERT_EQ(create("cy@ex.org", "Cyd", "4444444"), "done");
  ASSERT_EQ(create("dan@example.org", "cy@ex.org", "5555555"), "done");
  std::string dans = retrieveCode("dan@example.org");
  // The username fits both Cyd's e-mail and Dan's screen name. The code decides between them: it
  // was issued to Dan, so Dan's password changes.
  EXPECT_EQ(reset("cy@ex.org", dans, "666666").textOr(""), "done");
  EXPECT_TRUE(login("dan@example.org", "666666").isRecord());
  EXPECT_TRUE(login("cy@ex.org", "4444444").isRecord()) << "the other account is untouched";
}

TEST_F(Accounts, ResetEndsTheAccountsOtherSessions) {
  ASSERT_EQ(create("bob@example.org", "Bob", "2222222"), "done");
  auto key = [&](const char* email, const char* password) {
    return login(email, password).get("sessionkey").textOr("");
  };
  const std::string phone = key("ann@example.org", "1234567");
  const std::string tablet = key("ann@example.org", "1234567");
  const std::string here = key("ann@example.org", "1234567");
  const std::string bobs = key("bob@example.org", "2222222");
  // Asks the server directly, so checking a key sends no request.
  auto live = [&](const std::string& k) { return server->sessionAccount(Value(k)).has_value(); };

  std::string code = retrieveCode("ann@example.org");
  // Written out because reset() has no session key to pass, and that key is what spares the
  // session it belongs to.
  EXPECT_EQ(ok(Request("Account.ResetPassword", {{"username", "ann@example.org"},
                                                 {"resetcode", code},
                                                 {"newpassword", "999999"},
                                                 {"sessionkey", here}}))
                .textOr(""),
            "done");
  EXPECT_FALSE(live(phone));
  EXPECT_FALSE(live(tablet));
  EXPECT_TRUE(live(here)) << "the session the reset came with";
  EXPECT_TRUE(live(bobs)) << "another account's session";

  // A reset from a signed-out client ends every session of the account.
  EXPECT_EQ(reset("ann@example.org", retrieveCode("ann@example.org"), "888888").textOr(""), "done");
  // This session survived the first reset, so only the second one can have ended it.
  EXPECT_FALSE(live(here));
  EXPECT_TRUE(live(key("ann@example.org", "888888")));
}

// Logins hash outside the server's lock; many at once must each still get a session of their own.
TEST_F(Accounts, ConcurrentLoginsEachGetASession) {
  constexpr int Count = 16;
  // Sized before the threads start: each thread writes only its own element and the vector never
  // reallocates, so no lock is needed.
  std::vector<std::string> keys(Count);
  std::vector<std::thread> clients;
  for (int i = 0; i < Count; ++i) {
    clients.emplace_back([&, i] {
      // Each thread encodes its request and calls the gateway itself instead of going through the
      // fixture's login helper.
      std::string body = server->handleGateway(
          RecordCodec::Encode(Request("Account.Login",
                                      {{"email", "ann@example.org"}, {"password", "1234567"}}))
              ->view());
      keys[i] = RecordCodec::Decode(plat::Bytes(reinterpret_cast<const uint8_t*>(body.data()),
                                                body.size()))
                    .get("data")
                    .get("sessionkey")
                    .textOr("");
    });
  }
  for (auto& c : clients) c.join();
  std::set<std::string> distinct(keys.begin(), keys.end());
  // Two failed logins would both leave an empty text and shrink the set. A single failure would
  // not, but the session check below catches it.
  EXPECT_EQ(distinct.size(), static_cast<size_t>(Count));
  for (const auto& k : keys) EXPECT_TRUE(server->sessionAccount(Value(k)).has_value()) << k;
}

TEST_F(Accounts, LogNeverHoldsPasswordsOrSessionKeys) {
  const std::string password = "80412599313";
  ASSERT_EQ(create("dee@example.org", "Dee", password), "done");
  std::vector<std::string> secrets = {password, "1234567"};
  secrets.push_back(login("dee@example.org", password).get("sessionkey").text());
  secrets.push_back(
      ok(Request("Account.ReloadSession", {{"email", "dee@example.org"}, {"password", password}}))
          .text());
  // The wrong password contains the real one, so a log line quoting the failed attempt would be
  // found as well.
  login("dee@example.org", "wrong-80412599313");
  // The reset code is left out of the secrets, since the log is where the tests read it from.
  std::string code = retrieveCode("dee@example.org");
  reset("dee@example.org", code, "777777");
  secrets.push_back("777777");
  // With no log lines the loops below would pass without checking anything.
  ASSERT_FALSE(logLines.empty());
  for (const auto& line : logLines) {
    for (const auto& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
}

// Uses ServerFixture directly because the test chooses the database file and starts the server on
// it twice.
TEST_F(ServerFixture, AccountsAndSessionsSurviveARestart) {
  char pattern[] = "/tmp/server-test-XXXXXX";
  // mkdtemp writes the real folder name over the X characters, so pattern must be a writable array
  // and names the folder from here on.
  ASSERT_TRUE(::mkdtemp(pattern));
  const std::string path = std::string(pattern) + "/server.sqlite";
  start(path);
  ASSERT_EQ(create("eve@example.org", "Eve", "1234567"), "done");
  std::string key = login("eve@example.org", "1234567").get("sessionkey").text();
  start(path);
  EXPECT_TRUE(login("eve@example.org", "1234567").isRecord());
  // The key was issued before the restart, so sessions have to be kept in the database and not
  // just in memory.
  EXPECT_TRUE(server->sessionAccount(Value(key)).has_value());
  // The server goes first, so that it no longer uses the database when the folder is deleted.
  server.reset();
  std::filesystem::remove_all(pattern);
}
