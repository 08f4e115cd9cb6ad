// The race manager: construction, layout, the lost GPU context, refusals and lifetimes.
#include "game/WorldManager.h"

#include <stdexcept>

#include "GameHandler.h"
#include "KE.h"
#include "cmp/scr/Interface.h"
#include "game/RaceHost.h"
#include "game/WorldBuilder.h"
#include "gfx3d/Gfx3DManager.h"
#include "plat/Log.h"
#include "plat/display/Stage.h"
#include "sys/IM.h"

WorldManager::WorldManager(std::string raceid, plat::Value racedata, ReadyFunction onready,
                           ShutDownFunction onshutdown)
    : RaceId(std::move(raceid)),
      RaceData(std::move(racedata)),
      OnReady(std::move(onready)),
      OnShutDown(std::move(onshutdown)) {
  name = "WorldManager";
  std::shared_ptr<RaceHost> host = std::dynamic_pointer_cast<RaceHost>(KE::ITH);
  if (!host || !host->GetGfx3D())
    throw std::logic_error("a race needs a game handler that hosts races, with its 3D layer");
  plat::Stage* stage = KE::ITM ? KE::ITM->GetStage() : nullptr;
  if (!stage || !KE::LOOP) throw std::logic_error("a race needs the stage and the loop");
  HostRef = host;
  Gfx3DMng = host->GetGfx3D();
  ControllerSize = StoredControllerSize();
  StageRoot = stage->root();

  IntCtx = std::make_shared<Interface>();
  IntCtx->name = "IntCtx";
  addChild(IntCtx);
  IntCtx->SetFrame(host->GetFrameBmd());
  HostListener =
      IntCtx->addListener(Interface::ChangeEvent, [this](plat::Event&) { OnIntCtxUpdate(); });
  ContextLostListener = Gfx3DMng->AddEventListener(Gfx3DManager::kContextLost,
                                                   Guarded(&WorldManager::On3DContextLost));
  ResizeListener =
      stage->root()->addListener(plat::Event::Resize, [this](plat::Event&) { OnStageResize(); });
}

WorldManager::~WorldManager() {
  Alive.reset();
  if (!IsShutDown) ReleaseRace();
  if (IntCtx) IntCtx->removeListener(HostListener);
}

std::shared_ptr<RaceHost> WorldManager::Host() const { return HostRef.lock(); }

std::function<void()> WorldManager::Guarded(void (WorldManager::*method)()) {
  return [this, alive = std::weak_ptr<bool>(Alive), method] {
    if (alive.lock()) (this->*method)();
  };
}

void WorldManager::Init() {
  LoadSound();
  InitWorker();
}

// ---- layout ----

void WorldManager::OnStageResize() { Update(); }

void WorldManager::OnIntCtxUpdate() { UpdateInterface(); }

void WorldManager::Update() { Scale(CW, CH); }

void WorldManager::Scale(double /*W*/, double /*H*/) {
  CW = KE::ITM->GetStgWid();
  CH = KE::ITM->GetStgHei();
  if (IsLoaded) {
    Gfx3DMng->Scale(CW, CH);
    UpdateMap(true);
    UpdateButtons();
  }
  UpdateInterface();
}

// With nothing showing the host spans the race (it then carries only the race's own layer);
// a menu or a box is centred at its optimal width.
void WorldManager::UpdateInterface() {
  if (IntCtx->InterfaceIsVisible()) {
    IntCtx->Scale(CW, CH);
    IntCtx->Move(0, 0);
    return;
  }
  const double w = IntCtx->GetOptimalWidth();
  const double h = IntCtx->Scale(w, CH);
  IntCtx->Move(CW / 2.0 - w / 2, CH / 2.0 - h / 2);
}

// ---- the lost GPU context: the race cannot go on, the application ends ----

void WorldManager::On3DContextLost() {
  IntCtx->DisplayAcknowledge(Guarded(&WorldManager::OnLostContextConfirm), LostContextText);
}

void WorldManager::OnLostContextConfirm() {
  if (KE::APP) KE::APP->CloseApp();
}

// The race list shows the race's node only once the race is ready; a race that cannot run
// shows it too, so that the player sees why before the race ends without results.
void WorldManager::Refuse(const std::string& text) {
  plat::LogError("app", "race " + RaceId + " cannot run: " + text);
  IsRefused = true;
  if (MessageTimer) KE::LOOP->cancel(MessageTimer);
  MessageTimer = 0;
  if (OnReady) OnReady();
  IntCtx->DisplayAcknowledge(Guarded(&WorldManager::Shutdown), text);
}
