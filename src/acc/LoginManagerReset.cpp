// The login menu: the password reset code by e-mail, and the new password set with it.
#include <string>

#include "KE.h"
#include "acc/MenuSupport.h"
#include "acc/LoginManager.h"
#include "cmp/cps/Form.h"
#include "cmp/itf/TextZone.h"
#include "cmp/scr/Interface.h"
#include "plat/Ecma.h"
#include "sys/SC.h"
#include "sys/UD.h"

namespace {

constexpr double kRetrieveRows = 10;
constexpr double kResetRows = 13;
constexpr size_t kMinPasswordLength = 6;

constexpr const char* kEmailId = "email";
constexpr const char* kCodeId = "resetcode";
constexpr const char* kNewId = "newpassword";
constexpr const char* kRetypeId = "cnewpassword";

std::string InputText(const Form& form, const char* id) {
  std::shared_ptr<TextZone> zone = form.GetInput(id);
  return zone ? zone->GetText() : std::string();
}

size_t Length(const std::string& text) { return plat::Ecma::Utf8ToUtf16(text).size(); }

void MakePasswordInput(Form& form, const char* id, const char* label) {
  std::shared_ptr<TextZone> zone = form.AddInput(id, label);
  zone->Restrict(acc::kLettersAndDigits);
  zone->SetPassword();
}

}  // namespace

// ---- retrieve ----

void LoginManager::DisplayRetrievePasswordForm() {
  std::shared_ptr<Interface> host = LiveHost();
  if (!host) return;
  std::weak_ptr<LoginManager> weak = WeakSelf();
  std::shared_ptr<Form> form = host->AddFormMenu(
      RetrieveTitle,
      [weak](const std::shared_ptr<Form>& confirmed) {
        if (auto self = weak.lock()) self->OnRetrievePasswordConfirm(confirmed);
      },
      "Retrieve", kRetrieveRows);
  form->AddInput(kEmailId, "Email");
  host->Update();
}

void LoginManager::OnRetrievePasswordConfirm(const std::shared_ptr<Form>& form) {
  std::shared_ptr<Interface> host = LiveHost();
  if (!host || !KE::SVC) return;
  const std::string email = InputText(*form, kEmailId);
  Reset.Email = email;
  plat::Value request = plat::Value::NewRecord();
  request.set("command", "Account.RetrievePassword");
  request.set("email", email);
  std::weak_ptr<LoginManager> weak = WeakSelf();
  KE::SVC->Request(
      host.get(), "Retrieving...",
      [weak, email](const plat::Value& data, const plat::Value&) {
        if (auto self = weak.lock()) self->OnRetrievePassword(data, email);
      },
      nullptr, false, request);
}

void LoginManager::OnRetrievePassword(const plat::Value& data, const std::string& email) {
  std::shared_ptr<Interface> host = LiveHost();
  if (!host || !data.isText()) return;
  std::weak_ptr<LoginManager> weak = WeakSelf();
  auto again = [weak] {
    if (auto self = weak.lock()) self->OnRetrievePasswordErrorConfirm();
  };
  if (data.text() == "done") {
    Reset.Email = email;
    host->DisplayAcknowledge(
        [weak] {
          if (auto self = weak.lock()) self->OnRetrievePasswordDoneConfirm();
        },
        "An email has been sent with password reset code.");
  } else if (data.text() == "doesnotexist") {
    host->DisplayAcknowledge(again, "Email does not exist.");
  } else if (data.text() == "noemail") {
    host->DisplayAcknowledge(again, "Credentials can not be retrieved. No email has been set.");
  }
}

void LoginManager::OnRetrievePasswordErrorConfirm() { DisplayRetrievePasswordForm(); }

void LoginManager::OnRetrievePasswordDoneConfirm() { PushResetForm(false); }

// ---- reset ----

void LoginManager::DisplayResetPasswordForm() { PushResetForm(true); }

void LoginManager::PushResetForm(bool askEmail) {
  std::shared_ptr<Interface> host = LiveHost();
  if (!host) return;
  Reset.AskEmail = askEmail;
  std::weak_ptr<LoginManager> weak = WeakSelf();
  std::shared_ptr<Form> form = host->AddFormMenu(
      ResetTitle,
      [weak](const std::shared_ptr<Form>& confirmed) {
        if (auto self = weak.lock()) self->OnResetPasswordConfirm(confirmed);
      },
      "Reset", kResetRows);
  if (askEmail) {
    const bool fromLogin = Reset.Email.empty() && LoginForm;
    form->AddInput(kEmailId, "Email", fromLogin ? InputText(*LoginForm, kEmailId) : Reset.Email);
  }
  form->AddInput(kCodeId, "Password Reset Code")->Restrict(acc::kLettersAndDigits);
  MakePasswordInput(*form, kNewId, "New Password");
  MakePasswordInput(*form, kRetypeId, "Retype New Password");
  host->Update();
}

void LoginManager::OnResetPasswordConfirm(const std::shared_ptr<Form>& form) {
  std::shared_ptr<Interface> host = LiveHost();
  if (!host || !KE::SVC) return;
  if (Reset.AskEmail) Reset.Email = InputText(*form, kEmailId);
  const std::string password = InputText(*form, kNewId);
  std::string failures;
  if (password != InputText(*form, kRetypeId)) failures += "Passwords not identical \n";
  if (Length(password) < kMinPasswordLength) failures += "Password too short \n";
  if (Reset.Email.empty()) failures += "Enter email \n";
  std::weak_ptr<LoginManager> weak = WeakSelf();
  if (!failures.empty()) {
    host->DisplayAcknowledge(
        [weak] {
          if (auto self = weak.lock()) self->OnResetPasswordConfirmErrConfirm();
        },
        failures);
    return;
  }
  plat::Value request = plat::Value::NewRecord();
  request.set("command", "Account.ResetPassword");
  request.set("username", Reset.Email);
  request.set("resetcode", InputText(*form, kCodeId));
  request.set("newpassword", UD::EncryptPassword(password));
  KE::SVC->Request(
      host.get(), "Reseting...",
      [weak](const plat::Value& data, const plat::Value&) {
        if (auto self = weak.lock()) self->OnResetPassword(data);
      },
      nullptr, false, request);
}

void LoginManager::OnResetPasswordConfirmErrConfirm() { PushResetForm(Reset.AskEmail); }

void LoginManager::OnResetPassword(const plat::Value& data) {
  std::shared_ptr<Interface> host = LiveHost();
  if (!host) return;
  const bool wrong = data.isText() && data.text() == "wrongcode";
  host->DisplayAcknowledge(nullptr, wrong ? "Password reset code is wrong."
                                          : "Done. You can now log in with your new password.");
}
