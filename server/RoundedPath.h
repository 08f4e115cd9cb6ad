#pragma once
// A closed polygon with its corners rounded into circular arcs, walked by distance along it: what
// turns the grid outline into a road that turns steadily instead of at a point.

#include <vector>

#include "PlanePoint.h"

namespace gameserver {

class RoundedPath {
 public:
  // `radii[i]` rounds corner i. The arcs of two neighbouring corners must fit on the edge between
  // them; std::invalid_argument otherwise.
  RoundedPath(const std::vector<PlanePoint>& corners, const std::vector<double>& radii);

  double length() const { return length_; }
  // The point `distance` along the path from its start (taken round the loop).
  PlanePoint at(double distance) const;
  // Where the longest straight stretch has its middle, as a distance along the path.
  double middleOfLongestStraight() const;

 private:
  struct Piece {
    double start = 0;
    double length = 0;
    PlanePoint from;
    // A straight: its unit direction. An arc: its centre, radius and turn (+1 counter-clockwise).
    PlanePoint direction;
    bool arc = false;
    PlanePoint centre;
    double radius = 0;
    double turn = 0;
  };
  void add(Piece piece);

  std::vector<Piece> pieces_;
  double length_ = 0;
};

}  // namespace gameserver
