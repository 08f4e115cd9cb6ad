// The track data block of "Game.StartRace": written as the game reads it, and refused with a
// reason when it is not track data.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "TrackData.h"
#include "TrackShapes.h"
#include "codec/RecordCodec.h"

using gameserver::Track;
using gameserver::TrackData;
using plat::Value;

namespace {

// Gives the refusal's text, or an empty string when the block is accepted. An empty string
// contains none of the expected words, so a bad block that decodes fails its case. An exception of
// another type is not caught here.
std::string DecodeError(const plat::Bytes& block) {
  try {
    TrackData::Decode(block);
  } catch (const TrackData::Error& e) {
    return e.what();
  }
  return "";
}

// An absent value leaves its key out altogether, which is how the cases without points or without
// a table are built.
Value Record(const Value& random, const Value& points) {
  Value r = Value::NewRecord();
  if (!random.isAbsent()) r.set("random", random);
  if (!points.isAbsent()) r.set("points", points);
  return r;
}

}  // namespace

TEST(TrackData, IsTheLayoutTheGameReads) {
  Track track = trackshapes::Circle(180, 2.0);
  // These three values have exact float32 forms, so they can be compared without rounding. The
  // table's first and last entries below take the two ends of the allowed range, 0 and 1000.
  track.points[0] = {12.5, 1.25, 480.0};
  track.randomTable[0] = 0, track.randomTable[999] = 1000;
  // Read with the plain record codec rather than TrackData::Decode, so a layout mistake shared by
  // Encode and Decode would still show.
  const Value record = RecordCodec::Decode(*TrackData::Encode(track), "lzma");
  ASSERT_TRUE(record.get("points").isBytes());
  plat::Bytes points(record.get("points").bytes()->vector());
  // Three float32 coordinates make 12 bytes a point, so 180 points take 2160 bytes.
  ASSERT_EQ(points.size(), 180u * 12);
  // Big-endian float32: 12.5 is 0x41480000.
  EXPECT_EQ(points[0], 0x41);
  EXPECT_EQ(points[1], 0x48);
  EXPECT_EQ(points[3], 0x00);
  // Each read moves the position on by four bytes, so from 0 the reads give x, y and z of the
  // first point in that order.
  points.setPosition(0);
  EXPECT_EQ(points.readFloat32(), 12.5);
  EXPECT_EQ(points.readFloat32(), 1.25);
  EXPECT_EQ(points.readFloat32(), 480.0);
  ASSERT_TRUE(record.get("random").isList());
  ASSERT_EQ(record.get("random").list()->size(), 1000u);
  EXPECT_EQ(record.get("random").at(0).number(), 0);
  EXPECT_EQ(record.get("random").at(999).number(), 1000);

  const Track back = TrackData::Decode(*TrackData::Encode(track));
  ASSERT_EQ(back.points.size(), track.points.size());
  EXPECT_EQ(back.randomTable, track.randomTable);
  // The circle's coordinates come from sines and cosines and lose digits in float32. The expected
  // value is therefore rounded the same way before comparing.
  for (size_t i = 0; i < back.points.size(); ++i) {
    EXPECT_EQ(back.points[i].x, static_cast<double>(static_cast<float>(track.points[i].x)));
    EXPECT_EQ(back.points[i].z, static_cast<double>(static_cast<float>(track.points[i].z)));
  }
}

TEST(TrackData, RefusesWhatIsNotTrackData) {
  // A valid table, so that cases about the points are not refused because of the table.
  const Value table = TrackData::Record(trackshapes::Circle(180, 2.0)).get("random");
  // Writes the floats as they come, without grouping them, so four values make the 16 bytes that
  // are not whole points.
  auto points = [](std::vector<float> values) {
    plat::BytesRef b = plat::Bytes::Make();
    for (float v : values) b->writeFloat32(v);
    return Value(b);
  };
  auto lzma = [](const Value& v) { return RecordCodec::Encode(v, "lzma"); };
  auto list = [](std::vector<Value> items) {
    Value l = Value::NewList();
    for (auto& i : items) l.push(i);
    return l;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    plat::BytesRef block;
    const char* expected;
  };
  plat::BytesRef good = lzma(Record(table, points({1, 2, 3})));
  plat::BytesRef cut =
      plat::Bytes::Make(std::vector<uint8_t>(good->vector().begin(), good->vector().end() - 5));
  // Refusals of the block come first, then of the points, then of the table. The 2 << 20 zero
  // bytes (2,097,152) are no multiple of 12 either, so the expected text shows that the size limit
  // acts before the points are looked at. Indices count from 0: the infinity is the sixth float, 5
  // / 3 = 1, hence point 1.
  const std::vector<Case> cases = {
      {"zlib, not lzma", RecordCodec::Encode(Record(table, points({1, 2, 3}))), "does not decode"},
      {"cut short", cut, "does not decode"},
      {"no bytes at all", plat::Bytes::Make(), "does not decode"},
      {"random bytes", plat::Bytes::FromText(std::string(64, '\x5d')), "does not decode"},
      {"inflates past the limit",
       lzma(Record(table, Value(plat::Bytes::Make(std::vector<uint8_t>(2 << 20, 0))))),
       "does not decode"},
      {"a list, not a record", lzma(list({table})), "not a record"},
      {"no points", lzma(Record(table, Value())), "no points block"},
      {"points as text", lzma(Record(table, "1 2 3")), "no points block"},
      {"half a point", lzma(Record(table, points({1, 2, 3, 4}))), "16 bytes is not whole points"},
      {"NaN", lzma(Record(table, points({1, nan, 3}))), "point 0 is not finite"},
      {"infinity", lzma(Record(table, points({1, 2, 3, 4, 5, inf}))), "point 1 is not finite"},
      {"no table", lzma(Record(Value(), points({1, 2, 3}))), "no random list"},
      {"table as bytes", lzma(Record(Value(plat::Bytes::Make()), points({1, 2, 3}))),
       "no random list"},
      {"entry as text", lzma(Record(list({1, "2"}), points({1, 2, 3}))), "entry 1"},
      {"entry with a fraction", lzma(Record(list({1.5}), points({1, 2, 3}))), "entry 0"},
      {"entry above 1000", lzma(Record(list({1001}), points({1, 2, 3}))), "entry 0"},
      {"entry below 0", lzma(Record(list({0, 0, -1}), points({1, 2, 3}))), "entry 2"},
  };
  for (const Case& c : cases) {
    const std::string why = DecodeError(*c.block);
    EXPECT_NE(why.find(c.expected), std::string::npos) << c.name << ": \"" << why << "\"";
  }
}
