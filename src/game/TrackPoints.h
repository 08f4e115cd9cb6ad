#pragma once
// The points of a track and their frames, from checked track data: positions, the building
// layout of every fourth point (sequential random draws), the hills (fixed draws), directions,
// point frames, the loop's length, the half-way frames, turns, banking and the banked road
// frames. Pure data: nothing here touches the GPU.

#include <string_view>
#include <vector>

#include "Matrix3D.h"
#include "Vector3D.h"
#include "game/TrackData.h"
#include "game/TrackPoint.h"
#include "game/TrackRandom.h"

class TrackPoints {
 public:
  TrackPoints() = default;
  // Draws the building layout from random's cursor on; the hills read fixed entries.
  TrackPoints(const TrackData& data, TrackRandom& random);

  int NumPoints() const { return static_cast<int>(Points.size()); }
  double TrackLen() const { return TrackLen_; }
  bool empty() const { return Points.empty(); }

  // Index wrapped once: index - NumPoints above the last point, index + NumPoints below 0.
  int GetPointBound(int index) const;
  // The point at index, index + 1 and index - 1, wrapped once; std::out_of_range beyond that.
  const TrackPoint& GetCurPoint(int index) const;
  const TrackPoint& GetNxtPoint(int index) const { return GetCurPoint(index + 1); }
  const TrackPoint& GetPrePoint(int index) const { return GetCurPoint(index - 1); }

  // Byte 10 * row + level of the point's right layout for side "RBuild", else of its left one;
  // false for points without a layout and for rows and levels outside it.
  bool HasBuilding(int point, int row, int level, std::string_view side) const;

  // offset + second offset placed in point i's frame: banked by its torsionang when bank is set,
  // and moved down onto the ground plane (y = 0 at the frame's origin) without height.
  Vector3D GetSectionPoint(int i, const Vector3D& offset, const Vector3D& second = {},
                           bool bank = true, bool height = true) const;
  // The banked road frame of point i.
  Matrix3D& GetSectionPointMat(Matrix3D& target, int i) const;

  std::vector<TrackPoint> Points;

 private:
  void LayBuildings(TrackRandom& random);
  void FillSide(TrackPoint::Layout& layout, TrackRandom& random);
  void RaiseHills(const TrackRandom& random);
  void SetDirections();
  void SetFrames();
  void SetTurns();
  void SetBanking();
  double TurnSum(int i, int from, int to) const;
  void SetRoadFrames();

  double TrackLen_ = 0;
};
