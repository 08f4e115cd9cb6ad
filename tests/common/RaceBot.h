#pragma once
// A driver for the race simulation, for tests and benchmarks: from what a player sees of the
// ship (its frame, its velocity and the point of the track it is at) and the track's road
// centres, it presses the steering and thrust controls the way a player would: it steers for
// the road some way ahead (leading the turn by the ship's slide), holds the thrust, and brakes
// early enough to take the next sharp turn at a speed the ship can still turn at.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "Matrix3D.h"
#include "Vector3D.h"

namespace racebot {

struct Controls {
  int32_t DPad = 0;  // -1 left, 0 none, 1 right
  int32_t TPad = 0;  // 1 thrust, 0 none, -1 brake
};

class RaceBot {
 public:
  // The sideways acceleration the ship can turn with (its sideways damping of 20, with a wide
  // margin for its slide), the deceleration it brakes with once the brake has built up, and how
  // far ahead it looks.
  static constexpr double kTurnGrip = 9;
  static constexpr double kBraking = 14;
  static constexpr double kAimSteps = 7;  // steps of motion to the point it steers for
  static constexpr double kAimMinimum = 2500;
  static constexpr double kPlanSteps = 90;  // steps of motion over which it plans its speed
  static constexpr double kDeadBand = 0.4;  // degrees of heading error left alone

  explicit RaceBot(std::vector<Vector3D> centres) : centres_(std::move(centres)) {
    const size_t n = centres_.size();
    if (n < 2) return;  // no road to drive: Drive presses nothing
    radius_.resize(n);
    length_.resize(n);
    for (size_t i = 0; i < n; ++i) length_[i] = Flat(Diff(At(int64_t(i)), At(int64_t(i) + 1)));
    // The radius of the road's turn at each point, from the heading change over a few points.
    for (size_t i = 0; i < n; ++i) {
      const int64_t k = int64_t(i);
      const Vector3D a = Unit(Diff(At(k - 3), At(k))), b = Unit(Diff(At(k), At(k + 3)));
      const double turn = std::acos(std::clamp(a.x * b.x + a.z * b.z, -1.0, 1.0));
      double arc = 0;
      for (int64_t j = k - 3; j < k + 3; ++j) arc += length_[Wrap(j)];
      radius_[i] = turn > 1e-9 ? arc / turn : 1e12;
    }
  }

  Controls Drive(const Matrix3D& ship, const Vector3D& vel, int curSection) const {
    Controls c;
    if (centres_.size() < 2) return c;
    const Vector3D pos{ship[12], ship[13], ship[14]};
    const double speed = std::hypot(vel.x, vel.z);

    // Steer: the heading the ship should have points at the aim, ahead of the velocity by as
    // much as the velocity still lags behind the aim.
    const Vector3D aim = Ahead(curSection, std::max(kAimMinimum, speed * kAimSteps), pos);
    const Vector3D want = Unit(Diff(pos, aim));
    const Vector3D nose = Unit({ship[8], 0, ship[10]});
    double error = SignedAngle(nose, want);
    if (speed > 1) error += SignedAngle(Unit({vel.x, 0, vel.z}), want);
    if (error > kDeadBand) c.DPad = 1;
    if (error < -kDeadBand) c.DPad = -1;

    // Speed: the slowest the turns within reach allow, each one counting the braking distance
    // to it.
    double allowed = 1e12;
    double distance = 0;
    const double horizon = std::max(speed, 600.0) * kPlanSteps;
    const int64_t last = curSection + int64_t(centres_.size());
    for (int64_t j = curSection; distance < horizon && j < last; ++j) {
      const double turnSpeed = std::sqrt(kTurnGrip * radius_[Wrap(j)]);
      allowed = std::min(allowed, std::sqrt(turnSpeed * turnSpeed + 2 * kBraking * distance));
      distance += length_[Wrap(j)];
    }
    if (speed < allowed * 0.98)
      c.TPad = 1;
    else if (speed > allowed * 1.02)
      c.TPad = -1;
    return c;
  }

 private:
  size_t Wrap(int64_t i) const {
    const int64_t n = int64_t(centres_.size());
    return size_t(((i % n) + n) % n);
  }
  const Vector3D& At(int64_t i) const { return centres_[Wrap(i)]; }
  static Vector3D Diff(const Vector3D& from, const Vector3D& to) {
    return {to.x - from.x, 0, to.z - from.z};
  }
  static double Flat(const Vector3D& v) { return std::hypot(v.x, v.z); }
  static Vector3D Unit(const Vector3D& v) {
    const double len = Flat(v);
    return len > 0 ? Vector3D{v.x / len, 0, v.z / len} : Vector3D{0, 0, 1};
  }
  // Degrees from a to b about the up axis; positive turns a towards its right (the way a
  // positive turn of the ship goes: its nose towards its x axis).
  static double SignedAngle(const Vector3D& a, const Vector3D& b) {
    const double cross = a.z * b.x - a.x * b.z;
    const double dot = a.x * b.x + a.z * b.z;
    return std::atan2(cross, dot) * 57.29577951308232;
  }
  // The road centre `distance` ahead of the point nearest the ship, along the road.
  Vector3D Ahead(int curSection, double distance, const Vector3D& pos) const {
    int64_t j = curSection;
    // From where the ship is, not from its nearest point's centre.
    double left = distance + Along(j, pos);
    for (const int64_t last = j + int64_t(centres_.size()); left > length_[Wrap(j)] && j < last;)
      left -= length_[Wrap(j++)];
    const Vector3D& a = At(j);
    const Vector3D& b = At(j + 1);
    const double t = length_[Wrap(j)] > 0 ? left / length_[Wrap(j)] : 0;
    return {a.x + (b.x - a.x) * t, 0, a.z + (b.z - a.z) * t};
  }
  // How far the ship is past point j along the road (negative when before it).
  double Along(int64_t j, const Vector3D& pos) const {
    const Vector3D dir = Unit(Diff(At(j), At(j + 1)));
    const Vector3D rel = Diff(At(j), pos);
    return std::max(-length_[Wrap(j - 1)], rel.x * dir.x + rel.z * dir.z);
  }

  std::vector<Vector3D> centres_;
  std::vector<double> radius_;  // per point
  std::vector<double> length_;  // from each point to the next, level
};

}  // namespace racebot
