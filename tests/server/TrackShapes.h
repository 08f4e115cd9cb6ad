#pragma once
// Tracks made by hand for the tests of the track rules and the track data.

#include <cmath>
#include <numbers>

#include "Track.h"
#include "TrackRules.h"

namespace trackshapes {

// `count` points round a circle in the middle of the square, each turning `turnDegrees` from the
// last (counter-clockwise seen from above, i.e. to the driver's left, when positive).
inline gameserver::Track Circle(size_t count, double turnDegrees, double spacing = 1.15) {
  gameserver::Track track;
  const double turn = turnDegrees * std::numbers::pi / 180;
  const double radius = spacing / (2 * std::sin(std::abs(turn) / 2));
  for (size_t i = 0; i < count; ++i) {
    const double a = turn * static_cast<double>(i);
    track.points.push_back({250 + radius * std::cos(a), 0.5, 250 + radius * std::sin(a)});
  }
  track.randomTable.assign(gameserver::TrackRules::kRandomCount, 500);
  return track;
}

// A stadium: two straights `apart` from each other joined by half circles.
inline gameserver::Track Stadium(double straight, double apart, double spacing = 1.15) {
  gameserver::Track track;
  const double r = apart / 2;
  const double length = 2 * straight + 2 * std::numbers::pi * r;
  size_t count = static_cast<size_t>(std::lround(length / spacing / 4)) * 4;
  for (size_t i = 0; i < count; ++i) {
    double s = length * static_cast<double>(i) / static_cast<double>(count);
    double x = 0, z = 0;
    if (s < straight) {
      x = s, z = -r;
    } else if ((s -= straight) < std::numbers::pi * r) {
      x = straight + r * std::sin(s / r), z = -r * std::cos(s / r);
    } else if ((s -= std::numbers::pi * r) < straight) {
      x = straight - s, z = r;
    } else {
      s -= straight;
      x = -r * std::sin(s / r), z = r * std::cos(s / r);
    }
    track.points.push_back({150 + x, 0, 250 + z});
  }
  track.randomTable.assign(gameserver::TrackRules::kRandomCount, 500);
  return track;
}

}  // namespace trackshapes
