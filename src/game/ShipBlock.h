#pragma once
// The ship block: what the worker publishes after every step of the race, 225 bytes big-endian
// in a fixed order (matrices and vectors as float32, counters as int32, the last byte a
// boolean). The race manager copies it into its own fields after each step.

#include <cstddef>
#include <cstdint>

#include "Matrix3D.h"
#include "Vector3D.h"
#include "plat/Bytes.h"
#include "plat/loop/SharedBytes.h"

struct ShipBlock {
  static constexpr size_t kSize = 225;

  Matrix3D ShipTrans;
  Matrix3D CamMat;
  Vector3D ShipPos;
  Vector3D ShipVel;
  double ShipLatVel = 0;
  double CurColAmt = 0;
  Vector3D MapPos;
  int32_t CurSection = 0;
  int32_t CurLap = 1;
  int32_t NumLaps = 1;
  int32_t RaceStat = -1;
  int32_t StartCountDown = 1;
  int32_t CurRank = 0;
  int32_t NumRanks = 0;
  int32_t Curpos = 0;
  int32_t NumGhosts = 0;
  int32_t RemainingTime = 0;
  int32_t ElapsedTime = 0;
  int32_t BestLapTime = 0;
  int32_t RaceTime = 0;
  bool ShipIsTrans = false;

  // Writes all 225 bytes from offset 0 under one lock.
  void Write(plat::SharedBytes& block) const;
  void Write(plat::Bytes& block) const;  // at the block's position
  // Reads a block of at least 225 bytes; a shorter one throws plat::BytesError and changes nothing.
  void Read(plat::SharedBytes& block);  // in place, under the block's lock
  void Read(plat::Bytes& block);  // from the block's position
};
