// The race manager's frame loop: one step result taken per frame in which the worker is done.
#include <string>

#include "cmp/scr/Interface.h"
#include "game/BusTraffic.h"
#include "game/RaceGhosts.h"
#include "game/RaceHost.h"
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
  Gfx3DMng->Hide(false);
  if (std::shared_ptr<RaceHost> host = Host()) host->DisplayBackGround(false);
  UpdateSharedData();
  Gfx3DMng->SetCamMat(Ship.CamMat, kFieldOfView, kNearPlane, kFarPlane, "V");
  UpdateGhosts();
  UpdateBuses();
  if (!IsPaused) StepCheck->store(kStepGo);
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

// Whole entries only; the lists keep their room from step to step.
void WorldManager::UpdateGhosts() {
  SharedGhosts->access([this](plat::Bytes& b) {
    VisibleGhosts.clear();
    for (size_t n = b.size() / RaceGhosts::kEntryBytes; n > 0; --n) {
      VisibleGhost g;
      g.kind = b.readInt32();
      g.pos.x = b.readFloat32();
      g.pos.y = b.readFloat32();
      g.pos.z = b.readFloat32();
      VisibleGhosts.push_back(g);
    }
  });
}

void WorldManager::UpdateBuses() {
  SharedBuses->access([this](plat::Bytes& b) {
    VisibleBuses.clear();
    for (size_t n = b.size() / BusTraffic::kEntryBytes; n > 0; --n) {
      VisibleBus bus;
      bus.type = b.readInt8();
      bus.lane = b.readInt8();
      bus.pos = b.readFloat32();
      VisibleBuses.push_back(bus);
    }
  });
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
      IsSaved = true;
      DoRaceComplete();
      break;
    case kOutOfTime:
      if (IsFailed) break;
      IsFailed = true;
      DisplayRaceFailed();
      break;
    default:
      break;
  }
}
