/*
 * Drawing calls append segments to the last group, and each segment stores its own start point and
 * the index of the line style in force, so a group can be filled as one path and later cut into
 * stroke runs. Painting walks the groups in order and lays each group's lines over its own fill,
 * so later groups cover earlier ones. Bounds are worked out from the same segments on demand and
 * kept until changed() drops them. Hit testing rejects by those bounds first, then rebuilds the
 * paths in a scratch Cairo context.
 */
#include "plat/display/Pen.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "plat/display/PixelsSurface.h"

namespace plat {
namespace {

// Control-point distance of a cubic quarter ellipse.
constexpr double kKappa = 0.5522847498307936;

// Splits 0xRRGGBB into Cairo's 0..1 channels: 0x336699 gives 0.2, 0.4, 0.6.
void SetColour(cairo_t* cr, uint32_t rgb, double alpha) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                        (rgb & 0xFF) / 255.0, std::clamp(alpha, 0.0, 1.0));
}

bool Finite(std::initializer_list<double> vs) {
  for (double v : vs) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// A scratch context for hit tests (Cairo answers in_fill/in_stroke on any path).
cairo_t* HitContext() {
  struct Holder {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(s);
    ~Holder() {
      cairo_destroy(cr);
      cairo_surface_destroy(s);
    }
  };
  // One context per thread, since a cairo_t must not be used by two threads at once. The 1x1
  // surface is enough because in_fill and in_stroke ignore the surface's size.
  thread_local Holder h;
  return h.cr;
}

}  // namespace

Pen::Pen(std::function<void()> onChange) : onChange_(std::move(onChange)) {}

// The cached bounds go before the callback runs, so a callback that asks for bounds() gets fresh
// ones.
void Pen::changed() {
  bounds_.reset();
  if (onChange_) onChange_();
}

// Drawing without a preceding fill() lands in a group with fill None, which can show lines only.
Pen::Group& Pen::current() {
  if (groups_.empty()) groups_.emplace_back();
  return groups_.back();
}

// Segments refer to lines_ by index, so groups_, lines_ and line_ have to be reset together; a
// leftover line_ would point past the end of the emptied list.
void Pen::clear() {
  groups_.clear();
  lines_.clear();
  line_ = -1;
  penX_ = penY_ = startX_ = startY_ = 0;
  changed();
}

// Starts a new group but leaves the pen where it is, so the group's first segment may be a line
// with no move before it; emitFillPath allows for that. A non-finite alpha counts as 1.
void Pen::fill(uint32_t rgb, double alpha) {
  Group g;
  g.fill = Group::Solid;
  g.color = rgb & 0xFFFFFF;
  g.alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
  groups_.push_back(std::move(g));
  changed();
}

void Pen::bitmapFill(std::shared_ptr<const Pixels> bitmap, const Matrix2D& m, bool repeat,
                     bool smooth) {
  Group g;
  // Tested before the pointer is moved from on the next line. A null bitmap gives an unfilled
  // group, whose shapes still get their lines.
  g.fill = bitmap ? Group::Bitmap : Group::None;
  g.bitmap = std::move(bitmap);
  g.matrix = m;
  g.repeat = repeat;
  g.smooth = smooth;
  groups_.push_back(std::move(g));
  changed();
}

void Pen::endFill() {
  // A new group is opened only after a filled one, so repeated calls don't pile up empty groups.
  if (!groups_.empty() && groups_.back().fill != Group::None) groups_.emplace_back();
  changed();
}

// Styles are appended, never edited, because earlier segments still hold indexes to the old ones.
// A negative or non-finite thickness switches lines off. Nothing is reported as changed, as a
// style shows only once a segment uses it.
void Pen::lineStyle(double thickness, uint32_t rgb, double alpha) {
  if (!std::isfinite(thickness) || thickness < 0) {
    noLine();
    return;
  }
  lines_.push_back({thickness, rgb & 0xFFFFFF, std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0,
                    nullptr});
  line_ = static_cast<int>(lines_.size()) - 1;
}

void Pen::lineGradient(double thickness, LinearGradient gradient) {
  if (!std::isfinite(thickness) || thickness < 0) {
    noLine();
    return;
  }
  LineStyle s;
  s.thickness = thickness;
  s.gradient = std::make_shared<const LinearGradient>(std::move(gradient));
  lines_.push_back(std::move(s));
  line_ = static_cast<int>(lines_.size()) - 1;
}

void Pen::noLine() { line_ = -1; }

// The segment takes the old pen position as its start, so it must be stored before the pen moves.
// Callers check for finite numbers beforehand and call changed() afterwards.
void Pen::add(Seg::Kind k, double c1x, double c1y, double c2x, double c2y, double x, double y) {
  current().segs.push_back(Seg{k, penX_, penY_, c1x, c1y, c2x, c2y, x, y, line_});
  penX_ = x;
  penY_ = y;
}

void Pen::moveTo(double x, double y) {
  if (!Finite({x, y})) return;
  add(Seg::Move, 0, 0, 0, 0, x, y);
  startX_ = x;
  startY_ = y;
  changed();
}

void Pen::lineTo(double x, double y) {
  if (!Finite({x, y})) return;
  add(Seg::Line, 0, 0, 0, 0, x, y);
  changed();
}

void Pen::curveTo(double cx, double cy, double x, double y) {
  if (!Finite({cx, cy, x, y})) return;
  // The quadratic as the cubic with the same curve.
  double x0 = penX_, y0 = penY_;
  // Each cubic control point lies two thirds of the way from an end point to the quadratic's
  // control point. From (0, 0) with control (30, 60) to (60, 0), they are (20, 40) and (40, 40).
  add(Seg::Cubic, x0 + 2.0 / 3.0 * (cx - x0), y0 + 2.0 / 3.0 * (cy - y0),
      x + 2.0 / 3.0 * (cx - x), y + 2.0 / 3.0 * (cy - y), x, y);
  changed();
}

// Records the edge back to the subpath's start and puts the pen there. It does not call changed();
// the shape methods do so once they are complete.
void Pen::closeShape() {
  current().segs.push_back(Seg{Seg::Close, penX_, penY_, 0, 0, 0, 0, startX_, startY_, line_});
  penX_ = startX_;
  penY_ = startY_;
}

void Pen::rect(double x, double y, double w, double h) {
  if (!Finite({x, y, w, h})) return;
  moveTo(x, y);
  add(Seg::Line, 0, 0, 0, 0, x + w, y);
  add(Seg::Line, 0, 0, 0, 0, x + w, y + h);
  add(Seg::Line, 0, 0, 0, 0, x, y + h);
  // The close itself draws the left edge, from (x, y + h) up to (x, y).
  closeShape();
  changed();
}

void Pen::roundRect(double x, double y, double w, double h, double ew, double eh) {
  if (!Finite({x, y, w, h, ew, eh})) return;
  // A radius is half the corner ellipse's size, limited to half the side so that opposite corners
  // can't overlap: w = 100 with ew = 40 gives 20, with ew = 300 gives 50. If either radius is 0
  // the shape is a plain rectangle.
  double rx = std::min(std::fabs(ew) / 2, std::fabs(w) / 2);
  double ry = std::min(std::fabs(eh) / 2, std::fabs(h) / 2);
  if (rx <= 0 || ry <= 0) {
    rect(x, y, w, h);
    return;
  }
  double kx = rx * kKappa, ky = ry * kKappa;
  double r = x + w, b = y + h;
  moveTo(x + rx, y);
  add(Seg::Line, 0, 0, 0, 0, r - rx, y);
  add(Seg::Cubic, r - rx + kx, y, r, y + ry - ky, r, y + ry);
  add(Seg::Line, 0, 0, 0, 0, r, b - ry);
  add(Seg::Cubic, r, b - ry + ky, r - rx + kx, b, r - rx, b);
  add(Seg::Line, 0, 0, 0, 0, x + rx, b);
  add(Seg::Cubic, x + rx - kx, b, x, b - ry + ky, x, b - ry);
  add(Seg::Line, 0, 0, 0, 0, x, y + ry);
  add(Seg::Cubic, x, y + ry - ky, x + rx - kx, y, x + rx, y);
  closeShape();
  changed();
}

// A non-finite argument makes the box non-finite too, so the check in ellipse() covers it.
void Pen::circle(double cx, double cy, double r) { ellipse(cx - r, cy - r, 2 * r, 2 * r); }

void Pen::ellipse(double x, double y, double w, double h) {
  if (!Finite({x, y, w, h})) return;
  double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
  double kx = rx * kKappa, ky = ry * kKappa;
  moveTo(cx + rx, cy);
  add(Seg::Cubic, cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
  add(Seg::Cubic, cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
  add(Seg::Cubic, cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
  add(Seg::Cubic, cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
  closeShape();
  changed();
}

// Groups opened by fill() without any segment don't count, but a lone moveTo() does.
bool Pen::empty() const {
  for (const Group& g : groups_) {
    if (!g.segs.empty()) return false;
  }
  return true;
}

// A cubic adds its control points as well as its ends. The curve stays inside their hull, so the
// result may be larger than the curve but does not cut it off. With no points the result is a
// default Rect, which is cached too.
Rect Pen::bounds() const {
  if (bounds_) return *bounds_;
  Rect r;
  bool any = false;
  double l = 0, t = 0, rr = 0, bb = 0;
  auto addPt = [&](double x, double y, double pad) {
    if (!any) {
      l = x - pad, t = y - pad, rr = x + pad, bb = y + pad;
      any = true;
      return;
    }
    l = std::min(l, x - pad);
    t = std::min(t, y - pad);
    rr = std::max(rr, x + pad);
    bb = std::max(bb, y + pad);
  };
  for (const Group& g : groups_) {
    for (const Seg& s : g.segs) {
      double pad = 0;
      // Half the line width on every side: thickness 6 pads by 3, and anything under 1, hairlines
      // included, by 0.5. The same minimum width is used in hit().
      if (s.line >= 0 && s.kind != Seg::Move) pad = std::max(lines_[s.line].thickness, 1.0) / 2;
      if (s.kind == Seg::Move) {
        if (g.fill == Group::None) continue;  // a lone move draws nothing
        addPt(s.x, s.y, 0);
        continue;
      }
      addPt(s.x0, s.y0, pad);
      addPt(s.x, s.y, pad);
      if (s.kind == Seg::Cubic) {
        addPt(s.c1x, s.c1y, pad);
        addPt(s.c2x, s.c2y, pad);
      }
    }
  }
  if (any) r = {l, t, rr - l, bb - t};
  bounds_ = r;
  return r;
}

void Pen::emitFillPath(cairo_t* cr, const Group& g) const {
  cairo_new_path(cr);
  for (const Seg& s : g.segs) {
    switch (s.kind) {
      case Seg::Move: cairo_move_to(cr, s.x, s.y); break;
      case Seg::Line:
        // True when the group began without a move, as after fill() in mid-drawing; the path then
        // starts at the pen position stored in the segment.
        if (!cairo_has_current_point(cr)) cairo_move_to(cr, s.x0, s.y0);
        cairo_line_to(cr, s.x, s.y);
        break;
      case Seg::Cubic:
        if (!cairo_has_current_point(cr)) cairo_move_to(cr, s.x0, s.y0);
        cairo_curve_to(cr, s.c1x, s.c1y, s.c2x, s.c2y, s.x, s.y);
        break;
      case Seg::Close: cairo_close_path(cr); break;
    }
  }
}

void Pen::strokeGroup(cairo_t* cr, const Group& g, bool opaque) const {
  // Consecutive segments of one line style are stroked as one path, so their joins are clean.
  size_t i = 0;
  while (i < g.segs.size()) {
    const Seg& first = g.segs[i];
    if (first.line < 0 || first.kind == Seg::Move) {
      ++i;
      continue;
    }
    int style = first.line;
    cairo_new_path(cr);
    cairo_move_to(cr, first.x0, first.y0);
    // A move ends the run as well as a change of style. Each closed shape begins with a move, so
    // its Close returns to that shape's own start and gets a join there instead of two caps.
    for (; i < g.segs.size() && g.segs[i].line == style && g.segs[i].kind != Seg::Move; ++i) {
      const Seg& s = g.segs[i];
      if (s.kind == Seg::Cubic) {
        cairo_curve_to(cr, s.c1x, s.c1y, s.c2x, s.c2y, s.x, s.y);
      } else if (s.kind == Seg::Close) {
        cairo_close_path(cr);
      } else {
        cairo_line_to(cr, s.x, s.y);
      }
    }
    const LineStyle& ls = lines_[style];
    double width = ls.thickness;
    if (width <= 0) {  // a hairline: one device pixel whatever the scale
      double dx = 1, dy = 0;
      // One device pixel measured in user units: at a scale of 2 the width becomes 0.5.
      cairo_device_to_user_distance(cr, &dx, &dy);
      width = std::hypot(dx, dy);
    }
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // In opaque mode the gradient is passed over, as its stops may be translucent, and the style's
    // plain colour is used at alpha 1.
    if (ls.gradient && !opaque) {
      const LinearGradient& lg = *ls.gradient;
      cairo_pattern_t* p = cairo_pattern_create_linear(lg.x0, lg.y0, lg.x1, lg.y1);
      for (const GradientStop& st : lg.stops) {
        cairo_pattern_add_color_stop_rgba(p, std::clamp(st.offset, 0.0, 1.0),
                                          ((st.color >> 16) & 0xFF) / 255.0,
                                          ((st.color >> 8) & 0xFF) / 255.0,
                                          (st.color & 0xFF) / 255.0, std::clamp(st.alpha, 0.0, 1.0));
      }
      cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
      cairo_set_source(cr, p);
      // The context holds its own reference to the pattern, so ours can be dropped before the
      // stroke.
      cairo_pattern_destroy(p);
    } else {
      SetColour(cr, ls.color, opaque ? 1.0 : ls.alpha);
    }
    cairo_stroke(cr);
  }
}

void Pen::paint(cairo_t* cr) const { paintImpl(cr, false); }
void Pen::paintOpaque(cairo_t* cr) const { paintImpl(cr, true); }

void Pen::paintImpl(cairo_t* cr, bool opaque) const {
  cairo_save(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (const Group& g : groups_) {
    if (g.segs.empty()) continue;
    if (g.fill == Group::Solid) {
      if (opaque || g.alpha > 0) {
        emitFillPath(cr, g);
        SetColour(cr, g.color, opaque ? 1.0 : g.alpha);
        cairo_fill(cr);
      }
    } else if (g.fill == Group::Bitmap) {
      emitFillPath(cr, g);
      if (opaque) {
        // For a mask the whole fill shape is painted, whatever the alpha of the bitmap's pixels.
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
      } else {
        cairo_pattern_t* p = BitmapPattern(*g.bitmap, g.matrix, g.repeat, g.smooth);
        if (p) {
          cairo_set_source(cr, p);
          cairo_pattern_destroy(p);
        }
      }
      cairo_fill(cr);
    }
    strokeGroup(cr, g, opaque);
  }
  cairo_restore(cr);
}

bool Pen::hit(double x, double y) const {
  if (groups_.empty()) return false;
  Rect b = bounds();
  // Written as a negated "inside" test so that a NaN coordinate is rejected too.
  if (!(x >= b.x && y >= b.y && x <= b.right() && y <= b.bottom())) return false;
  cairo_t* cr = HitContext();
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  bool hit = false;
  for (const Group& g : groups_) {
    if (g.segs.empty()) continue;
    if (g.fill != Group::None) {  // alpha 0 fills still catch
      emitFillPath(cr, g);
      if (cairo_in_fill(cr, x, y)) {
        hit = true;
        break;
      }
    }
    // Each segment is tested as a stroke of its own; the round caps cover the places where
    // neighbours join. A Close is tested as the straight line it stands for.
    for (const Seg& s : g.segs) {
      if (s.line < 0 || s.kind == Seg::Move) continue;
      cairo_new_path(cr);
      cairo_move_to(cr, s.x0, s.y0);
      if (s.kind == Seg::Cubic) {
        cairo_curve_to(cr, s.c1x, s.c1y, s.c2x, s.c2y, s.x, s.y);
      } else {
        cairo_line_to(cr, s.x, s.y);
      }
      cairo_set_line_width(cr, std::max(lines_[s.line].thickness, 1.0));
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      if (cairo_in_stroke(cr, x, y)) {
        hit = true;
        break;
      }
    }
    if (hit) break;
  }
  // Cairo's save and restore do not cover the path, so it is cleared by hand before the shared
  // context is used again.
  cairo_new_path(cr);
  cairo_restore(cr);
  return hit;
}

}  // namespace plat
