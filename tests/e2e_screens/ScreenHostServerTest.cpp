// A settings form in the screen host of a game program at 1280x720, used through the stage as a
// player uses it: typing into its inputs, a question box over it, and a request to the real
// local game server whose busy text and refusal come back through the host. Each step is saved
// as a PNG under test-output/e2e_screens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "GameServerProcess.h"
#include "InterfaceFixture.h"
#include "KE.h"
#include "cmp/cps/Form.h"
#include "cmp/scr/FormMenu.h"
#include "cmp/scr/Interface.h"
#include "plat/net/Http.h"
#include "sys/SC.h"
#include "sys/UD.h"

namespace {

using kittest::Changed;

class ScreenHostServer : public kittest::HostProgram {
 protected:
  static constexpr int kW = 1280;
  static constexpr int kH = 720;

  void SetUp() override {
    StartProgram(kW, kH);
    ListenToSounds();
    MakeHost();
    roomW = kW - 40;
    roomH = kH - 40;
    // Centred on the stage, as the game's shell places its host.
    host->addListener(Interface::ChangeEvent, [this](plat::Event&) {
      host->Move((kW - width) / 2, (kH - height) / 2);
    });

    dir = folder.file("server");
    std::filesystem::create_directories(dir);
    server = std::make_unique<GameServerProcess>(std::vector<std::string>{
        "--port", "0", "--db", dir + "/game.sqlite", "--fast-hash"});
    ASSERT_FALSE(server->base().empty()) << "the game server did not start";
    KE::DAT.set("Server", server->base());
    http = std::make_unique<plat::CurlHttp>(loop);
    KE::SVC->SetHttp(http.get());
  }
  void TearDown() override {
    if (KE::SVC) KE::SVC->SetHttp(nullptr);
    http.reset();
    server.reset();
    HostProgram::TearDown();
  }

  // Real-time waiting for the server while the program's loop runs its due work.
  void RunUntil(const std::function<bool()>& done) {
    loop.runPending();
    for (int i = 0; i < 400 && !done(); ++i) {
      http->waitForActivity(50);
      loop.runPending();
    }
    ASSERT_TRUE(done()) << "no answer from the game server";
  }

  // Taps the input (the caret comes), then types as the keyboard delivers text.
  void TypeInto(TextZone& zone, const std::string& text) {
    TapMiddle(zone, zone.GetWidth(), zone.GetHeight());
    if (!zone.GetTextfield()->focused()) zone.Focus();
    stage->injectText(text);
  }

  plat::Pixels Save(const std::string& name) {
    Settle();
    stage->draw();
    std::filesystem::path out = std::filesystem::path(KE_BINARY_DIR) / "test-output" / "e2e_screens";
    std::filesystem::create_directories(out);
    stage->saveScreenshot((out / name).string());
    return Shot();
  }

  std::string dir;
  std::unique_ptr<GameServerProcess> server;
  std::unique_ptr<plat::CurlHttp> http;
};

TEST_F(ScreenHostServer, AFormMenuAQuestionOverItAndAServerRefusalAsAnAcknowledgeBox) {
  const plat::Pixels empty = Save("0-empty.png");

  // The form stays open on "Create": the server's answer comes while it is shown.
  std::string sent;
  std::shared_ptr<Form> form = host->AddFormMenu(
      "Create Account",
      [&](const std::shared_ptr<Form>& f) {
        sent = f->GetInput("sn")->GetText();
        plat::Value request = plat::Value::NewRecord();
        request.set("command", "Account.CreateAccount");
        request.set("screenname", sent);
        request.set("email", f->GetInput("ema")->GetText());
        request.set("password", UD::EncryptPassword(f->GetInput("ap")->GetText()));
        KE::SVC->Request(host.get(), "Creating...", nullptr, nullptr, false, request);
      },
      "Create", 16, nullptr, {"Clear"},
      [&](const std::string&) {
        host->DisplayQuestion(
            [&] {
              for (const char* id : {"sn", "ema", "ap"}) form->GetInput(id)->SetText("");
            },
            "Clear every field ?");
      },
      false);
  form->AddTitle("intro", "Choose how other players see you");
  form->AddInput("sn", "Screen Name", "");
  form->AddInput("ema", "Email", "");
  form->AddInput("ap", "Password", "");
  form->GetInput("ap")->SetPassword();
  form->AddChecker("news", "Show my best times on the race lists", true);
  form->AddTime("start", "Remind me at", 7, 5);
  host->Update();

  TypeInto(*form->GetInput("sn"), "ab");
  TypeInto(*form->GetInput("ema"), "ab@example.org");
  TypeInto(*form->GetInput("ap"), "secret1");
  EXPECT_EQ(form->GetInput("sn")->GetText(), "ab");
  EXPECT_EQ(form->GetInput("ap")->GetText(), "secret1");
  const plat::Pixels menu = Save("1-form-menu.png");
  const plat::Rect drawn = Changed(menu, empty);
  EXPECT_GT(drawn.w, 10 * its()) << "the menu is drawn at its width";
  EXPECT_NEAR(drawn.x + drawn.w / 2, kW / 2.0, its()) << "and centred";
  EXPECT_EQ(form->GetTime("start")->HM, "7:05");

  // The question hides the menu and stands alone; "No" brings the menu back untouched.
  Press(form, "Clear");
  ASSERT_TRUE(host->GetQuestion());
  EXPECT_FALSE(host->MenuIsVisible());
  Save("2-question-over-menu.png");
  Press(host->GetQuestion(), "No");
  EXPECT_TRUE(host->MenuIsVisible());
  EXPECT_EQ(form->GetInput("sn")->GetText(), "ab");

  // "Create" sends the form; the busy text shows until the server refuses the short name, whose
  // reason then stands in an acknowledge box.
  Press(form, "Create");
  EXPECT_EQ(sent, "ab");
  ASSERT_TRUE(host->GetMessage()) << "the busy text shows while the request is out";
  Save("3-busy.png");
  RunUntil([&] { return host->GetAcknowledge() != nullptr; });
  EXPECT_FALSE(host->GetMessage());
  std::shared_ptr<Form> ack = host->GetAcknowledge();
  EXPECT_EQ(ack->GetTextZone("tzone")->GetText(), "Screen name must have 3 to 15 characters");
  Save("4-server-refusal.png");

  // "Ok" returns to the form, which kept what was typed.
  Press(ack, "Ok");
  EXPECT_FALSE(host->GetAcknowledge());
  EXPECT_TRUE(host->MenuIsVisible());
  EXPECT_EQ(host->GetFormMenu()->GetForm(), form);
  EXPECT_EQ(form->GetInput("ema")->GetText(), "ab@example.org");
  const plat::Pixels back = Save("5-back-to-the-form.png");
  EXPECT_TRUE(Changed(back, menu).w < 3 * its()) << "the form looks as before, but for the caret";
}

}  // namespace
