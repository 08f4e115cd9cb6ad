/*
 * Finds where a sphere touches quads, each split into two triangles, and pushes the sphere out of
 * them. A pass divides the position by the scales, gathers contacts in those scaled coordinates,
 * and multiplies the summed push back before it moves the caller's vectors. Each check drops
 * records by bounding sphere, then loads one triangle at a time into P1, P2, P3 and Tri and tries
 * its face, edges and corners in turn. These fields are shared by the tests, so one manager cannot
 * run two checks at once; the contacts are kept in the sphere.
 */
#include "game/Physics3DManager.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "KH.h"

namespace {

double Dot(const Vector3D& a, const Vector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

double Length(const Vector3D& v) { return std::sqrt(Dot(v, v)); }

// b - a into out, as KH::GetVecDiff gives it: inline, since every triangle test uses it.
void SetDiff(const Vector3D& a, const Vector3D& b, Vector3D& out) {
  out.x = b.x - a.x;
  out.y = b.y - a.y;
  out.z = b.z - a.z;
}

// The sum of squares whose root is the distance between a and b (KH::GetVecDiffLen's).
double SquaredDistance(const Vector3D& a, const Vector3D& b) {
  const double x = b.x - a.x, y = b.y - a.y, z = b.z - a.z;
  return x * x + y * y + z * z;
}

// The largest x with sqrt(x) <= rad, so that a distance's test needs no root: the rounded root
// never decreases as x grows, so sqrt(x) <= rad holds exactly for x up to this value. Below
// zero or NaN nothing is within (a sum of squares is never below zero).
double LargestSquareWithin(double rad) {
  if (!(rad >= 0)) return -std::numeric_limits<double>::infinity();
  // An infinite rad has to leave here: the second loop below would never end, as the next value
  // after infinity is infinity again.
  if (std::isinf(rad)) return rad;
  const double inf = std::numeric_limits<double>::infinity();
  // The rounded square can be slightly off either way, so the loops step it down, then up, to the
  // last double whose root fits. For rad 5 the start 25 moves up by one double, whose root still
  // rounds to 5. A square that overflows to infinity is brought back by the first loop.
  double x = rad * rad;
  while (std::sqrt(x) > rad) x = std::nextafter(x, -inf);
  while (std::sqrt(std::nextafter(x, inf)) <= rad) x = std::nextafter(x, inf);
  return x;
}

// Both pointers are null until SetSphereColObj sets them, and the overlap test and the correction
// dereference them.
void RequirePass(const PhysicsSphere& obj) {
  if (!obj.objpos || !obj.objvel) {
    throw std::logic_error("collision sphere without a pass: SetSphereColObj comes first");
  }
}

void RequireRange(const CollisionRecords& records, size_t first, size_t count) {
  // Written as a subtraction because first + count could wrap around. With 10 records, first 8 and
  // count 3 fail as 3 > 2, while first 10 and count 0 pass.
  if (first > records.size() || count > records.size() - first) {
    throw std::out_of_range("collision records " + std::to_string(first) + " + " +
                            std::to_string(count) + " reach past the " +
                            std::to_string(records.size()) + " there are");
  }
}

// Touching bounding spheres do not overlap.
bool Overlaps(const Vector3D& centre, double radius, const PhysicsSphere& obj) {
  // The negated comparison lets a NaN distance count as an overlap, which leaves the decision to
  // the triangle tests.
  return !(std::sqrt(SquaredDistance(centre, *obj.objpos)) - radius - obj.rad >= 0);
}

bool IsUsableScale(double s) { return std::isfinite(s) && s != 0; }

}  // namespace

PhysicsSphere Physics3DManager::CreateSphereColObj(double radius, double damping) {
  PhysicsSphere obj;
  obj.rad = radius;
  obj.damping = damping;
  return obj;
}

void Physics3DManager::SetSphereColObj(PhysicsSphere& obj, Vector3D& position, Vector3D& velocity,
                                       const Matrix3D& mat, double xs, double ys, double zs) {
  // Checked before any field is written, so a refused scale leaves the sphere's earlier pass as it
  // was. Negative scales are accepted.
  if (!IsUsableScale(xs) || !IsUsableScale(ys) || !IsUsableScale(zs)) {
    throw std::invalid_argument("collision sphere: each scale must be finite and not zero");
  }
  obj.objpos = &position;
  obj.objvel = &velocity;
  obj.pos = {position.x / xs, position.y / ys, position.z / zs, position.w};
  obj.vel = {velocity.x / xs, velocity.y / ys, velocity.z / zs, velocity.w};
  obj.trans = mat;
  obj.xs = xs;
  obj.ys = ys;
  obj.zs = zs;
  obj.numcols = 0;
}

void Physics3DManager::AddSphereCollision(PhysicsContactKind kind, PhysicsSphere& obj,
                                          const Vector3D& hit) {
  // Without the first check a zero normal would pass the side test below, since 0 >= 0 holds.
  if (!Tri.HasNormal || IsDuplicate(obj, hit)) return;
  KH::GetVecDiff(hit, obj.pos, Diff);
  // A centre in the plane has no direction to the hit point; the unit helper gives (0, 0, 0)
  // then, which counts as the front. NaN counts as behind.
  if (!(Dot(Tri.N, KH::GetNormalVector(Diff)) >= 0)) return;
  if (obj.numcols < obj.cols.size()) {
    obj.cols[obj.numcols] = {hit, kind};
  } else {
    obj.cols.push_back({hit, kind});
  }
  ++obj.numcols;
}

// Neighbouring triangles often report the same point, which would push the sphere twice. The first
// contact stays, whatever its kind: after a hit at x = 10, one at 11.9 with equal y and z is
// dropped, and one at 12 is kept.
bool Physics3DManager::IsDuplicate(const PhysicsSphere& obj, const Vector3D& hit) const {
  for (size_t i = 0; i < obj.numcols; ++i) {
    const Vector3D& h = obj.cols[i].H;
    if (std::abs(h.x - hit.x) < 2 && std::abs(h.y - hit.y) < 2 && std::abs(h.z - hit.z) < 2) {
      return true;
    }
  }
  return false;
}

const Vector3D* Physics3DManager::ApplySphereCollision(PhysicsSphere& obj) {
  // Comes before the pass check, so a sphere that never had a pass gives nullptr here and does not
  // throw.
  if (obj.numcols == 0) return nullptr;
  RequirePass(obj);
  Correction = {};
  for (size_t i = 0; i < obj.numcols; ++i) {
    KH::GetVecDiff(obj.cols[i].H, obj.pos, Diff);
    // The depth of the contact: a radius of 10 and a hit 6 away give a push of 4, directed from
    // the hit towards the centre.
    const double push = std::abs(obj.rad - Length(Diff));
    // A contact at the centre itself has no direction and pushes by nothing.
    const Vector3D u = KH::GetNormalVector(Diff, push);
    Correction.x += u.x;
    Correction.y += u.y;
    Correction.z += u.z;
  }
  KH::ScaleVector(Correction, obj.xs * 0.5, obj.ys * 0.5, obj.zs * 0.5);
  // Only the caller's vectors move. obj.pos and the contacts stay, so a second call would apply
  // the same correction again; SetSphereColObj has to start the next pass.
  obj.objpos->x += Correction.x;
  obj.objpos->y += Correction.y;
  obj.objpos->z += Correction.z;
  obj.objvel->x += Correction.x;
  obj.objvel->y += Correction.y;
  obj.objvel->z += Correction.z;
  return &Correction;
}

void Physics3DManager::SphereInCubeCheck(const CollisionRecords& records, const Matrix3D& mat,
                                         PhysicsSphere& obj) {
  CheckRecords(records, 0, records.size(), &mat, obj);
}

void Physics3DManager::SphereInTriangleCheck(const CollisionRecords& records, size_t first,
                                             size_t count, PhysicsSphere& obj) {
  CheckRecords(records, first, count, nullptr, obj);
}

void Physics3DManager::SphereInCubeCheck(const plat::Bytes& block, const Matrix3D& mat,
                                         PhysicsSphere& obj) {
  RequirePass(obj);
  Decoded.Assign(block, 0, block.size(), false);
  CheckRecords(Decoded, 0, Decoded.size(), &mat, obj);
}

void Physics3DManager::SphereInTriangleCheck(const plat::Bytes& block, size_t start,
                                             size_t length, PhysicsSphere& obj) {
  RequirePass(obj);
  // Decoded then holds just the range asked for, which is why the check below starts at 0.
  Decoded.Assign(block, start, length, false);
  CheckRecords(Decoded, 0, Decoded.size(), nullptr, obj);
}

void Physics3DManager::CheckRecords(const CollisionRecords& records, size_t first, size_t count,
                                    const Matrix3D* place, PhysicsSphere& obj) {
  RequirePass(obj);
  // Once this passes, first + count cannot wrap.
  RequireRange(records, first, count);
  const size_t end = first + count;
  for (size_t i = first; i < end; ++i) {
    const CollisionRecord& r = records[i];
    if (place) {
      // Prepared triangles belong to the unplaced corners, so a placed record passes none and has
      // its normals and edges worked out anew.
      if (PlaceRecord(r, *place, obj)) TestQuad(Corners, nullptr, obj);
    } else if (Overlaps(r.centre, r.radius, obj)) {
      TestQuad(r.corners, records.HasTriangles() ? &r.triangles : nullptr, obj);
    }
  }
}

// The second triangle starts at c[2] so that both wind the same way and, in a flat quad, their
// normals point to the same side. They share the edge between c[1] and c[2].
void Physics3DManager::TestQuad(const std::array<Vector3D, 4>& c,
                                const std::array<CollisionTriangle, 2>* prepared,
                                PhysicsSphere& obj) {
  // Prepared triangles carry what SetTriangleData works out from the same corners.
  if (prepared)
    UseTriangle(c[0], c[1], c[2], (*prepared)[0]);
  else
    SetTriangleData(c[0], c[1], c[2]);
  SphereInTriangle(obj);
  if (prepared)
    UseTriangle(c[2], c[1], c[3], (*prepared)[1]);
  else
    SetTriangleData(c[2], c[1], c[3]);
  SphereInTriangle(obj);
}

bool Physics3DManager::PlaceRecord(const CollisionRecord& record, const Matrix3D& place,
                                   const PhysicsSphere& obj) {
  // The radius is used as it stands, so place must not enlarge the record, or quads that touch
  // would be dropped. Corners belong to this record only after a true result.
  KH::TransformVector(place, record.centre, Centre);
  // The corners are placed only for a record whose bounding sphere overlaps.
  if (!Overlaps(Centre, record.radius, obj)) return false;
  for (size_t i = 0; i < record.corners.size(); ++i)
    KH::TransformVector(place, record.corners[i], Corners[i]);
  return true;
}

void Physics3DManager::SetTriangleData(const Vector3D& p1, const Vector3D& p2,
                                       const Vector3D& p3) {
  P1 = p1;
  P2 = p2;
  P3 = p3;
  Tri.Set(P1, P2, P3);
}

// shape must come from the same corners in the same order, because edge i is taken to start at
// corner i.
void Physics3DManager::UseTriangle(const Vector3D& p1, const Vector3D& p2, const Vector3D& p3,
                                   const CollisionTriangle& shape) {
  P1 = p1;
  P2 = p2;
  P3 = p3;
  Tri = shape;
}

// The first kind of test that matches ends the search, so edges count only where the face did not
// match, and corners only where neither did.
void Physics3DManager::SphereInTriangle(PhysicsSphere& obj) {
  if (!Tri.HasNormal) return;
  if (FaceTest(obj)) return;
  if (EdgeTest(obj)) return;
  VertexTest(obj);
}

bool Physics3DManager::FaceTest(PhysicsSphere& obj) {
  const Vector3D& c = obj.pos;
  const Vector3D& N = Tri.N;
  SetDiff(P1, c, Diff);
  // Signed distance from the plane: with N = (0, 1, 0), P1 at the origin and the centre at (3, 4,
  // 5), d is 4 and the foot (3, 0, 5).
  const double d = Dot(N, Diff);
  if (!(std::abs(d) <= obj.rad)) return false;
  Foot = {c.x - d * N.x, c.y - d * N.y, c.z - d * N.z};
  // Barycentric coordinates of the foot over the edges from P1.
  const Vector3D v0{P2.x - P1.x, P2.y - P1.y, P2.z - P1.z};
  const Vector3D v1{P3.x - P1.x, P3.y - P1.y, P3.z - P1.z};
  const Vector3D v2{Foot.x - P1.x, Foot.y - P1.y, Foot.z - P1.z};
  const double d00 = Dot(v0, v0), d01 = Dot(v0, v1), d11 = Dot(v1, v1);
  const double d20 = Dot(v2, v0), d21 = Dot(v2, v1);
  // For P1 (0, 0, 0), P2 (4, 0, 0), P3 (0, 4, 0) and the foot (1, 1, 0), denom is 16 * 16 - 0 =
  // 256, b and g are 64 / 256 = 0.25 and a is 0.5, so the foot is inside.
  const double denom = d00 * d11 - d01 * d01;
  if (!(denom > 0)) return false;
  const double b = (d11 * d20 - d01 * d21) / denom;
  const double g = (d00 * d21 - d01 * d20) / denom;
  const double a = 1 - b - g;
  const auto within = [](double t) { return t >= 0 && t <= 1; };
  if (!within(a) || !within(b) || !within(g)) return false;
  // A face that matches ends the triangle's test even when its contact is refused (back side).
  AddSphereCollision(PhysicsContactKind::Normal, obj, Foot);
  return true;
}

bool Physics3DManager::EdgeTest(PhysicsSphere& obj) {
  const Vector3D& c = obj.pos;
  const Vector3D* starts[3] = {&P1, &P2, &P3};
  const double within = SquareWithin(obj.rad);
  bool matched = false;
  for (size_t i = 0; i < 3; ++i) {
    const Vector3D& a = *starts[i];
    const double l = Tri.EdgeLength[i];
    const Vector3D& e = Tri.EdgeUnit[i];
    SetDiff(a, c, Diff);
    // How far along the edge the centre projects. The range below leaves out the start and takes
    // in the end, so a corner belongs to the edge that ends there.
    const double s = Dot(e, Diff);
    // The foot lies on the edge before its distance counts.
    if (!(s > 0 && s <= l)) continue;
    Foot = {a.x + s * e.x, a.y + s * e.y, a.z + s * e.z};
    if (SquaredDistance(Foot, c) <= within) {
      AddSphereCollision(PhysicsContactKind::Edge, obj, Foot);
      // Set even when the contact was refused, so the corners are not tried after an edge in
      // reach.
      matched = true;
    }
  }
  return matched;
}

void Physics3DManager::VertexTest(PhysicsSphere& obj) {
  const double within = SquareWithin(obj.rad);
  for (const Vector3D* p : {&P1, &P2, &P3}) {
    if (SquaredDistance(*p, obj.pos) <= within) {
      AddSphereCollision(PhysicsContactKind::Vertex, obj, *p);
    }
  }
}

double Physics3DManager::SquareWithin(double rad) {
  // The initial pair 0 and 0 is already right for a radius of 0. NaN equals nothing, so it is
  // worked out on each call.
  if (rad == SquareRad) return SquareOfRad;
  SquareRad = rad;
  SquareOfRad = LargestSquareWithin(rad);
  return SquareOfRad;
}
