/*
 * Checks how UD moves between its login states, which events it sends on the way and what it still
 * holds afterwards. The fixture's listeners write the events into one list; a test drives UD,
 * advances the virtual loop where a reply is due, and compares the whole list, so a surplus,
 * missing or misplaced event fails too.
 */
#include "SessionFixture.h"

namespace {

using plat::Value;

class UdTest : public SessionTest {
 protected:
  UdTest() {
    for (const char* name : {"OnLoginStatus", "OnLogin", "OnLoginFail", "OnLogout", "OnGlobalEvent"}) {
      ud().Events().addListener(name, [this](plat::Event& e) {
        // The status is read during delivery, so the entry shows what a listener sees at that
        // moment, such as "OnLoginStatus:LoggingIn". Other events are stored by their bare type.
        events.push_back(e.type() + (e.type() == "OnLoginStatus" ? ":" + ud().GetLoginStatus() : ""));
      });
    }
  }
  std::vector<std::string> events;
};

TEST_F(UdTest, LoginSendsTheDerivedPasswordAndTakesTheSession) {
  LogIn("K1");
  ASSERT_EQ(http.exchanges().size(), 1u);
  Value sent = Sent(0);
  EXPECT_EQ(sent.get("command").textOr(""), "Account.Login");
  EXPECT_EQ(sent.get("email").textOr(""), "ann@example.org");
  EXPECT_EQ(sent.get("password").textOr(""), UD::EncryptPassword("secret"));
  // Without a session the key is the text "0", and the login request carries it.
  EXPECT_EQ(sent.get("sessionkey").textOr(""), "0");
  // The status has already changed to LoggedIn when OnLogin arrives.
  EXPECT_EQ(events, (std::vector<std::string>{"OnLoginStatus:LoggingIn", "OnLoginStatus:LoggedIn",
                                              "OnLogin"}));
  EXPECT_EQ(ud().GetSessionKey(), "K1");
  EXPECT_EQ(ud().GetEmail().textOr(""), "ann@example.org");
  EXPECT_EQ(ud().GetScreenName().textOr(""), "Ann");
  EXPECT_EQ(ud().GetAccountId().textOr(""), "42");
  EXPECT_EQ(ud().GetLoginData().get("Password").textOr(""), UD::EncryptPassword("secret"));
  // LogIn advances the virtual clock by a reply delay of 0, so the login happens at time 0.
  EXPECT_EQ(ud().GetLoginTime(), 0);
}

TEST_F(UdTest, RefusedMalformedOrFailedLoginsAllEndNotLogged) {
  struct Case {
    const char* name;
    std::function<plat::HttpResponse()> reply;
  };
  const Case cases[] = {
      {"noauth", [] { return OkReply("noauth"); }},
      {"error reply", [] { return ErrorReply("Server busy"); }},
      {"no connection", [] { return plat::FakeHttp::Failure(); }},
      {"text other than noauth", [] { return OkReply("welcome"); }},
      {"record without a key", [] { return OkReply(Rec({{"email", "a"}})); }},
      {"key that is a number", [] { return OkReply(Rec({{"sessionkey", 12345}})); }},
      {"empty key", [] { return OkReply(Rec({{"sessionkey", ""}})); }},
      {"list", [] { return OkReply(Value::NewList()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    // Replaces the previous case's reply. The cases share one UD, so each also shows that a new
    // login can start after a failed one.
    answers["Account.Login"] = {c.reply};
    ud().Login("bob@example.org", "123");
    loop.advance(0);
    EXPECT_EQ(events, (std::vector<std::string>{"OnLoginStatus:LoggingIn",
                                                "OnLoginStatus:NotLogged", "OnLoginFail"}));
    EXPECT_EQ(ud().GetSessionKey(), "0");
    // The attempt's login data stays after the failure, although no session was taken.
    EXPECT_EQ(ud().GetLoginData().get("Email").textOr(""), "bob@example.org");
  }
}

TEST_F(UdTest, LogoutForgetsTheUserButKeepsTheUserId) {
  ud().ChangeUserId("u1");
  LogIn("K1");
  // Drops the login's events, so that the list below holds the logout's alone.
  events.clear();
  ud().Logout();
  // The loop is not advanced here: Logout delivers both events before it returns, OnLogout first.
  EXPECT_EQ(events, (std::vector<std::string>{"OnLogout", "OnLoginStatus:NotLogged"}));
  EXPECT_EQ(ud().GetSessionKey(), "0");
  EXPECT_TRUE(ud().GetLoginData().isNone());
  EXPECT_TRUE(ud().GetScreenName().isNone());
  EXPECT_TRUE(ud().GetEmail().isNone());
  EXPECT_TRUE(ud().GetAccountId().isNone());
  EXPECT_EQ(ud().GetUserId().textOr(""), "u1");
  EXPECT_TRUE(ud().IsUser());
}

TEST_F(UdTest, SlotsCacheAndGlobalEvents) {
  EXPECT_FALSE(ud().IsUser());
  EXPECT_TRUE(ud().GetAvatar().isNone());
  EXPECT_TRUE(ud().GetAvatarIcon().isNone());
  EXPECT_EQ(ud().ChangeScreenName("Zed"), "Zed");
  EXPECT_EQ(ud().GetScreenName().textOr(""), "Zed");
  ud().AddToCopiedData("rgb", Rec({{"R", 1}}));
  EXPECT_EQ(ud().GetCopiedData("rgb").get("R").numberOr(0), 1);
  // A name that was not stored reads as absent, while the unset avatar above reads as none.
  EXPECT_TRUE(ud().GetCopiedData("other").isAbsent());
  ud().SetGlobalCacheData("c", 5);
  EXPECT_EQ(ud().GetGlobalCacheData("c").numberOr(0), 5);
  ud().DispatchGlobalEvent("Refresh", 9);
  // Listeners get one fixed event type; the global event's own type and data are read from UD, as
  // below.
  EXPECT_EQ(events, std::vector<std::string>{"OnGlobalEvent"});
  EXPECT_EQ(ud().GetGlobalEventType().textOr(""), "Refresh");
  EXPECT_EQ(ud().GetGlobalEventData("Refresh").numberOr(0), 9);
}

TEST_F(UdTest, AutoLoginNeedsBothStoredValues) {
  // Without an interface manager nothing is stored, so nothing happens.
  ud().CheckAutoLogin();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(http.exchanges().empty());
}

}  // namespace
