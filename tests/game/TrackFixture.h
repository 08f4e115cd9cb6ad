#pragma once
// Track data as the game server sends it, made for the tests: a closed loop of points in track
// units and a table of 1000 random values, encoded exactly as the server does (a V1 record,
// lzma variant, with the key `random`, a list of numbers, and the key `points`, a byte block of
// big-endian 32-bit floats x, y, z per point).

#include <cmath>
#include <cstdint>
#include <vector>

#include "Vector3D.h"
#include "codec/RecordCodec.h"
#include "plat/Bytes.h"
#include "plat/Value.h"

namespace trackfixture {

using Points = std::vector<Vector3D>;
using Table = std::vector<double>;

constexpr double kPi = 3.141592653589793;

// n points on an ellipse around the middle of the map (250, 250) with radii rx and rz and gentle
// hills of the given height; left turns all the way round unless leftTurns is false (a point's
// right-hand side is +x when it drives along +z).
inline Points Ellipse(int n, double rx = 200, double rz = 150, double hills = 1.5,
                      bool leftTurns = true) {
  Points points;
  points.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n * (leftTurns ? 1 : -1);
    points.emplace_back(250 + rx * std::cos(a), hills * (1 + std::sin(3 * a)),
                        250 + rz * std::sin(a));
  }
  return points;
}

// A flat circle of radius r at the given height; by default above the highest hill (2000 world
// units), so that the hills leave it flat.
inline Points Circle(int n, double r, bool leftTurns = true, double height = 2) {
  Points points = Ellipse(n, r, r, 0, leftTurns);
  for (Vector3D& p : points) p.y = height;
  return points;
}

// 1000 values from 0 to 1000 of a fixed generator.
inline Table RandomTable(uint32_t seed = 1) {
  Table table;
  uint32_t s = seed;
  for (int i = 0; i < 1000; ++i) {
    s = s * 1664525u + 1013904223u;
    table.push_back(double((s >> 8) % 1001));
  }
  return table;
}

inline Table ConstantTable(double value) { return Table(1000, value); }

// A number as it reads back from a 32-bit float. (Through a byte block: GCC 12 at -O2 drops the
// rounding of double(float(x)) when it vectorises two such conversions side by side.)
inline double AsFloat(double v) {
  plat::Bytes b;
  b.writeFloat32(v);
  b.setPosition(0);
  return b.readFloat32();
}

inline plat::BytesRef PointBytes(const Points& points) {
  plat::BytesRef block = plat::Bytes::Make();
  for (const Vector3D& p : points) {
    block->writeFloat32(p.x);
    block->writeFloat32(p.y);
    block->writeFloat32(p.z);
  }
  return block;
}

inline plat::Value TableList(const Table& table) {
  plat::Value list = plat::Value::NewList();
  for (double v : table) list.push(v);
  return list;
}

inline plat::Value Record(const Points& points, const Table& table) {
  plat::Value record = plat::Value::NewRecord();
  record.set("random", TableList(table));
  record.set("points", PointBytes(points));
  return record;
}

inline plat::BytesRef Encode(const plat::Value& record) { return RecordCodec::Encode(record, "lzma"); }

inline plat::BytesRef TrackBytes(const Points& points, const Table& table = RandomTable()) {
  return Encode(Record(points, table));
}

}  // namespace trackfixture
