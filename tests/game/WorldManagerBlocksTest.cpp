// The ship block that crosses from the race's worker to the race manager after every step: its
// 225 bytes byte for byte, read back into the same fields, and a short block refused.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/ShipBlock.h"
#include "plat/Bytes.h"
#include "plat/loop/SharedBytes.h"

namespace {

// Every real here is an exact binary fraction that float32 holds without rounding, so the tests
// can compare fields with plain equality after a write and a read. A value such as 0.1 would break
// that.
ShipBlock Sample() {
  ShipBlock b;
  for (size_t i = 0; i < 16; ++i) {
    b.ShipTrans.m[i] = double(i) + 0.5;
    // Negative and stepping by 2, so the two matrices share no element: index 3 gives 3.5 in
    // ShipTrans but -6.25 here, and swapped matrices would show.
    b.CamMat.m[i] = -double(i) * 2 - 0.25;
  }
  b.ShipPos = {1.5, -2.5, 1e6};
  b.ShipVel = {100.25, 0, -3};
  b.ShipLatVel = 0.125;
  b.CurColAmt = 7.75;
  b.MapPos = {0.5, 0.25, 270};
  b.CurSection = 1234;
  b.CurLap = 3;
  b.NumLaps = 13;
  b.RaceStat = 2;
  // The one negative counter, which pins the sign handling: -30 is ffffffe2 in two's complement.
  b.StartCountDown = -30;
  b.CurRank = 5;
  b.NumRanks = 9;
  b.Curpos = 4;
  b.NumGhosts = 6;
  b.RemainingTime = 35100;
  b.ElapsedTime = 123456;
  b.BestLapTime = 2100;
  b.RaceTime = 654321;
  b.ShipIsTrans = true;
  return b;
}

// The sample's fields in the block, big-endian: float32 for reals, int32 for counters.
struct Field {
  size_t offset;
  const char* name;
  // Lower-case, two digits a byte, as Hex() prints it; its length also gives the field's size.
  const char* hex;
};
// The entries must stay in ascending offset order without gaps, because the layout test walks them
// once and adds up their sizes.
const std::vector<Field>& Golden() {
  static const std::vector<Field> fields = {
      {0, "ShipTrans",
       "3f0000003fc0000040200000406000004090000040b0000040d0000040f00000"
       "4108000041180000412800004138000041480000415800004168000041780000"},
      {64, "CamMat",
       "be800000c0100000c0880000c0c80000c1040000c1240000c1440000c1640000"
       "c1820000c1920000c1a20000c1b20000c1c20000c1d20000c1e20000c1f20000"},
      {128, "ShipPos", "3fc00000c020000049742400"},
      {140, "ShipVel", "42c8800000000000c0400000"},
      {152, "ShipLatVel", "3e000000"},
      {156, "CurColAmt", "40f80000"},
      {160, "MapPos", "3f0000003e80000043870000"},
      {172, "CurSection", "000004d2"},
      {176, "CurLap", "00000003"},
      {180, "NumLaps", "0000000d"},
      {184, "RaceStat", "00000002"},
      {188, "StartCountDown", "ffffffe2"},
      {192, "CurRank", "00000005"},
      {196, "NumRanks", "00000009"},
      {200, "Curpos", "00000004"},
      {204, "NumGhosts", "00000006"},
      {208, "RemainingTime", "0000891c"},
      {212, "ElapsedTime", "0001e240"},
      {216, "BestLapTime", "00000834"},
      {220, "RaceTime", "0009fbf1"},
      {224, "ShipIsTrans", "01"},
  };
  return fields;
}

std::string Hex(const plat::Bytes& b, size_t offset, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // Stopping at the end of the buffer makes a range past it give a shorter string, which fails the
  // comparison instead of reading out of bounds.
  for (size_t i = offset; i < offset + n && i < b.size(); ++i) {
    out += digits[b[i] >> 4];
    out += digits[b[i] & 15];
  }
  return out;
}

void ExpectSameFields(const ShipBlock& a, const ShipBlock& b) {
  EXPECT_EQ(a.ShipTrans, b.ShipTrans);
  EXPECT_EQ(a.CamMat, b.CamMat);
  EXPECT_EQ(a.ShipPos, b.ShipPos);
  EXPECT_EQ(a.ShipVel, b.ShipVel);
  EXPECT_EQ(a.ShipLatVel, b.ShipLatVel);
  EXPECT_EQ(a.CurColAmt, b.CurColAmt);
  EXPECT_EQ(a.MapPos, b.MapPos);
  const std::vector<int32_t> ia = {a.CurSection, a.CurLap,    a.NumLaps,       a.RaceStat,
                                   a.StartCountDown, a.CurRank, a.NumRanks,    a.Curpos,
                                   a.NumGhosts,  a.RemainingTime, a.ElapsedTime, a.BestLapTime,
                                   a.RaceTime};
  // Same order as the list above, so each counter is compared with its own counterpart; a new
  // counter has to go into both lists.
  const std::vector<int32_t> ib = {b.CurSection, b.CurLap,    b.NumLaps,       b.RaceStat,
                                   b.StartCountDown, b.CurRank, b.NumRanks,    b.Curpos,
                                   b.NumGhosts,  b.RemainingTime, b.ElapsedTime, b.BestLapTime,
                                   b.RaceTime};
  EXPECT_EQ(ia, ib);
  EXPECT_EQ(a.ShipIsTrans, b.ShipIsTrans);
}

TEST(ShipBlockBytes, EveryFieldSitsAtItsOffsetBigEndian) {
  plat::Bytes b;
  Sample().Write(b);
  ASSERT_EQ(b.size(), ShipBlock::kSize);
  size_t covered = 0;
  for (const Field& f : Golden()) {
    const size_t n = std::string(f.hex).size() / 2;
    // With the final check on the total, this proves the table leaves no byte out: ShipTrans has
    // 128 digits, so 64 bytes, and CamMat must start at 64.
    EXPECT_EQ(f.offset, covered) << f.name << " follows the field before it";
    EXPECT_EQ(Hex(b, f.offset, n), f.hex) << f.name;
    covered = f.offset + n;
  }
  EXPECT_EQ(covered, ShipBlock::kSize);

  ShipBlock still = Sample();
  // The table only shows the flag set, so the clear value of the last byte is checked separately.
  still.ShipIsTrans = false;
  plat::Bytes c;
  still.Write(c);
  EXPECT_EQ(Hex(c, 224, 1), "00");
}

TEST(ShipBlockBytes, SharedBlockGivesBackTheFieldsItWasWrittenWith) {
  plat::SharedBytes shared;
  const ShipBlock written = Sample();
  written.Write(shared);
  EXPECT_EQ(shared.size(), ShipBlock::kSize);
  ShipBlock read;
  read.Read(shared);
  ExpectSameFields(read, written);

  // The main thread reads the block the worker wrote, not whatever it held before.
  ShipBlock next = Sample();
  // The reader still holds the first block, so a read that kept old values would show RaceStat 2
  // instead of 3.
  next.RaceStat = 3;
  next.ShipIsTrans = false;
  next.Write(shared);
  read.Read(shared);
  ExpectSameFields(read, next);
}

TEST(ShipBlockBytes, ShortBlockIsRefusedAndChangesNothing) {
  plat::Bytes full;
  Sample().Write(full);
  // Empty, one float32 long, and one byte short: with 224 bytes only ShipIsTrans is missing, so a
  // reader that filled fields before noticing would be caught.
  for (size_t size : {size_t{0}, size_t{4}, size_t{224}}) {
    plat::SharedBytes shared;
    shared.assign(full.data(), size);
    ShipBlock read;
    const ShipBlock before = read;
    EXPECT_THROW(read.Read(shared), plat::BytesError) << size << " bytes";
    ExpectSameFields(read, before);
  }
}

}  // namespace
