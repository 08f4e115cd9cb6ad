/*
 * Turns a decoded world record into a ShipWorld once, checking each value as it is taken, so a bad
 * record throws Error and no half-filled world is returned. FromRecord fills the constants, then
 * the points, then the collision blocks; ReadPhysIndx needs the points and PhysData in place, and
 * the decoded tables are built last from the checked blocks. Afterwards the lookups share one
 * rule: cut the index to a whole number, then wrap it round the closed loop.
 */
#include "game/ShipWorld.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "KH.h"
#include "gfx3d/MatrixOps3D.h"
#include "plat/Ecma.h"

namespace {

using plat::Value;

[[noreturn]] void Fail(const std::string& what) { throw ShipWorld::Error("world data: " + what); }

// Hands v back so that a check and a read fit in one expression. The result refers to the argument
// itself, so v must outlive its use.
const Value& Require(const Value& v, Value::Kind kind, const std::string& what) {
  if (v.kind() != kind) {
    Fail(what + " is " +
         (v.isAbsent() ? "missing" : std::string("a ") + Value::KindName(v.kind())) + ", not a " +
         Value::KindName(kind));
  }
  return v;
}

double Number(const Value& record, const char* key) {
  const Value v = record.get(key);
  const double n = Require(v, Value::Kind::Number, key).number();
  if (!std::isfinite(n)) Fail(std::string(key) + " is not finite");
  return n;
}

// Number has already refused NaN, which would pass the n <= 0 test. Zero is refused along with
// negative numbers.
double Positive(const Value& record, const char* key) {
  const double n = Number(record, key);
  if (n <= 0) Fail(std::string(key) + " is not above 0");
  return n;
}

plat::BytesRef Block(const Value& record, const char* key) {
  const Value v = record.get(key);
  return Require(v, Value::Kind::Bytes, key).bytes();
}

// The reference points into the list, not into the local v, so it holds only while the record
// keeps that list.
const std::vector<Value>& Items(const Value& record, const char* key) {
  const Value v = record.get(key);
  return Require(v, Value::Kind::List, key).list()->items;
}

// A collision block holds whole records only: a torn one would be read across the next.
plat::BytesRef CollisionBlock(const Value& record, const char* key) {
  plat::BytesRef block = Block(record, key);
  if (block->size() % CollisionRecords::kRecordBytes != 0) {
    Fail(std::string(key) + " is " + std::to_string(block->size()) +
         " bytes, not a whole number of " + std::to_string(CollisionRecords::kRecordBytes) +
         "-byte records");
  }
  return block;
}

// A whole number of records, as an offset or a length in bytes.
size_t RecordOffset(const Value& entry, const char* key, const std::string& where) {
  const Value v = entry.get(key);
  const double n = Require(v, Value::Kind::Number, where + " " + key).number();
  // Written as !(n >= 0) so that NaN, which fails every comparison, is caught too. The upper limit
  // must come before the cast, because casting a double too large for size_t is undefined.
  if (!(n >= 0) || n > double(SIZE_MAX / 2) || std::floor(n) != n)
    Fail(where + " " + key + " is not a whole number of bytes");
  const size_t bytes = static_cast<size_t>(n);
  // With 66-byte records 132 passes and 100 is refused. Zero passes, so an empty range is allowed.
  if (bytes % CollisionRecords::kRecordBytes != 0)
    Fail(where + " " + key + " does not fall on a record");
  return bytes;
}

Matrix3D MatrixAt(plat::Bytes& block) {
  Matrix3D m;
  KH::CopyMatrix3dFromBytearray(m, block);
  return m;
}

Vector3D VectorAt(plat::Bytes& block) {
  Vector3D v;
  KH::CopyVector3dFromBytearray(v, block);
  return v;
}

bool Finite(const Matrix3D& m) {
  for (double v : m.m)
    if (!std::isfinite(v)) return false;
  return true;
}

bool Finite(const Vector3D& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

ShipPoint ReadPoint(const Value& entry, size_t i) {
  const std::string where = "point " + std::to_string(i);
  Require(entry, Value::Kind::Record, where);
  const Value mv = entry.get("matbytes");
  const plat::BytesRef matbytes = Require(mv, Value::Kind::Bytes, where + " matbytes").bytes();
  if (matbytes->size() != WorldData::kMatBytes) {
    Fail(where + " matbytes is " + std::to_string(matbytes->size()) + " bytes, not " +
         std::to_string(WorldData::kMatBytes));
  }
  // Setting the byte order and position on the record's own block would change it for other
  // readers, so the reads use a copy.
  plat::Bytes copy(*matbytes);
  copy.setLittleEndian(false);
  copy.setPosition(0);
  ShipPoint p;
  // Each read goes on where the last one stopped: 64 bytes of matrix, then 12 for each vector, 88
  // in all. The three lines must keep this order.
  p.roadintmat = MatrixAt(copy);
  p.ghostpos = VectorAt(copy);
  p.resetpos = VectorAt(copy);
  if (!Finite(p.roadintmat) || !Finite(p.ghostpos) || !Finite(p.resetpos))
    Fail(where + " has a number that is not finite");
  KH::GetMatrixVec(p.roadintmat, "x", p.roadxaxis);
  if (!MatrixOps3D::Invert(p.roadintmat, p.invroadintmat)) Fail(where + " has a flat road frame");
  return p;
}

// Gives point i the slice of PhysData named by entry i, in bytes and in records. With 66-byte
// records, S = 132 and L = 198 give physFirst 2 and physCount 3.
void ReadPhysIndx(const Value& record, ShipWorld& world) {
  const std::vector<Value>& index = Items(record, "PhysIndx");
  if (index.size() != world.Points.size()) {
    Fail("PhysIndx has " + std::to_string(index.size()) + " entries for " +
         std::to_string(world.Points.size()) + " points");
  }
  const size_t total = world.PhysData->size();
  for (size_t i = 0; i < index.size(); ++i) {
    const std::string where = "PhysIndx " + std::to_string(i);
    Require(index[i], Value::Kind::Record, where);
    const size_t start = RecordOffset(index[i], "S", where);
    const size_t length = RecordOffset(index[i], "L", where);
    // Subtracting avoids the overflow that start + length could have. With 660 bytes in total, a
    // start of 594 leaves 66, so a length of 132 fails.
    if (start > total || length > total - start) Fail(where + " reaches past PhysData");
    world.Points[i].physStart = start;
    world.Points[i].physLength = length;
    world.Points[i].physFirst = start / CollisionRecords::kRecordBytes;
    world.Points[i].physCount = length / CollisionRecords::kRecordBytes;
  }
}

void ReadBuses(const Value& record, ShipWorld& world) {
  const std::vector<Value>& buses = Items(record, "Buses");
  world.Buses.reserve(buses.size());
  for (size_t i = 0; i < buses.size(); ++i) {
    const std::string where = "bus " + std::to_string(i);
    Require(buses[i], Value::Kind::Record, where);
    WorldData::Bus bus;
    bus.SP = Number(buses[i], "SP");
    bus.L = Number(buses[i], "L");
    bus.T = Number(buses[i], "T");
    // SP need only be finite, whereas lane and type must each equal one of the listed numbers.
    if (bus.L != 1 && bus.L != 2 && bus.L != 3 && bus.L != 4) Fail(where + " has no lane 1-4");
    if (bus.T != 1 && bus.T != 2 && bus.T != 3) Fail(where + " has no type 1-3");
    world.Buses.push_back(bus);
  }
}

}  // namespace

ShipWorld ShipWorld::FromRecord(const plat::Value& record) {
  Require(record, Value::Kind::Record, "the world");
  ShipWorld world;
  world.Meter = Positive(record, "Meter");
  world.ScaleMult = Positive(record, "ScaleMult");
  world.ShipSize = Positive(record, "ShipSize");
  world.RoadWid = Positive(record, "RoadWid");
  // RoadSideHei and BusSpeed may be zero or negative; they only have to be finite. TrackLen may be
  // zero.
  world.RoadSideHei = Number(record, "RoadSideHei");
  world.TrackLen = Number(record, "TrackLen");
  if (world.TrackLen < 0) Fail("TrackLen is below 0");
  world.BusSpeed = Number(record, "BusSpeed");

  const std::vector<Value>& points = Items(record, "TrackData");
  if (points.size() < 2)
    Fail("a track needs at least 2 points, not " + std::to_string(points.size()));
  // Point indices are whole 32-bit numbers everywhere they are computed.
  if (points.size() > size_t(INT32_MAX)) Fail("too many points");
  world.Points.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i) world.Points.push_back(ReadPoint(points[i], i));

  world.PhysData = CollisionBlock(record, "PhysData");
  ReadPhysIndx(record, world);
  ReadBuses(record, world);
  world.BusColData = CollisionBlock(record, "BusColData");
  world.PhysRecords = CollisionRecords(*world.PhysData);
  world.BusColRecords = CollisionRecords(*world.BusColData);
  return world;
}

// The % operator keeps the sign of the index, so a negative remainder is moved up by n: with 100
// points, -250 leaves -50 and gives 50. An empty world gives 0 instead of dividing by zero.
int ShipWorld::Wrap(int64_t index) const {
  const int64_t n = int64_t(Points.size());
  if (n == 0) return 0;
  const int64_t m = index % n;
  return int(m < 0 ? m + n : m);
}

int ShipWorld::GetPointBound(double index) const { return Wrap(plat::Ecma::ToInt32(index)); }

// The index is cut before the step, so with 100 points 99.6 becomes 99 and the next point is 0.
// Widening to 64 bits first keeps the + 1 from overflowing at the largest 32-bit number.
const ShipPoint& ShipWorld::GetNxtPoint(double index) const {
  return Points[size_t(Wrap(int64_t(plat::Ecma::ToInt32(index)) + 1))];
}

// Cutting goes towards zero, so both 0 and -0.5 count as point 0 and give the last point.
const ShipPoint& ShipWorld::GetPrePoint(double index) const {
  return Points[size_t(Wrap(int64_t(plat::Ecma::ToInt32(index)) - 1))];
}
