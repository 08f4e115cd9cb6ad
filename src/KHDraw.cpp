// Vector outlines on a node's pen: shapes, offset lines, arcs, rounded polygons and bands.
#include <cmath>

#include "RecordBuilders.h"
#include "KH.h"
#include "plat/Ecma.h"

using plat::Value;

namespace {

int32_t Whole(double v) { return plat::Ecma::ToInt32(v); }

struct P {
  double x, y;
};

P PointOf(const Value& v) { return {v.get("X").numberOr(0), v.get("Y").numberOr(0)}; }

std::vector<P> PointsOf(const Value& path) {
  std::vector<P> out;
  if (!path.isList()) return out;
  for (const Value& v : path.list()->items) out.push_back(PointOf(v));
  return out;
}

}  // namespace

void KH::DrawShape(plat::Node& node, const Value& path) {
  std::vector<P> pts = PointsOf(path);
  if (pts.empty()) return;
  plat::Pen& pen = node.pen();
  pen.moveTo(pts[0].x, pts[0].y);
  for (size_t i = 1; i < pts.size(); ++i) pen.lineTo(pts[i].x, pts[i].y);
  pen.lineTo(pts[0].x, pts[0].y);
}

void KH::DrawOffsetLine(plat::Node& node, double sx, double sy, double ex, double ey, double soff,
                        double eoff) {
  double isx = Whole(sx), isy = Whole(sy), iex = Whole(ex), iey = Whole(ey);
  double a = GetVecData(iex - isx, iey - isy).get("A").numberOr(0);
  double so = Whole(soff), eo = Whole(eoff);
  node.pen().moveTo(isx + std::sin(DegToRad(a)) * so, isy + std::cos(DegToRad(a)) * so);
  node.pen().lineTo(iex + std::sin(DegToRad(a + 180)) * eo, iey + std::cos(DegToRad(a + 180)) * eo);
}

Value KH::DrawArc(plat::Node& node, double x, double y, double sa, double ea, double radius,
                  bool linetoo) {
  double cx = Whole(x), cy = Whole(y), r = Whole(radius);
  plat::Pen& pen = node.pen();
  double fx = 0, fy = 0, lx = 0, ly = 0;
  for (int k = 0; k <= 50; ++k) {
    double a = DegToRad(sa + (ea - sa) * k / 50);
    double px = cx + std::cos(a) * r, py = cy + std::sin(a) * r;
    if (k == 0) {
      fx = px;
      fy = py;
      if (linetoo) {
        pen.lineTo(px, py);
      } else {
        pen.moveTo(px, py);
      }
    } else {
      pen.lineTo(px, py);
    }
    lx = px;
    ly = py;
  }
  Value out = Value::NewRecord();
  out.set("SX", fx);
  out.set("SY", fy);
  out.set("EX", lx);
  out.set("EY", ly);
  return out;
}

void KH::DrawZeroArc(plat::Node& node, double x, double y, double sa, double ea, double radius) {
  Value arc = DrawArc(node, x, y, sa, ea, radius);
  double cx = Whole(x), cy = Whole(y);
  plat::Pen& pen = node.pen();
  pen.moveTo(cx, cy);
  pen.lineTo(arc.get("SX").number(), arc.get("SY").number());
  pen.moveTo(cx, cy);
  pen.lineTo(arc.get("EX").number(), arc.get("EY").number());
}

void KH::DrawDoubleArc(plat::Node& node, double x, double y, double sa, double ea, double radius1,
                       double radius2) {
  Value first = DrawArc(node, x, y, sa, ea, radius1);
  DrawArc(node, x, y, ea, sa, radius2, true);
  node.pen().moveTo(first.get("SX").number(), first.get("SY").number());
}

void KH::DrawRoundedShape(plat::Node& node, const Value& path, double round, bool close) {
  std::vector<P> pts = PointsOf(path);
  if (pts.empty()) return;
  double r = Whole(round);
  plat::Pen& pen = node.pen();
  const size_t n = pts.size();
  P firstS{0, 0};
  for (size_t i = 0; i < n; ++i) {
    const P& p = pts[i];
    bool end = i == 0 || i == n - 1;
    if (close || !end) {
      const P& prev = pts[i == 0 ? n - 1 : i - 1];
      const P& next = pts[i == n - 1 ? 0 : i + 1];
      double aP = DegToRad(DegToBound(GetVecData2(prev.x - p.x, prev.y - p.y).get("A").number()));
      double aN = DegToRad(DegToBound(GetVecData2(next.x - p.x, next.y - p.y).get("A").number()));
      P s{p.x + r * std::cos(aP), p.y + r * std::sin(aP)};
      P e{p.x + r * std::cos(aN), p.y + r * std::sin(aN)};
      if (i == 0) {
        pen.moveTo(s.x, s.y);
        firstS = s;
      } else {
        pen.lineTo(s.x, s.y);
      }
      pen.curveTo(p.x, p.y, e.x, e.y);
    } else if (i == 0) {
      pen.moveTo(p.x, p.y);
    } else {
      pen.lineTo(p.x, p.y);
    }
  }
  if (close) pen.lineTo(firstS.x, firstS.y);
}

void KH::Extrude(plat::Node& node, const Value& path, double len, double off, double rounding,
                 const std::string& dir) {
  if (!path.isList()) return;
  auto moved = [&](const Value& pt, double by) {
    P p = PointOf(pt);
    std::string side = pt.get("O").textOr("");
    if (dir == "H") {
      p.x += by;
      if (side == "B") p.y += by;
      if (side == "T") p.y -= by;
    } else {
      p.y += by;
      if (side == "R") p.x += by;
      if (side == "L") p.x -= by;
    }
    Value v = records::Point(p.x, p.y);
    v.set("O", side);
    return v;
  };
  double o = Whole(off), l = Whole(len);
  Value inner = Value::NewList(), outer = Value::NewList();
  for (const Value& pt : path.list()->items) inner.push(moved(pt, o));
  std::vector<Value> out;
  for (const Value& pt : inner.list()->items) out.push_back(moved(pt, l));
  for (auto it = out.rbegin(); it != out.rend(); ++it) outer.push(*it);
  if (inner.list()->items.empty()) return;
  DrawRoundedShape(node, inner, rounding, false);
  P o0 = PointOf(outer.at(0));
  node.pen().lineTo(o0.x, o0.y);
  DrawRoundedShape(node, outer, rounding, false);
  P i0 = PointOf(inner.at(0));
  node.pen().lineTo(i0.x, i0.y);
}
