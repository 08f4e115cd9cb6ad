#pragma once
// A node of the display tree. Nodes are held by shared_ptr; a parent owns its children. Every
// change marks the node dirty, and the mark travels to the root so the stage redraws only when
// something changed. Subclasses (bitmaps, text) draw their own content over the pen's drawing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plat/ColorTransform.h"
#include "plat/display/DamageArea.h"
#include "plat/display/EventTarget.h"
#include "plat/Geometry2D.h"
#include "plat/display/GlowFilter.h"
#include "plat/display/Pen.h"

typedef struct _cairo cairo_t;

namespace plat {

class Node;
class Stage;
class Pixels;
class Picture;
struct PicturePlacement;
class DamageCompositor;
using NodeRef = std::shared_ptr<Node>;

class Node : public EventTarget, public std::enable_shared_from_this<Node> {
 public:
  static NodeRef Create() { return std::make_shared<Node>(); }
  Node();
  ~Node() override;

  // --- tree ---
  // Adding a child that has another parent takes it from there first. Adding a node to itself or
  // to one of its descendants throws std::invalid_argument.
  void addChild(const NodeRef& child);
  void addChildAt(const NodeRef& child, size_t index);  // index is clamped to numChildren()
  void removeChild(const NodeRef& child);               // no effect if it is not a child
  NodeRef removeChildAt(size_t index);                  // null when out of range
  void removeChildren();
  void removeFromParent();
  void setChildIndex(const NodeRef& child, size_t index);
  static constexpr size_t npos = static_cast<size_t>(-1);
  size_t childIndex(const Node* child) const;  // npos when not a child
  size_t numChildren() const { return children_.size(); }
  NodeRef childAt(size_t index) const;  // null when out of range
  const std::vector<NodeRef>& children() const { return children_; }
  Node* parent() const { return parent_; }
  bool contains(const Node* n) const;  // this node or a descendant
  // The stage whose root this node hangs under, or null.
  Stage* stage() const;

  std::string name;  // for debugging and lookups by the system; not drawn

  // --- placement (in the parent's coordinates; rotation in degrees) ---
  double x() const { return x_; }
  double y() const { return y_; }
  double scaleX() const { return sx_; }
  double scaleY() const { return sy_; }
  double rotation() const { return rot_; }
  void setX(double v);
  void setY(double v);
  void setPosition(double x, double y);
  void setScaleX(double v);
  void setScaleY(double v);
  void setScale(double sx, double sy);
  void setRotation(double degrees);
  Matrix2D localMatrix() const;   // node -> parent
  Matrix2D globalMatrix() const;  // node -> stage (root) coordinates
  Point localToGlobal(Point p) const;
  Point globalToLocal(Point p) const;

  // --- appearance ---
  double alpha() const { return alpha_; }
  void setAlpha(double a);  // 0..1
  bool visible() const { return visible_; }
  void setVisible(bool v);
  const ColorTransform& colorTransform() const { return ct_; }
  void setColorTransform(const ColorTransform& ct);
  // The mask's drawn shape (its pen, its children, in its own placement) clips this node. A mask
  // is not drawn itself; it may sit anywhere in the tree or nowhere. It masks one node at a time:
  // given to another node, it leaves the first.
  const NodeRef& mask() const { return mask_; }
  void setMask(NodeRef m);
  const std::vector<GlowFilter>& filters() const { return filters_; }
  void setFilters(std::vector<GlowFilter> f);
  // Draws the subtree once into a picture and reuses it while nothing inside changes.
  bool cached() const { return cached_; }
  void setCached(bool c);

  Pen& pen() { return pen_; }
  const Pen& pen() const { return pen_; }

  // --- pointer input ---
  // pointerEnabled: the node itself can be a pointer target. pointerChildren: its descendants can;
  // when false the node takes the hits of its descendants as its own target.
  bool pointerEnabled() const { return pointerEnabled_; }
  void setPointerEnabled(bool e) { pointerEnabled_ = e; }
  bool pointerChildren() const { return pointerChildren_; }
  void setPointerChildren(bool e) { pointerChildren_ = e; }

  // Whether the drawn shape of the subtree covers the stage point (fills at alpha 0 count;
  // invisible nodes and masked-out parts do not). Ignores the pointer flags.
  bool hitTestPoint(double stageX, double stageY) const;
  // The node that receives a pointer at the stage point: the topmost hit that the pointer flags
  // allow, or null.
  NodeRef pointerTarget(double stageX, double stageY);

  // Bounds of the drawn subtree in the coordinates of `space` (null: the stage; this: own).
  Rect bounds(const Node* space) const;
  double width() const;   // bounds in the parent's coordinates
  double height() const;

  // --- events along the tree ---
  // Capture phase from the root down, the target, then bubbling up. Nodes on the path are kept
  // alive for the whole dispatch.
  bool dispatchEvent(Event& e);

  // --- drawing ---
  // Draws the subtree with `m` as its node-to-surface matrix (the node's own placement ignored).
  void render(cairo_t* cr, const Matrix2D& m) const;
  // Draws the subtree into premultiplied pixels with `m` (node -> bitmap pixels), over what is
  // there, clipped to `clip` when it is not empty.
  void drawInto(Pixels& target, const Matrix2D& m, bool smooth = true, Rect clip = {}) const;

  // Where drawing the subtree with `m` (node -> surface) may put pixels: the bounds with the
  // reach of outer glows.
  Rect paintBounds(const Matrix2D& m) const { return subtreeBounds(m, true); }

  bool dirty() const { return dirty_; }
  // Marks this node and every ancestor changed; subclasses call it when their content changes.
  void markDirty();
  // Draws the node anew from its sources: for bitmaps (bitmap nodes, bitmap fills) that were
  // changed in place, which the node cannot notice by itself.
  virtual void redraw();
  // Clears the dirty marks of the subtree (the stage calls it after drawing).
  void clearDirty();

 protected:
  // The node's own content beyond the pen (bitmaps, text), in node coordinates. It must stay
  // inside contentBounds() (antialiasing aside): the stage redraws only the areas that changed,
  // and a subclass calls markDirty() whenever the content changes.
  virtual void paintContent(cairo_t* cr) const;
  // The content as a kept picture with its top-left at (*x, *y) in node coordinates: what
  // paintContent draws when the node sits at whole device pixels unscaled, which the stage then
  // blends without Cairo. Null: paintContent draws it.
  virtual const Picture* contentPicture(int* x, int* y) const;
  virtual Rect contentBounds() const { return {}; }
  virtual bool hitContent(double lx, double ly) const;

 private:
  friend class Stage;
  void attachStage(Stage* s);
  void notifyStage(bool added);
  // The subtree's bounds with `m` as the node-to-space matrix; `painted` adds the reach of outer
  // glows (what drawing may touch, not what layout measures).
  Rect subtreeBounds(const Matrix2D& m, bool painted = false) const;
  bool ownHit(const Matrix2D& toStage, double sx, double sy) const;
  bool hitSubtree(const Matrix2D& toStage, double sx, double sy) const;
  NodeRef targetSubtree(const Matrix2D& toStage, double sx, double sy);
  bool maskAllows(double sx, double sy) const;
  // `cull` (stage drawing only): nodes whose recorded paint area misses it are skipped.
  // `direct` (stage drawing only, while the stage's surface is Cairo's target): pictures at whole
  // pixels are blended through it.
  void renderSubtree(cairo_t* cr, const Matrix2D& m, bool opaque, const DamageArea* cull,
                     DamageCompositor* direct) const;
  void renderEffects(cairo_t* cr, const Matrix2D& m, bool opaque, const DamageArea* cull) const;
  void renderPlain(cairo_t* cr, const Matrix2D& m, bool opaque, const DamageArea* cull,
                   DamageCompositor* direct) const;
  // The pen's drawing and the content blended through `direct` at device pixel (dx, dy);
  // whatever cannot be is drawn with Cairo, in the same order.
  void paintOwnDirect(cairo_t* cr, const Matrix2D& m, DamageCompositor& direct, int dx,
                      int dy) const;
  void paintOwn(cairo_t* cr, const Matrix2D& m, bool opaque, bool pen, bool content) const;
  // What renderSubtree draws for the stage, as pictures to blend in order, when it is all kept
  // pictures at whole pixels; false as soon as some of it needs Cairo.
  bool collectPictures(const Matrix2D& m, const DamageArea& cull,
                       std::vector<PicturePlacement>& out) const;
  // Damage tracking of the stage: painted_ is the device area the subtree covered when the stage
  // last drew. refreshPaint records it anew for the whole subtree; collectDamage adds the areas
  // that changed since (old and new places of changed subtrees, removed children) and records
  // the new areas on the way.
  Rect refreshPaint(const Matrix2D& m);
  Point blurReach() const;  // the widest blur reach of the subtree (device pixels)
  void collectDamage(const Matrix2D& m, std::vector<Rect>& out);
  Rect ownPaint(const Matrix2D& m) const;
  Rect finishPaint(const Matrix2D& m, Rect r) const;  // mask and filters of this node
  // `moved`: this node's translation alone changed, so a picture kept of it stays good.
  void markAncestorsDirty(bool moved);
  void markMoved();
  Matrix2D maskMatrix(const Matrix2D& m) const;

  Node* parent_ = nullptr;
  Stage* stage_ = nullptr;  // set on the root only
  std::vector<NodeRef> children_;
  double x_ = 0, y_ = 0, sx_ = 1, sy_ = 1, rot_ = 0, alpha_ = 1;
  bool visible_ = true;
  ColorTransform ct_;
  NodeRef mask_;
  Node* maskOf_ = nullptr;  // the node this one masks (a mask is not drawn itself)
  std::vector<GlowFilter> filters_;
  bool cached_ = false;
  bool pointerEnabled_ = true;
  bool pointerChildren_ = true;
  bool dirty_ = true;
  bool selfDirty_ = true;  // this node's own drawing or placement changed, not only a descendant
  Rect painted_;
  Rect removedDamage_;  // where removed children were painted
  Pen pen_;
  mutable std::shared_ptr<void> cache_;  // the cached picture (a Cairo surface), when cached_
  // The pen's drawing as a picture, reused while the node sits at whole device pixels unscaled.
  mutable std::shared_ptr<Picture> penPicture_;
  mutable int penPicX_ = 0, penPicY_ = 0;
  const Picture* penPicture() const;  // null when the pen is too large to keep
  bool paintPenPicture(cairo_t* cr) const;
};

}  // namespace plat
