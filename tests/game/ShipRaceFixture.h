#pragma once
// The race simulation as its tests drive it: the link's blocks held by a worker that is never
// started (so ShipManager takes them as it does on a worker thread, and the test calls its steps
// directly), synthetic ring-shaped worlds for the arithmetic and the resets, and a view of the
// race state that the ship block does not carry.

#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CollisionRecords.h"
#include "Matrix3D.h"
#include "Vector3D.h"
#include "game/ShipBlock.h"
#include "game/ShipManager.h"
#include "game/WorldData.h"
#include "plat/loop/Channel.h"
#include "plat/loop/SharedBytes.h"
#include "plat/loop/StepWord.h"
#include "plat/loop/Worker.h"

// Reads and sets the race state of a ShipManager that only its own steps change otherwise.
class ShipManagerProbe {
 public:
  explicit ShipManagerProbe(ShipManager& m) : m_(m) {}

  double Thrust() const { return m_.Thrust; }
  double Break() const { return m_.Break; }
  double Yam() const { return m_.Yam; }
  int64_t FrameCount() const { return m_.FrameCount; }
  int64_t CurCheckPnt() const { return m_.CurCheckPnt; }
  int32_t LapTime() const { return m_.LapTime; }
  int32_t LapSteps() const { return m_.LapSteps; }
  int32_t CrashResetTimeout() const { return m_.CrashResetTimeout; }
  int32_t ResetElapsedTime() const { return m_.ResetElapsedTime; }
  const Vector3D& ShipPos() const { return m_.ShipPos; }
  const Vector3D& ShipVel() const { return m_.ShipVel; }

  // Puts the ship at pos with velocity vel, upright and heading along `heading` (level).
  void Place(const Vector3D& pos, const Vector3D& vel, const Vector3D& heading) {
    const double len = std::hypot(heading.x, heading.z);
    const Vector3D z{heading.x / len, 0, heading.z / len};
    const Vector3D x{z.z, 0, -z.x};  // up x forward
    m_.ShipTrans.m = {x.x, x.y, x.z, 0, 0, 1, 0, 0, z.x, z.y, z.z, 0, pos.x, pos.y, pos.z, 1};
    m_.ShipPos = pos;
    m_.ShipVel = vel;
    m_.RelCntNorm = {0, 1, 0};
  }
  // The ship has gone round to just before checkpoint k (its earlier ones passed).
  void SetNextCheckpoint(int64_t k) {
    m_.NxtCheckPnt = k;
    m_.CurCheckPnt = k - 1;
  }
  void SetSection(int s) { m_.CurSection = s; }
  // Back to the first racing step with nothing passed or recorded and the buses at their start,
  // the ship where it is: for repeating one step over and over.
  void Rewind() {
    m_.RaceStat = ShipManager::kRacing;
    m_.StartCountDown = -30;
    m_.FrameCount = 0;
    m_.CurLap = 1;
    m_.CurCheckPnt = 0;
    m_.NxtCheckPnt = 1;
    m_.LastRecCP = 0;
    m_.Traffic.BusStepCount = 0;
    m_.SharedRecording->resize(0);  // keeps what the reset reserved
  }

 private:
  ShipManager& m_;
};

namespace shiptest {

// The blocks and channels of one race, shared the way the race manager shares them.
struct RaceBlocks {
  RaceBlocks() {
    ShareWith(holder);
    Controls(0, 0);
  }
  void ShareWith(plat::Worker& w) const {
    w.setShared("WorkerToMainChannel", toMain);
    w.setShared("MainToWorkerChannel", toWorker);
    w.setShared("WkrToMainMesDat", toMainMes);
    w.setShared("MainToWrkMesDat", toWorkerMes);
    w.setShared("SharedRecording", recording);
    w.setShared("SharedShipData", ship);
    w.setShared("SharedCtrlData", ctrl);
    w.setShared("SharedGhostData", ghostData);
    w.setShared("SharedGhosts", ghosts);
    w.setShared("SharedWorldData", world);
    w.setShared("SharedBuses", buses);
    w.setShared("StepCheck", step);
  }

  void Controls(int32_t dpad, int32_t tpad) {
    ctrl->writeInt32(0, dpad);
    ctrl->writeInt32(4, tpad);
  }
  ShipBlock Ship() const {
    ShipBlock b;
    b.Read(*ship);
    return b;
  }

  plat::Worker holder{plat::Worker::Program()};  // never started: it only holds the values
  std::shared_ptr<plat::Channel> toMain = plat::Channel::Make();
  std::shared_ptr<plat::Channel> toWorker = plat::Channel::Make();
  std::shared_ptr<plat::SharedBytes> toMainMes = plat::SharedBytes::Make();
  std::shared_ptr<plat::SharedBytes> toWorkerMes = plat::SharedBytes::Make();
  std::shared_ptr<plat::SharedBytes> recording = plat::SharedBytes::Make();
  std::shared_ptr<plat::SharedBytes> ship = plat::SharedBytes::Make();
  std::shared_ptr<plat::SharedBytes> ctrl = plat::SharedBytes::Make();
  std::shared_ptr<plat::SharedBytes> ghostData = plat::SharedBytes::Make();
  std::shared_ptr<plat::SharedBytes> ghosts = plat::SharedBytes::Make();
  std::shared_ptr<plat::SharedBytes> world = plat::SharedBytes::Make();
  std::shared_ptr<plat::SharedBytes> buses = plat::SharedBytes::Make();
  std::shared_ptr<plat::StepWord> step = plat::StepWord::Make(0);
};

// A flat ring of road frames around the origin, driven from +x towards +z, each frame's x axis
// pointing out of the ring; optionally with a level road surface 100 units above the frames, as
// wide as the road, from every point to the next.
struct RingWorld {
  int points = 64;
  double radius = 100000;
  bool floors = true;
  double bank = 0;           // the road surface's rise from its inner edge to its outer one
  double trackLen = 750000;  // what the clock reads, whatever the ring's own length

  Vector3D Centre(int i) const {
    const double a = 2 * 3.141592653589793 * i / points;
    return {radius * std::cos(a), 0, radius * std::sin(a)};
  }
  Vector3D Forward(int i) const {
    const double a = 2 * 3.141592653589793 * i / points;
    return {-std::sin(a), 0, std::cos(a)};
  }
  Vector3D Outward(int i) const {
    const Vector3D z = Forward(i);
    return {z.z, 0, -z.x};
  }
  Matrix3D Frame(int i) const {
    const Vector3D x = Outward(i), z = Forward(i), p = Centre(i);
    Matrix3D m;
    m.m = {x.x, x.y, x.z, 0, 0, 1, 0, 0, z.x, z.y, z.z, 0, p.x, p.y, p.z, 1};
    return m;
  }
  // Where a reset puts the ship: on the road surface.
  Vector3D ResetPos(int i) const {
    const Vector3D p = Centre(i);
    return {p.x, 300, p.z};
  }
  // A point offset in point i's frame.
  Vector3D At(int i, double side, double up, double ahead) const {
    const Vector3D p = Centre(i), x = Outward(i), z = Forward(i);
    return {p.x + x.x * side + z.x * ahead, p.y + up, p.z + x.z * side + z.z * ahead};
  }

  WorldData Data() const {
    WorldData world;
    world.TrackLen = trackLen;
    for (int i = 0; i < points; ++i) {
      const size_t start = world.PhysData->size();
      if (floors) {
        const int j = (i + 1) % points;
        const double h = 4000;
        physics_test::WriteQuad(*world.PhysData, {At(j, -h, 100, 0), At(j, h, 100 + bank, 0),
                                                  At(i, -h, 100, 0), At(i, h, 100 + bank, 0)});
      }
      world.AddPhysIndx(start);
      const Vector3D c = Centre(i);
      world.AddTrackFrame(Frame(i), {c.x, 100, c.z}, ResetPos(i));
    }
    return world;
  }
  plat::BytesRef Encoded() const { return Data().Encode(); }
};

// A ShipManager over RaceBlocks with the given world loaded.
struct LoadedRace {
  explicit LoadedRace(const plat::BytesRef& encodedWorld) {
    blocks.world->assign(*encodedWorld);
    loaded = ship.LoadWorkerMap();
  }
  explicit LoadedRace(const RingWorld& ring) : LoadedRace(ring.Encoded()) {}

  // Steps through the countdown: the next step is the first racing step.
  void SkipCountdown() {
    for (int i = 0; i < ShipManager::kCountdownSteps; ++i) ship.Step();
  }
  ShipBlock StepAndRead() {
    ship.Step();
    return blocks.Ship();
  }

  RaceBlocks blocks;
  ShipManager ship{blocks.holder};
  ShipManagerProbe probe{ship};
  bool loaded = false;
};

// A case's name as a test name: letters and digits, the rest underscores.
inline std::string TestName(std::string name) {
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

inline double Length(const Vector3D& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace shiptest
