#pragma once
// The world as the race simulation reads it on the worker thread: the constants, the frames of
// every track point, the road's collision quads and the bus table, taken once from the decoded
// world record (the keys WorldData::Encode writes). The worker's hot path reads plain fields here
// instead of looking values up in the record, and the collision blocks decoded once.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "Matrix3D.h"
#include "Vector3D.h"
#include "game/CollisionRecords.h"
#include "game/WorldData.h"
#include "plat/Bytes.h"
#include "plat/Value.h"

struct ShipPoint {
  Matrix3D roadintmat;     // the road frame: floats 0-15 of the point's matbytes
  Vector3D ghostpos;       // the road-centre surface point: floats 16-18
  Vector3D resetpos;       // where a reset puts the ship: floats 19-21
  Vector3D roadxaxis;      // the unit x axis of roadintmat
  Matrix3D invroadintmat;  // its inverse: points are taken into the road frame every step
  // The point's collision records within PhysData, in bytes, and within PhysRecords.
  size_t physStart = 0;
  size_t physLength = 0;
  size_t physFirst = 0;
  size_t physCount = 0;
};

class ShipWorld {
 public:
  // A world record that lacks a value, has a value of the wrong kind, a matbytes block that is not
  // 88 bytes, a collision block whose length is not a multiple of 66, an index range outside
  // PhysData, a bus with a lane outside 1-4 or a type outside 1-3, or fewer than 2 points. Also
  // refused: numbers that are not finite, a size or road width not above 0, a road frame that
  // cannot be inverted, and an index entry per point missing or not on a record boundary.
  class Error : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  static ShipWorld FromRecord(const plat::Value& record);

  int NumPoints() const { return static_cast<int>(Points.size()); }
  int NumBuses() const { return static_cast<int>(Buses.size()); }

  // Wraps an index into 0 .. NumPoints - 1 by mathematical modulo, for any distance in either
  // direction. A fractional index is first cut to a whole number towards zero, the way the
  // script language cuts (out of range and NaN give 0).
  int GetPointBound(double index) const;
  // The same for a whole number that may lie outside 32 bits (an index plus an offset).
  int Wrap(int64_t index) const;
  const ShipPoint& GetCurPoint(double index) const { return Points[size_t(GetPointBound(index))]; }
  const ShipPoint& GetNxtPoint(double index) const;
  const ShipPoint& GetPrePoint(double index) const;

  double Meter = 100;
  double ScaleMult = 1500;
  double ShipSize = 400;
  double RoadWid = 8000;
  double RoadSideHei = 400;
  double TrackLen = 0;
  double BusSpeed = 1.0 / 3;  // track points a bus moves per step
  std::vector<ShipPoint> Points;
  plat::BytesRef PhysData = plat::Bytes::Make();
  std::vector<WorldData::Bus> Buses;
  plat::BytesRef BusColData = plat::Bytes::Make();
  // PhysData and BusColData decoded, as the simulation reads them; a world put together field
  // by field decodes them itself.
  CollisionRecords PhysRecords;
  CollisionRecords BusColRecords;
};
