/*
 * Picks, edits and measures small node trees directly, with no stage or window. Most tests start
 * from the same three-level tree, change one thing through a setter, then ask the tree for a
 * target, a dirty mark or a rectangle. Hit tests expect the topmost node whose own shape holds the
 * point, subject to the pointer flags, visibility and masks of the nodes on the way. Dirty tests
 * clear the marks from the root first, so that a mark seen afterwards can only come from the
 * change under test.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "plat/display/BitmapNode.h"
#include "plat/display/Node.h"
#include "plat/Pixels.h"
#include "plat/display/TextNode.h"

namespace plat {
namespace {

// The rectangle is drawn from the node's own origin and the place is set on the node, so moving,
// scaling or rotating the box works about its top left corner.
NodeRef Box(double x, double y, double w, double h, double alpha = 1) {
  auto n = Node::Create();
  n->pen().fill(0x808080, alpha);
  n->pen().rect(0, 0, w, h);
  n->setPosition(x, y);
  return n;
}

// root > panel (box at 10,10 100x100) > button (box at 20,20 in panel, 30x30)
struct Scene {
  // With both offsets added, the button covers 30 to 60 on each axis in root coordinates and the
  // panel covers 10 to 110. The points in the tests are chosen from these ranges.
  NodeRef root = Node::Create();
  NodeRef panel = Box(10, 10, 100, 100);
  NodeRef button = Box(20, 20, 30, 30);
  Scene() {
    root->addChild(panel);
    panel->addChild(button);
  }
};

TEST(NodeHit, TargetsFollowShapeAndFlags) {
  struct Case {
    const char* what;
    std::function<void(Scene&)> setup;
    double x, y;
    const char* expect;  // "button", "panel" or "none"
  };
  // Two cases need arithmetic. With the panel scaled by 2 the button starts at 10 + 2 * 20 = 50
  // and ends at 110, so 65 hits it, though it lies outside the unscaled button. Turned by 90
  // degrees about its corner at 30,30, the button covers x 0 to 30 and y 30 to 60: 15,35 is
  // inside, and 55,55 falls through to the panel.
  const Case cases[] = {
      {"over the button", [](Scene&) {}, 35, 35, "button"},
      {"over the panel only", [](Scene&) {}, 90, 90, "panel"},
      {"outside everything", [](Scene&) {}, 150, 150, "none"},
      {"alpha-0 fill still catches",
       [](Scene& s) {
         // Without the clear, the opaque fill from Box would stay under the new one and catch the
         // point by itself.
         s.button->pen().clear();
         s.button->pen().fill(0, 0);
         s.button->pen().rect(0, 0, 30, 30);
       },
       35, 35, "button"},
      {"node alpha 0 still catches", [](Scene& s) { s.button->setAlpha(0); }, 35, 35, "button"},
      {"invisible does not catch", [](Scene& s) { s.button->setVisible(false); }, 35, 35, "panel"},
      {"disabled button lets the panel have it",
       [](Scene& s) { s.button->setPointerEnabled(false); }, 35, 35, "panel"},
      {"panel without pointer children takes the button's hits",
       [](Scene& s) { s.panel->setPointerChildren(false); }, 35, 35, "panel"},
      {"disabled subtree catches nothing",
       [](Scene& s) {
         // Both flags are needed: the next case shows that a disabled panel alone still lets its
         // button catch.
         s.panel->setPointerEnabled(false);
         s.panel->setPointerChildren(false);
       },
       35, 35, "none"},
      {"disabled panel, enabled child still catches",
       [](Scene& s) { s.panel->setPointerEnabled(false); }, 35, 35, "button"},
      {"disabled panel's own area catches nothing",
       [](Scene& s) { s.panel->setPointerEnabled(false); }, 90, 90, "none"},
      {"scaled panel moves the button", [](Scene& s) { s.panel->setScale(2, 2); }, 65, 65,
       "button"},
      {"rotated button", [](Scene& s) { s.button->setRotation(90); }, 15, 35, "button"},
      {"rotated button's old place", [](Scene& s) { s.button->setRotation(90); }, 55, 55,
       "panel"},
      {"mask hides the button's hits",
       [](Scene& s) {
         // The mask sits in the panel, so it covers 10 to 15 in root coordinates and misses 35,35.
         auto m = Box(0, 0, 5, 5);
         s.panel->addChild(m);
         s.button->setMask(m);
       },
       35, 35, "panel"},
      {"mask leaves the masked part",
       [](Scene& s) {
         // This mask covers 35 to 40 in root coordinates. It is added after the button and so lies
         // above it, yet the button is expected: a node used as a mask is not a target itself.
         auto m = Box(25, 25, 5, 5);
         s.panel->addChild(m);
         s.button->setMask(m);
       },
       37, 37, "button"},
  };
  for (const Case& c : cases) {
    // Each case gets a new tree, because setup changes flags, shapes and children that would leak
    // into the next case.
    Scene s;
    c.setup(s);
    NodeRef t = s.root->pointerTarget(c.x, c.y);
    // "other" keeps a hit on the root or on a mask apart from no hit at all, so such a failure
    // names itself.
    std::string got = t == s.button ? "button" : t == s.panel ? "panel" : t ? "other" : "none";
    EXPECT_EQ(got, c.expect) << c.what;
  }
}

TEST(NodeHit, EvenOddHoleDoesNotCatch) {
  auto ring = Node::Create();
  ring->pen().fill(0xFFFFFF);
  ring->pen().circle(50, 50, 40);
  // Both circles belong to one fill, so the inner one is covered twice and becomes a hole. The
  // point 50,15 is 35 from the centre, between the radii 20 and 40.
  ring->pen().circle(50, 50, 20);
  EXPECT_TRUE(ring->hitTestPoint(50, 15));
  EXPECT_FALSE(ring->hitTestPoint(50, 50));
  EXPECT_FALSE(ring->hitTestPoint(95, 95));
}

TEST(NodeHit, LinesCatchAndBitmapsAndTextCatchTheirBox) {
  auto line = Node::Create();
  line->pen().lineStyle(4, 0xFF0000);
  line->pen().moveTo(0, 0);
  line->pen().lineTo(100, 0);
  EXPECT_TRUE(line->hitTestPoint(50, 1));
  EXPECT_FALSE(line->hitTestPoint(50, 5));
  auto bmp = BitmapNode::Create(std::make_shared<Pixels>(10, 20));
  bmp->setPosition(100, 100);
  EXPECT_TRUE(bmp->hitTestPoint(105, 115));  // transparent pixels still catch
  EXPECT_FALSE(bmp->hitTestPoint(111, 115));
  auto text = TextNode::Create("Hello", FontSpec{"verdana", 20});
  EXPECT_TRUE(text->hitTestPoint(5, 10));
  EXPECT_FALSE(text->hitTestPoint(5, 100));
}

TEST(NodeTree, AddMoveRemove) {
  auto a = Node::Create(), b = Node::Create(), c = Node::Create(), d = Node::Create();
  a->addChild(b);
  a->addChild(c);
  // The order is now d, b, c.
  a->addChildAt(d, 0);
  EXPECT_EQ(a->childIndex(d.get()), 0u);
  EXPECT_EQ(a->childIndex(c.get()), 2u);
  a->addChild(d);  // re-adding moves it to the top
  EXPECT_EQ(a->childIndex(d.get()), 2u);
  // The order goes from b, c, d back to d, b, c.
  a->setChildIndex(d, 0);
  EXPECT_EQ(a->childAt(0), d);
  b->addChild(c);  // taken from a
  EXPECT_EQ(a->numChildren(), 2u);
  EXPECT_EQ(c->parent(), b.get());
  // At this point c is under b and b is under a, so adding a to c would close a loop.
  EXPECT_THROW(c->addChild(a), std::invalid_argument);
  EXPECT_THROW(a->addChild(a), std::invalid_argument);
  // An index past the end gives null, unlike the bad parents above, which throw.
  EXPECT_EQ(a->removeChildAt(7), nullptr);
  d->removeFromParent();
  EXPECT_EQ(d->parent(), nullptr);
  EXPECT_EQ(a->childIndex(d.get()), Node::npos);
}

TEST(NodeTree, DirtyMarksTravelUpAndClear) {
  Scene s;
  s.root->clearDirty();
  EXPECT_FALSE(s.root->dirty());
  s.button->setAlpha(0.5);
  EXPECT_TRUE(s.button->dirty());
  EXPECT_TRUE(s.panel->dirty());
  EXPECT_TRUE(s.root->dirty());
  s.root->clearDirty();
  EXPECT_FALSE(s.button->dirty());
  s.button->setAlpha(0.5);  // no change
  EXPECT_FALSE(s.root->dirty());
  // A mask outside the tree still redraws the node it masks.
  auto mask = Box(0, 0, 10, 10);
  // The mask has no parent, so its mark can reach the root only through the button. Setting it
  // before the clear leaves the move as the only possible cause.
  s.button->setMask(mask);
  s.root->clearDirty();
  mask->setX(3);
  EXPECT_TRUE(s.root->dirty());
  // Removing a child changes the picture too.
  s.root->clearDirty();
  s.panel->removeChild(s.button);
  EXPECT_TRUE(s.root->dirty());
}

// A mask shapes one node at a time: given to another node it leaves the first, which is then
// drawn whole and no longer depends on the mask.
TEST(NodeTree, AMaskGivenToAnotherNodeLeavesTheFirst) {
  Scene s;
  auto other = Box(200, 200, 10, 10);
  s.root->addChild(other);
  auto mask = Box(0, 0, 10, 10);
  s.button->setMask(mask);
  other->setMask(mask);
  EXPECT_EQ(s.button->mask(), nullptr);
  EXPECT_EQ(other->mask(), mask);
  EXPECT_TRUE(s.button->hitTestPoint(45, 45));  // no longer cut to the mask's square
  other->setMask(nullptr);
  // Cleared after the mask is taken off, so that only the mask's own move could mark the tree.
  s.root->clearDirty();
  mask->setX(3);
  EXPECT_FALSE(s.root->dirty());  // the mask shapes nothing any more
}

TEST(NodeTree, BoundsAndCoordinates) {
  Scene s;
  Rect b = s.button->bounds(nullptr);
  EXPECT_DOUBLE_EQ(b.x, 30);
  EXPECT_DOUBLE_EQ(b.w, 30);
  Rect p = s.panel->bounds(s.panel.get());
  EXPECT_DOUBLE_EQ(p.w, 100);
  s.panel->setScale(2, 1);
  EXPECT_DOUBLE_EQ(s.panel->width(), 200);
  Point g = s.button->localToGlobal({1, 1});
  // The button's local x of 1 is 21 in the panel, doubled by the panel's scale and shifted by 10,
  // which gives 52.
  EXPECT_DOUBLE_EQ(g.x, 10 + 2 * 21);
  Point l = s.button->globalToLocal(g);
  // The way back inverts the matrix, so rounding is allowed for.
  EXPECT_NEAR(l.x, 1, 1e-12);
  EXPECT_NEAR(l.y, 1, 1e-12);
}

}  // namespace
}  // namespace plat
