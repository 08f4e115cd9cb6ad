#pragma once
// The "Login" menu: the e-mail address and the password, filled from the login record that the
// last successful login left in protected storage (local store key "logindata": {Email, the
// derived Password}). From its buttons the player logs in, creates an account, asks for a
// password reset code and sets a new password with it. After a successful login it writes the
// record, removes its own menu and calls the done callback.
//
// The derived password is a password equivalent: it is sent unchanged, never shown in the clear
// and never logged.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cmp/scr/MenuModule.h"
#include "plat/Value.h"

class Form;
class Interface;
class UD;

class LoginManager : public MenuModule {
 public:
  explicit LoginManager(std::function<void()> onlogindone);
  ~LoginManager() override;

  // Logs in at once when the stored record holds both an e-mail and a derived password.
  void CheckAutoLogin();
  // Removes the stored login record (logging out: the next start does not log in by itself).
  static void ForgetLoginRecord();

  // ---- menu module ----
  std::string GetTitle() override { return "Login"; }
  void SetInterfaceContext(Interface* host) override;
  void Init() override;
  int32_t Scale(int32_t w, int32_t h) override;
  std::optional<double> GetDefaultWidth() override { return 14; }
  void Update() { Scale(CW, CH); }

  // ---- the login form ----
  // Puts {Email, Password (derived)} into the inputs; "Login" then sends that password unchanged.
  void SetCredentials(const plat::Value& credentials);
  void OnLoginFormButton(const std::string& label);
  void DoLogin();
  void DisplayAccountCreator();
  void DisplayRetrievePasswordForm();
  // The "Reset password" entry: the reset form with an "Email" input of its own (see
  // ResetTarget), filled with the e-mail most likely meant.
  void DisplayResetPasswordForm();
  // The login form (null before Init), and whether its password input holds a derived password.
  const std::shared_ptr<Form>& GetLoginForm() const { return LoginForm; }
  bool IsPasswordEncrypted() const { return PasswordIsEncrypted; }

  static constexpr const char* LoginButton = "Login";
  static constexpr const char* CreateButton = "Create Account";
  static constexpr const char* RetrieveButton = "Retrieve credentials";
  static constexpr const char* ResetButton = "Reset password";
  static constexpr const char* LoggingInText = "Loggin In...";
  static constexpr const char* LoginFailedText = "Login Failed.";
  static constexpr const char* RetrieveTitle = "Retrieve Password";
  static constexpr const char* ResetTitle = "Reset Password";

 private:
  std::weak_ptr<LoginManager> WeakSelf();
  // The host while it exists (null once it is gone or before SetInterfaceContext).
  std::shared_ptr<Interface> LiveHost() const;
  void BuildLoginForm();
  void UpdateLoginData();
  void Login(const std::string& email, const std::string& password);
  void ActivateLoginEvents(bool on);
  void OnLogin();
  void OnLoginFail();
  void OnPassChange();
  void OnFormHeightChange();
  void OnAccountCreated(const plat::Value& credentials);

  // ---- retrieve and reset (LoginManagerReset.cpp) ----
  void OnRetrievePasswordConfirm(const std::shared_ptr<Form>& form);
  void OnRetrievePassword(const plat::Value& data, const std::string& email);
  void OnRetrievePasswordErrorConfirm();
  void OnRetrievePasswordDoneConfirm();
  void OnResetPasswordConfirm(const std::shared_ptr<Form>& form);
  void OnResetPasswordConfirmErrConfirm();
  void OnResetPassword(const plat::Value& data);
  // Pushes a new "Reset Password" form; with `askEmail` it starts with an "Email" input.
  void PushResetForm(bool askEmail);

  // Which account a reset is for. After a retrieve answered "done", the reset form that its
  // "Ok" opens is for the e-mail that retrieve was sent with, and asks nothing more. Opened
  // straight from the login form, the player may not have retrieved anything in this menu, so
  // the form asks for the e-mail itself, filled in with the last one typed in a retrieve or
  // reset form of this menu, or else the login form's: a player always sees which account the
  // code is for.
  struct ResetTarget {
    std::string Email;     // typed in the last retrieve or reset form of this menu
    bool AskEmail = true;  // the reset form on the stack now has the "Email" input
  };

  std::function<void()> OnLoginDone;
  std::weak_ptr<Interface> HostRef;
  std::shared_ptr<Form> LoginForm;
  plat::Value LoginData = plat::Value::NewRecord();
  std::string Email, Password;
  bool PasswordIsEncrypted = false;
  ResetTarget Reset;
  // The session the login listeners are on, and their ids (0: none).
  std::weak_ptr<UD> ListenedSession;
  uint64_t LoginListener = 0, LoginFailListener = 0;
};
