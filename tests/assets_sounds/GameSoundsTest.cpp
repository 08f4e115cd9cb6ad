// The game's nine embedded sounds, decoded as the game decodes them: each is there in the
// format the game loads it in, as long as the race and the menus need, loud enough and never
// clipped, and the sounds that play once start and end in silence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include "GameAssets.h"
#include "SoundMeasures.h"

namespace {

using soundtest::Decibels;
using soundtest::DecodeEmbedded;
using soundtest::kRate;
using soundtest::Sound;

// What each sound must be. Lengths in seconds; levels (RMS) in dB below full scale.
struct Expected {
  const char* name;
  double minSeconds, maxSeconds;
  double minRmsDb, maxRmsDb;
  bool startsSilent;
  bool endsSilent;  // the loops go on where they end, so they do not
};

// The race seeks "Accel" up to 44000 ms and plays a second from there plus one block of 2048
// frames; "Stabi" plays 2000 ms to 5000 ms plus a block; "Intro" loops from 17 s.
constexpr Expected kExpected[] = {
    {"Accel", 46.0, 60.0, -20, -10, true, true},
    {"Stabi", 5.1, 10.0, -24, -12, true, true},
    {"Crash", 0.3, 3.0, -28, -10, true, true},
    {"MusicLoop", 15.0, 70.0, -20, -12, false, false},
    {"Intro", 17.5, 120.0, -22, -12, true, false},
    {"OpenMenu", 0.05, 1.0, -34, -14, true, true},
    {"CloseMenu", 0.05, 1.0, -34, -14, true, true},
    {"CountDown1", 0.05, 0.99, -22, -8, true, true},
    {"CountDown2", 0.2, 3.0, -22, -8, true, true},
};

void PrintTo(const Expected& e, std::ostream* os) { *os << e.name; }

class GameSound : public ::testing::TestWithParam<Expected> {};

std::string ItsName(const ::testing::TestParamInfo<Expected>& info) { return info.param.name; }

TEST_P(GameSound, IsEmbeddedAndDecodesToTheLengthItNeeds) {
  const Expected& e = GetParam();
  const Sound s = DecodeEmbedded(e.name);
  EXPECT_GE(s.seconds(), e.minSeconds);
  EXPECT_LE(s.seconds(), e.maxSeconds);
}

TEST_P(GameSound, IsNeverClippedAndSitsAtItsLevel) {
  const Expected& e = GetParam();
  const Sound s = DecodeEmbedded(e.name);
  // Some room under full scale, for the decoder's own overshoot as well.
  EXPECT_LT(soundtest::Peak(s), 0.99);
  const double rmsDb = Decibels(soundtest::Rms(s));
  EXPECT_GE(rmsDb, e.minRmsDb);
  EXPECT_LE(rmsDb, e.maxRmsDb);
  // The two sides are about as loud as each other, and neither carries a constant offset.
  double sumL = 0, sumR = 0, powerL = 0, powerR = 0;
  for (int64_t f = 0; f < s.frames(); ++f) {
    sumL += s.left(f);
    sumR += s.right(f);
    powerL += double(s.left(f)) * s.left(f);
    powerR += double(s.right(f)) * s.right(f);
  }
  EXPECT_LT(std::fabs(sumL / double(s.frames())), 0.005);
  EXPECT_LT(std::fabs(sumR / double(s.frames())), 0.005);
  EXPECT_LT(std::fabs(10.0 * std::log10(powerL / powerR)), 2.0);
}

TEST_P(GameSound, StartsAndEndsWithoutAClick) {
  const Expected& e = GetParam();
  const Sound s = DecodeEmbedded(e.name);
  const int64_t tenth = static_cast<int64_t>(kRate / 10000);  // a tenth of a millisecond
  // A hit at the very start ("Crash") rises to full strength within 3 ms; the encoder's
  // noise spreads a little of it back to the first frames, but far from a click's full step.
  if (e.startsSilent) {
    EXPECT_LT(soundtest::Peak(s, 0, tenth), 0.15);
  }
  if (!e.endsSilent) return;
  EXPECT_LT(soundtest::Peak(s, s.frames() - tenth, tenth), 0.02);
  // And nothing loud is cut short in its last millisecond.
  EXPECT_LT(soundtest::Peak(s, s.frames() - static_cast<int64_t>(kRate / 1000)), 0.1);
}

INSTANTIATE_TEST_SUITE_P(AllNine, GameSound, ::testing::ValuesIn(kExpected), ItsName);

TEST(GameSounds, TheTableCoversEveryNameTheGameAsksFor) {
  ASSERT_EQ(GameAssets::Sounds().size(), std::size(kExpected));
  for (size_t i = 0; i < std::size(kExpected); ++i)
    EXPECT_EQ(GameAssets::Sounds()[i], kExpected[i].name);
}

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The sound stream takes the samples from byte 44 on without reading the header, so the header
// must be exactly the plain 44 bytes, saying what really follows.
TEST(GameSounds, TheRaceMusicIsAPlain16BitStereoWavAt44100Hz) {
  const auto bytes = soundtest::EmbeddedBytes("MusicLoop");
  ASSERT_GT(bytes.size(), 44u);
  const uint8_t* p = bytes.data();
  EXPECT_EQ(std::memcmp(p, "RIFF", 4), 0);
  EXPECT_EQ(Le32(p + 4), bytes.size() - 8);
  EXPECT_EQ(std::memcmp(p + 8, "WAVE", 4), 0);
  EXPECT_EQ(std::memcmp(p + 12, "fmt ", 4), 0);
  EXPECT_EQ(Le32(p + 16), 16u);     // the plain PCM format block, no extension
  EXPECT_EQ(Le16(p + 20), 1);       // integer PCM
  EXPECT_EQ(Le16(p + 22), 2);       // stereo
  EXPECT_EQ(Le32(p + 24), 44100u);  // frames a second
  EXPECT_EQ(Le32(p + 28), 44100u * 4);
  EXPECT_EQ(Le16(p + 32), 4);   // bytes a frame
  EXPECT_EQ(Le16(p + 34), 16);  // bits a sample
  EXPECT_EQ(std::memcmp(p + 36, "data", 4), 0);
  EXPECT_EQ(Le32(p + 40), bytes.size() - 44);
  EXPECT_EQ((bytes.size() - 44) % 4, 0u);
}

TEST(GameSounds, TheOthersAreMpegAudio) {
  for (const std::string& name : GameAssets::Sounds()) {
    if (soundtest::IsWav(name)) continue;
    const auto bytes = soundtest::EmbeddedBytes(name);
    ASSERT_GE(bytes.size(), 4u) << name;
    // An MPEG-1 Layer III frame header right at the start: no tag for the loader to skip.
    EXPECT_EQ(bytes[0], 0xFF) << name;
    EXPECT_EQ(bytes[1] & 0xFE, 0xFA) << name;
  }
}

}  // namespace
