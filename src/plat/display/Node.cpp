/*
 * Keeps the display tree: parent links, placement, dirty marks, damage areas, hit tests and event
 * paths. A change sets dirty_ up to the root, and selfDirty_ where a node's own look or place
 * changed. From these marks collectDamage finds the areas to redraw, comparing new places with
 * painted_, the record of the last pass. It has to run before clearDirty, which wipes the marks
 * and the areas of removed children. A node used as a mask is left out when bounds, damage and
 * hits are gathered over children, and is reached through mask_ instead.
 */
#include "plat/display/Node.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "plat/display/Stage.h"

namespace plat {

Node::Node()
    : pen_([this] {
        // penPicture() hands out a kept picture without checking it against the pen, so a picture
        // left here after a change would go on showing the old drawing.
        penPicture_.reset();
        markDirty();
      }) {}

// Children and the mask may be held elsewhere and outlive this node; their back pointers are raw
// and would dangle.
Node::~Node() {
  for (auto& c : children_) c->parent_ = nullptr;
  if (mask_ && mask_->maskOf_ == this) mask_->maskOf_ = nullptr;
}

// --- tree ---

void Node::addChild(const NodeRef& child) { addChildAt(child, children_.size()); }

void Node::addChildAt(const NodeRef& child, size_t index) {
  if (!child) throw std::invalid_argument("addChild: no node");
  // contains() climbs from this node to the root and counts the start itself, so adding a node to
  // itself is caught as well.
  if (child->contains(this)) throw std::invalid_argument("addChild: would make a cycle");
  NodeRef keep = child;  // removing it from its old parent must not destroy it
  bool wasOnStage = child->stage() != nullptr;
  // Within the same parent this is only a change of order and sends no stage events. The index
  // counts after the removal: in [A, B, C], adding A at 2 gives [B, C, A].
  if (child->parent_ == this) {
    size_t old = childIndex(child.get());
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(old));
  } else if (child->parent_) {
    Node* oldParent = child->parent_;
    oldParent->removeChild(child);
    // removeChild has already sent RemovedFromStage where it was due, so the child must be told
    // that it joins, even on the same stage.
    wasOnStage = false;
  }
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
  child->parent_ = this;
  child->markDirty();
  if (!wasOnStage && stage()) child->notifyStage(true);
}

void Node::removeChild(const NodeRef& child) {
  if (!child || child->parent_ != this) return;
  removeChildAt(childIndex(child.get()));
}

NodeRef Node::removeChildAt(size_t index) {
  if (index >= children_.size()) return nullptr;
  NodeRef child = children_[index];
  bool onStage = stage() != nullptr;
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
  child->parent_ = nullptr;
  // The child is out of children_ when damage is next collected, so the parent remembers the area
  // it was last drawn in until clearDirty.
  removedDamage_ = removedDamage_.united(child->painted_);
  markAncestorsDirty(false);
  // Sent after the link is cut: listeners already see the removed child without a parent.
  if (onStage) child->notifyStage(false);
  return child;
}

void Node::removeChildren() {
  while (!children_.empty()) removeChildAt(children_.size() - 1);
}

void Node::removeFromParent() {
  if (parent_) parent_->removeChild(shared_from_this());
}

void Node::setChildIndex(const NodeRef& child, size_t index) {
  size_t old = childIndex(child.get());
  if (old == npos) return;
  // The child was found, so the list is not empty and size() - 1 cannot wrap. The index is the
  // final position: in [A, B, C], moving A to 2 gives [B, C, A].
  index = std::min(index, children_.size() - 1);
  if (index == old) return;
  NodeRef keep = children_[old];
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(old));
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), keep);
  keep->markDirty();
}

size_t Node::childIndex(const Node* child) const {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) return i;
  }
  return npos;
}

NodeRef Node::childAt(size_t index) const {
  return index < children_.size() ? children_[index] : nullptr;
}

bool Node::contains(const Node* n) const {
  for (; n; n = n->parent_) {
    if (n == this) return true;
  }
  return false;
}

Stage* Node::stage() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  return n->stage_;
}

void Node::attachStage(Stage* s) { stage_ = s; }

void Node::notifyStage(bool added) {
  // Children first when leaving, parents first when joining, so listeners see a whole tree.
  NodeRef self = weak_from_this().lock();
  // Listeners may add or remove children while the event runs, so the loops go over a copy that
  // also keeps the nodes alive.
  std::vector<NodeRef> kids = children_;
  if (added) {
    Event e(Event::AddedToStage);
    dispatch(e);
    for (auto& c : kids) c->notifyStage(true);
  } else {
    for (auto& c : kids) c->notifyStage(false);
    Event e(Event::RemovedFromStage);
    dispatch(e);
  }
}

// --- placement ---

void Node::setX(double v) {
  // NaN differs from everything, so it passes the first test and is stopped by isfinite. A move
  // calls markMoved, which spares this node's cached picture; scale and rotation change the
  // picture itself and call markDirty.
  if (v == x_ || !std::isfinite(v)) return;
  x_ = v;
  markMoved();
}
void Node::setY(double v) {
  if (v == y_ || !std::isfinite(v)) return;
  y_ = v;
  markMoved();
}
void Node::setPosition(double x, double y) {
  setX(x);
  setY(y);
}
void Node::setScaleX(double v) {
  if (v == sx_ || !std::isfinite(v)) return;
  sx_ = v;
  markDirty();
}
void Node::setScaleY(double v) {
  if (v == sy_ || !std::isfinite(v)) return;
  sy_ = v;
  markDirty();
}
void Node::setScale(double sx, double sy) {
  setScaleX(sx);
  setScaleY(sy);
}
void Node::setRotation(double degrees) {
  if (degrees == rot_ || !std::isfinite(degrees)) return;
  rot_ = degrees;
  markDirty();
}

// Scales first, then rotates, then moves. The translation is written last, so scale and rotation
// leave the node's origin at (x_, y_). With scale 2 at position (5, 3), the point (1, 1) goes to
// (7, 5).
Matrix2D Node::localMatrix() const {
  Matrix2D m = Matrix2D::scaling(sx_, sy_);
  if (rot_ != 0) m = Matrix2D::rotationDegrees(rot_) * m;
  m.tx = x_;
  m.ty = y_;
  return m;
}

Matrix2D Node::globalMatrix() const {
  Matrix2D m = localMatrix();
  for (const Node* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
  return m;
}

Point Node::localToGlobal(Point p) const { return globalMatrix().apply(p); }

Point Node::globalToLocal(Point p) const { return globalMatrix().inverted().apply(p); }

// --- appearance ---

void Node::setAlpha(double a) {
  if (!std::isfinite(a)) return;
  // Clamped before the comparison, so setting 1.5 on a node at alpha 1 counts as no change.
  a = std::clamp(a, 0.0, 1.0);
  if (a == alpha_) return;
  alpha_ = a;
  markDirty();
}

void Node::setVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  markDirty();
}

void Node::setColorTransform(const ColorTransform& ct) {
  ct_ = ct;
  markDirty();
}

void Node::setMask(NodeRef m) {
  if (m.get() == this) throw std::invalid_argument("setMask: a node cannot mask itself");
  if (mask_ && mask_->maskOf_ == this) mask_->maskOf_ = nullptr;
  // A mask shapes one node: the node it shaped so far is drawn whole again. Otherwise that node
  // would keep a mask whose changes no longer reach it.
  if (m && m->maskOf_ && m->maskOf_ != this) {
    Node* previous = m->maskOf_;
    m->maskOf_ = nullptr;
    previous->mask_.reset();
    previous->markDirty();
  }
  mask_ = std::move(m);
  if (mask_) {
    mask_->maskOf_ = this;
    mask_->markDirty();
  }
  markDirty();
}

void Node::setFilters(std::vector<GlowFilter> f) {
  filters_ = std::move(f);
  markDirty();
}

void Node::setCached(bool c) {
  if (c == cached_) return;
  cached_ = c;
  cache_.reset();
  markDirty();
}

// --- dirty marks ---

void Node::markDirty() {
  selfDirty_ = true;
  markAncestorsDirty(false);
}

void Node::markMoved() {
  selfDirty_ = true;
  markAncestorsDirty(true);
}

void Node::redraw() {
  penPicture_.reset();
  markDirty();
}

// A moved node keeps its own cached picture, but its ancestors lose theirs, since they show it at
// the old place.
void Node::markAncestorsDirty(bool moved) {
  // Every dirty node's ancestors are dirty too, so the walk stops at the first dirty one. A mask
  // changes the picture of the node it masks.
  // A kept picture of a subtree is out of date as soon as anything in it changes; the stage
  // clears the dirty marks before it draws, so the picture cannot wait for them. A node that
  // only moved keeps its own picture: what it shows has not changed, only where.
  for (Node* n = this; n; n = n->parent_) {
    Node* masked = n->maskOf_;
    if (masked && !(masked->selfDirty_ && masked->dirty_)) masked->markDirty();
    if (n->cached_ && !(moved && n == this)) n->cache_.reset();
    // The starting node does not stop the walk even when dirty: a new node is born dirty, and its
    // clean new parent must still be marked.
    if (n->dirty_ && n != this) return;
    n->dirty_ = true;
  }
}

// A clean child has no dirty descendants, so it is skipped whole. The mask is cleared separately
// because it may hang outside this subtree.
void Node::clearDirty() {
  dirty_ = false;
  selfDirty_ = false;
  removedDamage_ = {};
  if (mask_) mask_->clearDirty();
  for (auto& c : children_) {
    if (c->dirty_) c->clearDirty();
  }
}

// --- damage tracking ---

Rect Node::ownPaint(const Matrix2D& m) const {
  return m.applyToRect(pen_.bounds()).united(m.applyToRect(contentBounds()));
}

// The mask cuts first, then each outer glow grows the result in turn: width 10 with reaches 3 and
// 2 becomes 16, then 20. An empty area stays empty instead of growing into a glow around nothing.
Rect Node::finishPaint(const Matrix2D& m, Rect r) const {
  if (mask_) r = r.intersected(mask_->subtreeBounds(maskMatrix(m)));
  if (!r.empty()) {
    for (const GlowFilter& f : filters_) {
      if (f.inner) continue;
      r = {r.x - f.reachX(), r.y - f.reachY(), r.w + 2 * f.reachX(), r.h + 2 * f.reachY()};
    }
  }
  return r;
}

// A hidden node records an empty area and leaves the records below it alone; setVisible sets
// selfDirty_, so showing it again records the whole subtree anew.
Rect Node::refreshPaint(const Matrix2D& m) {
  if (!visible_) {
    painted_ = {};
    return painted_;
  }
  Rect r = ownPaint(m);
  for (const auto& c : children_) {
    if (c->maskOf_) continue;
    r = r.united(c->refreshPaint(m * c->localMatrix()));
  }
  painted_ = finishPaint(m, r);
  return painted_;
}

void Node::collectDamage(const Matrix2D& m, std::vector<Rect>& out) {
  if (!dirty_) return;  // nothing inside changed: the record still holds
  if (selfDirty_) {
    Rect before = painted_;
    Rect now = refreshPaint(m);
    // A node moved a little: one area holding both places is hardly larger than the two.
    Rect both = before.intersected(now), joined = before.united(now);
    // Waste is the part of the joined area that neither place covers; up to an eighth is accepted.
    // A 100 by 100 node moved by (10, 10) gives 12100 - 11900 = 200, so one area. Moved by (50,
    // 50) it gives 22500 - 17500 = 5000, so two.
    double waste = joined.w * joined.h - (before.w * before.h + now.w * now.h - both.w * both.h);
    if (!both.empty() && waste * 8 <= joined.w * joined.h) {
      out.push_back(joined);
    } else {
      out.push_back(before);
      out.push_back(now);
    }
    if (!removedDamage_.empty()) out.push_back(removedDamage_);
    return;
  }
  if (!visible_) return;  // changes under a hidden node show nothing
  // Only descendants changed. A glow of this node spreads their change by its reach.
  std::vector<Rect> inner;
  std::vector<Rect>& sink = filters_.empty() ? out : inner;
  if (!removedDamage_.empty()) sink.push_back(removedDamage_);
  Rect r = ownPaint(m);
  for (const auto& c : children_) {
    if (c->maskOf_) continue;
    c->collectDamage(m * c->localMatrix(), sink);
    if (c->visible_) r = r.united(c->painted_);
  }
  painted_ = finishPaint(m, r);
  for (const Rect& d : inner) {
    if (d.empty()) continue;
    Rect e = d;
    for (const GlowFilter& f : filters_) {
      if (f.inner) continue;
      e = {e.x - f.reachX(), e.y - f.reachY(), e.w + 2 * f.reachX(), e.h + 2 * f.reachY()};
    }
    out.push_back(e);
  }
}

// --- hit testing ---

bool Node::hitContent(double, double) const { return false; }

// hitSubtree adds the mask's own placement, so it gets the matrix of the mask's parent. A hidden
// mask lets no point through.
bool Node::maskAllows(double sx, double sy) const {
  if (!mask_) return true;
  return mask_->hitSubtree(mask_->parent_ ? mask_->parent_->globalMatrix() : Matrix2D{}, sx, sy);
}

bool Node::ownHit(const Matrix2D& toStage, double sx, double sy) const {
  // A node scaled to zero has no inverse and covers no point.
  if (!toStage.invertible()) return false;
  Point l = toStage.inverted().apply({sx, sy});
  return pen_.hit(l.x, l.y) || hitContent(l.x, l.y);
}

bool Node::hitSubtree(const Matrix2D& parentToStage, double sx, double sy) const {
  if (!visible_) return false;
  Matrix2D m = parentToStage * localMatrix();
  if (!maskAllows(sx, sy)) return false;
  if (ownHit(m, sx, sy)) return true;
  for (const auto& c : children_) {
    if (c->maskOf_ == nullptr && c->hitSubtree(m, sx, sy)) return true;
  }
  return false;
}

bool Node::hitTestPoint(double stageX, double stageY) const {
  return hitSubtree(parent_ ? parent_->globalMatrix() : Matrix2D{}, stageX, stageY);
}

NodeRef Node::targetSubtree(const Matrix2D& parentToStage, double sx, double sy) {
  if (!visible_ || maskOf_) return nullptr;
  Matrix2D m = parentToStage * localMatrix();
  if (!maskAllows(sx, sy)) return nullptr;
  if (pointerChildren_) {
    // Later children are drawn over earlier ones, and all of them over the node's own drawing, so
    // the search runs backwards and tries the node last.
    for (size_t i = children_.size(); i-- > 0;) {
      NodeRef t = children_[i]->targetSubtree(m, sx, sy);
      if (t) return t;
    }
    if (pointerEnabled_ && ownHit(m, sx, sy)) return weak_from_this().lock();
    return nullptr;
  }
  if (!pointerEnabled_) return nullptr;
  if (ownHit(m, sx, sy)) return weak_from_this().lock();
  // Any hit below counts as this node, whichever child it is, so order does not matter here.
  for (const auto& c : children_) {
    if (c->maskOf_ == nullptr && c->hitSubtree(m, sx, sy)) return weak_from_this().lock();
  }
  return nullptr;
}

NodeRef Node::pointerTarget(double stageX, double stageY) {
  return targetSubtree(parent_ ? parent_->globalMatrix() : Matrix2D{}, stageX, stageY);
}

// --- bounds ---

Rect Node::subtreeBounds(const Matrix2D& m, bool painted) const {
  Rect r = m.applyToRect(pen_.bounds()).united(m.applyToRect(contentBounds()));
  for (const auto& c : children_) {
    if (!c->visible_ || c->maskOf_) continue;
    r = r.united(c->subtreeBounds(m * c->localMatrix(), painted));
  }
  if (mask_) {
    Rect mb = mask_->subtreeBounds(maskMatrix(m));
    r = r.intersected(mb);
  }
  if (painted && !r.empty()) {
    for (const GlowFilter& f : filters_) {
      if (f.inner) continue;
      r = {r.x - f.reachX(), r.y - f.reachY(), r.w + 2 * f.reachX(), r.h + 2 * f.reachY()};
    }
  }
  return r;
}

// Glow reach is left out, as this measures layout and not paint.
Rect Node::bounds(const Node* space) const {
  Matrix2D toSpace;
  if (space == this) {
    toSpace = {};
  } else {
    Matrix2D g = globalMatrix();
    toSpace = space ? space->globalMatrix().inverted() * g : g;
  }
  return subtreeBounds(toSpace);
}

double Node::width() const { return subtreeBounds(localMatrix()).w; }
double Node::height() const { return subtreeBounds(localMatrix()).h; }

// --- events ---

bool Node::dispatchEvent(Event& e) {
  std::vector<NodeRef> keep;
  std::vector<EventTarget*> path;
  for (Node* n = this; n; n = n->parent_) {
    keep.push_back(n->weak_from_this().lock());  // null for a node not held by a shared_ptr
    path.push_back(n);
  }
  std::reverse(path.begin(), path.end());
  return DispatchAlong(e, path);
}

}  // namespace plat
