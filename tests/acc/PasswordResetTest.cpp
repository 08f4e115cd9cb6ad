// A forgotten password: the reset code asked for by e-mail, read from the real server's output
// (where its mail goes), the new password set with it, and the login with that password.
#include <gtest/gtest.h>

#include <string>

#include "AccountsFixture.h"

using acctest::Accounts;
using acctest::ServerAccounts;

namespace {

class Reset : public ServerAccounts {
 protected:
  void SetUp() override {
    ServerAccounts::SetUp();
    CreateAccountOnServer("gil@example.org", "Gil", "Oldpass1");
    PushLoginMenu();
  }
  // Returns right after the press, without waiting for the reply, so a caller can look at the busy
  // message first and must call AwaitReply itself. The ASSERT leaves this helper alone; the
  // calling test goes on after it.
  void Retrieve(const std::string& email) {
    Press(login->GetLoginForm(), "Retrieve credentials");
    ASSERT_EQ(TopTitle(), "Retrieve Password");
    Fill(TopForm(), {{"email", email}});
    Press(TopForm(), "Retrieve");
  }
  // Both inputs are emptied first because a test may log in twice on the same form, and text left
  // from the first attempt must not mix with the second. Unlike Retrieve, this waits for the
  // reply, so the result can be checked straight after the call.
  void LogIn(const std::string& email, const std::string& password) {
    LoginInput("email")->SetText("");
    LoginInput("pas")->SetText("");
    TypeInto(LoginInput("email"), email);
    TypeInto(LoginInput("pas"), password);
    Press(login->GetLoginForm(), "Login");
    AwaitReply();
  }
};

TEST_F(Reset, TheCodeFromTheMailSetsTheNewPasswordAndTheLoginTakesIt) {
  Retrieve("gil@example.org");
  // Has to come before AwaitReply, since the busy text stands there just while the request is
  // under way.
  EXPECT_EQ(Message(), "Retrieving...");
  EXPECT_NE(TopTitle(), "Retrieve Password") << "the form closed itself";
  AwaitReply();
  EXPECT_EQ(Acknowledged(), "An email has been sent with password reset code.");
  const std::string code = NextResetCode();
  PressOk();
  ASSERT_EQ(TopTitle(), "Reset Password");
  // GetInput gives something false for an input the form does not have. The form opened by a
  // finished retrieval has no e-mail input, while the one opened from the login form does.
  EXPECT_FALSE(TopForm()->GetInput("email")) << "the account is the one just retrieved";
  EXPECT_TRUE(TopForm()->GetInput("newpassword")->IsPassword());
  EXPECT_TRUE(TopForm()->GetInput("cnewpassword")->IsPassword());
  EXPECT_FALSE(TopForm()->GetInput("resetcode")->IsPassword());
  Fill(TopForm(), {{"resetcode", code}, {"newpassword", "Newpass2"}, {"cnewpassword", "Newpass2"}});
  Press(TopForm(), "Reset");
  EXPECT_EQ(Message(), "Reseting...");
  AwaitReply();
  EXPECT_EQ(Acknowledged(), "Done. You can now log in with your new password.");
  PressOk();
  EXPECT_EQ(TopTitle(), "Login") << "nothing further";

  // The old password is tried first to show that the reset replaced it. The count of 1 after both
  // attempts then also shows that the refused attempt was not counted as a login.
  LogIn("gil@example.org", "Oldpass1");
  EXPECT_EQ(Acknowledged(), "Login Failed.");
  PressOk();
  LogIn("gil@example.org", "Newpass2");
  EXPECT_EQ(logins, 1);
}

// "Reset password" straight from the login form: the form asks which account, offering the
// login form's e-mail first and then the one typed last; a wrong code changes nothing.
TEST_F(Reset, StraightToTheResetFormTheEmailIsAskedForAndAWrongCodeIsTold) {
  TypeInto(LoginInput("email"), "gil@example.org");
  Press(login->GetLoginForm(), "Reset password");
  ASSERT_EQ(TopTitle(), "Reset Password");
  ASSERT_TRUE(TopForm()->GetInput("email"));
  EXPECT_EQ(TopForm()->GetInput("email")->GetText(), "gil@example.org");
  // The two passwords match and are long enough, so the form's own checks pass and the wrong code
  // really reaches the server, which is what refuses it.
  Fill(TopForm(), {{"resetcode", "WRONG1"}, {"newpassword", "Newpass2"},
                   {"cnewpassword", "Newpass2"}});
  Press(TopForm(), "Reset");
  AwaitReply();
  EXPECT_EQ(Acknowledged(), "Password reset code is wrong.");
  PressOk();
  EXPECT_EQ(TopTitle(), "Login");

  // The code was asked for on another device.
  KE::SVC->Request(nullptr, "", nullptr, nullptr, false, [] {
    // This lambda is called on the spot to build the request. The request goes out without any
    // menu, so the reset form has to be opened from the login form again below.
    plat::Value r = plat::Value::NewRecord();
    r.set("command", "Account.RetrievePassword");
    r.set("email", "gil@example.org");
    return r;
  }());
  AwaitReply();
  const std::string code = NextResetCode();
  LoginInput("email")->SetText("someone@example.org");
  Press(login->GetLoginForm(), "Reset password");
  EXPECT_EQ(TopForm()->GetInput("email")->GetText(), "gil@example.org") << "typed last";
  // The e-mail input is left as offered, so the reset succeeds only if that offered address is the
  // one sent.
  Fill(TopForm(), {{"resetcode", code}, {"newpassword", "Newpass3"}, {"cnewpassword", "Newpass3"}});
  Press(TopForm(), "Reset");
  AwaitReply();
  EXPECT_EQ(Acknowledged(), "Done. You can now log in with your new password.");
  PressOk();
  LogIn("gil@example.org", "Newpass3");
  EXPECT_EQ(logins, 1);
}

TEST_F(Reset, AnUnknownOrMissingEmailLeadsBackToANewRetrieveForm) {
  // Both cases wait for a reply and end on a fresh retrieve form. They differ in the text shown.
  struct Case {
    const char* what;
    const char* email;
    const char* shown;
  } cases[] = {
      {"unknown", "nobody@example.org", "Email does not exist."},
      {"none", "", "Credentials can not be retrieved. No email has been set."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Retrieve(c.email);
    AwaitReply();
    EXPECT_EQ(Acknowledged(), c.shown);
    PressOk();
    EXPECT_EQ(TopTitle(), "Retrieve Password");
    EXPECT_EQ(TopForm()->GetInput("email")->GetText(), "") << "a new, empty form";
    // Closes the reopened form, because the next case starts by pressing a button on the login
    // form.
    host->OnMenuBack();
    EXPECT_EQ(TopTitle(), "Login");
  }
}

// Checked before anything is sent; each failure reopens a new, empty form.
TEST_F(Accounts, TheNewPasswordIsCheckedBeforeTheResetIsSent) {
  // The cases pin the shortest accepted length at six: "abcde" and "abc12" are too short, "abcdef"
  // is not. When both checks fail, both lines appear in one box, the mismatch first. Two empty
  // passwords are identical, so they bring up the length line alone.
  struct Case {
    const char* what;
    const char* password;
    const char* retyped;
    const char* shown;
  } cases[] = {
      {"5 characters, differing", "abcde", "abcdf", "Passwords not identical \nPassword too short \n"},
      {"differing", "abcdef", "abcdeg", "Passwords not identical \n"},
      {"too short", "abc12", "abc12", "Password too short \n"},
      {"nothing", "", "", "Password too short \n"},
  };
  PushLoginMenu();
  // Typed once, before the loop. Each reset form takes its e-mail from here, so no complaint about
  // a missing address joins the expected texts.
  TypeInto(LoginInput("email"), "hal@example.org");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Press(login->GetLoginForm(), "Reset password");
    ASSERT_EQ(TopTitle(), "Reset Password");
    Fill(TopForm(), {{"resetcode", "ABC123"}, {"newpassword", c.password},
                     {"cnewpassword", c.retyped}});
    Press(TopForm(), "Reset");
    // Read without AwaitReply: the complaint comes from the form itself, in the same step as the
    // press.
    EXPECT_EQ(Acknowledged(), c.shown);
    EXPECT_EQ(KE::SVC->PendingCount(), 0u) << "nothing is sent";
    PressOk();
    ASSERT_EQ(TopTitle(), "Reset Password");
    EXPECT_EQ(TopForm()->GetInput("newpassword")->GetText(), "");
    EXPECT_EQ(TopForm()->GetInput("cnewpassword")->GetText(), "");
    EXPECT_EQ(TopForm()->GetInput("resetcode")->GetText(), "");
    EXPECT_EQ(TopForm()->GetInput("email")->GetText(), "hal@example.org") << "the account stays";
    host->OnMenuBack();
  }
}

TEST_F(Accounts, AResetWithoutAnyEmailSaysSo) {
  PushLoginMenu();
  Press(login->GetLoginForm(), "Reset password");
  EXPECT_EQ(TopForm()->GetInput("email")->GetText(), "");
  // The code is filled in and the passwords are identical and six characters long, so the missing
  // e-mail is the one complaint left.
  Fill(TopForm(), {{"resetcode", "ABC123"}, {"newpassword", "abcdef"}, {"cnewpassword", "abcdef"}});
  Press(TopForm(), "Reset");
  EXPECT_EQ(Acknowledged(), "Enter email \n");
  EXPECT_EQ(KE::SVC->PendingCount(), 0u);
}

}  // namespace
