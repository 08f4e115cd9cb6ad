// Replies the real server never gives, from a scripted gateway: login replies that are not a
// session, reply data the menus do not know, and error replies.
#include <gtest/gtest.h>

#include <string>

#include "AccountsFixture.h"

using acctest::ScriptedAccounts;

namespace {

// Lets a reply be written in place as a brace list, for example Rec({{"sessionkey", "0"}}) for a
// record with that single entry.
plat::Value Rec(std::initializer_list<std::pair<const char*, plat::Value>> entries) {
  plat::Value r = plat::Value::NewRecord();
  for (const auto& [k, v] : entries) r.set(k, v);
  return r;
}

// The HTTP status is 200 here and the failure stands in the body's "stat" entry. That makes it a
// different case from an HTTP 500 or a lost connection, which carry no such record.
plat::HttpResponse ErrorReply(const std::string& text) {
  return plat::FakeHttp::Reply(200, KH::EncodeData(Rec({{"stat", "error"}, {"error", text}})));
}

// Turns the text into a body byte for byte, without KH::EncodeData, so the client receives
// something that was not encoded as data.
plat::BytesRef Text(const std::string& text) {
  return plat::Bytes::Make(std::vector<uint8_t>(text.begin(), text.end()));
}

// Replies are looked up by command name in the answers map, so a test sets its Answer before it
// delivers. A command without an entry stays pending, which one test uses to hold a login back.
class Scripted : public ScriptedAccounts {
 protected:
  // Replaces an earlier answer to the same command, which lets a loop give each case its own
  // reply.
  void Answer(const std::string& command, plat::HttpResponse reply) {
    answers[command] = std::move(reply);
  }
  // Replies are handled when the loop advances, so between a press and this call a test can still
  // see the busy message.
  void Deliver() { loop.advance(1); }
  void TypeLogin() {
    TypeInto(LoginInput("email"), "ivy@example.org");
    TypeInto(LoginInput("pas"), "Ivy2race");
  }
};

// Whatever comes back that is not a session record is a refused login, never a login.
TEST_F(Scripted, ALoginReplyThatIsNotASessionFailsTheLogin) {
  const plat::Value list = plat::Value::NewList();
  // The list contains the very word that a session record uses as a key, so finding the word
  // somewhere in the data must not be enough for a login.
  list.push("sessionkey");
  struct Case {
    const char* what;
    plat::HttpResponse reply;
  } cases[] = {
      {"refused", OkReply("noauth")},
      {"a list", OkReply(list)},
      {"a number", OkReply(7)},
      {"no data", OkReply(plat::Value())},
      {"a record without a key", OkReply(Rec({{"email", "ivy@example.org"}}))},
      {"the key \"0\"", OkReply(Rec({{"sessionkey", "0"}}))},
      {"an empty key", OkReply(Rec({{"sessionkey", ""}}))},
      {"a key that is a number", OkReply(Rec({{"sessionkey", 12345}}))},
      {"not a record at all", plat::FakeHttp::Reply(200, Text("this reply is not a record"))},
      {"an error reply", ErrorReply("Server is closing")},
      {"HTTP 500", plat::FakeHttp::Reply(500, plat::Bytes::Make())},
      {"no connection", plat::FakeHttp::Failure()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Answer("Account.Login", c.reply);
    // Each case gets a new login menu and removes it at the end, so TypeLogin writes into fresh
    // inputs and no state passes from one case to the next.
    PushLoginMenu();
    TypeLogin();
    Press(login->GetLoginForm(), "Login");
    // Checked before delivery, to show that the login was really under way and that the refusal
    // below comes from the reply.
    ASSERT_EQ(Message(), "Loggin In...");
    Deliver();
    EXPECT_EQ(Acknowledged(), "Login Failed.");
    EXPECT_EQ(Message(), "(no message)");
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(KE::UDH->GetLoginStatus(), "NotLogged");
    EXPECT_TRUE(LoginMenuOnStack());
    EXPECT_EQ(LoginInput("email")->GetText(), "ivy@example.org");
    EXPECT_TRUE(StoredRecord().isAbsent()) << "nothing is stored";
    PressOk();
    host->RemoveAllMenus();
  }
}

TEST_F(Scripted, ALateLoginReplyAfterTheMenuIsGoneTouchesNothing) {
  answers.erase("Account.Login");  // held
  PushLoginMenu();
  TypeLogin();
  Press(login->GetLoginForm(), "Login");
  // A weak pointer watches the menu without keeping it alive. Once the host and the fixture have
  // let go, expired() shows that the pending request does not hold the menu either; a strong
  // reference kept by its callback would fail here.
  std::weak_ptr<LoginManager> gone = login;
  host->RemoveAllMenus();
  host->RemoveMessage();
  login.reset();
  EXPECT_TRUE(gone.expired());
  ASSERT_EQ(http.pendingIds().size(), 1u);
  http.respond(http.pendingIds()[0], OkReply(Rec({{"sessionkey", "K1"}})));
  Deliver();
  // The session itself is still accepted although its menu is gone. What does not happen is the
  // rest of a login: nothing is counted, stored or shown.
  EXPECT_EQ(KE::UDH->GetLoginStatus(), "LoggedIn");
  EXPECT_EQ(logins, 0);
  EXPECT_TRUE(StoredRecord().isAbsent());
  EXPECT_EQ(Acknowledged(), "(no acknowledge box)");
}

// Data the menus know no meaning for: the creator shows an empty box, the retrieve form only
// loses its busy text, and the reset counts it as done.
TEST_F(Scripted, UnknownReplyDataOfEachRequest) {
  PushLoginMenu();

  Answer("Account.CreateAccount", OkReply("queued"));
  Press(login->GetLoginForm(), "Create Account");
  Fill(Creator()->GetForm(), {{"sn", "Ivy"}, {"ema", "ivy@example.org"}, {"ap", "Ivy2race"}});
  Press(Creator()->GetForm(), "Create");
  Deliver();
  EXPECT_EQ(Acknowledged(), "");
  PressOk();
  ASSERT_TRUE(Creator());
  // The creator is still open with its text after the box is closed, so it takes a step back to
  // reach the login form for the next request.
  EXPECT_EQ(Creator()->GetForm()->GetInput("sn")->GetText(), "Ivy");
  host->OnMenuBack();

  Answer("Account.RetrievePassword", OkReply(Rec({{"sent", true}})));
  Press(login->GetLoginForm(), "Retrieve credentials");
  Fill(TopForm(), {{"email", "ivy@example.org"}});
  Press(TopForm(), "Retrieve");
  ASSERT_EQ(Message(), "Retrieving...");
  Deliver();
  EXPECT_EQ(Message(), "(no message)");
  EXPECT_EQ(Acknowledged(), "(no acknowledge box)");
  EXPECT_EQ(TopTitle(), "Login");

  // A plain text and a record both count as done. The two rounds are also why two reset requests
  // are expected below.
  for (plat::Value data : {plat::Value("ok"), Rec({{"account", 3}})}) {
    Answer("Account.ResetPassword", OkReply(data));
    Press(login->GetLoginForm(), "Reset password");
    EXPECT_EQ(TopForm()->GetInput("email")->GetText(), "ivy@example.org") << "retrieved last";
    Fill(TopForm(),
         {{"resetcode", "C0DE42"}, {"newpassword", "Fresh123"}, {"cnewpassword", "Fresh123"}});
    Press(TopForm(), "Reset");
    Deliver();
    EXPECT_EQ(Acknowledged(), "Done. You can now log in with your new password.");
    PressOk();
  }
  // The requests are examined as they were sent. The address travels as "username" in a reset but
  // as "email" in a creation, and the passwords leave in the form UD::EncryptPassword gives them,
  // not as typed.
  const std::vector<plat::Value> resets = Sent("Account.ResetPassword");
  ASSERT_EQ(resets.size(), 2u);
  EXPECT_EQ(resets[0].get("username").textOr(""), "ivy@example.org");
  EXPECT_EQ(resets[0].get("resetcode").textOr(""), "C0DE42");
  EXPECT_EQ(resets[0].get("newpassword").textOr(""), UD::EncryptPassword("Fresh123"));
  const std::vector<plat::Value> created = Sent("Account.CreateAccount");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].get("password").textOr(""), UD::EncryptPassword("Ivy2race"));
  EXPECT_EQ(created[0].get("screenname").textOr(""), "Ivy");
  EXPECT_EQ(created[0].get("email").textOr(""), "ivy@example.org");
}

// An error reply shows its text (the server client's box); the menus add nothing and stay.
TEST_F(Scripted, AnErrorReplyShowsItsTextAndNothingMore) {
  PushLoginMenu();
  // Each send function opens its form from the login form and submits it, so the login menu must
  // be on top when it runs. The last field tells what stays open: the creator remains, while the
  // retrieve and reset forms have closed.
  struct Case {
    const char* what;
    const char* command;
    std::function<void()> send;
    const char* topAfter;
  } cases[] = {
      {"create", "Account.CreateAccount",
       [&] {
         Press(login->GetLoginForm(), "Create Account");
         Fill(Creator()->GetForm(), {{"sn", "Ivy"}, {"ema", "ivy@example.org"}, {"ap", "Ivy2race"}});
         Press(Creator()->GetForm(), "Create");
       },
       "Create Account"},
      {"retrieve", "Account.RetrievePassword",
       [&] {
         Press(login->GetLoginForm(), "Retrieve credentials");
         Fill(TopForm(), {{"email", "ivy@example.org"}});
         Press(TopForm(), "Retrieve");
       },
       "Login"},
      {"reset", "Account.ResetPassword",
       [&] {
         Press(login->GetLoginForm(), "Reset password");
         Fill(TopForm(), {{"resetcode", "C0DE42"},
                          {"newpassword", "Fresh123"},
                          {"cnewpassword", "Fresh123"}});
         Press(TopForm(), "Reset");
       },
       "Login"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Answer(c.command, ErrorReply(std::string("Too many requests for ") + c.what));
    c.send();
    Deliver();
    EXPECT_EQ(Acknowledged(), std::string("Too many requests for ") + c.what);
    PressOk();
    // Asked again after OK, to catch a second box that a menu might have added behind the first.
    EXPECT_EQ(Acknowledged(), "(no acknowledge box)");
    EXPECT_EQ(TopTitle(), c.topAfter);
    // Only the create case leaves a form above the login menu, and it must go before the next send
    // presses a login form button.
    if (TopTitle() != "Login") host->OnMenuBack();
  }
}

}  // namespace
