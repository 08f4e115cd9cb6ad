#pragma once
// The vector drawing of one node. Commands are kept and replayed with Cairo whenever the tree is
// drawn. A fill collects every shape drawn between fill() and the next fill()/endFill()/clear()
// and paints them together with the even-odd rule, so a shape inside another makes a hole. Lines
// stroke the same outlines with the line style current when each segment was drawn.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "plat/Geometry2D.h"

typedef struct _cairo cairo_t;

namespace plat {

class Pixels;

struct GradientStop {
  double offset = 0;    // 0..1 along the gradient
  uint32_t color = 0;   // 0xRRGGBB
  double alpha = 1;     // 0..1
};

// A linear gradient from (x0, y0) to (x1, y1) in the node's coordinates; padded beyond the ends.
struct LinearGradient {
  double x0 = 0, y0 = 0, x1 = 1, y1 = 0;
  std::vector<GradientStop> stops;
};

class Pen {
 public:
  explicit Pen(std::function<void()> onChange = {});

  void clear();  // forgets every command, fill and line style

  // Fills: solid colour (0xRRGGBB with alpha 0..1; alpha 0 still catches pointers), or a bitmap
  // repeated or not, placed by `m` (bitmap pixels to node coordinates), smoothed or not. The
  // node keeps what it drew: after changing the bitmap in place call the node's redraw().
  void fill(uint32_t rgb, double alpha = 1);
  void bitmapFill(std::shared_ptr<const Pixels> bitmap, const Matrix2D& m = {}, bool repeat = true,
                  bool smooth = false);
  void endFill();

  // Line styles apply to the segments drawn after them. Thickness 0 is a hairline (one pixel).
  void lineStyle(double thickness, uint32_t rgb = 0, double alpha = 1);
  void lineGradient(double thickness, LinearGradient gradient);
  void noLine();

  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void curveTo(double cx, double cy, double x, double y);  // quadratic Bezier
  void rect(double x, double y, double w, double h);
  // Corners are elliptical: ew and eh are the full width and height of the corner ellipse.
  void roundRect(double x, double y, double w, double h, double ew, double eh);
  void circle(double cx, double cy, double r);
  void ellipse(double x, double y, double w, double h);  // inside the box (x, y, w, h)

  bool empty() const;  // nothing drawn
  // Bounds of everything drawn, lines included, in node coordinates.
  Rect bounds() const;
  // Whether the point (node coordinates) lies in a fill (even-odd) or on a stroked line.
  bool hit(double x, double y) const;
  // Replays the drawing into `cr` in the current user space.
  void paint(cairo_t* cr) const;

 private:
  struct LineStyle {
    double thickness = 0;
    uint32_t color = 0;
    double alpha = 1;
    std::shared_ptr<const LinearGradient> gradient;
  };
  struct Seg {
    enum Kind { Move, Line, Cubic, Close } kind;
    double x0, y0;      // where the segment starts
    double c1x, c1y, c2x, c2y, x, y;
    int line;           // index into lines_, -1 for none
  };
  struct Group {
    enum FillKind { None, Solid, Bitmap } fill = None;
    uint32_t color = 0;
    double alpha = 1;
    std::shared_ptr<const Pixels> bitmap;
    Matrix2D matrix;
    bool repeat = true;
    bool smooth = false;
    std::vector<Seg> segs;
  };
  Group& current();
  void changed();
  void add(Seg::Kind k, double c1x, double c1y, double c2x, double c2y, double x, double y);
  void closeShape();
  void emitFillPath(cairo_t* cr, const Group& g) const;
  void strokeGroup(cairo_t* cr, const Group& g, bool opaque) const;

 public:
  // Replays for a mask: every fill and line at full opacity (a mask's shape counts, not its alpha).
  void paintOpaque(cairo_t* cr) const;

 private:
  friend class Node;
  void paintImpl(cairo_t* cr, bool opaque) const;
  std::vector<Group> groups_;
  std::vector<LineStyle> lines_;
  int line_ = -1;
  double penX_ = 0, penY_ = 0;
  double startX_ = 0, startY_ = 0;  // start of the current subpath
  std::function<void()> onChange_;
  mutable std::optional<Rect> bounds_;
};

}  // namespace plat
