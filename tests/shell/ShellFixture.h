#pragma once
// The game program with its shell, as the launcher starts it: a headless stage on the virtual
// clock, the real theme, a local store with protected storage in the test's folder, an offline
// mixer, and IH as the game handler. Its pictures and sounds are the embedded ones unless a
// test replaces some (null: the program carries none under that name).
//
// The start-up chain moves only when the test lets it: decodes run on other threads and are
// delivered when the test waits for them, timers when the test advances the clock.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "IH.h"
#include "KE.h"
#include "KH.h"
#include "TempFolder.h"
#include "acc/LoginManager.h"
#include "cmp/cps/Form.h"
#include "cmp/itf/Button.h"
#include "cmp/itf/TextZone.h"
#include "cmp/scr/CustomMenu.h"
#include "cmp/scr/Interface.h"
#include "cmp/sub/FrameBackdrop.h"
#include "gfx3d/Gfx3DManager.h"
#include "plat/EmbeddedFile.h"
#include "plat/Pixels.h"
#include "plat/audio/Mixer.h"
#include "plat/display/Stage.h"
#include "plat/image/ImageDecode.h"
#include "plat/loop/Loop.h"
#include "plat/net/FakeHttp.h"
#include "plat/store/SecretStore.h"
#include "plat/store/Store.h"
#include "sys/IM.h"
#include "sys/SC.h"

namespace shelltest {

inline plat::BytesRef Embedded(const std::string& name) {
  const std::span<const uint8_t> bytes = plat::EmbeddedFile::Find(name);
  if (bytes.empty()) return nullptr;
  return std::make_shared<plat::Bytes>(bytes.data(), bytes.size());
}
inline plat::BytesRef Png(const plat::Pixels& p) { return plat::Bytes::Make(plat::EncodePng(p)); }
inline plat::BytesRef Garbage() {
  return plat::Bytes::FromText("certainly not a picture or a sound");
}

struct ShellOptions {
  int width = 1280;
  int height = 720;
  std::string holderType = "Desktop";
  // Replaced assets by name (null: missing).
  std::map<std::string, plat::BytesRef> assets;
  // Makes the render manager (none: on the stage's own 3D layer, Mesa's llvmpipe headless).
  std::function<std::unique_ptr<Gfx3DManager>(std::function<void()>)> gfx3d;
  // Talks to this server; none: a gateway that never answers.
  std::string server;
  plat::Http* http = nullptr;
  // Values in the local store before the program starts.
  std::map<std::string, plat::Value> stored;
};

class ShellProgram : public ::testing::Test {
 protected:
  void Start(ShellOptions o = {}) {
    options = std::move(o);
    plat::StageOptions so;
    so.headless = true;
    so.width = options.width;
    so.height = options.height;
    stage = plat::Stage::Create(so);
    stage->attach(loop);
    IH::Sources sources;
    sources.Asset = [assets = options.assets](const std::string& name) -> plat::BytesRef {
      auto it = assets.find(name);
      if (it == assets.end()) return Embedded(name);
      return it->second ? std::make_shared<plat::Bytes>(*it->second) : nullptr;
    };
    sources.Gfx3D = options.gfx3d;
    shell = std::make_shared<IH>(std::move(sources));
    KE::CreateGameProgram(loop, shell);
    KE::AUDIO = std::make_shared<plat::Mixer>(loop, plat::Mixer::Output::Offline);
    plat::SecretStore::Options secret;
    secret.directory = folder.path();
    secret.useSecretService = false;
    KE::ITM->SetLocalStore(std::make_unique<plat::Store>(folder.file("store.sqlite")),
                           std::make_unique<plat::SecretStore>(secret));
    for (const auto& [key, value] : options.stored) KE::ITM->SetLocalData(key, value);
    KE::ITM->SetTopCntSup(std::make_shared<FrameBackdrop>());
    KE::SVC->SetHttp(options.http ? options.http : &silent);
    KE::Settings s;
    s.server = options.server.empty() ? "http://127.0.0.1:1" : options.server;
    s.holderType = options.holderType;
    start = std::make_unique<KE>(true, s);
    stage->root()->addChild(start->node());
    for (int i = 0; i < 100 && !KE::ITM->ThemeReady() && KE::ITM->StartupFailure().empty(); ++i) {
      KE::ITM->WaitForIconLibrary();
      KH::WaitForImageDecodes();
      loop.runPending();
    }
    ASSERT_TRUE(KE::ITM->ThemeReady()) << KE::ITM->StartupFailure();
  }

  void TearDown() override { Stop(); }
  // Ends the program, as the launcher does (by default once the decodes under way are
  // delivered); Start may follow (the store stays).
  void Stop(bool deliver = true) {
    if (!stage) return;
    if (deliver) DeliverDecodes();
    start.reset();
    shell.reset();
    KE::ReleaseProgram();
    stage->detach();
    stage.reset();
  }
  // The next start finds an empty local store.
  void ForgetStore() {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      std::filesystem::remove(folder.file(std::string("store.sqlite") + suffix));
  }

  // ---- moving the chain ----
  // Delivers the decodes under way now, and those their completions start, one at a time.
  void DeliverDecodes() {
    for (int i = 0; i < 200 && KH::PendingImageDecodes() > 0; ++i) {
      EXPECT_LE(KH::PendingImageDecodes(), 1u) << "one picture is decoded at a time";
      KH::WaitForImageDecodes();
      loop.runPending();
    }
  }
  // Advances the clock in steps of 1 ms, delivering decodes on the way, until `done` holds
  // (a bound on the virtual time, not a measurement).
  void RunUntil(const std::function<bool()>& done, double maxMs = 10000) {
    DeliverDecodes();
    for (double t = 0; t < maxMs && !done(); ++t) {
      loop.advance(1);
      DeliverDecodes();
    }
    ASSERT_TRUE(done()) << "the chain did not get there; failure: " << shell->GetFailure();
  }
  void RunToReady() {
    RunUntil([this] { return shell->GetIsReady() || shell->Failed(); });
    ASSERT_FALSE(shell->Failed()) << shell->GetFailure();
  }

  // ---- what the player sees ----
  Interface& host() { return *shell->GetMainIntCtx(); }
  std::string Message() {
    return host().GetMessage() ? host().GetMessage()->GetText() : "(no message)";
  }
  std::shared_ptr<LoginManager> LoginMenu() {
    return std::dynamic_pointer_cast<LoginManager>(host().GetCustomMenuModule());
  }
  std::string Acknowledged() {
    std::shared_ptr<Form> box = host().GetAcknowledge();
    return box ? box->GetTextZone("tzone")->GetText() : "(no acknowledge box)";
  }
  bool MenuButtonShown() { return shell->GetMenBut()->visible(); }

  // ---- the player's pointer ----
  void Tap(const plat::Node& n, double x, double y) {
    const plat::Point p = n.localToGlobal({x, y});
    stage->injectPointerDown(0, p.x, p.y, false);
    stage->injectPointerUp(0, p.x, p.y, false);
  }
  void Press(const Button& row, const std::string& label) {
    for (size_t i = 0; i < row.GetNumLabels(); ++i) {
      if (row.GetItems()[i] != label) continue;
      std::shared_ptr<TextZone> zone = row.GetLabel(i);
      Tap(*zone, zone->GetWidth() / 2.0, zone->GetHeight() / 2.0);
      return;
    }
    ADD_FAILURE() << "no label " << label;
  }
  void PressMenu(const std::string& entry) { Press(*shell->GetMenBut(), entry); }

  // ---- pictures ----
  plat::Pixels Shot() {
    stage->draw();
    plat::Pixels p(stage->width(), stage->height());
    p.pixels() = stage->readFrame();
    return p;
  }
  void SaveGallery(const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::path(KE_BINARY_DIR) / "test-output" / "shell";
    std::filesystem::create_directories(dir);
    stage->draw();
    stage->saveScreenshot((dir / name).string());
    EXPECT_TRUE(std::filesystem::exists(dir / name));
  }

  plat::Loop loop{plat::Loop::Clock::Virtual};
  TempFolder folder;
  plat::FakeHttp silent{loop};
  ShellOptions options;
  std::unique_ptr<plat::Stage> stage;
  std::shared_ptr<IH> shell;
  std::unique_ptr<KE> start;
};

}  // namespace shelltest
