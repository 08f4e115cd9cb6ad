// The race manager's frame loop: one step result taken per frame in which the worker is done.
#include <string>

#include "cmp/scr/Interface.h"
#include "game/RaceHost.h"
#include "game/WorldBuilder.h"
#include "game/WorldManager.h"
#include "gfx3d/Gfx3DManager.h"
#include "plat/Bytes.h"
#include "plat/Log.h"
#include "plat/loop/SharedBytes.h"
#include "plat/loop/StepWord.h"

void WorldManager::OnFrame() { DoFrameStep(); }

// While the worker is still stepping the frame keeps its last picture: the race slows down
// rather than skip a step. While paused, every frame shows the last step again and the worker
// waits. The next "go" goes out before the frame is drawn, so the worker computes the next step
// meanwhile.
bool WorldManager::DoFrameStep() {
  if (StepCheck->load() != kStepDone) return false;
  IsPaused = !IntCtx->InterfaceIsVisible() && Ship.RaceStat != kFinished &&
             Ship.RaceStat != kOutOfTime;
  if (IsPaused) MuteSound();
  Gfx3DMng->Hide(false);
  if (std::shared_ptr<RaceHost> host = Host()) host->DisplayBackGround(false);
  UpdateSharedData();
  Gfx3DMng->SetCamMat(Ship.CamMat, kFieldOfView, kNearPlane, kFarPlane, "V");
  UpdateGhosts();
  UpdateBuses();
  if (!IsPaused) {
    StepCheck->store(kStepGo);
    DoSound();
  }
  DoRender();
  DoHandle();
  return true;
}

// A block too short to be a ship block keeps the last one's values (and is reported once).
void WorldManager::UpdateSharedData() {
  try {
    Ship.Read(*SharedShipData);
  } catch (const plat::BytesError& e) {
    if (!ShipBlockWarned) plat::LogWarning("app", std::string("race step ignored: ") + e.what());
    ShipBlockWarned = true;
  }
}

void WorldManager::UpdateBuses() {
  if (WrlBldr) WrlBldr->UpdateBuses(*SharedBuses);
}

const std::vector<WorldManager::VisibleBus>& WorldManager::GetVisibleBuses() const {
  static const std::vector<VisibleBus> none;
  return WrlBldr ? WrlBldr->GetVisibleBuses() : none;
}

// Completion waits for the recording: the worker compresses it in the step that finishes.
void WorldManager::DoHandle() {
  switch (Ship.RaceStat) {
    case kCountdown:
      IsSaved = false;
      IsFailed = false;
      break;
    case kFinished:
      if (IsSaved || SharedRecording->empty()) break;
      RemoveCtrls();
      IsSaved = true;
      DoRaceComplete();
      FadeOutMusic();
      break;
    case kOutOfTime:
      if (IsFailed) break;
      IsFailed = true;
      DisplayRaceFailed();
      FadeOutMusic();
      break;
    default:
      break;
  }
}
