#pragma once
// One race track as the server makes it: the closed loop of points in driving order (track units,
// y the height; the game multiplies them by 1500) and the table of random numbers that decides the
// scenery the game builds around it.

#include <vector>

namespace gameserver {

struct TrackPoint {
  double x = 0;
  double y = 0;
  double z = 0;
};

struct Track {
  std::vector<TrackPoint> points;
  // Thousandths 0..1000.
  std::vector<int> randomTable;
};

}  // namespace gameserver
