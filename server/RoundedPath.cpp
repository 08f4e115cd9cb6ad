/*
 * Turns a polygon into a closed chain of arcs and straights, and finds points on it by distance.
 * The constructor computes the rounding of every corner first, because each straight runs from one
 * corner's arc to the start of the next. add() gives each piece its start distance, so pieces_
 * stays sorted for the search in at().
 */
#include "RoundedPath.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace gameserver {

RoundedPath::RoundedPath(const std::vector<PlanePoint>& corners, const std::vector<double>& radii) {
  const size_t n = corners.size();
  if (n < 3 || radii.size() != n) throw std::invalid_argument("rounded path needs 3 corners");
  struct Round {
    PlanePoint in, out, centre;
    double radius, angle, turn;
  };
  std::vector<Round> rounds;
  for (size_t i = 0; i < n; ++i) {
    const PlanePoint corner = corners[i];
    const PlanePoint u = (corner - corners[(i + n - 1) % n]).unit();
    const PlanePoint v = (corners[(i + 1) % n] - corner).unit();
    const double angle = std::atan2(std::abs(u.cross(v)), u.dot(v));
    // The arc starts and ends this far from the corner. For a right angle tan(45 degrees) is 1, so
    // a radius of 16 cuts 16 off both edges.
    const double tangent = radii[i] * std::tan(angle / 2);
    const double turn = u.cross(v) > 0 ? 1.0 : -1.0;
    const PlanePoint in = corner - u * tangent;
    rounds.push_back(
        {in, corner + v * tangent, in + u.left() * (radii[i] * turn), radii[i], angle, turn});
  }
  for (size_t i = 0; i < n; ++i) {
    const Round& r = rounds[i];
    Piece arc;
    arc.length = r.radius * r.angle;
    arc.from = r.in;
    arc.arc = true;
    arc.centre = r.centre;
    arc.radius = r.radius;
    arc.turn = r.turn;
    add(arc);
    const PlanePoint gap = rounds[(i + 1) % n].in - r.out;
    const double along = gap.dot((corners[(i + 1) % n] - corners[i]).unit());
    // On an edge of 64, two right-angle corners of radius 40 would give 64 - 80 = -16. The small
    // tolerance lets arcs that just meet pass despite rounding; max() then makes their straight
    // zero long.
    if (along < -1e-9) throw std::invalid_argument("corner arcs overlap on an edge");
    Piece straight;
    straight.length = std::max(0.0, along);
    straight.from = r.out;
    straight.direction = (corners[(i + 1) % n] - corners[i]).unit();
    add(straight);
  }
}

void RoundedPath::add(Piece piece) {
  piece.start = length_;
  length_ += piece.length;
  pieces_.push_back(piece);
}

PlanePoint RoundedPath::at(double distance) const {
  double s = std::fmod(distance, length_);
  // fmod keeps the sign, so on a path 100 long a distance of -10 becomes 90.
  if (s < 0) s += length_;
  auto after = std::upper_bound(pieces_.begin(), pieces_.end(), s,
                                [](double d, const Piece& p) { return d < p.start; });
  // The last piece starting at or before s. Where a zero-length piece shares its start with the
  // next, the next is taken, so an arc of radius 0 is never divided by.
  const Piece& p = *(after == pieces_.begin() ? after : after - 1);
  const double local = s - p.start;
  if (!p.arc) return p.from + p.direction * local;
  const double phi = p.turn * local / p.radius;
  const PlanePoint a = p.from - p.centre;
  const double c = std::cos(phi), sn = std::sin(phi);
  return p.centre + PlanePoint{a.x * c - a.z * sn, a.x * sn + a.z * c};
}

double RoundedPath::middleOfLongestStraight() const {
  const Piece* best = nullptr;
  for (const Piece& p : pieces_) {
    if (!p.arc && (!best || p.length > best->length)) best = &p;
  }
  return best ? best->start + best->length / 2 : 0;
}

}  // namespace gameserver
