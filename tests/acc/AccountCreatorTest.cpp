// The account creator above the login menu: its checks before anything is sent, the server's
// answers, the new credentials handed to the login form, and the terms of use.
#include <gtest/gtest.h>

#include <string>

#include "AccountsFixture.h"

using acctest::Accounts;
using acctest::ServerAccounts;

namespace {

// The real server starts afresh for each test with its own database file, so an account made in
// one test never blocks a name or e-mail in another.
class Creation : public ServerAccounts {
 protected:
  // The login menu, and the creator pushed from its "Create Account".
  void OpenCreator() {
    PushLoginMenu();
    // The creator is reached by the button because a finished creation hands its credentials to
    // this login menu, which later tests read through `login`.
    Press(login->GetLoginForm(), "Create Account");
    ASSERT_TRUE(Creator());
    ASSERT_EQ(TopTitle(), "Create Account");
  }
  // Fill types at the end of each input, so this expects a newly opened creator; a second call on
  // the same one would append to the first texts. It returns with the request still pending if the
  // checks passed.
  void Create(const std::string& name, const std::string& email, const std::string& password) {
    Fill(Creator()->GetForm(), {{"sn", name}, {"ema", email}, {"ap", password}});
    Press(Creator()->GetForm(), "Create");
  }
};

TEST_F(Creation, EveryFailedCheckIsShownInTheOrderOfTheChecksAndNothingIsSent) {
  // The cases pin each limit from both sides: password 5 fails and 6 passes, name 2 fails and 3
  // passes, e-mail 3 fails and 4 passes. An empty password breaks two checks and so gives two
  // lines.
  struct Case {
    const char* what;
    const char* name;
    const char* email;
    const char* password;
    const char* shown;
  } cases[] = {
      {"all four", "ab", "a@b", "",
       "Enter password \nPassword too short \nScreen name too short \nEnter email \n"},
      {"password of 5", "Ann", "a@bc", "abc12", "Password too short \n"},
      {"name of 2", "An", "a@bc", "abc123", "Screen name too short \n"},
      {"e-mail of 3", "Ann", "a@b", "abc123", "Enter email \n"},
      {"name and e-mail", "", "", "abc123", "Screen name too short \nEnter email \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenCreator();
    Create(c.name, c.email, c.password);
    // No AwaitReply comes first: the checks answer within the press itself.
    EXPECT_EQ(Acknowledged(), c.shown);
    EXPECT_EQ(KE::SVC->PendingCount(), 0u);
    PressOk();
    ASSERT_TRUE(Creator()) << "the creator stays";
    EXPECT_EQ(Creator()->GetForm()->GetInput("sn")->GetText(), c.name) << "and keeps its inputs";
    EXPECT_EQ(Creator()->GetForm()->GetInput("ema")->GetText(), c.email);
    EXPECT_EQ(Creator()->GetForm()->GetInput("ap")->GetText(), c.password);
    host->RemoveAllMenus();
  }
}

TEST_F(Creation, TheInputsTakeWhatTheServerAccepts) {
  OpenCreator();
  const std::shared_ptr<Form>& form = Creator()->GetForm();
  EXPECT_EQ(form->GetItem("sn")->Label->GetText(), "Screen Name");
  EXPECT_EQ(form->GetItem("ema")->Label->GetText(), "Email");
  EXPECT_EQ(form->GetItem("ap")->Label->GetText(), "Password");
  EXPECT_EQ(form->GetButton("men")->GetItems(), std::vector<std::string>{"Create"});
  EXPECT_TRUE(form->GetInput("ap")->IsPassword());
  EXPECT_FALSE(form->GetInput("sn")->IsPassword());
  // 38 letters plus the 12 of "@example.org" make 50; the "x" typed after them is the 51st and
  // must be dropped.
  const std::string email50 = std::string(38, 'e') + "@example.org";
  // The name has 16 characters and loses its last. The password loses its space first, leaving 21
  // letters and digits, of which 20 stay; were the space counted towards the limit, fewer would
  // remain.
  Create("Fifteen chars!!x", email50 + "x", "pass word 1234567890123");
  EXPECT_EQ(form->GetInput("sn")->GetText(), "Fifteen chars!!");
  EXPECT_EQ(form->GetInput("ema")->GetText(), email50);
  EXPECT_EQ(form->GetInput("ap")->GetText(), "password123456789012") << "20 letters or digits";
  AwaitReply();
  EXPECT_EQ(Acknowledged(), AccountCreator::CreatedText) << "the server takes the longest";
}

// Each answer of the server as the player reads it; the creator stays for all but "done".
TEST_F(Creation, EveryAnswerOfTheServerIsShown) {
  CreateAccountOnServer("taken@example.org", "Taken", "Secret1");
  struct Case {
    const char* what;
    const char* name;
    const char* email;
    const char* shown;
  } cases[] = {
      {"screen name taken", "Taken", "new@example.org", "Screen name already exists \n"},
      {"e-mail taken", "Newcomer", "taken@example.org", "Email already exists \n"},
      {"created", "Newcomer", "new@example.org", AccountCreator::CreatedText},
  };
  // The first two cases each pair one taken value with a new one, and the last reuses both new
  // ones, which shows that a refusal reserves nothing. The success must stay last, since it takes
  // them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenCreator();
    Create(c.name, c.email, "Secret1");
    // Read before the loop runs, while the request is still unanswered.
    EXPECT_EQ(Message(), "Creating...");
    AwaitReply();
    EXPECT_EQ(Acknowledged(), c.shown);
    PressOk();
    host->RemoveAllMenus();
  }
}

// The new credentials reach the login form; no login starts until "Login" is pressed, which
// sends the derived password as it came from the creator.
TEST_F(Creation, TheCreatedAccountFillsTheLoginFormAndLogsInWithIt) {
  OpenCreator();
  EXPECT_TRUE(host->GetCustomMenu()->HasBackButton());
  Create("Eve", "eve@example.org", "Nebula42");
  AwaitReply();
  ASSERT_EQ(Acknowledged(), AccountCreator::CreatedText);
  PressOk();
  EXPECT_FALSE(Creator()) << "the creator removed itself";
  EXPECT_EQ(TopTitle(), "Login");
  EXPECT_EQ(LoginInput("email")->GetText(), "eve@example.org");
  EXPECT_EQ(LoginInput("pas")->GetText(), UD::EncryptPassword("Nebula42"));
  EXPECT_TRUE(LoginInput("pas")->IsPassword());
  // This flag makes the login send the field as it stands. Without it the derived text would be
  // derived again and the server would refuse it.
  EXPECT_TRUE(login->IsPasswordEncrypted());
  EXPECT_EQ(KE::SVC->PendingCount(), 0u) << "no login by itself";
  EXPECT_EQ(Message(), "(no message)");

  Press(login->GetLoginForm(), "Login");
  AwaitReply();
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(KE::UDH->GetScreenName().textOr(""), "Eve");
  EXPECT_TRUE(StoredRecord().deepEquals(Record("eve@example.org", UD::EncryptPassword("Nebula42"))));
}

TEST_F(Creation, TheBackButtonLeavesTheLoginMenuAsItWas) {
  PushLoginMenu();
  // Typed but never stored, so finding it after the return shows that the same form was kept, not
  // rebuilt from the login record.
  TypeInto(LoginInput("email"), "fay@example.org");
  Press(login->GetLoginForm(), "Create Account");
  ASSERT_TRUE(Creator());
  host->GetCustomMenu()->OnBckIcoSelect("Back");
  EXPECT_EQ(TopTitle(), "Login");
  EXPECT_EQ(LoginInput("email")->GetText(), "fay@example.org");
}

// Built on Accounts, because the terms need no game server.
TEST_F(Accounts, TheTermsOfUseNameThePlatformAndNumberTheirNineClauses) {
  PushLoginMenu();
  Press(login->GetLoginForm(), "Create Account");
  ASSERT_TRUE(Creator());
  // Called directly, as the creator's form offers only the "Create" button.
  Creator()->OnCreAccFormButton("Terms of use");
  EXPECT_EQ(TopTitle(), "Terms of use");
  ASSERT_TRUE(TopForm());
  EXPECT_FALSE(TopForm()->GetButton("men")) << "no button";
  std::shared_ptr<TextZone> eula = TopForm()->GetTextZone("eula");
  ASSERT_TRUE(eula);
  const plat::Value runs = eula->GetTextData();
  ASSERT_TRUE(runs.isList());
  ASSERT_GE(runs.list()->size(), 1u);
  const plat::Value title = runs.at(0);
  EXPECT_NE(title.get("T").textOr("").find("Kelvo"), std::string::npos);
  EXPECT_TRUE(title.get("B").boolOr(false));
  EXPECT_TRUE(title.get("U").boolOr(false));
  EXPECT_EQ(title.get("A").numberOr(-1), 1) << "centred";
  const std::string text = eula->GetText();
  // Each search starts just past the previous clause's line break, so a number that appears only
  // earlier in the text fails. With clause 1 found at 120, the search for "\n2) " starts at 121.
  size_t at = 0;
  for (int i = 1; i <= 9; ++i) {
    const size_t found = text.find("\n" + std::to_string(i) + ") ", at);
    ASSERT_NE(found, std::string::npos) << "clause " << i << " in order, on a line of its own";
    at = found + 1;
  }
  EXPECT_EQ(text.find("\n10) "), std::string::npos);
  EXPECT_NE(text.back(), '\n') << "no break after the last clause";
  // With no button on the form, going back is the way out, and it must uncover the creator
  // beneath.
  host->OnMenuBack();
  EXPECT_EQ(TopTitle(), "Create Account");
}

}  // namespace
