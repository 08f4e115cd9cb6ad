#pragma once
// The "Create Account" menu: screen name, e-mail and password, checked here before they are sent
// (every failure shown at once, in the order of the checks). When the server has created the
// account and the player acknowledged it, the menu removes itself and hands the new credentials
// {Email, Password (derived)} to the created callback.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cmp/scr/MenuModule.h"
#include "plat/Value.h"

class Form;
class Interface;
class TextZone;

class AccountCreator : public MenuModule {
 public:
  using CreatedFunction = std::function<void(const plat::Value& credentials)>;

  explicit AccountCreator(CreatedFunction onaccountcreated);
  ~AccountCreator() override;

  std::string GetTitle() override { return "Create Account"; }
  void SetInterfaceContext(Interface* host) override;
  std::optional<double> GetDefaultWidth() override { return 16; }
  // Fills the zone with the terms of use (AccountTerms.cpp).
  static void SetTerms(TextZone& zone);
  void Init() override;
  void OnCreAccFormButton(const std::string& label);
  // Asks the host for a layout.
  void Update();
  int32_t Scale(int32_t w, int32_t h) override;

  const std::shared_ptr<Form>& GetForm() const { return CreAccForm; }

  static constexpr const char* CreateButton = "Create";
  static constexpr const char* TermsButton = "Terms of use";
  static constexpr const char* CreatedText =
      "Your account has been created. It may take a few seconds before you can log in.";

 private:
  std::weak_ptr<AccountCreator> WeakSelf();
  std::shared_ptr<Interface> LiveHost() const;
  // The failures of the inputs' checks, each text in turn; empty when all pass.
  std::string CheckInputs() const;
  void SendCreateAccount();
  void OnCreateAccount(const plat::Value& data, const plat::Value& reqdata);
  void OnCreAccDoneConfirm(const plat::Value& credentials);
  void DisplayTerms();

  CreatedFunction OnAccountCreated;
  std::weak_ptr<Interface> HostRef;
  std::shared_ptr<Form> CreAccForm;
};
