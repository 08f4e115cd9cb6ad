/*
 * Carries the shell's work outside the start-up steps: teardown, lookup of assets and sounds, the
 * switches a race uses, login and logout, and the reaction to a lost GPU context. The switches do
 * nothing while their node, render manager or stream is absent, so they can be called at any point
 * of the chain. Login runs through the main host: DisplayLogin adds a login menu whose callback is
 * OnLoginDone, and the flag set there decides whether the application menu offers "Logout". Logout
 * undoes that state and goes back to DisplayLogin.
 */
#include "IH.h"

#include "KE.h"
#include "acc/LoginManager.h"
#include "cmp/scr/CustomMenu.h"
#include "cmp/scr/Interface.h"
#include "cmp/vrt/SoundStream.h"
#include "gfx3d/Gfx3DManager.h"
#include "gfx3d/Texture3D.h"
#include "plat/Ecma.h"
#include "plat/EmbeddedFile.h"
#include "plat/Value.h"
#include "sys/IM.h"
#include "sys/SC.h"
#include "sys/UD.h"

IH::IH() : IH(Sources()) {}

IH::IH(Sources sources) : Src(std::move(sources)) {}

// The pending chain step is cancelled before the wait for the decodes, so no new step can follow
// them. Listeners go before the nodes are detached.
IH::~IH() {
  *Alive = false;
  if (ChainTimer != 0 && KE::LOOP) KE::LOOP->cancel(ChainTimer);
  // A decode thread still running would post its outcome to the loop after the program ended
  // (the run can end at any step of the chain): it finishes while the loop is still there.
  KH::WaitForImageDecodes();
  if (KE::ITM) {
    KE::ITM->Events().removeListener(MenuOpenListener);
    KE::ITM->Events().removeListener(MenuCloseListener);
  }
  if (MainIntCtx) MainIntCtx->removeListener(HostListener);
  if (IntBck) IntBck->removeFromParent();
  if (MainMenuCnt) MainMenuCnt->removeFromParent();
  // The atlases and streams hold on to the render manager and the mixer: they go first.
  Texture3ds.clear();
  SoundStrs.clear();
}

plat::BytesRef IH::Asset(const std::string& name) const {
  if (Src.Asset) return Src.Asset(name);
  const std::span<const uint8_t> bytes = plat::EmbeddedFile::Find(name);
  // An empty span becomes null, so callers have one sign for an asset that is missing.
  if (bytes.empty()) return nullptr;
  return std::make_shared<plat::Bytes>(bytes.data(), bytes.size());
}

std::shared_ptr<SoundStream> IH::GetSound(const std::string& id) const {
  auto it = SoundStrs.find(id);
  return it == SoundStrs.end() ? nullptr : it->second;
}

// ---- server log ----

void IH::SendLog(const std::string& logdata) {
  if (!KE::SVC) return;
  plat::Value request = plat::Value::NewRecord();
  request.set("command", "Game.SendLog");
  request.set("logdata", logdata);
  KE::SVC->Request(nullptr, "", [](const plat::Value&, const plat::Value&) {}, nullptr, false,
                   request);
}

// ---- what the race and the race list switch ----

void IH::DisplayBackGround(bool shown) {
  if (IntBck) IntBck->setVisible(shown);
}

void IH::ShowInterface(bool shown) {
  if (MainMenuCnt) MainMenuCnt->setVisible(shown);
}

void IH::HideGfx3D(bool hidden) {
  if (Gfx3DMng) Gfx3DMng->Hide(hidden);
}

void IH::FadeInIntroMusic() {
  if (std::shared_ptr<SoundStream> intro = GetSound("Intro")) intro->Fade("in");
}

void IH::FadeOutIntroMusic() {
  if (std::shared_ptr<SoundStream> intro = GetSound("Intro")) intro->Fade("out");
}

void IH::OnMenuOpen(plat::Event& /*e*/) { PlayOnce("OpenMenu"); }

void IH::OnMenuClose(plat::Event& /*e*/) { PlayOnce("CloseMenu"); }

void IH::PlayOnce(const std::string& id) {
  if (std::shared_ptr<SoundStream> sound = GetSound(id)) sound->Play(false);
}

// ---- texture pictures ----

void IH::DisposeTexture(const std::string& name) { Textures.erase(name); }

void IH::DisposeTextures() { Textures.clear(); }

// ---- login and logout ----

void IH::DisplayLogin(bool autologin) {
  if (!MainIntCtx) return;
  // The callback is guarded because the menu can outlive the shell; it then does nothing.
  auto login = std::make_shared<LoginManager>(Guarded(&IH::OnLoginDone));
  MainIntCtx->AddCustomMenu(login);
  if (std::shared_ptr<CustomMenu> menu = MainIntCtx->GetCustomMenu()) menu->DisableBack();
  if (autologin) login->CheckAutoLogin();
}

void IH::OnLoginDone() {
  IsLogggedIn = true;
  if (MainIntCtx) MainIntCtx->Update();
}

void IH::Logout() {
  IsLogggedIn = false;
  // The season data belongs to the account that logs out, so it goes even when there is no main
  // host to show the login menu on.
  KE::DAT.set("SeasonData", nullptr);
  KE::DAT.set("RaceSeasons", nullptr);
  if (KE::UDH) KE::UDH->Logout();
  LoginManager::ForgetLoginRecord();
  if (!MainIntCtx) return;
  MainIntCtx->RemoveAllMenus();
  DisplayLogin(false);
}

// ---- lost GPU context ----

void IH::On3DContextLost() {
  // The listener goes first, so a further context loss adds neither a second message nor a second
  // log entry.
  if (Gfx3DMng) Gfx3DMng->RemoveEventListener(Gfx3DManager::kContextLost, ContextLostListener);
  ContextLostListener = 0;
  if (MainIntCtx) MainIntCtx->DisplayAcknowledge(Guarded(&IH::OnLostContextConfirm),
                                                 LostContextText);
  // Milliseconds on the loop's clock become minutes: 90000 ms after StartupTime is logged as 1.5.
  const double sinceStartMs = (KE::LOOP ? KE::LOOP->now() : 0) - StartupTime;
  SendLog("Context Was Lost : " + plat::Ecma::NumberToString(sinceStartMs / 60000));
}

void IH::OnLostContextConfirm() {
  if (KE::APP) KE::APP->CloseApp();
}
