#pragma once
// One point of the track with everything the generation derives for it.

#include <array>
#include <cstdint>

#include "Matrix3D.h"
#include "Vector3D.h"

struct TrackPoint {
  // Building layout of one side: 3 rows of 10 bytes, byte 10 * row + level is 1 where that level
  // of that row holds a building; byte 10 * row + 9 is always 0.
  using Layout = std::array<uint8_t, 30>;

  Vector3D pos;  // world units, raised by the hills
  // Building points only (index divisible by 4).
  bool hasLayout = false;
  int BuildType = 0;
  Layout LBuildings{};  // left (-x) side
  Layout RBuildings{};  // right (+x) side
  bool hasoverpass = false;  // a bridge building spans the road near here: no gate posts or beam
  Vector3D dirvec;           // unit direction to the next point
  Matrix3D dirmat;           // x to the right (horizontal), y up-ish, z along dirvec
  Matrix3D intmat;           // half-way between the previous point's frame and this one
  double angdiff = 0;        // degrees; a right-hand turn is negative
  double torsionang = 0;     // bank angle in degrees
  Matrix3D roadintmat;       // the banked road frame
  Vector3D roadxaxis;
  Vector3D roadyaxis;
};
