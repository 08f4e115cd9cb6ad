#pragma once
// The account menus as the game shell shows them: a game program on the headless stage with a
// screen host (tests/cmp/InterfaceFixture.h), the local store with protected storage of the
// login record (the sealed-file backend in the test's folder), and the login menu pushed with
// its back button disabled. A player's taps, typing and "Ok" presses go through the stage.
//
// ScriptedAccounts answers through a scripted gateway instead, for the replies that the real
// server never gives. ServerAccounts adds the real game server on 127.0.0.1 (--fast-hash), its output read for the
// reset codes it prints in place of mail.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "AccountRequests.h"
#include "GameServerProcess.h"
#include "InterfaceFixture.h"
#include "acc/AccountCreator.h"
#include "acc/LoginManager.h"
#include "cmp/cps/Form.h"
#include "cmp/itf/TextZone.h"
#include "cmp/scr/CustomMenu.h"
#include "cmp/scr/FormMenu.h"
#include "cmp/scr/Interface.h"
#include "KH.h"
#include "plat/net/FakeHttp.h"
#include "plat/net/Http.h"
#include "plat/store/SecretStore.h"
#include "plat/store/Store.h"
#include "sys/IM.h"
#include "sys/SC.h"
#include "sys/UD.h"

namespace acctest {

constexpr int kBackspace = 8;

class Accounts : public kittest::HostProgram {
 protected:
  void SetUp() override {
    HostProgram::SetUp();
    UseProtectedStore();
  }
  void TearDown() override {
    login.reset();
    HostProgram::TearDown();
  }

  void UseProtectedStore() {
    plat::SecretStore::Options o;
    o.directory = folder.path();
    o.useSecretService = false;
    im().SetLocalStore(std::make_unique<plat::Store>(folder.file("accounts.sqlite")),
                       std::make_unique<plat::SecretStore>(o));
  }

  // ---- the login record ----
  void StoreRecord(const plat::Value& record) { im().SetLocalData(IM::LoginDataKey, record); }
  plat::Value StoredRecord() { return im().GetLocalData(IM::LoginDataKey); }
  static plat::Value Record(const std::string& email, const std::string& password) {
    plat::Value r = plat::Value::NewRecord();
    if (!email.empty()) r.set("Email", email);
    if (!password.empty()) r.set("Password", password);
    return r;
  }

  // What the shell does: pushes the login menu, without a way back.
  void PushLoginMenu() {
    login = std::make_shared<LoginManager>([this] { ++logins; });
    host->AddCustomMenu(login);
    host->GetCustomMenu()->DisableBack();
  }
  std::shared_ptr<TextZone> LoginInput(const std::string& id) {
    return login->GetLoginForm()->GetInput(id);
  }
  bool LoginMenuOnStack() const {
    for (const Interface::MenuEntry& e : host->GetMenus()) {
      auto menu = std::dynamic_pointer_cast<CustomMenu>(e.Mod);
      if (menu && menu->GetCustomModule() == login) return true;
    }
    return false;
  }

  // ---- the screen host ----
  std::shared_ptr<Form> TopForm() const {
    std::shared_ptr<FormMenu> menu = host->GetFormMenu();
    return menu ? menu->GetForm() : nullptr;
  }
  std::string TopTitle() const {
    std::shared_ptr<HostMenu> menu = host->GetMenuInterface();
    return menu ? menu->GetTitle()->GetText() : "(no menu)";
  }
  std::shared_ptr<AccountCreator> Creator() const {
    return std::dynamic_pointer_cast<AccountCreator>(host->GetCustomMenuModule());
  }
  std::string Acknowledged() const {
    std::shared_ptr<Form> box = host->GetAcknowledge();
    return box ? box->GetTextZone("tzone")->GetText() : "(no acknowledge box)";
  }
  std::string Message() const {
    return host->GetMessage() ? host->GetMessage()->GetText() : "(no message)";
  }
  void PressOk() { Press(host->GetAcknowledge(), "Ok"); }

  // ---- a player's hands ----
  // Taps the input (it takes the focus), goes to its end and types.
  void TypeInto(const std::shared_ptr<TextZone>& zone, const std::string& text) {
    ASSERT_TRUE(zone);
    TapMiddle(*zone, zone->GetWidth(), zone->GetHeight());
    ASSERT_TRUE(zone->GetTextfield()->focused()) << "the tap gave the input the focus";
    zone->SetCaretIndex(static_cast<int>(zone->GetTextfield()->length()));
    stage->injectText(text);
  }
  void Key(int code) {
    stage->injectKeyDown(code);
    stage->injectKeyUp(code);
  }
  using Inputs = std::vector<std::pair<std::string, std::string>>;
  void Fill(const std::shared_ptr<Form>& form, const Inputs& inputs) {
    ASSERT_TRUE(form);
    for (const auto& [id, text] : inputs) TypeInto(form->GetInput(id), text);
  }

  std::shared_ptr<LoginManager> login;
  int logins = 0;
};

class ServerAccounts : public Accounts {
 protected:
  void SetUp() override {
    Accounts::SetUp();
    server = std::make_unique<GameServerProcess>(std::vector<std::string>{
        "--port", "0", "--db", folder.file("game.sqlite"), "--fast-hash"});
    ASSERT_FALSE(server->base().empty()) << "the game server did not start";
    KE::DAT.set("Server", server->base());
    http = std::make_unique<plat::CurlHttp>(loop);
    KE::SVC->SetHttp(http.get());
  }
  void TearDown() override {
    Accounts::TearDown();
    http.reset();
    server.reset();
  }

  // Runs the loop until `done` holds (a guard against a hung test, not a measurement).
  void RunUntil(const std::function<bool()>& done) {
    loop.runPending();
    for (int i = 0; i < 400 && !done(); ++i) {
      http->waitForActivity(50);
      loop.runPending();
    }
    ASSERT_TRUE(done()) << "no answer from the game server";
  }
  void AwaitReply() {
    RunUntil([this] { return KE::SVC->PendingCount() == 0; });
  }

  // An account made straight at the server, as another device would.
  void CreateAccountOnServer(const std::string& email, const std::string& name,
                             const std::string& password) {
    plat::Value r = CreateAccountRequest(email, name, password);
    std::string answer;
    KE::SVC->Request(
        nullptr, "", [&answer](const plat::Value& d, const plat::Value&) { answer = d.textOr(""); },
        [&answer](const std::string& error, const plat::Value&) { answer = "error: " + error; },
        false, r);
    RunUntil([&] { return !answer.empty(); });
    ASSERT_EQ(answer, "done");
  }

  // The reset code of the server's latest "mail".
  std::string NextResetCode() {
    const std::string mail = server->waitForLine(std::regex("reset code"));
    std::smatch m;
    if (!std::regex_search(mail, m, std::regex(">: ([A-Za-z0-9]+) "))) {
      ADD_FAILURE() << "no reset code in: " << mail;
      return "";
    }
    return m[1];
  }

  std::unique_ptr<GameServerProcess> server;
  std::unique_ptr<plat::CurlHttp> http;
};

// A gateway that answers each command with its scripted reply; a command without one stays
// unanswered.
class ScriptedAccounts : public Accounts {
 protected:
  void SetUp() override {
    Accounts::SetUp();
    KE::SVC->SetHttp(&http);
    KE::SVC->SetLogSink([](const std::string&) {});
    http.setResponder([this](const plat::HttpRequest& r) { return Answer(r); });
  }
  static plat::HttpResponse OkReply(plat::Value data) {
    plat::Value r = plat::Value::NewRecord();
    r.set("stat", "ok");
    r.set("data", std::move(data));
    return plat::FakeHttp::Reply(200, KH::EncodeData(r));
  }
  std::optional<plat::HttpResponse> Answer(const plat::HttpRequest& r) {
    if (!r.body) return std::nullopt;
    const std::string command = KH::DecodeData(r.body).get("command").textOr("");
    auto it = answers.find(command);
    if (it == answers.end()) return std::nullopt;
    return it->second;
  }
  // The decoded requests sent so far, of one command.
  std::vector<plat::Value> Sent(const std::string& command) const {
    std::vector<plat::Value> out;
    for (const auto& e : http.exchanges()) {
      plat::Value v = KH::DecodeData(e.request.body);
      if (v.get("command").textOr("") == command) out.push_back(v);
    }
    return out;
  }

  plat::FakeHttp http{loop};
  std::map<std::string, plat::HttpResponse> answers;
};

}  // namespace acctest
