// The whole game as a new player meets it, against the real local game server on 127.0.0.1: the
// game program of the launcher on a headless stage with the virtual clock, its store in a folder
// of the test's own, driven through the stage with taps and typed text. Every screen a player
// passes is saved as a PNG under test-output/e2e_game/<stage>/.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "GameProgramRun.h"
#include "GameServerProcess.h"
#include "TapLabel.h"
#include "IH.h"
#include "KE.h"
#include "KH.h"
#include "TempFolder.h"
#include "acc/AccountCreator.h"
#include "acc/LoginManager.h"
#include "app/GameProgram.h"
#include "cmp/cps/Form.h"
#include "cmp/itf/Button.h"
#include "cmp/itf/Slider.h"
#include "cmp/itf/TextZone.h"
#include "cmp/scr/CustomMenu.h"
#include "cmp/scr/FormMenu.h"
#include "cmp/scr/Interface.h"
#include "game/VolumeControl.h"
#include "plat/display/Stage.h"
#include "plat/loop/Loop.h"
#include "plat/net/Http.h"
#include "sys/IM.h"
#include "sys/SC.h"
#include "sys/UD.h"

namespace {

struct StageCase {
  const char* name;
  int w;
  int h;
  const char* holder;  // "Android" is what --touch gives
};

class GameFlow : public ::testing::TestWithParam<StageCase>, protected GameProgramRun {
 protected:
  void SetUp() override { ASSERT_TRUE(StartServer(GetParam().name)); }
  void TearDown() override { Quit(); }

  void Launch() { GameProgramRun::Launch(GetParam().w, GetParam().h, GetParam().holder); }

  // The main host exists once the theme is ready and the shell built its screen.
  bool HasHost() { return shell().GetMainIntCtx() != nullptr; }
  Interface& host() { return *shell().GetMainIntCtx(); }

  std::shared_ptr<MenuModule> TopModule() {
    return HasHost() ? host().GetCustomMenuModule() : nullptr;
  }
  template <typename T>
  std::shared_ptr<T> Top() {
    return std::dynamic_pointer_cast<T>(TopModule());
  }

  // ---- a player's hands ----
  void Tap(const plat::Node& n, double w, double h) { TapAt(n, w / 2, h / 2); }
  void TapAt(const plat::Node& n, double x, double y) {
    const plat::Point p = n.localToGlobal({x, y});
    const bool touch = std::string(GetParam().holder) == "Android";
    stage->injectPointerDown(touch ? 1 : 0, p.x, p.y, touch);
    stage->injectPointerUp(touch ? 1 : 0, p.x, p.y, touch);
    Frame();
  }
  void Press(const Button& row, const std::string& label) {
    EXPECT_TRUE(TapLabel(*stage, row, label, std::string(GetParam().holder) == "Android"))
        << "no label " << label;
    Frame();
  }
  void Press(const std::shared_ptr<Form>& form, const std::string& label) {
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->GetButton("men")) << "the form has no button row";
    Press(*form->GetButton("men"), label);
  }
  void Type(const std::shared_ptr<TextZone>& zone, const std::string& text) {
    ASSERT_TRUE(zone);
    Tap(*zone, zone->GetWidth(), zone->GetHeight());
    if (!zone->GetTextfield()->focused()) zone->Focus();
    zone->SetText("");
    stage->injectText(text);
    Frame();
  }
  void Ok() {
    std::shared_ptr<Form> box = host().GetAcknowledge();
    ASSERT_TRUE(box) << "no acknowledge box";
    Press(box, "Ok");
  }

  // The screen as the player sees it now, into the test's output folder.
  void Save(const std::string& name) {
    Frame();
    stage->draw();
    stage->saveScreenshot((out / name).string());
  }

  // The shell's login menu, once the start-up is over.
  std::shared_ptr<LoginManager> WaitForLogin() {
    EXPECT_TRUE(RunUntil([&] { return shell().Failed() || Top<LoginManager>() != nullptr; }))
        << "no login menu";
    EXPECT_FALSE(shell().Failed()) << shell().GetFailure();
    return Top<LoginManager>();
  }
};

TEST_P(GameFlow, NewPlayerCreatesAnAccountLogsInSetsTheVolumeLogsOutAndIsLoggedInAgainOnRestart) {
  Launch();
  ASSERT_TRUE(RunUntil([&] {
    return shell().Failed() ||
           (HasHost() && host().GetMessage() && host().GetMessage()->GetText() == IH::LoadingText);
  })) << "no loading screen";
  Save("1-loading.png");

  std::shared_ptr<LoginManager> login = WaitForLogin();
  ASSERT_TRUE(login);
  EXPECT_TRUE(shell().GetIsReady());
  Save("2-login.png");

  // A new account: the first try is refused by the menu's own checks, the second is accepted.
  login->OnLoginFormButton(LoginManager::CreateButton);
  Frame();
  std::shared_ptr<AccountCreator> creator = Top<AccountCreator>();
  ASSERT_TRUE(creator);
  Type(creator->GetForm()->GetInput("sn"), "Al");
  Type(creator->GetForm()->GetInput("ema"), "al@example.org");
  Type(creator->GetForm()->GetInput("ap"), "abc");
  Press(creator->GetForm(), AccountCreator::CreateButton);
  ASSERT_TRUE(host().GetAcknowledge());
  Save("3-create-account-validation.png");
  Ok();
  Type(creator->GetForm()->GetInput("sn"), "Alice");
  Type(creator->GetForm()->GetInput("ap"), "hover2026");
  Press(creator->GetForm(), AccountCreator::CreateButton);
  ASSERT_TRUE(RunUntil([&] { return host().GetAcknowledge() != nullptr; }, 10000));
  Ok();
  ASSERT_EQ(Top<LoginManager>(), login) << "back on the login menu";
  EXPECT_EQ(login->GetLoginForm()->GetInput("email")->GetText(), "al@example.org");

  Press(login->GetLoginForm(), LoginManager::LoginButton);
  ASSERT_TRUE(RunUntil([&] { return shell().GetIsLoggedIn() || host().GetAcknowledge(); }, 10000));
  ASSERT_TRUE(shell().GetIsLoggedIn()) << "the login failed";
  EXPECT_EQ(KE::UDH->GetLoginStatus(), "LoggedIn");
  const std::vector<std::string> entries = shell().MenuEntries();
  EXPECT_NE(std::find(entries.begin(), entries.end(), "Volume"), entries.end());
  EXPECT_NE(std::find(entries.begin(), entries.end(), "Logout"), entries.end());
  Save("4-application-menu.png");

  // The volume settings from the application menu, changed and kept.
  Press(*shell().GetMenBut(), "Volume");
  std::shared_ptr<VolumeControl> volume = Top<VolumeControl>();
  ASSERT_TRUE(volume);
  std::shared_ptr<Slider> music = volume->GetForm()->GetSlider("musvol");
  ASSERT_TRUE(music);
  TapAt(*music->GetTrack(), music->GetTrack()->GetWidth() * 0.2, music->GetTrack()->GetHeight() / 2.0);
  ASSERT_TRUE(music->GetAmount());
  const double chosen = *music->GetAmount();
  EXPECT_LT(chosen, 40) << "the default 50 moved towards the left";
  Save("5-volume-settings.png");
  Press(volume->GetForm(), "Done");
  EXPECT_FALSE(Top<VolumeControl>());
  EXPECT_DOUBLE_EQ(KE::ITM->GetLocalData("Volume").get("Music").numberOr(-1), chosen / 100);

  // Logging out comes back to the login menu, which logs in again by hand.
  Press(*shell().GetMenBut(), "Logout");
  login = WaitForLogin();
  ASSERT_TRUE(login);
  EXPECT_FALSE(shell().GetIsLoggedIn());
  EXPECT_TRUE(KE::ITM->GetLocalData(IM::LoginDataKey).isAbsent())
      << "logging out forgets the login record";
  EXPECT_TRUE(login->GetLoginForm()->GetInput("pas")->GetText().empty());
  Type(login->GetLoginForm()->GetInput("email"), "al@example.org");
  Type(login->GetLoginForm()->GetInput("pas"), "hover2026");
  Press(login->GetLoginForm(), LoginManager::LoginButton);
  ASSERT_TRUE(RunUntil([&] { return shell().GetIsLoggedIn() || host().GetAcknowledge(); }, 10000));
  ASSERT_TRUE(shell().GetIsLoggedIn());

  // The next start logs in by itself.
  Quit();
  Launch();
  ASSERT_TRUE(RunUntil([&] { return shell().Failed() || shell().GetIsLoggedIn(); }))
      << "no automatic login on the next start";
  Save("6-logged-in-after-restart.png");
}

INSTANTIATE_TEST_SUITE_P(Stages, GameFlow,
                         ::testing::Values(StageCase{"desktop1280x720", 1280, 720, "Desktop"},
                                           StageCase{"phone1080x2340", 1080, 2340, "Android"}),
                         [](const ::testing::TestParamInfo<StageCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
