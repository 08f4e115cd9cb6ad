// 2D geometry: polar records, hit tests, line and circle crossings, triangles and grid numbering.

#include <cmath>
#include <string>

#include "RecordBuilders.h"
#include "KH.h"
#include "plat/Ecma.h"

using plat::Value;

namespace {

int32_t Whole(double x) { return plat::Ecma::ToInt32(x); }

// A is in degrees. GetVecData fills it with a bearing, 0 along +y and 90 along +x, while
// GetVecData2 fills it with the usual mathematical angle, 0 along +x and 90 along +y.
Value Polar(double l, double a) {
  Value out = Value::NewRecord();
  out.set("L", l);
  out.set("A", a);
  return out;
}

// The keys are lower-case x and y, while PointOf reads X and Y, so a point built here cannot be
// passed to the functions that go through PointOf.
Value PlainPoint(double x, double y) {
  Value out = Value::NewRecord();
  out.set("x", x);
  out.set("y", y);
  return out;
}

// A missing coordinate reads as NaN, as an undefined field would.
double Get(const Value& record, const char* key) { return record.get(key).numberOr(NAN); }

Point2 PointOf(const Value& record) { return {Get(record, "X"), Get(record, "Y")}; }

// Sum of the polar records' bearing components: first + sign × each of the others.
Value Combine(const Value& vecs, double othersSign) {
  // Both sums start at 0, so an empty list or a value that is no list ends as GetVecData(0, 0):
  // length 0 and bearing 270.
  double x = 0, y = 0;
  if (vecs.isList()) {
    const auto& items = vecs.list()->items;
    for (size_t i = 0; i < items.size(); ++i) {
      // Only the first item keeps its own sign, so with othersSign -1 three vectors give v0 - v1 -
      // v2.
      double sign = i == 0 ? 1 : othersSign;
      double a = KH::DegToRad(Get(items[i], "A"));
      double l = Get(items[i], "L");
      // A bearing counts from +y, so sine belongs to x and cosine to y, the reverse of the usual
      // polar formula. GetVecData undoes exactly this.
      x += sign * (std::sin(a) * l);
      y += sign * (std::cos(a) * l);
    }
  }
  return KH::GetVecData(x, y);
}

// The crossing of the infinite lines AB and EF, without snapping; false when they are parallel.
bool Cross(const Point2& a, const Point2& b, const Point2& e, const Point2& f, Point2& out) {
  // Each line is written as a·x + b·y + c = 0 and the pair is solved by Cramer's rule. For
  // (0,0)-(2,2) and (0,2)-(2,0) den is -8 and the crossing is (1, 1).
  const double a1 = b.y - a.y, b1 = a.x - b.x, c1 = b.x * a.y - a.x * b.y;
  const double a2 = f.y - e.y, b2 = e.x - f.x, c2 = f.x * e.y - e.x * f.y;
  const double den = a1 * b2 - a2 * b1;
  // den is also 0 when a line's two points coincide. A NaN den does not equal 0, so missing
  // coordinates pass this test and come out as a NaN crossing.
  if (den == 0) return false;
  out = {(b1 * c2 - b2 * c1) / den, (a2 * c1 - a1 * c2) / den};
  return true;
}

// The ends may come in either order and both count as inside; a NaN v is outside.
bool WithinSpan(double v, double s1, double s2) {
  return v >= std::fmin(s1, s2) && v <= std::fmax(s1, s2);
}

bool InUnit(double u) { return u >= 0 && u <= 1; }

}  // namespace

Value KH::GetVecData(double x, double y) {
  const double l = std::sqrt(x * x + y * y);
  double a;
  // On the x axis the bearing is set directly, so it is exactly 90 or 270 with no rounding from
  // the conversion to degrees.
  if (y == 0) {
    a = x > 0 ? 90 : 270;  // also (0, 0)
  } else {
    // The swapped arguments make atan2 count from +y towards +x. (1, -1) gives 135; (-1, 1) gives
    // -45, which the next step lifts to 315.
    a = RadToDeg(std::atan2(x, y));
    if (a < 0) a += 360;
    // A tiny negative angle plus 360 rounds to 360 itself, which must become 0 to keep A below
    // 360.
    if (a >= 360) a -= 360;
  }
  return Polar(l, a);
}

Value KH::GetVecData2(double x, double y) {
  // The angle keeps atan2's range of -180 to 180: (0, -1) gives -90 here, where GetVecData gives
  // 180.
  return Polar(std::sqrt(x * x + y * y), RadToDeg(std::atan2(y, x)));
}

Value KH::AddVecs(const Value& vecs) { return Combine(vecs, 1); }

Value KH::SubVecs(const Value& vecs) { return Combine(vecs, -1); }

Value KH::GetLineVec(const Value& p1, const Value& p2) {
  return GetVecData(Get(p2, "X") - Get(p1, "X"), Get(p2, "Y") - Get(p1, "Y"));
}

// ang is a bearing in degrees: 0 gives (sx, sy + rad) and 90 gives (sx + rad, sy), apart from
// rounding.
Value KH::GetCirclePoint(double sx, double sy, double rad, double ang) {
  const double a = DegToRad(ang);
  return records::Point(sx + std::sin(a) * rad, sy + std::cos(a) * rad);
}

double KH::GetConfinementRatio(double cnterw, double cnterh, double cntw, double cnth,
                               bool useallspace) {
  // The sizes are cut to whole numbers before dividing; the ratio itself keeps its fraction.
  const double cw = Whole(cnterw), ch = Whole(cnterh), w = Whole(cntw), h = Whole(cnth);
  // This ratio may exceed 1 and enlarge the content: 50 by 50 in a 200 by 100 container gives
  // min(4, 2) = 2.
  if (useallspace) return std::fmin(cw / w, ch / h);
  // Without useallspace a side that already fits counts as 1, so the content is only ever shrunk:
  // 50 by 50 in 200 by 100 stays at 1, and 100 by 50 in 50 by 50 gives 0.5.
  const double rw = w >= cw ? cw / w : 1;
  const double rh = h >= ch ? ch / h : 1;
  return rw < rh ? rw : rh;
}

Value KH::GetMatrixGrid(double size, double rot) {
  const int32_t n = Whole(size);
  const int32_t r = Whole(rot);
  Value grid = Value::NewRecord();
  // The angle is not brought into range first, so 360 or -90 gives an empty record just as 45
  // does.
  if (r != 0 && r != 90 && r != 180 && r != 270) return grid;
  int32_t c = 0;
  for (int32_t outer = 0; outer < n; ++outer) {
    for (int32_t inner = 0; inner < n; ++inner) {
      int32_t x = 0, y = 0;
      // The walk order stays the same and only the cell it lands on turns. With n = 3, number 0
      // lies at (0,0), (2,0), (2,2) or (0,2) for 0, 90, 180 and 270, and number 1 at (1,0), (2,1),
      // (1,2) or (0,1).
      switch (r) {
        case 0:
          x = inner, y = outer;
          break;
        case 90:
          y = inner, x = n - 1 - outer;
          break;
        case 180:
          x = n - 1 - inner, y = n - 1 - outer;
          break;
        default:
          y = n - 1 - inner, x = outer;
          break;
      }
      Value cell = Value::NewRecord();
      cell.set("C", c++);
      cell.set("X", x);
      cell.set("Y", y);
      grid.set(std::to_string(x) + "-" + std::to_string(y), cell);
    }
  }
  return grid;
}

// The rectangle reaches from ry down to ry - rh, whereas HitTestRectangle2 reaches from ry up to
// ry + rh. Points on an edge count as outside in both.
bool KH::HitTestRectangle(double rx, double ry, double rw, double rh, double tx, double ty) {
  return rx < tx && tx < rx + rw && ry - rh < ty && ty < ry;
}

bool KH::HitTestRectangle2(double rx, double ry, double rw, double rh, double tx, double ty) {
  return rx < tx && tx < rx + rw && ry < ty && ty < ry + rh;
}

bool KH::HitTestRotRectangle(double rx, double ry, double rw, double rh, double rrot, double tx,
                             double ty) {
  // The rectangle turns about its corner (rx, ry), so the point is turned back by rrot about that
  // corner and tested against the unturned rectangle. With the corner at (0,0), size 4 by 2 and
  // rrot 90, the point (-1, -2) turns back to (2, -1), a hit.
  Value seen = GetVecData(tx - rx, ty - ry);
  const double a = DegToRad(seen.get("A").number() - rrot);
  const double l = seen.get("L").number();
  return HitTestRectangle(rx, ry, rw, rh, rx + std::sin(a) * l, ry + std::cos(a) * l);
}

std::optional<Point2> KH::LineIntersect(const Point2& a, const Point2& b, const Point2& e,
                                        const Point2& f) {
  Point2 p;
  if (!Cross(a, b, e, f, p)) return std::nullopt;
  return p;
}

Value KH::LineIntersect2(const Value& a, const Value& b, const Value& e, const Value& f,
                         bool abasseg, bool efasseg) {
  const Point2 pa = PointOf(a), pb = PointOf(b), pe = PointOf(e), pf = PointOf(f);
  Point2 p;
  if (!Cross(pa, pb, pe, pf, p)) return Value(nullptr);
  // Snap to an axis-parallel line so that the crossing lies exactly on it.
  if (pa.x == pb.x)
    p.x = pa.x;
  else if (pe.x == pf.x)
    p.x = pe.x;
  // x and y are snapped separately, so a horizontal line crossing a vertical one takes both
  // coordinates straight from the input.
  if (pa.y == pb.y)
    p.y = pa.y;
  else if (pe.y == pf.y)
    p.y = pe.y;
  // The span test must follow the snapping: a vertical segment has an x span of zero width, and
  // the smallest rounding error in p.x would put the crossing outside it.
  if (abasseg && !(WithinSpan(p.x, pa.x, pb.x) && WithinSpan(p.y, pa.y, pb.y))) {
    return Value(nullptr);
  }
  if (efasseg && !(WithinSpan(p.x, pe.x, pf.x) && WithinSpan(p.y, pe.y, pf.y))) {
    return Value(nullptr);
  }
  return records::Point(p.x, p.y);
}

Value KH::lineIntersectCircle(const Value& a, const Value& b, const Value& c, double r) {
  const Point2 pa = PointOf(a), pb = PointOf(b), pc = PointOf(c);
  Value out = Value::NewRecord();
  out.set("inside", false);
  out.set("tangent", false);
  out.set("intersects", false);
  out.set("enter", nullptr);
  out.set("exit", nullptr);
  // Points of the segment are A + u·(B - A) with u from 0 to 1. Setting their distance from C to r
  // gives the quadratic qa·u² + qb·u + qc = 0.
  const double dx = pb.x - pa.x, dy = pb.y - pa.y;
  const double qa = dx * dx + dy * dy;
  const double qb = 2 * (dx * (pa.x - pc.x) + dy * (pa.y - pc.y));
  const double qc = pc.x * pc.x + pc.y * pc.y + pa.x * pa.x + pa.y * pa.y -
                    2 * (pc.x * pa.x + pc.y * pa.y) - r * r;
  const double disc = qb * qb - 4 * qa * qc;
  // Zero and NaN leave here too. When A equals B, qa and disc are both 0, so the divisions by 2 *
  // qa are not reached.
  if (!(disc > 0)) return out;
  const double root = std::sqrt(disc);
  // qa is positive here, so u2 is the smaller root and marks the entry, u1 the exit. From (-2,0)
  // to (2,0) through the unit circle at the origin, u2 = 0.25 and u1 = 0.75, giving (-1,0) and
  // (1,0).
  const double u1 = (-qb + root) / (2 * qa);
  const double u2 = (-qb - root) / (2 * qa);
  if (!InUnit(u1) && !InUnit(u2)) {
    // One root before A and the other past B means that the whole segment lies within the circle;
    // otherwise the circle is met only on the line's extension.
    out.set("inside", (u1 < 0 && u2 > 1) || (u1 > 1 && u2 < 0));
    return out;
  }
  bool both = true;
  Point2 enter, exit;
  // If only the entry is on the segment, it ends inside the circle and exit stays null; a segment
  // that starts inside has only an exit.
  if (InUnit(u2)) {
    enter = {pa.x + u2 * dx, pa.y + u2 * dy};
    out.set("enter", PlainPoint(enter.x, enter.y));
  } else {
    both = false;
  }
  if (InUnit(u1)) {
    exit = {pa.x + u1 * dx, pa.y + u1 * dy};
    out.set("exit", PlainPoint(exit.x, exit.y));
  } else {
    both = false;
  }
  out.set("intersects", true);
  out.set("tangent", both && enter == exit);
  return out;
}

std::optional<Point2> KH::ClosetPointOnLineFromPoint(const Point2& p1, const Point2& p2,
                                                     const Point2& pt) {
  // The second line runs along d with its components swapped and neither negated: the foot of
  // the perpendicular only for horizontal or vertical lines. Callers rely on exactly this.
  const Point2 d{p2.x - p1.x, p2.y - p1.y};
  // For p1 (0,0), p2 (4,0) and pt (1,3) the second line goes through (1,3) and (1,7), so the
  // result is (1, 0). If p1 equals p2 there is no crossing and the result is empty.
  return LineIntersect(p1, p2, pt, Point2{pt.x + d.y, pt.y + d.x});
}

bool KH::PointIsInTriangle(const Point2& p1, const Point2& p2, const Point2& p3, const Point2& pt) {
  // den is twice the signed area, 0 when the corners lie on one line. The same sign appears in the
  // numerators of l1 and l2, so the corners may run in either direction.
  const double den = (p2.y - p3.y) * (p1.x - p3.x) + (p3.x - p2.x) * (p1.y - p3.y);
  if (den == 0) return false;
  const double l1 = ((p2.y - p3.y) * (pt.x - p3.x) + (p3.x - p2.x) * (pt.y - p3.y)) / den;
  const double l2 = ((p3.y - p1.y) * (pt.x - p3.x) + (p1.x - p3.x) * (pt.y - p3.y)) / den;
  const double l3 = 1 - l1 - l2;
  // The three weights add up to 1 and a point on an edge has a weight of 0, which counts as
  // inside. For (0,0), (4,0), (0,4) and the point (1,1) they are 0.5, 0.25 and 0.25.
  return InUnit(l1) && InUnit(l2) && InUnit(l3);
}
