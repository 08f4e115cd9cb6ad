#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "plat/Bytes.h"
#include "plat/Value.h"

using plat::Bytes;
using plat::Value;

TEST(Bytes, BigEndianByDefaultLittleOnRequest) {
  Bytes b;
  b.writeInt16(0x1234);
  b.writeInt32(-2);
  b.writeFloat32(1.5);
  EXPECT_EQ(b.size(), 10u);
  EXPECT_EQ(b[0], 0x12);
  EXPECT_EQ(b[1], 0x34);
  EXPECT_EQ(b[2], 0xFF);
  EXPECT_EQ(b[6], 0x3F);  // 1.5f is 0x3FC00000
  b.setPosition(0);
  EXPECT_EQ(b.readInt16(), 0x1234);
  EXPECT_EQ(b.readInt32(), -2);
  EXPECT_EQ(b.readFloat32(), 1.5);

  Bytes l;
  l.setLittleEndian(true);
  l.writeInt16(0x1234);
  l.writeFloat64(-0.25);
  EXPECT_EQ(l[0], 0x34);
  EXPECT_EQ(l[1], 0x12);
  l.setPosition(0);
  EXPECT_EQ(l.readUInt16(), 0x1234u);
  EXPECT_EQ(l.readFloat64(), -0.25);
}

TEST(Bytes, ReadPastTheEndThrowsAndKeepsPosition) {
  Bytes b;
  b.writeInt8(-1);
  b.writeInt8(7);
  b.setPosition(1);
  EXPECT_THROW(b.readInt16(), plat::BytesError);
  EXPECT_EQ(b.position(), 1u);
  EXPECT_EQ(b.readInt8(), 7);
  EXPECT_THROW(b.readInt8(), plat::BytesError);
  b.setPosition(100);  // past the end: reads fail, a write grows the block
  EXPECT_THROW(b.readText(0), plat::BytesError);
  b.writeInt8(1);
  EXPECT_EQ(b.size(), 101u);
  EXPECT_EQ(b[50], 0);
  b.setPosition(0);
  EXPECT_EQ(b.readInt8(), -1);
  EXPECT_THROW(b.readBytes(SIZE_MAX), plat::BytesError);
}

TEST(Value, SharesContainersAndKeepsInsertionOrder) {
  Value rec = Value::NewRecord();
  Value alias = rec;
  alias.set("b", 2);
  alias.set("a", "x");
  alias.set("b", true);  // rewriting keeps the entry's place
  ASSERT_EQ(rec.record()->size(), 2u);
  EXPECT_EQ(rec.record()->entries()[0].first, "b");
  EXPECT_TRUE(rec.get("b").boolean());
  EXPECT_TRUE(rec.get("missing").isAbsent());
  EXPECT_FALSE(rec.get("missing").isNull());
  EXPECT_TRUE(rec.record()->remove("b"));
  EXPECT_EQ(rec.get("a").text(), "x");
  EXPECT_TRUE(rec.get("b").isAbsent());
  EXPECT_THROW(rec.get("a").number(), plat::ValueError);
}

TEST(Value, DeepEqualsComparesContentSameAsComparesIdentity) {
  Value a = Value::NewList();
  a.push(Value(plat::Bytes::FromText("ab")));
  a.push(nullptr);
  Value b = Value::NewList();
  b.push(Value(plat::Bytes::FromText("ab")));
  b.push(nullptr);
  EXPECT_TRUE(a.deepEquals(b));
  EXPECT_FALSE(a.sameAs(b));
  EXPECT_TRUE(a.sameAs(a));
  b.push(0.0);
  EXPECT_FALSE(a.deepEquals(b));
  EXPECT_FALSE(Value(nullptr).deepEquals(Value()));
}

// A record keeps its first entries inside itself, moves them to the heap as it grows and indexes
// them when larger still. Random runs of writes, rewrites and removals, over key sets small and
// large enough for every one of those forms (short keys and keys too long to sit inside a string),
// must agree with a plain ordered list at every step, and let go of every value they drop.
TEST(Value, RecordAgreesWithAnOrderedListThroughEveryForm) {
  std::mt19937 rng(77);
  auto keyOf = [](unsigned n) {
    return (n % 2 ? "a key too long for a short string " : "k") + std::to_string(n);
  };
  for (unsigned keys : {2u, 3u, 4u, 5u, 8u, 12u, 13u, 40u}) {
    plat::Record record;
    std::vector<std::pair<std::string, int>> model;
    std::vector<std::weak_ptr<plat::List>> dropped;
    for (int step = 0; step < 600; ++step) {
      const std::string key = keyOf(static_cast<unsigned>(rng()) % keys);
      auto it =
          std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == key; });
      if (it != model.end()) dropped.push_back(record.get(key).list());
      if (rng() % 3 == 0) {
        EXPECT_EQ(record.remove(key), it != model.end());
        if (it != model.end()) model.erase(it);
      } else {
        Value v = Value::NewList();
        v.push(step);
        record.set(key, v);
        if (it != model.end()) {
          it->second = step;
        } else {
          model.emplace_back(key, step);
        }
      }
      ASSERT_EQ(record.size(), model.size()) << keys << " keys, step " << step;
      for (size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(record.entries()[i].first, model[i].first) << keys << " keys, step " << step;
        EXPECT_EQ(record.entries()[i].second.at(0).number(), model[i].second);
        EXPECT_EQ(record.get(model[i].first).at(0).number(), model[i].second);
      }
      for (unsigned n = 0; n < keys; ++n) {
        const bool present = std::any_of(model.begin(), model.end(),
                                         [&](const auto& e) { return e.first == keyOf(n); });
        EXPECT_EQ(record.has(keyOf(n)), present) << keys << " keys, step " << step;
      }
    }
    for (const auto& gone : dropped) EXPECT_TRUE(gone.expired()) << keys << " keys";
  }
}
