// The race manager's link with its worker: the blocks and channels, the hand-over of the ghosts
// and the world, the messages, the start of the frame loop and the end of the race.
#include <exception>
#include <stdexcept>

#include "KE.h"
#include "KH.h"
#include "cmp/scr/Interface.h"
#include "cmp/vrt/SoundStream.h"
#include "game/GhostRecord.h"
#include "game/RaceHost.h"
#include "game/WorldBuilder.h"
#include "game/WorldManager.h"
#include "gfx3d/Gfx3DManager.h"
#include "plat/Log.h"
#include "plat/loop/Channel.h"
#include "plat/loop/SharedBytes.h"
#include "plat/loop/StepWord.h"
#include "plat/loop/Worker.h"
#include "sys/IM.h"
#include "sys/UD.h"

namespace {

// The scrambler refuses keys of fewer than two characters; a race whose results could not be
// enciphered is not worth running.
bool UsableKey(const std::string& key) {
  try {
    KH::EnCrypt(plat::Bytes(), key);
    return true;
  } catch (const std::invalid_argument&) {
    return false;
  }
}

}  // namespace

void WorldManager::ShareObject(const char* name, plat::Shared object) {
  KE::ITM->CreateSharedByteArray(kWorkerId, name, std::move(object));
}

std::shared_ptr<plat::SharedBytes> WorldManager::ShareBlock(const char* name) {
  std::shared_ptr<plat::SharedBytes> block = plat::SharedBytes::Make();
  ShareObject(name, block);
  return block;
}

// The blocks in the order the worker's side expects to find them.
void WorldManager::InitWorker() {
  if (Wkr || IsShutDown) return;
  Wkr = KE::ITM->CreateWorker(kWorkerId, kWorkerClass);
  StepCheck = plat::StepWord::Make(kStepDone);
  ShareObject("StepCheck", StepCheck);
  SharedWorldData = ShareBlock("SharedWorldData");
  SharedShipData = ShareBlock("SharedShipData");
  SharedRecording = ShareBlock("SharedRecording");
  SharedCtrlData = ShareBlock("SharedCtrlData");
  SharedGhostData = ShareBlock("SharedGhostData");
  SharedGhosts = ShareBlock("SharedGhosts");
  SharedBuses = ShareBlock("SharedBuses");
  MainToWrkMesDat = ShareBlock("MainToWrkMesDat");
  WkrToMainMesDat = ShareBlock("WkrToMainMesDat");
  WorkerToMainChannel = plat::Channel::Make();
  MainToWorkerChannel = plat::Channel::Make();
  ShareObject("WorkerToMainChannel", WorkerToMainChannel);
  ShareObject("MainToWorkerChannel", MainToWorkerChannel);
  WorkerToMainChannel->listen(*KE::LOOP,
                              [this](const plat::Shared& m) { OnMessageFromWorker(m); });
  Wkr->start();
  UpdateSharedCtrlData();
  try {
    LoadRaceData();
  } catch (const std::exception& e) {
    Refuse(std::string("Error : ") + e.what());
  }
}

void WorldManager::LoadRaceData() {
  ValidationKey = RaceData.get("valkey").textOr("");
  if (!UsableKey(ValidationKey)) {
    RaceData = plat::Value();
    Refuse(BadKeyText);
    return;
  }
  const plat::Value accountId = KE::UDH ? KE::UDH->GetAccountId() : plat::Value();
  GhostsData = GhostRecord::Select(GhostRecord::Candidates(RaceData.get("ghosts")), accountId);
  // Nothing to hand over leaves the block empty: the worker then decodes nothing.
  SharedGhostData->clear();
  if (!GhostsData.empty())
    SharedGhostData->assign(*KH::EncodeData(GhostRecord::ToList(GhostsData)));
  GhostRecord::ClearRecordings(GhostsData);
  LoadMap(RaceData.get("mapdata"));
  RaceData = plat::Value();
}

void WorldManager::LoadMap(const plat::Value& mapdata) {
  if (!mapdata.isBytes()) {
    Refuse("Error : the race has no track data");
    return;
  }
  const std::shared_ptr<RaceHost> host = Host();
  if (!host) {
    Refuse("Error : the race has no game handler");
    return;
  }
  CreateShaders();
  try {
    WrlBldr = std::make_unique<WorldBuilder>(*Gfx3DMng, host->GetTexture3ds());
    plat::BytesRef world = WrlBldr->LoadMap(*mapdata.bytes());
    SharedWorldData->assign(*world);
    world->clear();
  } catch (const std::exception& e) {
    mapdata.bytes()->clear();
    if (WrlBldr) WrlBldr->Dispose();
    WrlBldr.reset();
    Refuse(std::string("Error : ") + e.what());
    return;
  }
  mapdata.bytes()->clear();
  ChooseControls();
  CreateGhost();
  CreateHudTexture();
  Update();
  MessageTimer = KE::LOOP->setTimeout(kLoadMessageDelayMs, [this] {
    MessageTimer = 0;
    SendMessageToWorker(kMessageLoadWorld);
  });
}

void WorldManager::SendMessageToWorker(int32_t type) {
  if (!MainToWorkerChannel || IsShutDown) return;
  MainToWrkMesDat->writeInt32(0, type);
  MainToWorkerChannel->send(plat::Shared(MainToWrkMesDat));
}

// The type is read from this side's reference to the worker's message block.
void WorldManager::OnMessageFromWorker(const plat::Shared& /*message*/) {
  if (WkrToMainMesDat->size() < 4) return;
  HandleNewMessage(WkrToMainMesDat->readInt32(0));
}

void WorldManager::HandleNewMessage(int32_t type) {
  if (type == kMessageLoaded) StartRace();
  if (type == kMessageRefused && !IsLoaded && !IsShutDown) Refuse(BadWorldText);
}

void WorldManager::StartRace() {
  if (IsLoaded || IsRefused || IsShutDown) return;
  if (OnReady) OnReady();
  IsLoaded = true;
  FadeInMusic();
  InitRendering();
  Update();
}

// The first "go" is written before the worker enters its step loop, so it finds its first step
// waiting.
void WorldManager::InitRendering() {
  Update();
  StepCheck->store(kStepGo);
  SendMessageToWorker(kMessageStart);
  if (std::shared_ptr<plat::Node> root = StageRoot.lock())
    FrameListener = root->addListener(plat::Event::Frame, [this](plat::Event&) { OnFrame(); });
}

void WorldManager::Shutdown() {
  if (IsShutDown) return;
  IsShutDown = true;
  if (std::shared_ptr<RaceHost> host = Host()) host->DisplayBackGround(true);
  ReleaseRace();
  // The function may drop this race manager: nothing of it is touched afterwards.
  const ShutDownFunction done = OnShutDown;
  const plat::Value results = RaceResults;
  if (done) done(results);
}

void WorldManager::StopListening() {
  if (std::shared_ptr<plat::Node> root = StageRoot.lock()) {
    root->removeListener(FrameListener);
    root->removeListener(ResizeListener);
  }
  FrameListener = ResizeListener = 0;
  if (IntCtx) IntCtx->removeListener(HostListener);
  HostListener = 0;
  if (WorkerToMainChannel) WorkerToMainChannel->unlisten();
  if (ContextLostListener && Host())
    Gfx3DMng->RemoveEventListener(Gfx3DManager::kContextLost, ContextLostListener);
  ContextLostListener = 0;
  if (KE::LOOP) {
    if (MessageTimer) KE::LOOP->cancel(MessageTimer);
    if (ShutdownTimer) KE::LOOP->cancel(ShutdownTimer);
  }
  MessageTimer = ShutdownTimer = 0;
}

// The worker is ended (and joined) before any block is cleared: a step still under way writes
// its outputs first, and nothing of the worker runs once DeleteWorker returns.
void WorldManager::ReleaseRace() {
  StopListening();
  ReleaseControls();
  if (StepCheck) StepCheck->store(kStepLeave);
  if (WorkerToMainChannel) WorkerToMainChannel->close();
  if (MainToWorkerChannel) MainToWorkerChannel->close();
  if (Wkr) {
    // Only while the id still names this race's worker: a later race's is not ours to end.
    if (KE::ITM && KE::ITM->GetSharedByteArray(kWorkerId, "StepCheck").stepWord() == StepCheck)
      KE::ITM->DeleteWorker(kWorkerId);
    Wkr->terminate();
    Wkr.reset();
  }
  if (WrlBldr) {
    WrlBldr->Dispose();
    WrlBldr.reset();
  }
  if (StepCheck) StepCheck->store(kStepDone);
  for (const auto& block : {SharedWorldData, SharedShipData, SharedRecording, SharedCtrlData,
                            SharedGhostData, SharedGhosts, SharedBuses})
    if (block) block->clear();
  ReleaseDrawing();
  if (Host()) {
    Gfx3DMng->Clear();
    Gfx3DMng->DeleteCGObjs();
  }
  StopSound();
  if (MusicLoopStr) MusicLoopStr->Pause();
}
