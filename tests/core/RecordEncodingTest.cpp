/*
 * Checks the encoding of nested values into one compact form and back, along with deep copying and
 * the record container itself. An encoded value is a prefix, a structure part that lists kinds and
 * lengths, and then the contents one after another; EncodeData compresses this and DecodeData
 * undoes it. Tests of exact bytes look at the uncompressed form, while round trips of whole values
 * go through compression. Later tests cover what is shared: storage blocks within one decoded
 * value and compression streams within one thread.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "KH.h"
#include "RecordTestValues.h"
#include "plat/Ecma.h"

using plat::Value;
using recordtest::AsText;
using recordtest::BytesValue;

namespace {

std::string Plain(const Value& v) { return AsText(KH::EncodeUncompressed(v)); }

// Lets a test feed in forms that the encoder would not write, such as a key that occurs twice.
Value DecodePlain(const std::string& form) {
  return KH::DecodeUncompressed(reinterpret_cast<const uint8_t*>(form.data()), form.size());
}

Value Record1(const char* key, Value v) {
  Value r = Value::NewRecord();
  r.set(key, std::move(v));
  return r;
}

}  // namespace

TEST(RecordEncoding, WorkedExamplesAreByteExact) {
  Value list = Value::NewList();
  list.push("hi");
  list.push(true);
  list.push(nullptr);
  list.push(2.5);
  // Reading the first form: after 2V1 comes the count of digits in the structure's length, 1, then
  // that length, 7, then {11111}. In it 11 is a key of length 1 and 111 a whole number whose text
  // has length 1; the contents a and 1 follow. In the list below it, 2 marks text, 4 a boolean, 0
  // a fraction and ! a null with no contents. Lengths count bytes, so the accented letter takes 2.
  struct Case {
    Value value;
    std::string form;
  } cases[] = {
      {Record1("a", 1), "2V117{11111}a1"},
      {list, "2V1212[212411!013]hi12.5"},
      {Record1("logdata", "App Launch"), "2V118{172210}logdataApp Launch"},
      {Value("\xC3\xA9"), "2V113212\xC3\xA9"},
      {BytesValue({}), "2V113310"},
      {Value::NewList(), "2V112[]"},
      {Value::NewRecord(), "2V112{}"},
      {Value(""), "2V113210"},
      {Value(false), "2V1134110"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Plain(c.value), c.form);
    Value back = KH::DecodeData(KH::EncodeData(c.value));
    EXPECT_TRUE(back.deepEquals(c.value)) << c.form;
  }
}

TEST(RecordEncoding, NumbersCarryTheirTagAndShortestText) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    char tag;
    const char* text;
  } cases[] = {
      {2.5, '0', "2.5"},
      {3, '1', "3"},
      {-0.0, '1', "0"},
      {0.1, '0', "0.1"},
      {1e21, '1', "1e+21"},
      {1.5e-7, '0', "1.5e-7"},
      {5e-324, '0', "5e-324"},
      {inf, '1', "Infinity"},
      {-inf, '1', "-Infinity"},
      // x + 0.5 rounds to the even neighbour, so half-up rounding moves it: tagged as a fraction.
      {4503599627370497.0, '0', "4503599627370497"},
      {-2.5, '0', "-2.5"},
      {-3, '1', "-3"},
      {123456789, '1', "123456789"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    // A length is written as its digit count and its digits, so 16 characters give 216 after the
    // tag. With texts this short the structure has 3 or 4 characters, so its own length is one
    // digit.
    std::string structure = std::string(1, c.tag) +
                            std::to_string(std::to_string(text.size()).size()) +
                            std::to_string(text.size());
    std::string expected = "2V11" + std::to_string(structure.size()) + structure + text;
    EXPECT_EQ(Plain(Value(c.value)), expected) << c.text;
    Value back = DecodePlain(expected);
    ASSERT_TRUE(back.isNumber()) << c.text;
    EXPECT_EQ(back.number(), c.value == 0 ? 0.0 : c.value) << c.text;
    EXPECT_FALSE(std::signbit(back.number()) && c.value == 0) << "negative zero reads as 0";
  }
}

TEST(RecordEncoding, NoValueKindsEncodeAsNull) {
  Value record = Value::NewRecord();
  record.set("n", nullptr);
  record.set("nan", std::nan(""));
  record.set("missing", Value());
  // NaN and a missing value become the same ! as null and read back as null, so a round trip does
  // not bring these kinds back; the keys are kept.
  EXPECT_EQ(Plain(record), "2V1211{11!13!17!}nnanmissing");
  Value back = KH::DecodeData(KH::EncodeData(record));
  for (const char* key : {"n", "nan", "missing"}) EXPECT_TRUE(back.get(key).isNull()) << key;
}

TEST(RecordEncoding, LongStructureWritesTwoDigitLength) {
  Value list = Value::NewList();
  for (int i = 0; i < 4; ++i) list.push(i);  // "[" + 4 × "111" + "]" = 14 bytes
  EXPECT_EQ(Plain(list).substr(0, 6), "2V1214");
}

TEST(RecordEncoding, ByteBlocksComeBackAsNewBlocksFromTheirStart) {
  plat::BytesRef source = plat::Bytes::Make({9, 8, 7});
  // The position is moved to show that encoding takes the whole block and not just the bytes from
  // the position on.
  source->setPosition(2);
  Value record = Value::NewRecord();
  record.set("empty", BytesValue({}));
  record.set("b", Value(source));
  record.set("after", "x");
  Value back = KH::DecodeData(KH::EncodeData(record));
  EXPECT_TRUE(back.get("empty").isBytes());
  EXPECT_EQ(back.get("empty").bytes()->size(), 0u);
  EXPECT_EQ(back.get("after").text(), "x");
  const plat::BytesRef b = back.get("b").bytes();
  EXPECT_NE(b, source);
  EXPECT_EQ(b->vector(), source->vector());
  EXPECT_EQ(b->position(), 0u);
}

TEST(RecordEncoding, DecodingLeavesTheInputUnchanged) {
  for (const char* comp : {"zlib", "lzma"}) {
    plat::BytesRef enc = KH::EncodeData(recordtest::SmallFixture(), comp);
    // A position of 3 must neither shift where decoding starts nor be changed by it.
    enc->setPosition(3);
    std::vector<uint8_t> before = enc->vector();
    Value back = KH::DecodeData(enc, comp);
    EXPECT_TRUE(back.deepEquals(recordtest::SmallFixture())) << comp;
    EXPECT_EQ(enc->vector(), before);
    EXPECT_EQ(enc->position(), 3u);
  }
}

TEST(RecordEncoding, LaterDuplicateKeyWins) {
  // The structure holds two keys of length 1, each with a text of length 1, and the contents are
  // a, X, a, Y; the second replaces the first instead of adding an entry.
  Value back = DecodePlain("2V1212{1121111211}aXaY");
  ASSERT_TRUE(back.isRecord());
  EXPECT_EQ(back.record()->size(), 1u);
  EXPECT_EQ(back.get("a").text(), "Y");
}

TEST(RecordEncoding, RandomNestedValuesRoundTrip) {
  // The fixed seed makes the index in a failure message enough to find the value again.
  recordtest::RandomValues random(20240611);
  for (int i = 0; i < 300; ++i) {
    Value v = random.make(0);
    for (const char* comp : {"zlib", "lzma"}) {
      if (i % 10 != 0 && std::string(comp) == "lzma") continue;  // lzma is slow to start
      Value back = KH::DecodeData(KH::EncodeData(v, comp), comp);
      ASSERT_TRUE(back.deepEquals(v)) << "value " << i << " with " << comp;
    }
  }
}

TEST(RecordEncoding, NestedRecordsOfListsOfBlocksRoundTrip) {
  Value top = Value::NewRecord();
  Value list = Value::NewList();
  for (int i = 0; i < 3; ++i) {
    Value item = Value::NewRecord();
    item.set("matbytes", BytesValue(std::vector<uint8_t>(88, static_cast<uint8_t>(i))));
    item.set("S", i * 66);
    list.push(item);
  }
  top.set("TrackData", list);
  // A third has no finite decimal form, so equality below needs enough digits written to bring
  // back the same double.
  top.set("BusSpeed", 1.0 / 3);
  Value back = KH::DecodeData(KH::EncodeData(top));
  EXPECT_TRUE(back.deepEquals(top));
  EXPECT_EQ(back.get("BusSpeed").number(), 1.0 / 3);
}

TEST(RecordEncoding, UnknownCompressionIsRefused) {
  EXPECT_THROW(KH::EncodeData(Value(1), "gzip"), std::invalid_argument);
  // The two directions report the same mistake with different exception types, so a caller has to
  // catch the one that fits.
  EXPECT_THROW(KH::DecodeData(*KH::EncodeData(Value(1)), "gzip"), KH::DecodeError);
}

TEST(CopyObject, CopiesDeeplyAndKeepsScalars) {
  Value original = recordtest::SmallFixture();
  Value copy = KH::CopyObject(original);
  EXPECT_TRUE(copy.deepEquals(original));
  EXPECT_FALSE(copy.sameAs(original));
  EXPECT_FALSE(copy.get("L").sameAs(original.get("L")));
  const Value inner = copy.get("L").at(0);
  EXPECT_NE(inner.get("blk").bytes(), original.get("L").at(0).get("blk").bytes());
  inner.get("blk").bytes()->vector()[0] = 42;
  EXPECT_EQ(original.get("L").at(0).get("blk").bytes()->vector()[0], 0);
  // An absent value stays absent when copied, while encoding would turn it into null.
  EXPECT_TRUE(KH::CopyObject(Value()).isAbsent());
  EXPECT_EQ(KH::CopyObject(Value("t")).text(), "t");
}

TEST(CopyObject, RefusesAValueThatContainsItself) {
  Value list = Value::NewList();
  // Following the list into itself would not end, so copying and encoding both have to notice the
  // cycle and refuse.
  list.push(list);
  EXPECT_THROW(KH::CopyObject(list), std::invalid_argument);
  EXPECT_THROW(KH::EncodeData(list), std::invalid_argument);
  list.list()->items.clear();  // break the cycle so the test does not leak
}

TEST(IsDecimal, FollowsHalfUpRounding) {
  const double inf = std::numeric_limits<double>::infinity();
  // A value is decimal if it differs from itself plus 0.5 rounded down: for 5e-324 that is 0, so
  // it counts, while 1e300 is unchanged by the addition and does not.
  struct Case {
    double value;
    bool decimal;
  } cases[] = {{0, false},     {-0.0, false}, {3, false},
               {2.5, true},    {-2.5, true},  {0.1, true},
               {inf, false},   {-inf, false}, {4503599627370497.0, true},
               {1e300, false}, {5e-324, true}};
  for (const auto& c : cases) EXPECT_EQ(KH::IsDecimal(c.value), c.decimal) << c.value;
}

// Records switch from a linear search to a hash index as they grow; lookups, replacement in place
// and removal must agree on both sides of that switch.
TEST(RecordEncoding, RecordsOfEverySizeKeepOrderAndLookups) {
  for (int size : {1, 3, 4, 11, 12, 13, 40}) {
    auto record = std::make_shared<plat::Record>();
    for (int i = 0; i < size; ++i) record->set("k" + std::to_string(i), i);
    record->set("k0", "first");  // replacing keeps the place
    ASSERT_EQ(record->size(), static_cast<size_t>(size));
    EXPECT_EQ(record->entries().front().first, "k0");
    EXPECT_EQ(record->get("k0").text(), "first");
    // k0 is the first entry, so its removal shifts the others; the lookups below show that they
    // are still found. With size 1 the record is now empty.
    EXPECT_TRUE(record->remove("k0"));
    EXPECT_FALSE(record->remove("k0"));
    EXPECT_FALSE(record->has("k0"));
    for (int i = 1; i < size; ++i) {
      EXPECT_EQ(record->get("k" + std::to_string(i)).number(), i) << size << " " << i;
    }
    record->set("new", true);
    EXPECT_EQ(record->entries().back().first, "new");
    EXPECT_TRUE(record->get("new").boolean());
    Value v(record);
    Value back = KH::DecodeData(KH::EncodeData(v));
    ASSERT_EQ(back.record()->size(), record->size());
    for (size_t i = 0; i < record->size(); ++i) {
      EXPECT_EQ(back.record()->entries()[i].first, record->entries()[i].first);
    }
  }
}

// Whatever the decoder's shortcut for short whole numbers, every number text reads as the
// language's own conversion reads it: signs, leading zeros, the edge of exact doubles, and texts
// the writer never produces.
TEST(RecordEncoding, NumberTextsReadAsTheLanguageConverts) {
  const char* texts[] = {"0",     "-0",  "7",    "007",  "-42",  "660",  "868000",
                         "999999999999999",   "-999999999999999",  "9007199254740993",
                         "12345678901234567890", "1e3",  "0x1F", " 5",  "5 ",   "-",    "+5",
                         "",      "5.",  "-.5",  "--5",  "1-2",  "Infinity", "00000000000000000001"};
  // Both number tags are tried with each text, since the tag does not change how the text is read.
  for (const char* tag : {"0", "1"}) {
    for (std::string text : texts) {
      std::string structure = tag + std::to_string(std::to_string(text.size()).size()) +
                              std::to_string(text.size());
      Value back = DecodePlain("2V11" + std::to_string(structure.size()) + structure + text);
      ASSERT_TRUE(back.isNumber()) << "'" << text << "'";
      const double expected = plat::Ecma::StringToNumber(text);
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(back.number())) << "'" << text << "'";
      } else {
        EXPECT_EQ(back.number(), expected) << "'" << text << "'";
        // Unlike the writer, which puts out 0 for negative zero, a text of -0 must read back with
        // its sign.
        EXPECT_EQ(std::signbit(back.number()), std::signbit(expected)) << "'" << text << "'";
      }
    }
  }
}

// A decoded value's records, lists and byte blocks share storage blocks that go with the last
// object in them: parts kept after the rest was dropped, dropped on other threads, or grown by
// the caller stay whole (the sanitizer builds see any block freed too early or never).
TEST(RecordEncoding, DecodedPartsOutliveTheWholeOnAnyThread) {
  constexpr int kItems = 3000;  // enough objects for many storage blocks
  Value top = Value::NewRecord();
  Value list = Value::NewList();
  for (int i = 0; i < kItems; ++i) {
    Value item = Value::NewRecord();
    item.set("blk", BytesValue(std::vector<uint8_t>(40, static_cast<uint8_t>(i))));
    item.set("n", i);
    list.push(item);
  }
  top.set("items", list);
  top.set("tail", "end");
  Value decoded = KH::DecodeData(KH::EncodeData(top));
  const Value first = decoded.get("items").at(0);
  const plat::BytesRef middle = decoded.get("items").at(kItems / 2).get("blk").bytes();
  // Every seventh item goes to one of two threads, which drop theirs at the same time.
  std::vector<std::pair<int, Value>> kept[2];
  for (int i = 1; i < kItems; i += 7) {
    kept[i % 2].emplace_back(i, decoded.get("items").at(static_cast<size_t>(i)));
  }
  const Value last = decoded.get("items").at(kItems - 1);
  // From here on the storage is held only by the parts taken out above.
  decoded = Value();

  std::vector<std::thread> threads;
  for (auto& part : kept) {
    // Moving the items in makes the thread their only holder, so clearing frees them there and not
    // in the main thread.
    threads.emplace_back([items = std::move(part)]() mutable {
      for (const auto& [i, item] : items) EXPECT_EQ(item.get("n").number(), i);
      items.clear();
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(first.get("n").number(), 0);
  // The fill byte is the index cut to 8 bits: 1500 gives 220.
  EXPECT_EQ(middle->vector(), std::vector<uint8_t>(40, static_cast<uint8_t>(kItems / 2)));
  for (int i = 0; i < 20; ++i) last.set("more" + std::to_string(i), i);  // outgrows its place
  EXPECT_EQ(last.record()->size(), 22u);
  EXPECT_EQ(last.get("n").number(), kItems - 1);
  EXPECT_EQ(last.get("more19").number(), 19);
  // Writing starts at the position, so moving it to the end appends the 17 characters to the 40
  // bytes.
  middle->setPosition(middle->size());
  middle->writeText("grows on the heap");
  EXPECT_EQ(middle->size(), 40u + 17u);
}

// Compression streams are kept between calls on a thread: whatever a thread encoded before, the
// bytes of an encoding are those of a thread that encodes nothing else.
TEST(RecordEncoding, EncodingsDoNotDependOnWhatWasEncodedBefore) {
  std::mt19937 rng(2718);
  std::vector<Value> values;
  // Sizes on both sides of every window size the compressor picks, up to the largest.
  for (size_t size : {0, 40, 240, 260, 600, 800, 1700, 1800, 3700, 3900, 7000, 9000, 30000, 70000}) {
    std::string text(size, ' ');
    for (char& c : text) c = static_cast<char>('a' + rng() % 6);
    values.push_back(Record1("t", text));
  }
  std::vector<std::vector<uint8_t>> alone;
  for (const Value& v : values) {
    // A new thread has no kept stream yet, so its bytes serve as the reference. Joining at once
    // keeps the appends to the vector one at a time and in order.
    std::thread([&] { alone.push_back(KH::EncodeData(v)->vector()); }).join();
  }
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < values.size(); ++i) {
      // Going up and then down puts a value after smaller ones in one round and after larger ones
      // in the other, so state left from either would show.
      const size_t at = round == 0 ? i : values.size() - 1 - i;
      EXPECT_EQ(KH::EncodeData(values[at])->vector(), alone[at]) << "value " << at;
      EXPECT_TRUE(KH::DecodeData(KH::EncodeData(values[at])).deepEquals(values[at]));
    }
  }
}
