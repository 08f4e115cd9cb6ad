#include "acc/AccountCreator.h"

#include <utility>

#include "KE.h"
#include "acc/MenuSupport.h"
#include "cmp/cps/Form.h"
#include "cmp/itf/TextZone.h"
#include "cmp/scr/Interface.h"
#include "plat/Ecma.h"
#include "sys/SC.h"
#include "sys/UD.h"

namespace {

constexpr const char* kNameId = "sn";
constexpr const char* kEmailId = "ema";
constexpr const char* kPasswordId = "ap";
constexpr const char* kButtonsId = "men";
constexpr int kMaxName = 15;
constexpr int kMaxEmail = 50;
constexpr int kMaxPassword = 20;
constexpr size_t kMinName = 3;
constexpr size_t kMinEmail = 4;
constexpr size_t kMinPassword = 6;
constexpr double kTermsRows = 15;

size_t Length(const std::string& text) { return plat::Ecma::Utf8ToUtf16(text).size(); }

}  // namespace

AccountCreator::AccountCreator(CreatedFunction onaccountcreated)
    : OnAccountCreated(std::move(onaccountcreated)) {}

AccountCreator::~AccountCreator() = default;

std::weak_ptr<AccountCreator> AccountCreator::WeakSelf() {
  return std::static_pointer_cast<AccountCreator>(shared_from_this());
}

std::shared_ptr<Interface> AccountCreator::LiveHost() const { return HostRef.lock(); }

void AccountCreator::SetInterfaceContext(Interface* host) {
  MenuModule::SetInterfaceContext(host);
  HostRef = acc::WeakHost(host);
}

void AccountCreator::Init() {
  if (CreAccForm) CreAccForm->removeFromParent();
  CreAccForm = std::make_shared<Form>(Host);
  addChild(CreAccForm);
  CreAccForm->AddInput(kNameId, "Screen Name")->SetMaxChar(kMaxName);
  CreAccForm->AddInput(kEmailId, "Email")->SetMaxChar(kMaxEmail);
  std::shared_ptr<TextZone> password = CreAccForm->AddInput(kPasswordId, "Password");
  password->Restrict(acc::kLettersAndDigits);
  password->SetPassword();
  password->SetMaxChar(kMaxPassword);
  std::weak_ptr<AccountCreator> weak = WeakSelf();
  // An input whose text outgrows its row takes another: the host must make room for it.
  CreAccForm->addListener(Form::HeightChangeEvent, [weak](plat::Event&) {
    if (auto self = weak.lock()) self->Update();
  });
  CreAccForm->AddButton(
      kButtonsId,
      [weak](const std::string& label) {
        if (auto self = weak.lock()) self->OnCreAccFormButton(label);
      },
      {CreateButton}, true);
  Update();
}

void AccountCreator::Update() {
  if (std::shared_ptr<Interface> host = LiveHost()) host->Update();
}

int32_t AccountCreator::Scale(int32_t w, int32_t h) {
  KeepSize(w, h);
  return CreAccForm ? acc::ScaleFormToFit(*CreAccForm, w, h) : 0;
}

void AccountCreator::OnCreAccFormButton(const std::string& label) {
  if (label == CreateButton) {
    SendCreateAccount();
  } else if (label == TermsButton) {
    DisplayTerms();
  }
}

std::string AccountCreator::CheckInputs() const {
  const std::string password = CreAccForm->GetInput(kPasswordId)->GetText();
  std::string failures;
  if (password.empty()) failures += "Enter password \n";
  if (Length(password) < kMinPassword) failures += "Password too short \n";
  if (Length(CreAccForm->GetInput(kNameId)->GetText()) < kMinName)
    failures += "Screen name too short \n";
  if (Length(CreAccForm->GetInput(kEmailId)->GetText()) < kMinEmail) failures += "Enter email \n";
  return failures;
}

void AccountCreator::SendCreateAccount() {
  std::shared_ptr<Interface> host = LiveHost();
  if (!host || !CreAccForm || !KE::SVC) return;
  const std::string failures = CheckInputs();
  if (!failures.empty()) {
    host->DisplayAcknowledge(nullptr, failures);
    return;
  }
  plat::Value request = plat::Value::NewRecord();
  request.set("command", "Account.CreateAccount");
  request.set("password", UD::EncryptPassword(CreAccForm->GetInput(kPasswordId)->GetText()));
  request.set("screenname", CreAccForm->GetInput(kNameId)->GetText());
  request.set("email", CreAccForm->GetInput(kEmailId)->GetText());
  std::weak_ptr<AccountCreator> weak = WeakSelf();
  KE::SVC->Request(
      host.get(), "Creating...",
      [weak](const plat::Value& data, const plat::Value& reqdata) {
        if (auto self = weak.lock()) self->OnCreateAccount(data, reqdata);
      },
      nullptr, true, request);
}

void AccountCreator::OnCreateAccount(const plat::Value& data, const plat::Value& reqdata) {
  std::shared_ptr<Interface> host = LiveHost();
  if (!host) return;
  const std::string code = data.textOr("");
  if (code == "done") {
    plat::Value credentials = plat::Value::NewRecord();
    credentials.set("Email", reqdata.get("email"));
    credentials.set("Password", reqdata.get("password"));
    std::weak_ptr<AccountCreator> weak = WeakSelf();
    host->DisplayAcknowledge(
        [weak](const plat::Value& meta) {
          if (auto self = weak.lock()) self->OnCreAccDoneConfirm(meta);
        },
        CreatedText, credentials);
  } else if (code == "screennameexists") {
    host->DisplayAcknowledge(nullptr, "Screen name already exists \n");
  } else if (code == "emailexists") {
    host->DisplayAcknowledge(nullptr, "Email already exists \n");
  } else {
    host->DisplayAcknowledge(nullptr, "");
  }
}

void AccountCreator::OnCreAccDoneConfirm(const plat::Value& credentials) {
  const auto keep = shared_from_this();  // the menu's removal may drop the last holder
  if (std::shared_ptr<Interface> host = LiveHost()) acc::RemoveModuleMenu(*host, *this);
  if (OnAccountCreated) OnAccountCreated(credentials);
}

void AccountCreator::DisplayTerms() {
  std::shared_ptr<Interface> host = LiveHost();
  if (!host) return;
  std::shared_ptr<Form> form = host->AddFormMenu(TermsButton, nullptr, std::nullopt, kTermsRows);
  SetTerms(*form->AddTextZone("eula"));
  host->Update();
}
