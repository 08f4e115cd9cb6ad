#pragma once
// The buses of one race on the worker: where each is at the bus clock, which of the 16 around
// the ship are near the camera's view (written to the buses block), and the three nearest the
// ship as collision boxes in every sub-step. A bus's position in track points is its start plus
// BusSpeed x the clock; it grows without wrapping and every reader wraps it. The clock stands still
// within a step, so a bus's collision frame is made once for all the sub-steps of a step.
//
// Buses block: one 6-byte big-endian entry per visible bus: int8 type 1-3, int8 lane 1-4,
// float32 position in track points (not wrapped).

#include <array>
#include <cstddef>
#include <cstdint>

#include "Matrix3D.h"
#include "Vector3D.h"
#include "plat/loop/SharedBytes.h"

class Physics3DManager;
class ShipWorld;
struct PhysicsSphere;

class BusTraffic {
 public:
  static constexpr size_t kEntryBytes = 6;

  // Rewrites `out` from offset 0 with the visible buses of the 16 candidates around curSection
  // (the camera of this step already updated), then advances the clock when asked. A world
  // without buses writes an empty block.
  void UpdateBuses(const ShipWorld& world, int curSection, const Matrix3D& invCamMat, bool advance,
                   plat::SharedBytes& out);
  // Tests the sphere of the current collision pass against the three buses nearest curSection.
  // The frames made here are kept for the clock's value and the world they were made in; a world
  // changed in place (rather than another world) needs a fresh BusTraffic.
  void UpdateBuseCollisions(const ShipWorld& world, int curSection, Physics3DManager& physics,
                            PhysicsSphere& sphere);
  // The collision frame of a bus at track position q (not wrapped) in lane 1-4: the road frames
  // of the two points around q moved to the lane and one metre up, interpolated by q's fraction.
  void GetBuseMat(const ShipWorld& world, double q, int lane, Matrix3D& target) const;

  int64_t BusStepCount = 0;  // the bus clock in steps; 0 at a race reset

 private:
  static constexpr size_t kCandidates = 16;
  struct ShownBus {
    int32_t type = 1;
    int32_t lane = 1;
    double position = 0;
  };

  // i wrapped into 0 .. numBuses - 1 for any distance in either direction (numBuses above 0).
  static int BusIndex(int64_t i, int numBuses);
  // How far every bus has moved from its start, in track points, and that distance rounded and
  // wrapped: the track point the first bus's start has reached.
  double Clock(const ShipWorld& world) const;
  int Head(const ShipWorld& world) const;
  void Write(plat::Bytes& b) const;
  // The frame GetBuseMat gives for bus `index` of the world at the current clock, made at most
  // once per clock value.
  const Matrix3D& BusFrame(const ShipWorld& world, int index);

  // Scratch of one step, kept so that a step allocates nothing.
  std::array<ShownBus, kCandidates> Shown;
  size_t NumShown = 0;
  Vector3D InCamera;

  // The bus frames of the current clock. A step meets three buses, and a few more when the
  // ship's point moves on in its sub-steps; beyond kFrames the oldest frame gives way.
  static constexpr size_t kFrames = 8;
  struct Frame {
    int index = 0;
    Matrix3D mat;
  };
  std::array<Frame, kFrames> Frames;
  size_t NumFrames = 0;
  size_t NextFrame = 0;  // the slot the next frame takes once all are used
  const ShipWorld* FramesWorld = nullptr;
  int64_t FramesClock = 0;
};
