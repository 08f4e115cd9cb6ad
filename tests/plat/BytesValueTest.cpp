#include <gtest/gtest.h>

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
