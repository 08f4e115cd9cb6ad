// Track data as it arrives from the server: what decodes, and every way in which it can be bad.
// A bad track is refused with TrackDataError, which says what is wrong, and nothing of it is
// built.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "TrackFixture.h"
#include "WorldFixture.h"
#include "game/TrackData.h"
#include "game/TrackDataError.h"

namespace {

using namespace trackfixture;

// Sends a good track through encoding and decoding. The table must come back value for value,
// while the points are scaled to world units.
TEST(TrackDataDecode, ReadsTheTableAndThePointsInWorldUnits) {
  const Points points = Ellipse(1000);
  const Table table = RandomTable(7);
  const TrackData data = TrackData::Decode(*TrackBytes(points, table));
  EXPECT_EQ(data.random, table);
  // Stops the test on a wrong count, since the loop below indexes up to 999.
  ASSERT_EQ(data.NumPoints(), 1000);
  for (int i : {0, 1, 517, 999}) {
    const Vector3D& p = points[size_t(i)];
    // Each coordinate as the 32-bit float it was sent as, times 1500.
    EXPECT_EQ(data.points[size_t(i)],
              Vector3D(AsFloat(p.x) * 1500, AsFloat(p.y) * 1500, AsFloat(p.z) * 1500))
        << i;
  }
}

// Both ends of the range are included. The bad cases 72 and 2004 are the nearest multiples of 4
// outside it.
TEST(TrackDataDecode, TakesTheSmallestAndTheLargestTrack) {
  for (int n : {76, 2000}) EXPECT_EQ(TrackData::Decode(*TrackBytes(Ellipse(n))).NumPoints(), n);
}

// A bad track and a piece of the reason it must be refused with. `make` is a function, so the
// bytes are built when the case runs and not when the table is set up.
struct BadTrack {
  const char* name;
  std::function<plat::BytesRef()> make;
  const char* says;
};

// The valid record the helpers below start from, built anew on each call so that no case sees
// another's change.
plat::Value Good() { return Record(Ellipse(1000), RandomTable()); }

plat::BytesRef Without(const char* key) {
  plat::Value r = Good();
  r.record()->remove(key);
  return Encode(r);
}
// Replaces the value under a key the good record already has, leaving the other key valid.
plat::BytesRef With(const char* key, plat::Value v) {
  plat::Value r = Good();
  r.set(key, std::move(v));
  return Encode(r);
}
// The default fill of 10 is a valid random value, so only the number of entries is wrong.
plat::BytesRef WithTable(size_t size, double fill = 10) { return With("random", TableList(Table(size, fill))); }
// Spoils entry k, which must be below 1000, and keeps the other 999 valid. The value may be of
// another type, such as text or null.
plat::BytesRef WithEntry(size_t k, plat::Value v) {
  plat::Value table = TableList(RandomTable());
  table.list()->items[k] = std::move(v);
  return With("random", table);
}
plat::BytesRef WithPoints(const Points& p) { return With("points", PointBytes(p)); }
// The point is given in track units, before decoding multiplies by 1500.
plat::BytesRef WithPoint(size_t i, Vector3D v) {
  Points p = Ellipse(1000);
  p[i] = v;
  return WithPoints(p);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Most cases break a single rule, so the expected text names the check that caught it. 72 and 2004
// are multiples of 4 and fail on the range alone, while 1002 lies within the range and leaves a
// remainder of 2.
const BadTrack kBadTracks[] = {
    {"garbage", [] { return plat::Bytes::FromText("certainly not a track"); }, "not a track record"},
    {"zlib instead of lzma", [] { return RecordCodec::Encode(Good(), "zlib"); },
     "not a track record"},
    {"inflates past its cap",
     [] {
       // A mebibyte of zeros packs into very little, so it is the inflated size that meets the
       // cap.
       plat::BytesRef big = plat::Bytes::Make(std::vector<uint8_t>(size_t{1} << 20, 0));
       return With("points", big);
     },
     "decompressed data exceeds"},
    {"a list", [] { return Encode(TableList(RandomTable())); }, "not a record"},
    {"no random table", [] { return Without("random"); }, "no random table"},
    {"random as text", [] { return With("random", "1,2,3"); }, "no random table"},
    {"999 random values", [] { return WithTable(999); }, "has 999 values, not 1000"},
    {"1001 random values", [] { return WithTable(1001); }, "has 1001 values, not 1000"},
    {"an empty random table", [] { return WithTable(0); }, "has 0 values"},
    {"a random value as text", [] { return WithEntry(5, "500"); }, "random value 5 is not a number"},
    {"a missing random value", [] { return WithEntry(6, nullptr); }, "random value 6 is not a number"},
    {"a random value below 0", [] { return WithEntry(7, -1); }, "random value 7 (-1) lies outside"},
    {"a random value above 1000", [] { return WithEntry(8, 1000.5); }, "random value 8 (1000.5)"},
    {"an infinite random value", [] { return WithEntry(9, kInf); }, "random value 9"},
    {"no points", [] { return Without("points"); }, "no points"},
    {"points as a list", [] { return With("points", TableList(RandomTable())); }, "no points"},
    {"an empty points block", [] { return WithPoints({}); }, "the points block is empty"},
    {"a trailing partial point",
     [] {
       plat::BytesRef b = PointBytes(Ellipse(1000));
       // PointBytes leaves the position at the end, so these bytes are appended: 1000 points of 12
       // bytes plus 5 make 12005.
       b->writeBytes(reinterpret_cast<const uint8_t*>("\1\2\3\4\5"), 5);
       return With("points", b);
     },
     "ends in a partial point (12005 bytes"},
    {"one point", [] { return WithPoints({{1, 2, 3}}); }, "this one has 1"},
    {"72 points", [] { return WithPoints(Ellipse(72)); }, "this one has 72"},
    {"2004 points", [] { return WithPoints(Ellipse(2004)); }, "this one has 2004"},
    {"1002 points", [] { return WithPoints(Ellipse(1002)); }, "a multiple of 4; this one has 1002"},
    {"a NaN coordinate", [] { return WithPoint(17, {kNaN, 0, 250}); }, "point 17 has a coordinate"},
    {"an infinite coordinate", [] { return WithPoint(18, {250, kInf, 250}); }, "point 18"},
    {"a coordinate out of reach", [] { return WithPoint(19, {250, 0, 2e5}); }, "point 19"},
    {"two equal points in a row",
     [] {
       Points p = Ellipse(1000);
       // Equal neighbours give a segment of length zero, which has no direction.
       p[10] = p[9];
       return WithPoints(p);
     },
     "the segment from point 9 to point 10 has no length"},
    {"the last point on the first",
     [] {
       Points p = Ellipse(1000);
       // The track is a closed loop, so the segment from the last point back to the first is
       // checked too. A track must not repeat its first point at the end.
       p[999] = p[0];
       return WithPoints(p);
     },
     "the segment from point 999 to point 0 has no length"},
    {"a vertical segment",
     [] {
       Points p = Ellipse(1000);
       p[10] = p[9];
       // Raised above its neighbour, the point is no duplicate, but x and z are unchanged and the
       // segment has no horizontal direction.
       p[10].y += 1;
       return WithPoints(p);
     },
     "the segment from point 9 to point 10 is vertical"},
};

// Only the parameter interface is added, because WorldFixture already brings the gtest base class
// and TestWithParam would bring it a second time.
class BadTrackData : public worldtest::WorldFixture,
                     public ::testing::WithParamInterface<BadTrack> {};

// Uses the same bytes twice: decoded directly to read the reason, then through LoadMap to see that
// the builder stays empty.
TEST_P(BadTrackData, IsRefusedWithItsReasonAndNothingIsBuilt) {
  const BadTrack& c = GetParam();
  const plat::BytesRef bytes = c.make();
  try {
    TrackData::Decode(*bytes);
    // Records the failure but goes on, so the builder is still checked when decoding wrongly
    // succeeds.
    ADD_FAILURE() << "decoded";
  } catch (const TrackDataError& e) {
    EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    EXPECT_EQ(std::string(e.what()).rfind("track data: ", 0), 0u) << e.what();
  }

  std::unique_ptr<WorldBuilder> world = NewBuilder();
  // Counted after the builder exists, so that objects made along with it are not taken for a part
  // of the track.
  const size_t objects = layer.recording()->liveObjects();
  const size_t size = bytes->size();
  EXPECT_THROW(world->LoadMap(*bytes), TrackDataError);
  EXPECT_EQ(world->NumPoints(), 0);
  EXPECT_TRUE(world->RenSecs.empty());
  EXPECT_EQ(manager->MeshRegistrySize(), 0u) << "no mesh was made";
  EXPECT_EQ(layer.recording()->liveObjects(), objects) << "nothing reached the GPU";
  EXPECT_EQ(bytes->size(), size) << "the refused data is left as it was";
}

INSTANTIATE_TEST_SUITE_P(Cases, BadTrackData, ::testing::ValuesIn(kBadTracks),
                         [](const ::testing::TestParamInfo<BadTrack>& info) {
                           std::string name;
                           // gtest accepts only letters, digits and underscores in these names, so
                           // "999 random values" becomes "999randomvalues". Two cases that differ
                           // only in spaces or punctuation would clash.
                           for (const char* p = info.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

}  // namespace
