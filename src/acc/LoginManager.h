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

 private:
  // The implementer's.
};
