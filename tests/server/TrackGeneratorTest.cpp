// The track generator: every seed gives a drivable track, the same seed the same bytes; and the
// outline the race list draws follows the track.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "TrackData.h"
#include "TrackGenerator.h"
#include "TrackOutline.h"
#include "TrackRules.h"
#include "codec/RecordCodec.h"

using gameserver::Track;
using gameserver::TrackData;
using gameserver::TrackGenerator;
using gameserver::TrackOutline;
using gameserver::TrackRules;

namespace {

// FNV-1a over the track's encoding before compression (its compressed form depends on the LZMA
// library's version, the track does not).
uint64_t Fingerprint(const Track& track) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint8_t b : RecordCodec::EncodeUncompressed(TrackData::Record(track))) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string Joined(const std::vector<std::string>& violations) {
  std::string out;
  for (const std::string& v : violations) out += v + "; ";
  return out;
}

}  // namespace

TEST(TrackGenerator, EverySeedGivesADrivableTrack) {
  std::set<size_t> counts;
  for (uint64_t seed = 0; seed < 150; ++seed) {
    const Track track = TrackGenerator::Generate(seed * 0x9E3779B97F4A7C15ull);
    EXPECT_EQ(Joined(TrackRules::Violations(track)), "") << "seed " << seed;
    counts.insert(track.points.size());
  }
  // Tracks of many lengths, not one shape over and over.
  EXPECT_GT(counts.size(), 40u);
}

TEST(TrackGenerator, SameSeedSameTrack) {
  const Track a = TrackGenerator::Generate(42);
  const Track b = TrackGenerator::Generate(42);
  EXPECT_EQ(RecordCodec::EncodeUncompressed(TrackData::Record(a)),
            RecordCodec::EncodeUncompressed(TrackData::Record(b)));
  EXPECT_NE(Fingerprint(a), Fingerprint(TrackGenerator::Generate(43)));
  // The generator's output is part of what a stored race is; a change to it shows here.
  EXPECT_EQ(a.points.size(), 952u);
  EXPECT_EQ(Fingerprint(a), 0x7702b6f30edffecdull);
}

// Whole multiples of the quantum, so float32 holds every coordinate exactly.
TEST(TrackGenerator, CoordinatesSurviveFloat32) {
  const Track track = TrackGenerator::Generate(7);
  for (const auto& p : track.points) {
    for (double v : {p.x, p.y, p.z}) {
      ASSERT_EQ(static_cast<double>(static_cast<float>(v)), v);
      ASSERT_EQ(std::fmod(v, TrackGenerator::kQuantum), 0.0);
    }
  }
}

TEST(TrackOutline, FollowsTheTrackAndCloses) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    const Track track = TrackGenerator::Generate(seed);
    const plat::Value outline = RecordCodec::Decode(*TrackOutline::Encode(track), "lzma");
    ASSERT_TRUE(outline.isList());
    const auto& points = outline.list()->items;
    ASSERT_GE(points.size(), 20u);
    EXPECT_LE(points.size(), TrackOutline::kMaxPoints + 1);
    EXPECT_TRUE(points.front().deepEquals(points.back())) << "the drawn line must close";
    for (const plat::Value& p : points) {
      ASSERT_TRUE(p.get("x").isNumber() && p.get("y").isNumber());
      const double x = p.get("x").number(), y = p.get("y").number();
      // y of the picture is z of the track: both point the same way on the game's mini-map.
      auto distance = [&](const gameserver::TrackPoint& t) { return std::hypot(t.x - x, t.z - y); };
      double nearest = 1e9;
      for (const auto& t : track.points) nearest = std::min(nearest, distance(t));
      EXPECT_LE(nearest, 0.08) << "(" << x << ", " << y << ") is off the track";
    }
  }
}
