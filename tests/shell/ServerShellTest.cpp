// The shell against the real local game server on 127.0.0.1: the usage log lines it sends
// ("App Launch", the lost GPU context with the minutes since the context first came), and
// logging in by itself from the stored login record, then logging out from the application
// menu for good.
#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "AccountRequests.h"
#include "GameServerProcess.h"
#include "ShellFixture.h"
#include "plat/gpu/GpuRecording.h"
#include "plat/net/Http.h"
#include "sys/UD.h"

namespace {

using shelltest::ShellOptions;
using shelltest::ShellProgram;

class ServerShell : public ShellProgram {
 protected:
  void SetUp() override {
    server = std::make_unique<GameServerProcess>(std::vector<std::string>{
        "--port", "0", "--db", folder.file("game.sqlite"), "--fast-hash"});
    ASSERT_FALSE(server->base().empty()) << "the game server did not start";
    http = std::make_unique<plat::CurlHttp>(loop);
  }
  void TearDown() override {
    Stop();
    http.reset();
    server.reset();
  }
  void StartWithServer(ShellOptions o = {}) {
    o.server = server->base();
    o.http = http.get();
    Start(o);
  }

  // Real-time waiting for the server while the loop runs what is due (a guard against a hung
  // test, not a measurement).
  void Exchange(const std::function<bool()>& done) {
    loop.runPending();
    for (int i = 0; i < 400 && !done(); ++i) {
      http->waitForActivity(50);
      loop.runPending();
    }
    ASSERT_TRUE(done()) << "no answer from the game server";
  }
  void AllAnswered() {
    Exchange([] { return KE::SVC->PendingCount() == 0; });
  }
  // The server's next line about a client log.
  std::string NextClientLog() { return server->waitForLine(std::regex("client log")); }

  void CreateAccount(const std::string& email, const std::string& name,
                     const std::string& password) {
    plat::Value r = CreateAccountRequest(email, name, password);
    std::string answer;
    KE::SVC->Request(
        nullptr, "", [&answer](const plat::Value& d, const plat::Value&) { answer = d.textOr(""); },
        nullptr, false, r);
    Exchange([&] { return !answer.empty(); });
    ASSERT_EQ(answer, "done");
  }

  std::unique_ptr<GameServerProcess> server;
  std::unique_ptr<plat::CurlHttp> http;
  plat::RecordingGpuLayer recording{loop};
};

bool Has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST_F(ServerShell, ALostContextIsSaidOnceWithTheMinutesSinceStartUp) {
  ShellOptions o;
  o.gfx3d = [this](std::function<void()> ready) {
    return std::make_unique<Gfx3DManager>(recording, std::move(ready));
  };
  StartWithServer(o);
  AllAnswered();
  EXPECT_NE(NextClientLog().find("(no session): App Launch"), std::string::npos);
  RunToReady();

  loop.advance(shell->GetStartupTime() + 90000 - loop.now());
  recording.simulateLoss();
  loop.runPending();
  EXPECT_EQ(Acknowledged(), IH::LostContextText);
  AllAnswered();
  EXPECT_NE(NextClientLog().find("Context Was Lost : 1.5"), std::string::npos);

  // A second loss: no new box, no new line (the next line is the marker sent after it).
  const std::shared_ptr<Form> box = host().GetAcknowledge();
  recording.simulateLoss();
  loop.runPending();
  EXPECT_EQ(host().GetAcknowledge(), box);
  shell->SendLog("marker");
  AllAnswered();
  EXPECT_NE(NextClientLog().find("marker"), std::string::npos);

  Press(*box->GetButton("men"), "Ok");
  EXPECT_TRUE(stage->exitRequested()) << "Ok closes the application";
}

TEST_F(ServerShell, LogoutForgetsTheLoginRecordSoTheNextStartDoesNotLogIn) {
  StartWithServer();
  CreateAccount("pat@example.org", "Pat", "pass word");
  plat::Value record = plat::Value::NewRecord();
  record.set("Email", "pat@example.org");
  record.set("Password", UD::EncryptPassword("pass word"));
  KE::ITM->SetLocalData(IM::LoginDataKey, record);

  RunToReady();
  Exchange([this] { return shell->GetIsLoggedIn(); });
  EXPECT_EQ(KE::UDH->GetLoginStatus(), "LoggedIn");
  RunUntil([this] { return MenuButtonShown(); });
  EXPECT_TRUE(Has(shell->GetMenBut()->GetItems(), "Logout")) << "a player can log out";

  KE::DAT.set("SeasonData", "cached seasons");
  PressMenu("Logout");
  EXPECT_FALSE(shell->GetIsLoggedIn());
  EXPECT_EQ(KE::UDH->GetLoginStatus(), "NotLogged");
  EXPECT_TRUE(KE::DAT.get("SeasonData").isNull());
  EXPECT_TRUE(KE::DAT.get("RaceSeasons").isNull());
  const plat::Value forgotten = KE::ITM->GetLocalData(IM::LoginDataKey);
  EXPECT_FALSE(forgotten.get("Email").isText() || forgotten.get("Password").isText())
      << "the record holds no e-mail and no password";
  ASSERT_TRUE(LoginMenu());
  EXPECT_EQ(host().GetMenus().size(), 1u);
  EXPECT_FALSE(host().GetCustomMenu()->HasBackButton());
  AllAnswered();
  EXPECT_FALSE(shell->GetIsLoggedIn()) << "no login by itself after logging out";
  EXPECT_FALSE(Has(shell->GetMenBut()->GetItems(), "Logout"));

  Stop();
  StartWithServer();
  RunToReady();
  AllAnswered();
  EXPECT_FALSE(shell->GetIsLoggedIn()) << "nor at the next start";
  EXPECT_TRUE(LoginMenu());
}

}  // namespace
