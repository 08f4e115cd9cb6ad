// The kit's shared rules: whole pixels, theme keys and callback slots.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "cmp/Callback.h"
#include "cmp/Kit.h"
#include "KitFixture.h"

using plat::Value;

namespace {

struct CutCase {
  double v;
  int32_t cut, round, ceil;
};

TEST(KitRules, SizesAreCutToWholePixelsAfterSnappingResidues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const CutCase cases[] = {
      {0, 0, 0, 0},
      {14.2857, 14, 14, 15},               // ITS / 2.8 for ITS 40
      {-3.7, -3, -4, -3},                  // toward zero; rounding halves up, ceil upward
      {2.5, 2, 3, 3},
      {-2.5, -2, -2, -2},
      {39.99999999999407, 40, 40, 40},     // a quarter turn of (20, 20) with the degree constant
      {28.000000000000004, 28, 28, 28},    // 100 pixels scaled by 28 / 100
      {-1e-12, 0, 0, 0},
      {39.9999, 39, 40, 40},               // a real fraction is kept
      {40.0001, 40, 40, 41},
      {nan, 0, 0, 0},
      {4294967296.0 + 5, 5, 5, 5},         // whole numbers wrap as 32-bit values
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(kit::Cut(c.v), c.cut);
    EXPECT_EQ(kit::Round(c.v), c.round);
    EXPECT_EQ(kit::Ceil(c.v), c.ceil);
  }
}

TEST(KitRules, ThemeKeysJoinPrefixRoleAndStrengthAndAnEmptyPrefixIsSup) {
  struct Case {
    const char *prefix, *role, *strength, *key;
  } cases[] = {
      {"Dat", "Sup", "", "DatSup"},         {"Men", "Sep", "Medium", "MenSepMedium"},
      {"MenInt", "Sup", "Hig", "MenIntSupHig"}, {"Scr", "Bar", "", "ScrBar"},
      {"Inp", "Fra", "", "InpFra"},         {"", "Sup", "", "Sup"},
      {"", "Sep", "Weak", "Sup"},           {"", "Dis", "Medium", "Sup"},
  };
  for (const Case& c : cases) EXPECT_EQ(kit::ThemeKey(c.prefix, c.role, c.strength), c.key);
}

TEST(Callbacks, MetaIsPassedLastOnlyWhenGiven) {
  std::vector<std::string> calls;
  Callback<> tap;
  EXPECT_FALSE(tap.IsSet());
  tap.Call();  // nothing set: nothing happens
  tap.Set([&] { calls.push_back("plain"); });
  tap.Call();
  tap.Set([&](const Value& m) { calls.push_back("meta " + m.textOr(m.isAbsent() ? "absent" : "?")); },
          "row 3");
  tap.Call();
  tap.Set([&](const Value& m) { calls.push_back("meta " + m.textOr(m.isAbsent() ? "absent" : "?")); },
          nullptr);
  tap.Call();
  EXPECT_EQ(calls, (std::vector<std::string>{"plain", "meta row 3", "meta absent"}));

  std::vector<std::string> texts;
  Callback<const std::string&> change;
  change.Set([&](const std::string& t, const Value& m) { texts.push_back(t + "/" + m.text()); },
             "field");
  change.Call("abc");
  change.Set([&](const std::string& t) { texts.push_back(t); });
  change.Call("def");
  EXPECT_EQ(texts, (std::vector<std::string>{"abc/field", "def"}));
  EXPECT_TRUE(change.Meta().isAbsent()) << "a plain callback drops the old meta value";
  change.Clear();
  EXPECT_FALSE(change.IsSet());
}

// A widget's callback often closes a menu, which replaces the slot or destroys the widget that
// holds it; the running function must survive that.
TEST(Callbacks, ACallbackMayReplaceItsSlotOrDestroyItsOwnerWhileRunning) {
  auto slot = std::make_unique<Callback<int>>();
  auto state = std::make_shared<std::vector<int>>();
  int seen = 0;
  slot->Set([&slot, state, &seen](int v) {
    slot->Set([](int) {});          // the running function's own captures go with the old one
    state->push_back(v);            // still reachable: the slot called a copy
    seen = static_cast<int>(state->size());
    slot.reset();                   // the owner goes
  });
  std::weak_ptr<std::vector<int>> watch = state;
  state.reset();
  slot->Call(7);
  EXPECT_EQ(seen, 1);
  EXPECT_FALSE(slot);
  EXPECT_TRUE(watch.expired()) << "the copy is released after the call";
}

}  // namespace
