/*
 * Turns the race state into one flat run of bytes and back. Write and Read go through the same
 * fields in the same order with no tags between them, so a field added, moved or retyped in one
 * must change in the other and in kSize.
 */
#include "game/ShipBlock.h"

#include <string>

#include "KH.h"

void ShipBlock::Write(plat::Bytes& b) const {
  KH::WriteMatrix3dToBytearray(b, ShipTrans);
  KH::WriteMatrix3dToBytearray(b, CamMat);
  KH::WriteVector3dToBytearray(b, ShipPos);
  KH::WriteVector3dToBytearray(b, ShipVel);
  // Held as a double but sent as float32, so Read gets back a rounded value.
  b.writeFloat32(ShipLatVel);
  b.writeFloat32(CurColAmt);
  KH::WriteVector3dToBytearray(b, MapPos);
  for (int32_t v : {CurSection, CurLap, NumLaps, RaceStat, StartCountDown, CurRank, NumRanks,
                    Curpos, NumGhosts, RemainingTime, ElapsedTime, BestLapTime, RaceTime})
    b.writeInt32(v);
  b.writeInt8(ShipIsTrans ? 1 : 0);
}

void ShipBlock::Write(plat::SharedBytes& block) const {
  block.access([this](plat::Bytes& b) { Write(b); });
}

void ShipBlock::Read(plat::Bytes& b) {
  // The sum is 128 for two matrices, 36 for three vectors, 8 for two floats, 52 for thirteen
  // counters and 1 flag.
  if (b.bytesLeft() < kSize)
    throw plat::BytesError("the ship block needs " + std::to_string(kSize) + " bytes");
  KH::CopyMatrix3dFromBytearray(ShipTrans, b);
  KH::CopyMatrix3dFromBytearray(CamMat, b);
  KH::CopyVector3dFromBytearray(ShipPos, b);
  KH::CopyVector3dFromBytearray(ShipVel, b);
  ShipLatVel = b.readFloat32();
  CurColAmt = b.readFloat32();
  KH::CopyVector3dFromBytearray(MapPos, b);
  for (int32_t* v : {&CurSection, &CurLap, &NumLaps, &RaceStat, &StartCountDown, &CurRank,
                     &NumRanks, &Curpos, &NumGhosts, &RemainingTime, &ElapsedTime, &BestLapTime,
                     &RaceTime})
    *v = b.readInt32();
  ShipIsTrans = b.readUInt8() != 0;
}

void ShipBlock::Read(plat::SharedBytes& block) {
  block.access([this](plat::Bytes& b) { Read(b); });
}
