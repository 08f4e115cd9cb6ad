// Pictures of the account menus on a 1280 x 720 stage at the start-up's interface size, over
// the game's default background, the host centred in its frame ring as a player would see it,
// saved under the build folder's test-output/acc:
//   accounts-login.png   the login menu filled from a stored record (the password masked)
//   accounts-create.png  the account creator's check of bad inputs, all four texts
//   accounts-reset.png   the reset form opened straight from the login menu, partly filled
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AccountsFixture.h"

namespace {

class AccountsGallery : public acctest::Accounts {
 protected:
  static constexpr int kW = 1280;
  static constexpr int kH = 720;

  void SetUp() override {
    StartProgram(kW, kH);  // the metrics as the start-up computes them for this stage
    UseProtectedStore();
    background = plat::Node::Create();
    im().GetBckCnt()->addChild(background);
    im().DrawBackground(*background, stage->width(), stage->height());
    ring = std::make_shared<plat::Pixels>(300, 200);
    for (int y = 0; y < ring->height(); ++y) {
      for (int x = 0; x < ring->width(); ++x) {
        ring->at(x, y) =
            0xFF000000u | (uint32_t(40 + x / 2) << 16) | (uint32_t(60 + y / 2) << 8) | 0xC0u;
      }
    }
    host = std::make_shared<Interface>();
    layer()->addChild(host);
    host->SetFrame(ring);
    Interface* raw = host.get();
    host->addListener(Interface::ChangeEvent, [raw](plat::Event&) { Centre(*raw); });
  }

  // The owner's layout: the host's width within the stage, centred, with room for its ring.
  static void Centre(Interface& host) {
    const int32_t margin = 2 * kit::ITS();
    const int32_t w = std::min(host.GetOptimalWidth(), kW - 2 * margin);
    const int32_t h = host.Scale(w, kH - 2 * margin);
    host.Move((kW - w) / 2, (kH - h) / 2);
  }

  void Save(const std::string& name) {
    loop.runFrames(1);
    std::filesystem::path dir = std::filesystem::path(KE_BINARY_DIR) / "test-output" / "acc";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    ASSERT_LE(host->bounds(nullptr).bottom(), stage->height()) << "the menu fits the stage";
    ASSERT_LE(host->bounds(nullptr).right(), stage->width());
    stage->saveScreenshot(path);
    EXPECT_TRUE(std::filesystem::exists(path));
  }

  plat::NodeRef background;
  std::shared_ptr<plat::Pixels> ring;
};

TEST_F(AccountsGallery, LoginMenu) {
  StoreRecord(Record("ann.hover@example.org", UD::EncryptPassword("Kart2go")));
  PushLoginMenu();
  Save("accounts-login.png");
}

TEST_F(AccountsGallery, CreationWithItsChecks) {
  PushLoginMenu();
  Press(login->GetLoginForm(), "Create Account");
  Fill(Creator()->GetForm(), {{"sn", "Al"}, {"ema", "a@b"}, {"ap", ""}});
  Press(Creator()->GetForm(), "Create");
  ASSERT_EQ(Acknowledged(),
            "Enter password \nPassword too short \nScreen name too short \nEnter email \n");
  Save("accounts-create.png");
}

TEST_F(AccountsGallery, ResetForm) {
  PushLoginMenu();
  TypeInto(LoginInput("email"), "ann.hover@example.org");
  Press(login->GetLoginForm(), "Reset password");
  Fill(TopForm(), {{"resetcode", "7KQ2XM"}, {"newpassword", "Nebula42"}});
  Save("accounts-reset.png");
}

}  // namespace
