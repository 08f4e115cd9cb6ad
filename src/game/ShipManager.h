#pragma once
// The race simulation on the worker thread. The worker program creates it by its class path; it
// takes the link's channels and blocks from the worker's shared values, loads the world on
// message 1 (answering 0), and on message 2 resets the race and hands its thread to the step
// loop, which performs one step of 1/30 s for every 1 the main thread writes into the step word.
//
// A step reads the controls, moves the hover ship through the world under thrust, steering,
// gravity and braking, pushes it out of the road's and the buses' collision quads, keeps it
// upright, puts it back on the road after a hard hit or when it leaves the road, counts
// checkpoints and laps against the time limit, flies the camera, places the ghosts and buses,
// records the step and publishes the ship block. Everything a step works with is a field made
// once: once running, a step allocates nothing.

#include <cstdint>
#include <memory>

#include "Matrix3D.h"
#include "Vector3D.h"
#include "game/BusTraffic.h"
#include "game/Physics3DManager.h"
#include "game/PhysicsSphere.h"
#include "game/RaceGhosts.h"
#include "game/ShipBlock.h"
#include "game/ShipWorld.h"
#include "plat/loop/Channel.h"
#include "plat/loop/Shared.h"
#include "plat/loop/SharedBytes.h"

namespace plat {
class Worker;
}

class ShipManager {
 public:
  static constexpr const char* kClassPath = "game.ShipManager";
  // The worker's class factory for kClassPath (the race manager's side registers it before it
  // creates the worker).
  static void Register();

  enum Stat : int32_t { kCountdown = 1, kRacing = 2, kFinished = 3, kOutOfTime = 4 };
  static constexpr int32_t kCountdownSteps = 120;

  // On the worker thread: takes the shared values of plat::Worker::Current() and listens on the
  // main-to-worker channel with the worker's loop.
  ShipManager();
  // Takes the shared values of `worker` without listening: the simulation is then driven by
  // direct calls (a worker that was never started serves as the holder of the blocks). A block
  // or channel the worker does not share throws std::runtime_error naming it.
  explicit ShipManager(plat::Worker& worker);
  ~ShipManager();
  ShipManager(const ShipManager&) = delete;
  ShipManager& operator=(const ShipManager&) = delete;

  // Decodes "SharedWorldData" (cleared whatever the outcome) and resets the race; false, with
  // the reason logged, for a world that does not decode or is not a valid world.
  bool LoadWorkerMap();
  bool IsLoaded() const { return Loaded; }
  const ShipWorld& World() const { return Wld; }

  const ShipPoint& GetNxtPoint(double index) const { return Wld.GetNxtPoint(index); }
  const ShipPoint& GetPrePoint(double index) const { return Wld.GetPrePoint(index); }
  const ShipPoint& GetCurPoint(double index) const { return Wld.GetCurPoint(index); }
  int GetPointBound(double index) const { return Wld.GetPointBound(index); }

  // The race from its countdown: the ship at point 0, the clock, laps and recording at 0, the
  // ghosts decoded (first reset) and placed. Without a world, nothing happens.
  void ResetRace();
  // One simulation step, ending with the ship block; without a world, nothing happens.
  void Step();
  void UpdateShipData();

  void UpdateBuses(bool advance);
  void UpdateBuseCollisions();
  void GetBuseMat(double q, int lane, Matrix3D& target) const {
    Traffic.GetBuseMat(Wld, q, lane, target);
  }
  void CompressRecording();

 private:
  friend class ShipManagerProbe;  // the tests' view of the race state

  void SendMessageToMain(int32_t type);
  void OnMessageFromMain(const plat::Shared& message);
  void HandleNewMessage(int32_t type);
  void InitStepCheck();

  // ShipManagerRace.cpp: the race update and what it calls.
  void UpdateCam();
  void UpdateRace();
  void ReadInputs();
  void SteerAutoPilot();
  void MoveAndCollide();
  void TiltAndDamp();
  void UpdateMapPos();
  void LapCheck();
  bool CheckForCrash();
  bool CheckOutOfBounds();
  void CheckForReset();
  void ResetPosition(int point);
  void UpdateSectionPos();

  void LoadGhostData();
  void UpdateGhosts();
  void UpdateRecording();

  plat::Worker& Wkr;
  std::shared_ptr<plat::Channel> WorkerToMainChannel;
  std::shared_ptr<plat::Channel> MainToWorkerChannel;
  std::shared_ptr<plat::SharedBytes> WkrToMainMesDat;
  std::shared_ptr<plat::SharedBytes> MainToWrkMesDat;
  std::shared_ptr<plat::SharedBytes> SharedRecording;
  std::shared_ptr<plat::SharedBytes> SharedShipData;
  std::shared_ptr<plat::SharedBytes> SharedCtrlData;
  std::shared_ptr<plat::SharedBytes> SharedGhostData;
  std::shared_ptr<plat::SharedBytes> SharedGhosts;
  std::shared_ptr<plat::SharedBytes> SharedWorldData;
  std::shared_ptr<plat::SharedBytes> SharedBuses;
  bool Listening = false;

  ShipWorld Wld;
  bool Loaded = false;
  Physics3DManager Physics;
  PhysicsSphere ShipSphere;
  bool HasSphere = false;
  RaceGhosts Ghosts;
  BusTraffic Traffic;

  // The ship.
  Matrix3D ShipTrans;
  Vector3D ShipPos;
  Vector3D ShipVel;
  double ShipLatVel = 0;
  double Thrust = 0;
  double Break = 0;
  double Yam = 0;
  int32_t DPad = 0;
  int32_t TPad = 0;
  Vector3D GravityVec{0, -10, 0};
  Vector3D RelCntNorm{0, 1, 0};
  double CurColAmt = 0;
  int CurSection = 0;

  // The race.
  int32_t RaceStat = kCountdown;
  int32_t StartCountDown = 0;
  int64_t FrameCount = 0;
  int32_t LapSteps = 0;
  int32_t NumLaps = 1;
  int32_t CurLap = 1;
  int64_t CurCheckPnt = 0;
  int64_t NxtCheckPnt = 0;
  int32_t RaceTime = 0;
  int32_t LapTime = 0;
  int32_t BestLapTime = 0;
  int32_t LapStartTime = 0;  // RaceTime at the crossing that began the current lap
  int32_t RemainingTime = 0;
  int32_t ElapsedTime = 0;
  int32_t CrashResetTimeout = 0;
  int32_t ResetElapsedTime = 0;
  int64_t LastRecCP = 0;

  // The camera and the autopilot.
  enum class CameraMode { Follow, Circle };
  CameraMode CamMode = CameraMode::Follow;
  double CamDis = 0.7;
  double CamCircleAng = 0;
  Matrix3D CamMat;
  Matrix3D InvCamMat;
  bool AutoPilot = false;
  double AutoSpeed = 0;
  Vector3D MapPos;

  // Scratch of one step.
  Vector3D ShipXAxis, ShipYAxis, ShipZAxis;
  Vector3D ShipSubVel;  // the sub-step velocity the collision pass moves
  Vector3D ContactNorm;
  Vector3D TmpVec, TmpVec2;
  Vector3D CamPos, CamXAxis, CamYAxis, CamZAxis;
  Matrix3D InvShipTrans;
  ShipBlock Block;
};
