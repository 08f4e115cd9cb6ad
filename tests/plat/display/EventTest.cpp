/*
 * Checks how an event travels through a tree of nodes: down from the top to the target through
 * capture listeners, then back up if the event bubbles. Most tests build a chain of three nodes
 * whose listeners write tags to a shared log, dispatch an event at one node and compare the log
 * with the expected order. The later tests change listeners or the tree from inside a listener, to
 * fix what a dispatch already under way still does.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/display/Node.h"

namespace plat {
namespace {

// a > b > c: the path of a dispatch at c.
struct Chain {
  NodeRef a = Node::Create(), b = Node::Create(), c = Node::Create();
  std::vector<std::string> log;
  Chain() {
    a->addChild(b);
    b->addChild(c);
  }
  // The listener keeps a pointer to this Chain, so a Chain must not be copied or moved once it has
  // listeners.
  void listen(const NodeRef& n, const std::string& tag, int priority = 0, bool capture = false) {
    n->addListener("ping", [this, tag](Event&) { log.push_back(tag); }, priority, capture);
  }
};

TEST(Events, CaptureThenTargetThenBubble) {
  Chain ch;
  // Bubble listeners are added before capture ones, so the expected order can only come from the
  // phases. This holds at the target too, where c-capture runs before c.
  ch.listen(ch.a, "a-bubble");
  ch.listen(ch.a, "a-capture", 0, true);
  ch.listen(ch.b, "b-bubble");
  ch.listen(ch.b, "b-capture", 0, true);
  ch.listen(ch.c, "c");
  ch.listen(ch.c, "c-capture", 0, true);
  Event e("ping", true);
  EXPECT_TRUE(ch.c->dispatchEvent(e));
  EXPECT_EQ(ch.log, (std::vector<std::string>{"a-capture", "b-capture", "c-capture", "c",
                                              "b-bubble", "a-bubble"}));
}

TEST(Events, NonBubblingEventStopsAtTarget) {
  Chain ch;
  ch.listen(ch.a, "a-bubble");
  ch.listen(ch.a, "a-capture", 0, true);
  ch.listen(ch.c, "c");
  Event e("ping", false);
  ch.c->dispatchEvent(e);
  // The capture phase still passes through a; only the way back up is left out.
  EXPECT_EQ(ch.log, (std::vector<std::string>{"a-capture", "c"}));
}

TEST(Events, PriorityFirstThenOrderOfAdding) {
  Chain ch;
  ch.listen(ch.c, "p0-first");
  ch.listen(ch.c, "p10", 10);
  ch.listen(ch.c, "p0-second");
  ch.listen(ch.c, "p-5", -5);
  ch.listen(ch.c, "p10-second", 10);
  Event e("ping");
  ch.c->dispatchEvent(e);
  // Higher numbers run first, negative ones come after the default 0, and equal ones keep the
  // order of adding.
  EXPECT_EQ(ch.log, (std::vector<std::string>{"p10", "p10-second", "p0-first", "p0-second",
                                              "p-5"}));
}

TEST(Events, CaptureAtTheTopCanStopEveryoneElse) {
  Chain ch;
  ch.a->addListener("ping", [&](Event& e) {
    ch.log.push_back("stage");
    e.stopPropagation();
  }, 0, true);
  ch.listen(ch.c, "c");
  ch.listen(ch.b, "b");
  Event e("ping", true);
  // The result is false because a listener stopped the event on its way down, before it reached
  // its target.
  EXPECT_FALSE(ch.c->dispatchEvent(e));
  EXPECT_EQ(ch.log, (std::vector<std::string>{"stage"}));
  // Dispatched at the top itself, its capture listener runs as well.
  ch.log.clear();
  ch.a->dispatchEvent(e);
  EXPECT_EQ(ch.log, (std::vector<std::string>{"stage"}));
}

TEST(Events, StopPropagationFinishesTheCurrentTarget) {
  Chain ch;
  ch.c->addListener("ping", [&](Event& e) {
    ch.log.push_back("c1");
    e.stopPropagation();
  });
  ch.listen(ch.c, "c2");
  ch.listen(ch.b, "b");
  Event e("ping", true);
  ch.c->dispatchEvent(e);
  // c2 sits on the same node and still runs; only b, further up, is cut off.
  EXPECT_EQ(ch.log, (std::vector<std::string>{"c1", "c2"}));

  ch.log.clear();
  Chain ch2;
  ch2.c->addListener("ping", [&](Event& e) {
    ch2.log.push_back("c1");
    e.stopImmediatePropagation();
  });
  ch2.listen(ch2.c, "c2");
  // The event was stopped in its last dispatch, yet c1 hears it: a stop does not carry over to the
  // next dispatch.
  ch2.c->dispatchEvent(e);
  EXPECT_EQ(ch2.log, (std::vector<std::string>{"c1"}));
}

TEST(Events, RemovedListenerNeverFiresAgainEvenMidDispatch) {
  Chain ch;
  // Captured by reference because the first listener is added before this id exists.
  ListenerId second = 0;
  ch.c->addListener("ping", [&](Event&) {
    ch.log.push_back("first");
    ch.c->removeListener(second);
  });
  second = ch.c->addListener("ping", [&](Event&) { ch.log.push_back("second"); });
  Event e("ping");
  ch.c->dispatchEvent(e);
  // The first listener now removes an id that is already gone, which must change nothing.
  ch.c->dispatchEvent(e);
  EXPECT_EQ(ch.log, (std::vector<std::string>{"first", "first"}));
}

TEST(Events, ListenerAddedMidDispatchWaitsForTheNext) {
  Chain ch;
  bool added = false;
  ch.c->addListener("ping", [&](Event&) {
    ch.log.push_back("adder");
    // Adds the late listener only once; without the flag the second dispatch would add another.
    if (!added) {
      added = true;
      ch.listen(ch.c, "late");
    }
  });
  Event e("ping");
  ch.c->dispatchEvent(e);
  EXPECT_EQ(ch.log, (std::vector<std::string>{"adder"}));
  ch.c->dispatchEvent(e);
  EXPECT_EQ(ch.log, (std::vector<std::string>{"adder", "adder", "late"}));
}

TEST(Events, SameObjectDispatchedAgainCarriesTargets) {
  Chain ch;
  Event e("ping", true);
  std::vector<EventTarget*> currents;
  EventTarget* target = nullptr;
  ch.a->addListener("ping", [&](Event& ev) {
    currents.push_back(ev.currentTarget());
    target = ev.target();
    EXPECT_EQ(ev.phase(), Event::Phase::Bubbling);
  });
  ch.c->dispatchEvent(e);
  ch.b->dispatchEvent(e);
  EXPECT_EQ(currents, (std::vector<EventTarget*>{ch.a.get(), ch.a.get()}));
  // The target follows the latest dispatch, while the current target is a both times, since that
  // is where the listener sits.
  EXPECT_EQ(target, ch.b.get());
}

TEST(Events, ListenerMayDropTheNodeItRunsOn) {
  auto parent = Node::Create();
  auto child = Node::Create();
  parent->addChild(child);
  int bubbled = 0;
  parent->addListener("ping", [&](Event&) { ++bubbled; });
  child->addListener("ping", [&](Event&) { parent->removeChildren(); });
  // A plain pointer, so that the test itself doesn't keep the child alive. The listener drops the
  // parent's reference during the dispatch, so raw must not be used after it.
  Node* raw = child.get();
  child.reset();  // the parent holds the only reference
  Event e("ping", true);
  raw->dispatchEvent(e);
  EXPECT_EQ(parent->numChildren(), 0u);
  EXPECT_EQ(bubbled, 1);  // the path was fixed when the dispatch began
}

}  // namespace
}  // namespace plat
