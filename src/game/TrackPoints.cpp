/*
 * Generates the per-point data of a track from its checked points and random numbers, then answers
 * placement queries against it. The constructor runs the passes in a fixed order: hills change the
 * heights, directions follow from the heights, frames and turns from the directions, banking from
 * the turns, and road frames from the banking. Each pass reads what earlier ones stored in Points,
 * so moving one would make it work on unset values. Neighbours are looked up by wrapped index, as
 * the track is a closed loop.
 */
#include "game/TrackPoints.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "KH.h"
#include "game/TrackConstants.h"
#include "game/TrackRotation.h"
#include "game/TrackWrap.h"

namespace {

// Nine building levels plus the closing byte that stays 0.
constexpr int kLayoutRow = 10;
const Vector3D kUp{0, 1, 0};

}  // namespace

TrackPoints::TrackPoints(const TrackData& data, TrackRandom& random) {
  Points.resize(data.points.size());
  for (size_t i = 0; i < Points.size(); ++i) Points[i].pos = data.points[i];
  LayBuildings(random);
  RaiseHills(random);
  SetDirections();
  SetFrames();
  SetTurns();
  SetBanking();
  SetRoadFrames();
}

int TrackPoints::GetPointBound(int index) const {
  return TrackWrap::TrimNumCirc(index, NumPoints());
}

const TrackPoint& TrackPoints::GetCurPoint(int index) const {
  const int i = GetPointBound(index);
  // Checked after wrapping, so an empty track throws here instead of reading outside Points.
  if (i < 0 || i >= NumPoints()) {
    throw std::out_of_range("track point " + std::to_string(index) + " of a track of " +
                            std::to_string(NumPoints()));
  }
  return Points[size_t(i)];
}

bool TrackPoints::HasBuilding(int point, int row, int level, std::string_view side) const {
  const TrackPoint& p = GetCurPoint(point);
  if (!p.hasLayout || row < 0 || row >= TrackConstants::MaxRows || level < 0 ||
      level >= kLayoutRow) {
    return false;
  }
  // Any side other than "RBuild" reads the left layout.
  const TrackPoint::Layout& layout = side == "RBuild" ? p.RBuildings : p.LBuildings;
  return layout[size_t(kLayoutRow * row + level)] == 1;
}

// ---- generation ----

void TrackPoints::LayBuildings(TrackRandom& random) {
  // The draws run in a fixed order: type, left side, right side. Changing it would give different
  // buildings for the same random table.
  for (int i = 0; i < NumPoints(); i += 4) {
    TrackPoint& p = Points[size_t(i)];
    p.hasLayout = true;
    p.BuildType = static_cast<int>(random.GetRandom(0, 3));
    FillSide(p.LBuildings, random);
    FillSide(p.RBuildings, random);
    // Level 1 of row 0 is filled when that row is at least 2 high. If both sides have it, seven
    // points are marked, from one before to five after: for point 0 of 100 these are 99 and 0 to
    // 5.
    if (HasBuilding(i, 0, 1, "LBuild") && HasBuilding(i, 0, 1, "RBuild")) {
      for (int k = i - 1; k <= i + 5; ++k) Points[size_t(GetPointBound(k))].hasoverpass = true;
    }
  }
}

// Each row stands on the height of the row in front of it, plus its own draw.
void TrackPoints::FillSide(TrackPoint::Layout& layout, TrackRandom& random) {
  const int first = static_cast<int>(random.GetRandom(0, 1));
  int height = 0;
  for (int row = 0; row < TrackConstants::MaxRows; ++row) {
    // A row before first stays empty and takes no draw, so the number of draws varies. With first
    // = 0 and draws 2, 1 and 3, the heights are 2, 2 + 1 + 1 = 4 and 4 + 2 + 3 = 9. Greater
    // heights are cut off by the level loop.
    if (row >= first) height += row + static_cast<int>(random.GetRandom(0, 4));
    for (int level = 0; level < TrackConstants::MaxBldHei; ++level)
      layout[size_t(kLayoutRow * row + level)] = level < height ? 1 : 0;
    layout[size_t(kLayoutRow * row + TrackConstants::MaxBldHei)] = 0;
  }
}

void TrackPoints::RaiseHills(const TrackRandom& random) {
  const int last = NumPoints() - 1;
  const int reach = TrackConstants::HillHalfWidth;
  for (int k = 0; k < TrackConstants::NumHills; ++k) {
    const int centre = static_cast<int>(random.GetRandom(0, last, k));
    for (int j = -reach; j <= reach; ++j) {
      // The height falls evenly from 2000 at the centre to 0 at 75 points away; 30 points away it
      // is 1200. Dividing by a double matters, as whole-number division would give 0 for every
      // step before the last.
      const double tent =
          TrackConstants::HillHei - (std::abs(j) / double(reach)) * TrackConstants::HillHei;
      double& y = Points[size_t(GetPointBound(centre + j))].pos.y;
      // Taking the larger value means overlapping hills do not add up, and ground already higher
      // stays. It also covers short tracks, where one hill wraps round and meets a point twice.
      y = std::max(y, tent);
    }
  }
}

void TrackPoints::SetDirections() {
  TrackLen_ = 0;
  Vector3D diff;
  for (int i = 0; i < NumPoints(); ++i) {
    TrackPoint& p = Points[size_t(i)];
    const TrackPoint& next = GetNxtPoint(i);
    p.dirvec = KH::GetNormalVector(KH::GetVecDiff(p.pos, next.pos, diff));
    // The last point's next is point 0, so the length includes the closing segment.
    TrackLen_ += KH::GetVecDiffLen(p.pos, next.pos);
  }
}

void TrackPoints::SetFrames() {
  for (TrackPoint& p : Points) {
    const Vector3D& d = p.dirvec;
    // Turns the direction a quarter about the vertical and drops its height: d = (0,0,1) gives x =
    // (1,0,0). This needs a direction that is not vertical, which TrackData::CheckSegments
    // ensures.
    const Vector3D x = KH::GetNormalVector(Vector3D{d.z, 0, -d.x});
    Vector3D y;
    KH::VectorCrossProduct(d, x, y);
    KH::AlignMatrixToAxis(p.dirmat, &x, &y, &d, p.pos);
  }
  // A separate loop, because point 0 needs the last point's dirmat, which exists only once the
  // first loop is done.
  for (int i = 0; i < NumPoints(); ++i) {
    TrackPoint& p = Points[size_t(i)];
    p.intmat = TrackRotation::HalfWay(GetPrePoint(i).dirmat, p.dirmat, p.pos);
  }
}

void TrackPoints::SetTurns() {
  for (int i = 0; i < NumPoints(); ++i) {
    TrackPoint& p = Points[size_t(i)];
    p.angdiff = -KH::GetVectorAngleDiff(GetPrePoint(i).dirvec, p.dirvec, kUp);
  }
}

// Both ends are included, so -20 to 19 adds up 40 turns, wrapping past the start of the track.
double TrackPoints::TurnSum(int i, int from, int to) const {
  double sum = 0;
  for (int k = i + from; k <= i + to; ++k) sum += GetCurPoint(k).angdiff;
  return sum;
}

void TrackPoints::SetBanking() {
  for (int i = 0; i < NumPoints(); ++i) {
    const double a40 = TurnSum(i, -20, 19);
    const double a20 = TurnSum(i, -10, 9);
    const double a10 = TurnSum(i, -5, 4);
    // The windows overlap, so the nearest ten turns count three times. A steady turn of 1 degree
    // per point gives 5 x (40 + 20 + 10) / 70 = 5; 3 degrees gives 15, cut to 11, while -3 gives
    // -15 and stays.
    const double bank = 5 * (a40 + a20 + a10) / 70;
    Points[size_t(i)].torsionang = std::min(bank, TrackConstants::MaxBank);
  }
}

// The road banks about the outer edge of the barrier on the inside of the bank: a positive angle
// lifts the right-hand side about the left edge, a negative one the left-hand side about the
// right edge.
void TrackPoints::SetRoadFrames() {
  for (TrackPoint& p : Points) {
    p.roadintmat = p.intmat;
    const double t = p.torsionang;
    if (t != 0) {
      Vector3D x, z;
      KH::GetMatrixVec(p.intmat, "x", x);
      KH::GetMatrixVec(p.intmat, "z", z);
      // BankEdge is 8000 / 2 + 2 x 400 = 4800, so the pivot lies 4800 units along the frame's x
      // axis, on the negative side for a positive angle.
      const double reach = TrackConstants::BankEdge * (t > 0 ? -1 : 1);
      const Vector3D pivot{p.intmat[12] + x.x * reach, p.intmat[13] + x.y * reach,
                           p.intmat[14] + x.z * reach};
      TrackRotation::RotateAbout(p.roadintmat, z, pivot, t);
    }
    // Read after the rotation, so the stored axes include the banking.
    KH::GetMatrixVec(p.roadintmat, "x", p.roadxaxis);
    KH::GetMatrixVec(p.roadintmat, "y", p.roadyaxis);
  }
}

// ---- placing ----

Vector3D TrackPoints::GetSectionPoint(int i, const Vector3D& offset, const Vector3D& second,
                                      bool bank, bool height) const {
  const TrackPoint& p = GetCurPoint(i);
  const Matrix3D& f = bank ? p.roadintmat : p.intmat;
  const double x = offset.x + second.x, y = offset.y + second.y, z = offset.z + second.z;
  // Without height the frame's own elevation is left out, but the y offset and the tilt of the
  // axes still count.
  const double groundY = height ? f[13] : 0;
  return {f[0] * x + f[4] * y + f[8] * z + f[12], f[1] * x + f[5] * y + f[9] * z + groundY,
          f[2] * x + f[6] * y + f[10] * z + f[14]};
}

Matrix3D& TrackPoints::GetSectionPointMat(Matrix3D& target, int i) const {
  // The frame is copied into target, so the caller can change it without altering the track.
  target = GetCurPoint(i).roadintmat;
  return target;
}
