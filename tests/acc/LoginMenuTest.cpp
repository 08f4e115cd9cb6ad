// The login menu: what it fills in from the login record, the auto-login at start-up, a login
// typed by the player, a refused one, and the record kept after each success and forgotten at
// a logout, against the real game server.
#include <gtest/gtest.h>

#include <string>

#include "AccountsFixture.h"
#include "LogCapture.h"

using acctest::Accounts;
using acctest::ScriptedAccounts;
using acctest::ServerAccounts;

namespace {

// What Init fills in from the stored record, and that only a complete record logs in by itself.
TEST_F(ScriptedAccounts, OnlyACompleteRecordFillsBothInputsAndLogsInByItself) {
  const std::string derived = UD::EncryptPassword("hover1");
  struct Case {
    const char* what;
    plat::Value record;  // absent: nothing stored
    const char* email;
    std::string password;
    bool encrypted;
    bool logsIn;
  } cases[] = {
      {"no record", plat::Value(), "", "", false, false},
      {"e-mail only", Record("ann@example.org", ""), "ann@example.org", "", false, false},
      {"password only", Record("", derived), "", derived, true, false},
      {"not a record", plat::Value("ann@example.org"), "", "", false, false},
      {"e-mail of another type", [&] {
         plat::Value r = Record("", derived);
         r.set("Email", 42);
         return r;
       }(), "", derived, true, false},
      {"complete", Record("ann@example.org", derived), "ann@example.org", derived, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.record.isAbsent()) StoreRecord(c.record);
    PushLoginMenu();
    EXPECT_EQ(LoginInput("email")->GetText(), c.email);
    EXPECT_EQ(LoginInput("pas")->GetText(), c.password);
    EXPECT_EQ(login->IsPasswordEncrypted(), c.encrypted);
    login->CheckAutoLogin();
    // The gateway leaves the login unanswered: one that starts shows its text and waits.
    EXPECT_EQ(Message(), c.logsIn ? LoginManager::LoggingInText : "(no message)");
    EXPECT_EQ(KE::UDH->GetLoginStatus(), c.logsIn ? "LoggingIn" : "NotLogged");
    EXPECT_EQ(Sent("Account.Login").size(), c.logsIn ? 1u : 0u);
    if (c.logsIn) {
      EXPECT_EQ(Sent("Account.Login")[0].get("password").textOr(""), derived);
    }
    host->RemoveAllMenus();
  }
}

TEST_F(ScriptedAccounts, TheLoginFormAsksForTheEmailAndAMaskedPasswordOfLettersAndDigits) {
  PushLoginMenu();
  EXPECT_EQ(TopTitle(), "Login");
  EXPECT_FALSE(host->GetCustomMenu()->HasBackButton());
  const std::shared_ptr<Form>& form = login->GetLoginForm();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->GetItem("email")->Label->GetText(), "Email");
  EXPECT_EQ(form->GetItem("pas")->Label->GetText(), "Password");
  EXPECT_EQ(form->GetButton("men")->GetItems(),
            (std::vector<std::string>{"Login", "Create Account", "Retrieve credentials",
                                      "Reset password"}));
  EXPECT_FALSE(LoginInput("email")->IsPassword());
  EXPECT_TRUE(LoginInput("pas")->IsPassword());
  EXPECT_FALSE(LoginInput("pas")->IsMultiline());
  EXPECT_FALSE(LoginInput("pas")->HasSpellCheck());
  TypeInto(LoginInput("pas"), "ab c-1?Z");
  EXPECT_EQ(LoginInput("pas")->GetText(), "abc1Z");
  TypeInto(LoginInput("email"), "ann+1@example.org");
  EXPECT_EQ(LoginInput("email")->GetText(), "ann+1@example.org");

  // An e-mail too long for its row moves the input under its label: the menu grows with it,
  // so the buttons below still take a tap.
  const int32_t before = host->GetHeight();
  TypeInto(LoginInput("email"), std::string(40, 'n') + ".hover@example.org");
  EXPECT_GT(host->GetHeight(), before);
  Press(form, "Login");
  EXPECT_EQ(Message(), "Loggin In...");
}

// The stored derived password goes to the server as it is (the server knows only the transform
// of the real password, so a second transform would be refused), and no log line shows it:
// neither the game's nor the server's.
TEST_F(ServerAccounts, AutoLoginSendsTheStoredDerivedPasswordUnchangedAndNeverLogsIt) {
  const std::string derived = UD::EncryptPassword("Kart2go");
  ASSERT_GE(derived.size(), 8u) << "a derived password long enough to be found in a line";
  CreateAccountOnServer("ann@example.org", "Ann", "Kart2go");
  StoreRecord(Record("ann@example.org", derived));
  std::vector<std::string> lines;
  {
    LogCapture capture(plat::LogLevel::Debug);
    PushLoginMenu();
    EXPECT_TRUE(LoginInput("pas")->IsPassword()) << "the stored password is masked";
    login->CheckAutoLogin();
    EXPECT_EQ(Message(), "Loggin In...");
    EXPECT_FALSE(host->MenuIsVisible()) << "the form cannot be used while the login runs";
    AwaitReply();
    lines = capture.lines();
  }
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(KE::UDH->GetLoginStatus(), "LoggedIn");
  EXPECT_EQ(KE::UDH->GetScreenName().textOr(""), "Ann");
  EXPECT_FALSE(LoginMenuOnStack()) << "the menu removes itself";
  EXPECT_EQ(Message(), "(no message)");
  EXPECT_TRUE(StoredRecord().deepEquals(Record("ann@example.org", derived)));
  EXPECT_FALSE(lines.empty()) << "the exchange was logged at the debug level";
  for (const std::string& line : lines) EXPECT_EQ(line.find(derived), std::string::npos) << line;
  server->stop();
  server->waitForLine(std::regex("(?!)"));  // reads the rest of its output
  EXPECT_EQ(server->output().find(derived), std::string::npos);
}

// The password was changed on another device: the stored one is refused, stays as it is, and is
// tried unchanged again; editing one character makes the whole field a typed password.
TEST_F(ServerAccounts, RefusedAutoLoginKeepsTheInputsAndAnEditedPasswordIsTransformedWhole) {
  const std::string stored = UD::EncryptPassword("oldpass1");
  std::string edited = stored;
  edited.back() = edited.back() == '7' ? '3' : '7';
  CreateAccountOnServer("bo@example.org", "Bob", edited);  // a plain password of digits
  StoreRecord(Record("bo@example.org", stored));
  PushLoginMenu();
  login->CheckAutoLogin();
  AwaitReply();
  EXPECT_EQ(Acknowledged(), "Login Failed.");
  EXPECT_EQ(Message(), "(no message)");
  EXPECT_EQ(logins, 0);
  EXPECT_TRUE(LoginMenuOnStack());
  EXPECT_EQ(LoginInput("email")->GetText(), "bo@example.org");
  EXPECT_EQ(LoginInput("pas")->GetText(), stored);
  EXPECT_TRUE(login->IsPasswordEncrypted());
  EXPECT_TRUE(StoredRecord().deepEquals(Record("bo@example.org", stored)));

  PressOk();
  Press(login->GetLoginForm(), "Login");
  EXPECT_EQ(KE::UDH->GetLoginData().get("Password").textOr(""), stored) << "sent unchanged";
  AwaitReply();
  EXPECT_EQ(Acknowledged(), "Login Failed.");
  PressOk();

  login->GetLoginForm()->GetInput("pas")->Focus();
  Key(acctest::kBackspace);
  stage->injectText(std::string(1, edited.back()));
  EXPECT_EQ(LoginInput("pas")->GetText(), edited);
  EXPECT_FALSE(login->IsPasswordEncrypted());
  Press(login->GetLoginForm(), "Login");
  EXPECT_EQ(KE::UDH->GetLoginData().get("Password").textOr(""), UD::EncryptPassword(edited));
  AwaitReply();
  EXPECT_EQ(logins, 1);
  EXPECT_TRUE(StoredRecord().deepEquals(Record("bo@example.org", UD::EncryptPassword(edited))));
}

// A typed login: nothing without an e-mail; an empty password still sends its transform.
TEST_F(ServerAccounts, LoginSendsTheTransformOfTheTypedPasswordWheneverAnEmailIsGiven) {
  CreateAccountOnServer("cy@example.org", "Cyd", "Pilot7");
  struct Case {
    const char* what;
    const char* email;
    const char* password;
    const char* acknowledged;  // null: no login starts
    bool loggedIn;
  } cases[] = {
      {"no e-mail", "", "Pilot7", nullptr, false},
      {"empty password", "cy@example.org", "", "Login Failed.", false},
      {"wrong password", "cy@example.org", "Pilot8", "Login Failed.", false},
      {"the right one", "cy@example.org", "Pilot7", "(no acknowledge box)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PushLoginMenu();
    TypeInto(LoginInput("email"), c.email);
    TypeInto(LoginInput("pas"), c.password);
    Press(login->GetLoginForm(), "Login");
    if (!c.acknowledged) {
      EXPECT_EQ(Message(), "(no message)");
      EXPECT_EQ(KE::SVC->PendingCount(), 0u) << "nothing is sent";
    } else {
      EXPECT_EQ(KE::UDH->GetLoginData().get("Password").textOr(""),
                UD::EncryptPassword(c.password));
      AwaitReply();
      EXPECT_EQ(Acknowledged(), c.acknowledged);
    }
    EXPECT_EQ(logins, c.loggedIn ? 1 : 0);
    EXPECT_EQ(StoredRecord().isRecord(), c.loggedIn) << "only a success writes the record";
    if (host->GetAcknowledge()) PressOk();
    host->RemoveAllMenus();
  }
  EXPECT_TRUE(StoredRecord().deepEquals(Record("cy@example.org", UD::EncryptPassword("Pilot7"))));
}

// A logout forgets the record: the menu that the shell pushes next is empty and logs in by
// itself no more.
TEST_F(ServerAccounts, AForgottenRecordFillsNothingAndStartsNoLogin) {
  CreateAccountOnServer("di@example.org", "Dina", "Racer9");
  PushLoginMenu();
  TypeInto(LoginInput("email"), "di@example.org");
  TypeInto(LoginInput("pas"), "Racer9");
  Press(login->GetLoginForm(), "Login");
  AwaitReply();
  ASSERT_EQ(logins, 1);
  ASSERT_EQ(StoredRecord().get("Email").textOr(""), "di@example.org");

  KE::UDH->Logout();
  LoginManager::ForgetLoginRecord();
  PushLoginMenu();
  EXPECT_EQ(LoginInput("email")->GetText(), "");
  EXPECT_EQ(LoginInput("pas")->GetText(), "");
  login->CheckAutoLogin();
  EXPECT_EQ(Message(), "(no message)");
  EXPECT_EQ(KE::SVC->PendingCount(), 0u);
  EXPECT_EQ(KE::UDH->GetLoginStatus(), "NotLogged");
}

}  // namespace
