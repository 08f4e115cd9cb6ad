#include "TrackOutline.h"

#include <cmath>

#include "codec/RecordCodec.h"

namespace gameserver {

namespace {

// Divided last, so the number is the one nearest the tenth and is written with one decimal.
double Rounded(double v) { return std::round(v * TrackOutline::kPerUnit) / TrackOutline::kPerUnit; }

plat::Value Point(const TrackPoint& p) {
  plat::Value point = plat::Value::NewRecord();
  point.set("x", Rounded(p.x));
  point.set("y", Rounded(p.z));
  return point;
}

}  // namespace

plat::Value TrackOutline::Points(const Track& track) {
  plat::Value list = plat::Value::NewList();
  const size_t n = track.points.size();
  if (n == 0) return list;
  const size_t every = (n + kMaxPoints - 1) / kMaxPoints;
  for (size_t i = 0; i < n; i += every) list.push(Point(track.points[i]));
  list.push(Point(track.points[0]));
  return list;
}

plat::BytesRef TrackOutline::Encode(const Track& track) {
  return RecordCodec::Encode(Points(track), "lzma");
}

}  // namespace gameserver
