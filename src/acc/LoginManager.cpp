// The login menu: its form, the login through the session and the login record.
#include "acc/LoginManager.h"

#include <utility>

#include "KE.h"
#include "acc/AccountCreator.h"
#include "acc/MenuSupport.h"
#include "cmp/cps/Form.h"
#include "cmp/itf/TextZone.h"
#include "cmp/scr/Interface.h"
#include "sys/IM.h"
#include "sys/UD.h"

namespace {

constexpr const char* kEmailId = "email";
constexpr const char* kPasswordId = "pas";
constexpr const char* kButtonsId = "men";

// A stored record that is damaged or of another shape counts as no record.
plat::Value ReadLoginRecord() {
  if (!KE::ITM) return plat::Value::NewRecord();
  plat::Value stored = KE::ITM->GetLocalData(IM::LoginDataKey);
  return stored.isRecord() ? stored : plat::Value::NewRecord();
}

std::string TextOf(const plat::Value& record, const char* key) {
  return record.get(key).textOr("");
}

}  // namespace

LoginManager::LoginManager(std::function<void()> onlogindone)
    : OnLoginDone(std::move(onlogindone)) {}

LoginManager::~LoginManager() { ActivateLoginEvents(false); }

std::weak_ptr<LoginManager> LoginManager::WeakSelf() {
  return std::static_pointer_cast<LoginManager>(shared_from_this());
}

std::shared_ptr<Interface> LoginManager::LiveHost() const { return HostRef.lock(); }

void LoginManager::SetInterfaceContext(Interface* host) {
  MenuModule::SetInterfaceContext(host);
  HostRef = acc::WeakHost(host);
}

// ---- building and layout ----

void LoginManager::Init() {
  LoginData = ReadLoginRecord();
  BuildLoginForm();
  const std::string email = TextOf(LoginData, "Email");
  const std::string password = TextOf(LoginData, "Password");
  if (!email.empty()) LoginForm->GetInput(kEmailId)->SetText(email);
  if (!password.empty()) {
    LoginForm->GetInput(kPasswordId)->SetText(password);
    PasswordIsEncrypted = true;
  }
}

void LoginManager::BuildLoginForm() {
  if (LoginForm) LoginForm->removeFromParent();
  LoginForm = std::make_shared<Form>(Host);
  addChild(LoginForm);
  LoginForm->AddInput(kEmailId, "Email");
  std::shared_ptr<TextZone> pas = LoginForm->AddInput(kPasswordId, "Password");
  pas->Restrict(acc::kLettersAndDigits);
  pas->SetPassword();
  // The form keeps the zone's change callback for its own layout; the event reaches us too.
  std::weak_ptr<LoginManager> weak = WeakSelf();
  pas->addListener(pas->OnTextChangeEvent.type(), [weak](plat::Event&) {
    if (auto self = weak.lock()) self->OnPassChange();
  });
  // An input whose text outgrows its row takes another: the host must make room for it.
  LoginForm->addListener(Form::HeightChangeEvent, [weak](plat::Event&) {
    if (auto self = weak.lock()) self->OnFormHeightChange();
  });
  LoginForm->AddButton(
      kButtonsId,
      [weak](const std::string& label) {
        if (auto self = weak.lock()) self->OnLoginFormButton(label);
      },
      {LoginButton, CreateButton, RetrieveButton, ResetButton}, true);
}

int32_t LoginManager::Scale(int32_t w, int32_t h) {
  KeepSize(w, h);
  return LoginForm ? acc::ScaleFormToFit(*LoginForm, w, h) : 0;
}

// ---- the stored record ----

void LoginManager::CheckAutoLogin() {
  const plat::Value stored = ReadLoginRecord();
  if (!TextOf(stored, "Email").empty() && !TextOf(stored, "Password").empty()) DoLogin();
}

// IM offers no removal of a stored value: an empty record in the record's place is one that no
// menu fills in and no start logs in with.
void LoginManager::ForgetLoginRecord() {
  if (KE::ITM) KE::ITM->RemoveLocalData(IM::LoginDataKey);
}

void LoginManager::UpdateLoginData() {
  if (KE::ITM) KE::ITM->SetLocalData(IM::LoginDataKey, LoginData);
}

// ---- the form's actions ----

void LoginManager::SetCredentials(const plat::Value& credentials) {
  if (!LoginForm) return;
  LoginForm->GetInput(kEmailId)->SetText(TextOf(credentials, "Email"));
  LoginForm->GetInput(kPasswordId)->SetText(TextOf(credentials, "Password"));
  PasswordIsEncrypted = true;
}

void LoginManager::OnLoginFormButton(const std::string& label) {
  if (label == LoginButton) {
    DoLogin();
  } else if (label == RetrieveButton) {
    DisplayRetrievePasswordForm();
  } else if (label == ResetButton) {
    DisplayResetPasswordForm();
  } else if (label == CreateButton) {
    DisplayAccountCreator();
  }
}

void LoginManager::OnPassChange() { PasswordIsEncrypted = false; }

void LoginManager::OnFormHeightChange() {
  if (std::shared_ptr<Interface> host = LiveHost()) host->Update();
}

void LoginManager::DoLogin() {
  if (!LoginForm) return;
  const std::string email = LoginForm->GetInput(kEmailId)->GetText();
  std::string password = LoginForm->GetInput(kPasswordId)->GetText();
  if (!PasswordIsEncrypted) password = UD::EncryptPassword(password);
  if (!email.empty() && !password.empty()) Login(email, password);
}

void LoginManager::DisplayAccountCreator() {
  std::shared_ptr<Interface> host = LiveHost();
  if (!host) return;
  std::weak_ptr<LoginManager> weak = WeakSelf();
  host->AddCustomMenu(std::make_shared<AccountCreator>([weak](const plat::Value& credentials) {
    if (auto self = weak.lock()) self->OnAccountCreated(credentials);
  }));
}

void LoginManager::OnAccountCreated(const plat::Value& credentials) { SetCredentials(credentials); }

// ---- the login ----

void LoginManager::Login(const std::string& email, const std::string& password) {
  if (!KE::UDH) return;
  if (std::shared_ptr<Interface> host = LiveHost()) host->DisplayMessage(LoggingInText);
  Email = email;
  Password = password;
  ActivateLoginEvents(true);
  // The session may settle at once (no server client): keep this menu alive through it.
  const auto keep = shared_from_this();
  KE::UDH->Login(email, password);
}

void LoginManager::ActivateLoginEvents(bool on) {
  if (std::shared_ptr<UD> session = ListenedSession.lock()) {
    if (LoginListener) session->Events().removeListener(LoginListener);
    if (LoginFailListener) session->Events().removeListener(LoginFailListener);
  }
  ListenedSession.reset();
  LoginListener = LoginFailListener = 0;
  if (!on || !KE::UDH) return;
  ListenedSession = KE::UDH;
  std::weak_ptr<LoginManager> weak = WeakSelf();
  LoginListener = KE::UDH->Events().addListener("OnLogin", [weak](plat::Event&) {
    if (auto self = weak.lock()) self->OnLogin();
  });
  LoginFailListener = KE::UDH->Events().addListener("OnLoginFail", [weak](plat::Event&) {
    if (auto self = weak.lock()) self->OnLoginFail();
  });
}

void LoginManager::OnLogin() {
  const auto keep = shared_from_this();  // the menu's removal below may drop the last holder
  ActivateLoginEvents(false);
  LoginData.set("Email", Email);
  LoginData.set("Password", Password);
  UpdateLoginData();
  if (std::shared_ptr<Interface> host = LiveHost()) {
    host->RemoveMessage();
    acc::RemoveModuleMenu(*host, *this);
  }
  if (OnLoginDone) OnLoginDone();
}

void LoginManager::OnLoginFail() {
  ActivateLoginEvents(false);
  std::shared_ptr<Interface> host = LiveHost();
  if (!host) return;
  host->RemoveMessage();
  host->DisplayAcknowledge(nullptr, LoginFailedText);
}
