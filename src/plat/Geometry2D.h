#pragma once
// Plain 2D geometry of the display tree: points, rectangles and affine matrices.
// A matrix maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty), as Cairo does.

#include <algorithm>
#include <cmath>

namespace plat {

struct Point {
  double x = 0;
  double y = 0;
};

struct Rect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;

  bool empty() const { return !(w > 0) || !(h > 0); }
  double right() const { return x + w; }
  double bottom() const { return y + h; }
  bool contains(double px, double py) const {
    return px >= x && py >= y && px < x + w && py < y + h;
  }
  // The smallest rectangle holding both; an empty side is ignored.
  Rect united(const Rect& o) const {
    if (o.empty()) return *this;
    if (empty()) return o;
    double l = std::min(x, o.x), t = std::min(y, o.y);
    double r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
    return {l, t, r - l, b - t};
  }
  Rect intersected(const Rect& o) const {
    double l = std::max(x, o.x), t = std::max(y, o.y);
    double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    if (r <= l || b <= t) return {};
    return {l, t, r - l, b - t};
  }
};

struct Matrix2D {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Matrix2D translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Matrix2D scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Matrix2D rotationDegrees(double deg) {
    double r = deg * (3.14159265358979323846 / 180.0);
    double cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
  }

  // this * o: o is applied first, then this.
  Matrix2D operator*(const Matrix2D& o) const {
    return {a * o.a + c * o.b,      b * o.a + d * o.b,      a * o.c + c * o.d,
            b * o.c + d * o.d,      a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  double determinant() const { return a * d - b * c; }
  bool invertible() const { return std::isfinite(determinant()) && determinant() != 0; }
  // The inverse; a singular matrix gives the identity (callers check invertible() first).
  Matrix2D inverted() const {
    double det = determinant();
    if (!(det != 0) || !std::isfinite(det)) return {};
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
  }
  // The bounding box of a rectangle after this matrix.
  Rect applyToRect(const Rect& r) const {
    if (r.empty()) return {};
    Point p[4] = {apply({r.x, r.y}), apply({r.right(), r.y}), apply({r.x, r.bottom()}),
                  apply({r.right(), r.bottom()})};
    double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
    for (const Point& q : p) {
      l = std::min(l, q.x);
      t = std::min(t, q.y);
      rr = std::max(rr, q.x);
      bb = std::max(bb, q.y);
    }
    return {l, t, rr - l, bb - t};
  }
};

}  // namespace plat
