/*
 * Pins the plane geometry functions of KH with small tables whose answers can be worked out by
 * hand: polar vectors, fitting ratios, rotated grid numbers, hit tests, line and circle crossings,
 * and points in a triangle. Many arguments and results are plat::Value records, built here by two
 * small helpers, while other functions take Point2 and return an optional. The tables also fix the
 * edge behaviour, such as whether a border counts and what comes back when there is no crossing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "KH.h"

using plat::Value;

namespace {

// The keys are upper-case X and Y; the points that lineIntersectCircle returns use lower-case x
// and y instead.
Value P(double x, double y) {
  Value p = Value::NewRecord();
  p.set("X", x);
  p.set("Y", y);
  return p;
}

// L is the length and A the bearing in degrees, measured as in GetVecData: 0 along +y, 90 along
// +x.
Value Polar(double l, double a) {
  Value p = Value::NewRecord();
  p.set("L", l);
  p.set("A", a);
  return p;
}

}  // namespace

TEST(KHGeometry2D, BearingOfAVector) {
  struct Case {
    double x, y, l, a;
  } cases[] = {{0, 0, 0, 270},
               {0, 2, 2, 0},
               {0, -2, 2, 180},
               {3, 0, 3, 90},
               {-3, 0, 3, 270},
               {1, 1, std::sqrt(2.0), 45},
               {-1, -1, std::sqrt(2.0), 225},
               {-1, 1, std::sqrt(2.0), 315},
               {3, -4, 5, 180 - std::atan2(3.0, 4.0) * KH::kRadToDeg}};
  for (const auto& c : cases) {
    Value v = KH::GetVecData(c.x, c.y);
    EXPECT_EQ(v.get("L").number(), c.l) << c.x << "," << c.y;
    EXPECT_DOUBLE_EQ(v.get("A").number(), c.a) << c.x << "," << c.y;
  }
  // GetVecData2 measures from +x towards +y instead and keeps the sign, so (0, -1) is -90 here
  // where GetVecData would give 180.
  Value m = KH::GetVecData2(-1, 0);
  EXPECT_DOUBLE_EQ(m.get("A").number(), 180);
  EXPECT_DOUBLE_EQ(KH::GetVecData2(0, -1).get("A").number(), -90);
  EXPECT_DOUBLE_EQ(KH::GetVecData2(1, 1).get("A").number(), 45);
}

TEST(KHGeometry2D, AddingAndSubtractingPolarVectors) {
  Value list = Value::NewList();
  list.push(Polar(3, 0));
  list.push(Polar(4, 90));
  // As x and y the two vectors are (0, 3) and (4, 0), so the sum is (4, 3): length 5, bearing
  // about 53.13 degrees.
  Value sum = KH::AddVecs(list);
  EXPECT_NEAR(sum.get("L").number(), 5, 1e-9);
  EXPECT_NEAR(sum.get("A").number(), std::atan2(4.0, 3.0) * KH::kRadToDeg, 1e-9);
  Value diff = KH::SubVecs(list);  // (0, 3) − (4, 0)
  EXPECT_NEAR(diff.get("L").number(), 5, 1e-9);
  EXPECT_NEAR(diff.get("A").number(), 360 - std::atan2(4.0, 3.0) * KH::kRadToDeg, 1e-9);

  Value line = KH::GetLineVec(P(1, 1), P(1, 4));
  EXPECT_EQ(line.get("L").number(), 3);
  EXPECT_EQ(line.get("A").number(), 0);
  // Centre (10, 20), radius 2, bearing 90: the point lies 2 along +x, at (12, 20).
  Value point = KH::GetCirclePoint(10, 20, 2, 90);
  EXPECT_NEAR(point.get("X").number(), 12, 1e-12);
  EXPECT_NEAR(point.get("Y").number(), 20, 1e-12);
}

// The ratio is the smaller of cw/w and ch/h: 100 x 100 around 50 x 200 gives min(2, 0.5) = 0.5.
// With all false it is capped at 1, so a small item is not enlarged. The last case expects exactly
// 2, which is 100/50 with the fractions dropped; 100.9/50.5 would be about 1.998.
TEST(KHGeometry2D, ConfinementRatio) {
  struct Case {
    double cw, ch, w, h;
    bool all;
    double ratio;
  } cases[] = {{100, 100, 50, 200, true, 0.5},    {100, 100, 50, 50, true, 2},
               {100, 100, 50, 50, false, 1},      {100, 100, 200, 50, false, 0.5},
               {100, 100, 200, 400, false, 0.25}, {100, 100, 100, 100, false, 1},
               {100.9, 100, 50.5, 50, true, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(KH::GetConfinementRatio(c.cw, c.ch, c.w, c.h, c.all), c.ratio) << c.w << "x" << c.h;
  }
}

TEST(KHGeometry2D, MatrixGridNumbering) {
  // Cell numbers laid out as rows y = 0, 1, 2 of x = 0, 1, 2.
  struct Case {
    int rot;
    int numbers[9];
  } cases[] = {
      {0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {90, {6, 3, 0, 7, 4, 1, 8, 5, 2}},
      {180, {8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {270, {2, 5, 8, 1, 4, 7, 0, 3, 6}},
  };
  // Cells are keyed "x-y". Unrotated, a cell's number is y * 3 + x; at 90 degrees it is (2 - x) *
  // 3 + y, so cell "0-0" holds 6. X and Y keep the cell's own place whatever the rotation.
  for (const auto& c : cases) {
    Value grid = KH::GetMatrixGrid(3, c.rot);
    ASSERT_EQ(grid.record()->size(), 9u);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 3; ++x) {
        Value cell = grid.get(std::to_string(x) + "-" + std::to_string(y));
        EXPECT_EQ(cell.get("C").number(), c.numbers[y * 3 + x]) << c.rot << " " << x << "," << y;
        EXPECT_EQ(cell.get("X").number(), x);
        EXPECT_EQ(cell.get("Y").number(), y);
      }
    }
  }
  // An angle outside the four quarter turns gives an empty record, not an unrotated grid.
  EXPECT_EQ(KH::GetMatrixGrid(3, 45).record()->size(), 0u);
}

// Both take a corner, a size and then the tested point. HitTestRectangle extends from the corner
// towards negative y, HitTestRectangle2 towards positive y, so (5, -5) hits only the first.
TEST(KHGeometry2D, HitTestsExcludeTheBounds) {
  struct Case {
    bool (*op)(double, double, double, double, double, double);
    double tx, ty;
    bool hit;
  } cases[] = {
      {KH::HitTestRectangle, 5, -5, true},   {KH::HitTestRectangle, 5, 5, false},
      {KH::HitTestRectangle, 0, -5, false},  {KH::HitTestRectangle, 10, -5, false},
      {KH::HitTestRectangle, 5, -10, false}, {KH::HitTestRectangle, 5, 0, false},
      {KH::HitTestRectangle2, 5, 5, true},   {KH::HitTestRectangle2, 5, -5, false},
      {KH::HitTestRectangle2, 5, 10, false}, {KH::HitTestRectangle2, 0, 5, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.op(0, 0, 10, 10, c.tx, c.ty), c.hit) << c.tx << "," << c.ty;

  // A 10 × 2 rectangle hanging below (0, 0), turned by 90 degrees: the point (1, 5) has bearing
  // ≈ 11°, reduced to −79°, which lies at about (−4.9, 1.0): outside; (−1, -5) comes to (4.9, -1).
  EXPECT_FALSE(KH::HitTestRotRectangle(0, 0, 10, 2, 90, 1, 5));
  EXPECT_TRUE(KH::HitTestRotRectangle(0, 0, 10, 2, 90, -1, -5));
  EXPECT_TRUE(KH::HitTestRotRectangle(0, 0, 10, 2, 0, 5, -1));
}

TEST(KHGeometry2D, LineCrossings) {
  auto cross = KH::LineIntersect({0, 0}, {2, 2}, {0, 2}, {2, 0});
  ASSERT_TRUE(cross.has_value());
  EXPECT_EQ(*cross, (Point2{1, 1}));
  EXPECT_FALSE(KH::LineIntersect({0, 0}, {1, 1}, {0, 1}, {1, 2}).has_value());
  // Both pairs lie on the line y = x: they share points, but no single crossing exists, so the
  // result is empty as for parallel lines.
  EXPECT_FALSE(KH::LineIntersect({0, 0}, {1, 1}, {2, 2}, {3, 3}).has_value());

  // The flags abseg and efseg demand that the crossing lie within AB or within EF; without them
  // the line runs on past its end points. AB from (0, 0) to (1, 1) meets EF at (2, 2), which is
  // beyond AB but within EF, so only the setting of abseg decides.
  struct Case {
    Value a, b, e, f;
    bool abseg, efseg;
    bool found;
    double x, y;
  } cases[] = {
      {P(0, 0), P(2, 2), P(0, 2), P(2, 0), true, true, true, 1, 1},
      {P(0, 0), P(1, 1), P(0, 4), P(4, 0), true, false, false, 0, 0},  // crossing beyond AB
      {P(0, 0), P(1, 1), P(0, 4), P(4, 0), false, true, true, 2, 2},
      {P(0, 0), P(1, 1), P(0, 1), P(1, 2), false, false, false, 0, 0},  // parallel
      // Snapping: a vertical AB puts X exactly on it, a horizontal EF puts Y on it.
      {P(0.1, -5), P(0.1, 5), P(-3, 0.7), P(3, 0.7), true, true, true, 0.1, 0.7},
      {P(0, 0), P(4, 0), P(4, -1), P(4, 1), true, true, true, 4, 0},  // end point counts
  };
  for (const auto& c : cases) {
    Value p = KH::LineIntersect2(c.a, c.b, c.e, c.f, c.abseg, c.efseg);
    // Stops the test on a mismatch, so the coordinates are not read from a null result.
    ASSERT_EQ(!p.isNull(), c.found);
    if (c.found) {
      // Exact comparison on purpose: it holds for 0.1 and 0.7 because of the snapping, which a
      // tolerance would leave untested.
      EXPECT_EQ(p.get("X").number(), c.x);
      EXPECT_EQ(p.get("Y").number(), c.y);
    }
  }

  // The second line runs along d with its components swapped: true feet only for axis lines.
  auto foot = KH::ClosetPointOnLineFromPoint({0, 0}, {4, 0}, {1, 3});
  ASSERT_TRUE(foot.has_value());
  EXPECT_EQ(*foot, (Point2{1, 0}));
  // Swapping the components of (2, 2) changes nothing, so the second line is parallel to the first
  // and never meets it.
  EXPECT_FALSE(KH::ClosetPointOnLineFromPoint({0, 0}, {2, 2}, {1, 3}).has_value());
  // Direction (2, 1) becomes (1, 2), so the second line is (t, 1 + 2t). It meets y = x / 2 at t =
  // -2/3, giving (-2/3, -1/3).
  auto skew = KH::ClosetPointOnLineFromPoint({0, 0}, {2, 1}, {0, 1});
  ASSERT_TRUE(skew.has_value());
  EXPECT_NEAR(skew->x, -2.0 / 3, 1e-12);  // not the foot of the perpendicular (0.4, 0.2)
  EXPECT_NEAR(skew->y, -1.0 / 3, 1e-12);
}

// An absent enter or exit is null. A segment wholly within the circle sets inside but not
// intersects, and one that merely touches, at y = 1, sets no flag at all, not even tangent.
TEST(KHGeometry2D, SegmentAgainstCircle) {
  struct Case {
    Value a, b;
    bool inside, tangent, intersects, enter, exit;
    double ex, ey;  // enter point when there is one
  } cases[] = {
      {P(-2, 0), P(2, 0), false, false, true, true, true, -1, 0},
      {P(0, 0), P(2, 0), false, false, true, false, true, 0, 0},    // starts inside: exit only
      {P(-2, 0), P(0, 0), false, false, true, true, false, -1, 0},  // ends inside: enter only
      {P(-0.5, 0), P(0.5, 0), true, false, false, false, false, 0, 0},
      {P(-2, 1), P(2, 1), false, false, false, false, false, 0, 0},  // touches: nothing
      {P(-2, 3), P(2, 3), false, false, false, false, false, 0, 0},
      {P(2, 0), P(3, 0), false, false, false, false, false, 0, 0},  // line hits, segment not
  };
  for (const auto& c : cases) {
    // No radius is passed; the expected entry at x = -1 shows that the default is 1.
    Value r = KH::lineIntersectCircle(c.a, c.b, P(0, 0));
    EXPECT_EQ(r.get("inside").boolean(), c.inside);
    EXPECT_EQ(r.get("tangent").boolean(), c.tangent);
    EXPECT_EQ(r.get("intersects").boolean(), c.intersects);
    EXPECT_EQ(!r.get("enter").isNull(), c.enter);
    EXPECT_EQ(!r.get("exit").isNull(), c.exit);
    if (c.enter) {
      EXPECT_DOUBLE_EQ(r.get("enter").get("x").number(), c.ex);
      EXPECT_DOUBLE_EQ(r.get("enter").get("y").number(), c.ey);
    }
  }
  // With centre (5, 0) and radius 2 the crossings are at 5 - 2 = 3 and 5 + 2 = 7.
  Value big = KH::lineIntersectCircle(P(0, 0), P(10, 0), P(5, 0), 2);
  EXPECT_DOUBLE_EQ(big.get("enter").get("x").number(), 3);
  EXPECT_DOUBLE_EQ(big.get("exit").get("x").number(), 7);
}

// The slanted edge is x + y = 4, so (2, 2) lies on it and counts, while (3, 3) is outside.
TEST(KHGeometry2D, PointInTriangleCountsEdges) {
  const Point2 a{0, 0}, b{4, 0}, c{0, 4};
  struct Case {
    Point2 pt;
    bool inside;
  } cases[] = {{{1, 1}, true}, {{0, 0}, true},  {{4, 0}, true},     {{2, 0}, true},
               {{2, 2}, true}, {{3, 3}, false}, {{-0.1, 1}, false}, {{1, -0.1}, false}};
  for (const auto& t : cases)
    EXPECT_EQ(KH::PointIsInTriangle(a, b, c, t.pt), t.inside) << t.pt.x << "," << t.pt.y;
  // Three corners on one line enclose no area, so even a point equal to a corner is refused,
  // unlike in the triangle above.
  for (Point2 pt : {Point2{0, 0}, Point2{1, 1}, Point2{5, 5}}) {
    EXPECT_FALSE(KH::PointIsInTriangle({0, 0}, {1, 1}, {2, 2}, pt)) << "degenerate";
  }
}
