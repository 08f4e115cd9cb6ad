// ShipManager: the worker's side of the link (blocks, messages, the step loop, the ship block),
// the step itself by race state, the ghosts and the run recording.
#include "game/ShipManager.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "KE.h"
#include "codec/RecordCodec.h"
#include "game/RaceClock.h"
#include "game/RaceStepLoop.h"
#include "game/WorldData.h"
#include "plat/Bytes.h"
#include "plat/Log.h"
#include "plat/loop/Loop.h"
#include "plat/loop/Worker.h"
#include "plat/loop/WorkerClasses.h"

namespace {

constexpr const char* kFacility = "game";
constexpr const char* kStepCheck = "StepCheck";

// Main to worker: load the world (answered by kLoadedMessage, or kRefusedMessage for a world that
// does not load, so that the race manager does not wait for ever); reset and enter the step loop.
constexpr int32_t kLoadMessage = 1;
constexpr int32_t kStartMessage = 2;
constexpr int32_t kLoadedMessage = 0;
constexpr int32_t kRefusedMessage = 3;

// The most racing steps a race can have (its whole allowance), one recorded byte each.
constexpr size_t kMaxRecordedSteps = 6 * 60 * 30 + 1;

plat::Worker& CurrentWorker() {
  plat::Worker* worker = plat::Worker::Current();
  if (!worker) throw std::logic_error("ShipManager: made outside a worker thread");
  return *worker;
}

std::shared_ptr<plat::SharedBytes> TakeBlock(const plat::Worker& worker, const char* name) {
  std::shared_ptr<plat::SharedBytes> block = worker.getShared(name).bytes();
  if (!block)
    throw std::runtime_error(std::string("ShipManager: no shared block \"") + name + "\"");
  return block;
}

std::shared_ptr<plat::Channel> TakeChannel(const plat::Worker& worker, const char* name) {
  std::shared_ptr<plat::Channel> channel = worker.getShared(name).channel();
  if (!channel) throw std::runtime_error(std::string("ShipManager: no channel \"") + name + "\"");
  return channel;
}

}  // namespace

void ShipManager::Register() {
  plat::WorkerClasses::Register(
      kClassPath, [] { return std::static_pointer_cast<void>(std::make_shared<ShipManager>()); });
}

ShipManager::ShipManager() : ShipManager(CurrentWorker()) {
  plat::Loop& loop = KE::LOOP ? *KE::LOOP : Wkr.loop();
  MainToWorkerChannel->listen(loop, [this](const plat::Shared& m) { OnMessageFromMain(m); });
  Listening = true;
}

ShipManager::ShipManager(plat::Worker& worker)
    : Wkr(worker),
      WorkerToMainChannel(TakeChannel(worker, "WorkerToMainChannel")),
      MainToWorkerChannel(TakeChannel(worker, "MainToWorkerChannel")),
      WkrToMainMesDat(TakeBlock(worker, "WkrToMainMesDat")),
      MainToWrkMesDat(TakeBlock(worker, "MainToWrkMesDat")),
      SharedRecording(TakeBlock(worker, "SharedRecording")),
      SharedShipData(TakeBlock(worker, "SharedShipData")),
      SharedCtrlData(TakeBlock(worker, "SharedCtrlData")),
      SharedGhostData(TakeBlock(worker, "SharedGhostData")),
      SharedGhosts(TakeBlock(worker, "SharedGhosts")),
      SharedWorldData(TakeBlock(worker, "SharedWorldData")),
      SharedBuses(TakeBlock(worker, "SharedBuses")) {}

ShipManager::~ShipManager() {
  if (Listening) MainToWorkerChannel->unlisten();
}

void ShipManager::SendMessageToMain(int32_t type) {
  WkrToMainMesDat->writeInt32(0, type);
  WorkerToMainChannel->send(plat::Shared(WkrToMainMesDat));
}

// The message is the type at offset 0 of this side's reference to the main thread's block.
void ShipManager::OnMessageFromMain(const plat::Shared&) {
  if (MainToWrkMesDat->size() < 4) {
    plat::LogWarning(kFacility, "a message from the race manager without its type");
    return;
  }
  HandleNewMessage(MainToWrkMesDat->readInt32(0));
}

void ShipManager::HandleNewMessage(int32_t type) {
  if (type == kLoadMessage) {
    // A world that cannot be raced gets no answer: the race manager shows its own error.
    SendMessageToMain(LoadWorkerMap() ? kLoadedMessage : kRefusedMessage);
  } else if (type == kStartMessage) {
    ResetRace();
    InitStepCheck();
  }
}

bool ShipManager::LoadWorkerMap() {
  plat::Bytes encoded;
  SharedWorldData->copyTo(encoded);
  SharedWorldData->clear();
  try {
    ShipWorld world = ShipWorld::FromRecord(WorldData::Decode(encoded));
    Wld = std::move(world);
    // The traffic keeps bus frames made in the world it last saw, which this one replaces.
    Traffic = BusTraffic();
  } catch (const std::exception& e) {
    plat::LogError(kFacility, std::string("the race world does not load: ") + e.what());
    return false;
  }
  Loaded = true;
  HasSphere = false;
  ResetRace();
  return true;
}

void ShipManager::ResetRace() {
  if (!Loaded) return;
  RaceStat = kCountdown;
  StartCountDown = kCountdownSteps;
  FrameCount = 0;
  Traffic.BusStepCount = 0;
  CurCheckPnt = 0;
  NxtCheckPnt = 1;
  CurLap = 1;
  // Nothing of a race before carries over: no pending crash count, no see-through, upright.
  CrashResetTimeout = 0;
  ResetElapsedTime = 0;
  RelCntNorm = {0, 1, 0};
  ResetPosition(0);
  RaceTime = 0;
  LapTime = 0;
  BestLapTime = 0;
  LapStartTime = 0;
  // A reset starts the race over: what was recorded before belongs to no race.
  LastRecCP = 0;
  SharedRecording->access([](plat::Bytes& b) {
    b.clear();
    b.vector().reserve(kMaxRecordedSteps);
  });
  LoadGhostData();
}

void ShipManager::InitStepCheck() {
  RaceStepLoop::Run(
      Wkr, kStepCheck, [this] { Step(); }, [this] { ResetRace(); });
}

void ShipManager::Step() {
  if (!Loaded) return;
  LapSteps = RaceClock::LapSteps(Wld.TrackLen, Wld.Meter);
  NumLaps = RaceClock::NumLaps(LapSteps);
  RemainingTime = RaceClock::RemainingTime(LapSteps, NumLaps, FrameCount);
  ElapsedTime = RaceClock::ElapsedTime(FrameCount);
  switch (RaceStat) {
    case kCountdown:
      CamMode = CameraMode::Circle;
      AutoPilot = false;
      UpdateCam();
      UpdateBuses(false);
      if (--StartCountDown == 0) RaceStat = kRacing;
      break;
    case kRacing:
      CamMode = CameraMode::Follow;
      AutoPilot = false;
      UpdateRace();
      UpdateCam();
      UpdateBuses(true);
      if (StartCountDown > -30) --StartCountDown;
      if (RemainingTime == 0) {
        RaceStat = kOutOfTime;
        break;
      }
      LapCheck();
      if (CurLap > NumLaps) {
        CurLap = NumLaps;
        RaceStat = kFinished;
        CompressRecording();
      } else {
        UpdateGhosts();
        UpdateRecording();
        ++FrameCount;
      }
      break;
    case kFinished:
    case kOutOfTime:
      UpdateRace();
      UpdateCam();
      UpdateBuses(true);
      CamMode = CameraMode::Circle;
      AutoPilot = true;
      AutoSpeed = RaceStat == kFinished ? 800 : 250;
      break;
    default:
      break;
  }
  UpdateMapPos();
  UpdateShipData();
}

void ShipManager::UpdateShipData() {
  Block.ShipTrans = ShipTrans;
  Block.CamMat = CamMat;
  Block.ShipPos = ShipPos;
  Block.ShipVel = ShipVel;
  Block.ShipLatVel = ShipLatVel;
  Block.CurColAmt = CurColAmt;
  Block.MapPos = MapPos;
  Block.CurSection = CurSection;
  Block.CurLap = CurLap;
  Block.NumLaps = NumLaps;
  Block.RaceStat = RaceStat;
  Block.StartCountDown = StartCountDown;
  Block.CurRank = Ghosts.CurRank;
  Block.NumRanks = Ghosts.NumRanks;
  Block.Curpos = Ghosts.Curpos;
  Block.NumGhosts = Ghosts.NumGhosts;
  Block.RemainingTime = RemainingTime;
  Block.ElapsedTime = ElapsedTime;
  Block.BestLapTime = BestLapTime;
  Block.RaceTime = RaceTime;
  Block.ShipIsTrans = ResetElapsedTime > 0;
  Block.Write(*SharedShipData);
}

void ShipManager::UpdateBuses(bool advance) {
  Traffic.UpdateBuses(Wld, CurSection, InvCamMat, advance, *SharedBuses);
}

void ShipManager::UpdateBuseCollisions() {
  Traffic.UpdateBuseCollisions(Wld, CurSection, Physics, ShipSphere);
}

void ShipManager::LoadGhostData() {
  Ghosts.Load(*SharedGhostData);
  UpdateGhosts();
}

void ShipManager::UpdateGhosts() {
  Ghosts.Update(Wld, int(FrameCount), int(CurCheckPnt), ShipPos, InvCamMat, *SharedGhosts);
}

void ShipManager::UpdateRecording() {
  SharedRecording->writeInt8(SharedRecording->size(), int32_t((CurCheckPnt - LastRecCP) & 0xFF));
  LastRecCP = CurCheckPnt;
}

void ShipManager::CompressRecording() {
  plat::Bytes steps;
  SharedRecording->copyTo(steps);
  const std::vector<uint8_t> packed = RecordCodec::CompressBytes(steps, "lzma");
  SharedRecording->assign(packed.data(), packed.size());
}
