#pragma once
// What makes a track drivable in the game, checked on the track as the game receives it. The game
// multiplies every coordinate by 1500 (1 track unit is 15 m), lays an 80 m road along the loop,
// banks it by the turn angles summed over up to 40 points around each point, and puts three rows
// of 50 m buildings beside it from 70 m out: 220 m each side of the centre line. The limits here
// keep that world sane: no zero-length or stretched segment, no kink, no climb that tips the road
// frame over, banking within a few degrees, and no two stretches of road (with their buildings)
// overlapping, and all of it inside the 500 x 500 square of the game's mini-map.

#include <cstddef>
#include <string>
#include <vector>

#include "Track.h"

namespace gameserver {

class TrackRules {
 public:
  // The game's own limits on the data.
  static constexpr size_t kMinPoints = 75;
  static constexpr size_t kMaxPoints = 2000;
  static constexpr size_t kPointMultiple = 4;
  static constexpr size_t kRandomCount = 1000;
  static constexpr int kRandomMax = 1000;

  static constexpr double kSquare = 500;
  // 220 m of road, buildings and the space between them, in track units.
  static constexpr double kCorridorHalfWidth = 22000.0 / 1500.0;
  // The centre line keeps this far from the square's edges, so the buildings stay inside it.
  static constexpr double kEdgeMargin = 16;
  static constexpr double kMaxHeight = 3;
  // Between consecutive points.
  static constexpr double kMinSpacing = 1.0;
  static constexpr double kMaxSpacing = 1.5;
  // Rise over run of a segment.
  static constexpr double kMaxGrade = 0.04;
  // Between the directions of consecutive segments.
  static constexpr double kMaxTurnDegrees = 2.5;
  // The bank angle the game computes from the turns, either way.
  static constexpr double kMaxBankDegrees = 12.5;
  // Two segments at least kNeighbourhood apart along the loop (the shorter way round) are at
  // least kMinClearance apart on the ground: more than two corridors.
  static constexpr double kMinClearance = 32;
  static constexpr double kNeighbourhood = 40;

  // Every rule the track breaks, described; empty when it is drivable. At most `maxReported`
  // are listed.
  static std::vector<std::string> Violations(const Track& track, size_t maxReported = 8);

  // The bank angle the game gives each point, in degrees (negative: a right-hand turn).
  static std::vector<double> BankAngles(const std::vector<TrackPoint>& points);
};

}  // namespace gameserver
