/*
 * Checks the KH helpers that search, index, filter, change and lay out lists. Item and List build
 * the records and lists, and Numbers turns a result list into doubles for comparison. Matching
 * rests on the loose equality tested first, where the number 5 and the text "5" are equal, so the
 * samples mix both forms on purpose.
 */
#include <gtest/gtest.h>

#include "KH.h"

using plat::Value;

namespace {

Value Item(std::initializer_list<std::pair<const char*, Value>> kv) {
  Value v = Value::NewRecord();
  for (const auto& [k, x] : kv) v.set(k, x);
  return v;
}

Value List(std::initializer_list<Value> items) {
  Value l = Value::NewList();
  for (const Value& v : items) l.push(v);
  return l;
}

std::vector<double> Numbers(const Value& list) {
  std::vector<double> out;
  for (const Value& v : list.list()->items) out.push_back(v.number());
  return out;
}

}  // namespace

// A number and a text compare as numbers, but two texts compare as text, so 5 equals "5.0" while
// "5" does not. Null equals an absent value but not 0. Both orders are tried because the relation
// must be symmetric.
TEST(KHList, LooseEquality) {
  struct Case {
    Value a, b;
    bool eq;
  } cases[] = {{5, "5", true},   {5, "5.0", true},  {"5", "5.0", false}, {true, 1, true},
               {0, "", true},    {nullptr, Value(), true}, {0, nullptr, false}, {"a", "A", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(KH::LooseEquals(c.a, c.b), c.eq);
    EXPECT_EQ(KH::LooseEquals(c.b, c.a), c.eq);
  }
}

TEST(KHList, SearchesCompareLoosely) {
  Value list = List({Item({{"id", 3}, {"name", "three"}}), Item({{"id", 5}, {"name", "five"}}),
                     Item({{"id", "5"}, {"name", "again"}})});
  // Items 1 and 2 both match; the search returns the first.
  EXPECT_EQ(KH::SearchArrayForId(list, "id", "5"), 1);
  EXPECT_EQ(KH::SearchArrayForId(list, "id", 5), 1);
  EXPECT_EQ(KH::SearchArrayForId(list, "id", 7), -1);
  EXPECT_EQ(KH::SearchArrayForItem(list, "id", 3).get("name").text(), "three");
  EXPECT_TRUE(KH::SearchArrayForItem(list, "id", 9).isNull());
  // An empty attribute name compares the items themselves instead of a field in them.
  EXPECT_TRUE(KH::ArrayHasItem(List({"a", "b"}), "", "b"));
  EXPECT_EQ(KH::GetArrayTagList(list, "name").at(2).text(), "again");
  // The number 5 and the text "5" become the same key, so items 1 and 2 compete for it.
  Value index = KH::CreateIndex(list, "id");
  EXPECT_EQ(index.get("5").number(), 2) << "a later item wins";
  Value byName = KH::ArrayToObject(list, "name");
  EXPECT_EQ(byName.get("five").get("id").number(), 5);
  EXPECT_FALSE(byName.get("five").sameAs(list.at(1))) << "items are deep copies";
  Value values = KH::ObjectToArray(Item({{"x", 1}, {"y", 2}}));
  EXPECT_EQ(values.list()->size(), 2u);
}

TEST(KHList, FilterMatchesEveryTagWord) {
  Value list = List({Item({{"n", "Big Red"}, {"k", "Car"}}), Item({{"n", "Red"}, {"k", "Bike"}}),
                     Item({{"n", "Blue"}, {"k", "car"}})});
  Value attrs = List({"n", "k"});
  // Each word must occur in at least one of the attributes, whatever its case. Item 0 has "red" in
  // one and "car" in the other; items 1 and 2 lack one word each. The last argument asks for
  // positions instead of items.
  EXPECT_EQ(Numbers(KH::FilterArray(list, attrs, "red car", true)), std::vector<double>{0});
  EXPECT_EQ(Numbers(KH::FilterArray(list, attrs, "CAR", true)), (std::vector<double>{0, 2}));
  Value same = KH::FilterArray(list, attrs, "", false);
  EXPECT_TRUE(same.sameAs(list)) << "empty tags give the list itself";
  EXPECT_EQ(Numbers(KH::FilterArray(list, attrs, "", true)), (std::vector<double>{0, 1, 2}));
  Value words = List({"alpha beta", "beta", "gamma"});
  // Without attributes the words are looked for in the items' own text.
  EXPECT_EQ(KH::FilterArray(words, Value(), "beta", false).list()->size(), 2u);
}

TEST(KHList, ConditionsSelectDeleteAndModify) {
  auto make = [] {
    return List({Item({{"kind", 1}, {"open", true}}), Item({{"kind", 2}, {"open", false}}),
                 Item({{"kind", "2"}, {"open", true}}), Item({{"kind", 3}, {"open", true}})});
  };
  // Each condition pairs an attribute with its accepted values. All conditions must hold, and
  // within one any value will do: items 0 and 2 pass, the latter because "2" equals 2.
  Value conditions = List({List({"kind", List({1, 2})}), List({"open", List({true})})});
  Value list = make();
  EXPECT_EQ(Numbers(KH::ArrayGetWhere(list, conditions, true)), (std::vector<double>{0, 2}));
  KH::ArrayDeleteWhere(list, conditions);
  ASSERT_EQ(list.list()->size(), 2u);
  // The list itself is changed. The item of kind 2 that survives is the closed one, which met only
  // the first condition.
  EXPECT_EQ(list.at(0).get("kind").number(), 2);
  EXPECT_EQ(list.at(1).get("kind").number(), 3);
  Value all = make();
  // With no conditions nothing can fail, so every item is deleted.
  KH::ArrayDeleteWhere(all, Value::NewList());
  EXPECT_EQ(all.list()->size(), 0u);
  Value mod = make();
  KH::ArrayModifyWhere(mod, "kind", 2, "open", "yes");
  EXPECT_EQ(mod.at(1).get("open").text(), "yes");
  EXPECT_EQ(mod.at(2).get("open").text(), "yes");
  EXPECT_TRUE(mod.at(0).get("open").boolean());
  Value plain = List({1, "1", 2});
  // Empty names make the items themselves both the thing compared and the thing replaced.
  KH::ArrayModifyWhere(plain, "", 1, "", "one");
  EXPECT_EQ(plain.at(0).text(), "one");
  EXPECT_EQ(plain.at(1).text(), "one");
  EXPECT_EQ(plain.at(2).number(), 2);
}

// The widths in a row are stretched to fill 100: 30 and 40 leave 30 spare, 15 for each, giving 45
// and 55. Rounding goes to the last one, as in 33, 33, 34. Four times 30 makes two rows of two,
// although three would fit, and a lone 150 is cut to 100.
TEST(KHList, DistributeToWidthFillsRowsFromTheEnd) {
  struct Case {
    std::vector<double> widths;
    double W;
    std::vector<std::array<double, 3>> want;  // X, W, L
  } cases[] = {
      {{50, 30, 40}, 100, {{0, 100, 0}, {0, 45, 1}, {45, 55, 1}}},
      {{30, 30, 30, 30}, 100, {{0, 50, 0}, {50, 50, 0}, {0, 50, 1}, {50, 50, 1}}},
      {{150}, 100, {{0, 100, 0}}},
      {{10, 10, 10}, 100, {{0, 33, 0}, {33, 33, 0}, {66, 34, 0}}},
  };
  for (const Case& c : cases) {
    Value widths = Value::NewList();
    for (double w : c.widths) widths.push(w);
    Value out = KH::DistributeToWidth(widths, c.W);
    // Stops here on a wrong count, since the loop below reads one result for each expected entry.
    ASSERT_EQ(out.list()->size(), c.want.size());
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(out.at(i).get("X").number(), c.want[i][0]) << i;
      EXPECT_EQ(out.at(i).get("W").number(), c.want[i][1]) << i;
      EXPECT_EQ(out.at(i).get("L").number(), c.want[i][2]) << i;
    }
  }
}
