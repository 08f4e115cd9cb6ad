#pragma once
// The shape of a city track: the outline of a random block of grid cells, so the road runs along
// streets. The cells form one piece without holes whose cells never touch at a corner only, which
// makes the outline one simple loop; its parallel streets run at least a cell (64 track units)
// apart, about twice what two roads with their rows of buildings need.

#include <cstdint>
#include <vector>

#include "PlanePoint.h"
#include "SeededRandom.h"

namespace gameserver {

class GridLoop {
 public:
  // The grid sits in the track square with this much room to each edge.
  static constexpr double kEdgeRoom = 16;
  static constexpr double kMinCell = 64;
  static constexpr double kMaxCell = 110;

  // The corners of the loop, counter-clockwise; every corner is a right angle.
  static std::vector<PlanePoint> Make(SeededRandom& random);

 private:
  class Cells;
  static std::vector<double> Lines(SeededRandom& random, int count);
};

}  // namespace gameserver
