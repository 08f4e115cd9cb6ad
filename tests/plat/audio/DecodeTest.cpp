// MP3 decoding of generated tones (gapless length, pitch, level, mono and another rate), hostile
// MP3 input, the WAV layout the game's sounds use, and the WAV files the mixer writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "plat/audio/AudioError.h"
#include "plat/audio/Mp3Decoder.h"
#include "plat/audio/WavReader.h"
#include "plat/audio/WavWriter.h"

namespace {

using audiotest::ReadFixture;

// Upward zero crossings of one side: the tone's frequency over one second.
int UpwardCrossings(const plat::AudioClip& clip, int side) {
  int n = 0;
  const float* s = clip.data();
  for (int64_t i = 1; i < clip.frames(); ++i)
    n += s[2 * (i - 1) + side] < 0 && s[2 * i + side] >= 0;
  return n;
}

double Rms(const plat::AudioClip& clip, int side) {
  double sum = 0;
  for (int64_t i = 0; i < clip.frames(); ++i)
    sum += double(clip.data()[2 * i + side]) * clip.data()[2 * i + side];
  return std::sqrt(sum / static_cast<double>(clip.frames()));
}

std::shared_ptr<const plat::AudioClip> Decode(const std::vector<uint8_t>& bytes,
                                              const plat::Mp3Limits& limits = {}) {
  return plat::Mp3Decoder::Decode(bytes.data(), bytes.size(), limits);
}

TEST(Mp3Decode, GaplessToneKeepsItsLengthPitchAndLevel) {
  AUDIOTEST_REQUIRE_LAME();
  const auto clip = Decode(ReadFixture("tone440.mp3"));
  // The encoder's delay and padding are cut: one second in, exactly one second out.
  EXPECT_EQ(clip->frames(), 44100);
  EXPECT_NEAR(UpwardCrossings(*clip, 0), 440, 2);
  // The encoder itself plays the tone about 3 % softer (its own decoder gives the same).
  EXPECT_NEAR(Rms(*clip, 0), 0.5 / std::sqrt(2.0), 0.015);
  EXPECT_NEAR(Rms(*clip, 1), 0.5 / std::sqrt(2.0), 0.015);
  // The tone starts at once: no encoder delay of silence in front.
  double firstMs = 0;
  for (int64_t i = 0; i < 441; ++i)
    firstMs = std::max(firstMs, std::fabs(double(clip->data()[2 * i])));
  EXPECT_GT(firstMs, 0.3);
}

TEST(Mp3Decode, MonoAt22050HzBecomesStereoAt44100Hz) {
  AUDIOTEST_REQUIRE_LAME();
  const auto clip = Decode(ReadFixture("tone440_mono22k.mp3"));
  EXPECT_NEAR(static_cast<double>(clip->frames()), 44100.0, 64.0);
  for (int64_t i = 0; i < clip->frames(); ++i)
    ASSERT_EQ(clip->data()[2 * i], clip->data()[2 * i + 1]) << "frame " << i;
  EXPECT_NEAR(UpwardCrossings(*clip, 0), 440, 3);
  EXPECT_NEAR(Rms(*clip, 0), 0.5 / std::sqrt(2.0), 0.03);
}

TEST(Mp3Decode, LimitsRefuseLongOrLargeInput) {
  AUDIOTEST_REQUIRE_LAME();
  const std::vector<uint8_t> mp3 = ReadFixture("tone440.mp3");
  plat::Mp3Limits shortLimit;
  shortLimit.maxFrames = 1000;
  EXPECT_THROW(
      {
        try {
          Decode(mp3, shortLimit);
        } catch (const plat::AudioError& e) {
          EXPECT_NE(std::string(e.what()).find("longer than"), std::string::npos) << e.what();
          throw;
        }
      },
      plat::AudioError);
  plat::Mp3Limits smallInput;
  smallInput.maxInputBytes = mp3.size() - 1;
  EXPECT_THROW(Decode(mp3, smallInput), plat::AudioError);
}

// Bytes that are not MP3, or damaged MP3: a clear error or good frames, never a crash or a read
// outside the input (the sanitizer builds check that).
TEST(Mp3Decode, HostileInputGivesAnErrorOrFiniteFrames) {
  std::vector<uint8_t> tone = KE_HAVE_LAME ? ReadFixture("tone440.mp3") : std::vector<uint8_t>{};
  std::mt19937 rng(20260105);
  std::vector<uint8_t> noise(4096);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
  std::vector<uint8_t> flipped = tone;
  for (size_t i = 600; i < flipped.size(); i += 97) flipped[i] ^= 0x5A;
  const std::vector<uint8_t> half(tone.begin(),
                                  tone.begin() + static_cast<ptrdiff_t>(tone.size() / 2));
  const std::vector<uint8_t> head(
      tone.begin(), tone.begin() + static_cast<ptrdiff_t>(std::min<size_t>(tone.size(), 100)));
  // An ID3v2 header that claims a tag far longer than the input.
  const std::vector<uint8_t> id3 = {'I', 'D', '3', 4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F, 1, 2, 3};
  const std::string text = "this is not audio at all, just words in a file";
  // A frame header (MPEG-1 layer III, 128 kbit/s, 44100 Hz) followed by nothing.
  const std::vector<uint8_t> lonelyHeader = {0xFF, 0xFB, 0x90, 0x00};

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool mustFail;
  };
  const std::vector<Case> cases = {
      {"one byte", {0xFF}, true},
      {"text", std::vector<uint8_t>(text.begin(), text.end()), true},
      {"id3 tag longer than the input", id3, true},
      {"a frame header alone", lonelyHeader, true},
      {"seeded noise", noise, false},
      {"first 100 bytes of a tone", head, false},
      {"first half of a tone", half, false},
      {"a tone with flipped bytes", flipped, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.bytes.empty()) continue;  // the tone cases need lame
    try {
      const auto clip = Decode(c.bytes);
      EXPECT_FALSE(c.mustFail) << "decoded " << clip->frames() << " frames";
      EXPECT_LE(clip->frames(), 44100 + 1152);
      for (float s : clip->samples()) ASSERT_TRUE(std::isfinite(s));
    } catch (const plat::AudioError& e) {
      EXPECT_GT(std::strlen(e.what()), 10u);
    }
  }
  EXPECT_THROW(plat::Mp3Decoder::Decode(nullptr, 0), plat::AudioError);
}

TEST(Mp3Decode, HalfAToneGivesItsGoodFrames) {
  AUDIOTEST_REQUIRE_LAME();
  const std::vector<uint8_t> tone = ReadFixture("tone440.mp3");
  const std::vector<uint8_t> half(tone.begin(),
                                  tone.begin() + static_cast<ptrdiff_t>(tone.size() / 2));
  const auto clip = Decode(half);
  EXPECT_GT(clip->frames(), 15000);
  EXPECT_LT(clip->frames(), 30000);
}

// ---- the WAV layout of the game's sounds ----

TEST(WavLayout, FramesFollowTheHeaderAndPartialFramesAreDropped) {
  struct Case {
    size_t bytes;
    size_t frames;
  };
  for (const Case c : {Case{0, 0}, Case{43, 0}, Case{44, 0}, Case{47, 0}, Case{48, 1}, Case{54, 2},
                       Case{44 + 4000, 1000}, Case{44 + 4003, 1000}}) {
    const std::vector<uint8_t> wav(c.bytes, 0);
    EXPECT_EQ(plat::WavReader::ReadStereo16(wav.data(), wav.size()).size(), c.frames * 2)
        << c.bytes << " bytes";
  }
}

TEST(WavLayout, SixteenBitValuesAreDividedBy32758) {
  std::vector<uint8_t> wav(44, 0xEE);  // header bytes are never read as samples
  for (int v : {32767, -32768, 1, -1, 16379, 0}) {
    wav.push_back(static_cast<uint8_t>(v & 0xFF));
    wav.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  const std::vector<float> s = plat::WavReader::ReadStereo16(wav.data(), wav.size());
  ASSERT_EQ(s.size(), 6u);
  const std::vector<float> expected = {
      32767 / 32758.0f, -32768 / 32758.0f, 1 / 32758.0f, -1 / 32758.0f, 0.5f, 0.0f};
  for (size_t i = 0; i < s.size(); ++i) EXPECT_FLOAT_EQ(s[i], expected[i]) << i;
}

// ---- WAV files written from a mix ----

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
int16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int16_t>(b[at] | b[at + 1] << 8);
}

TEST(WavFile, StandardHeaderAndClippedSixteenBitSamples) {
  const std::vector<float> samples = {0.5f, -0.5f, 1.5f, -7.0f, NAN, 1.0f, INFINITY, -1.0f};
  const std::vector<uint8_t> b = plat::WavWriter::Encode(samples.data(), 4);
  ASSERT_EQ(b.size(), 44u + 16u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(Le32(b, 4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le32(b, 16), 16u);
  EXPECT_EQ(Le16(b, 20), 1);  // PCM
  EXPECT_EQ(Le16(b, 22), 2);  // stereo
  EXPECT_EQ(Le32(b, 24), 44100u);
  EXPECT_EQ(Le32(b, 28), 44100u * 4);
  EXPECT_EQ(Le16(b, 32), 4);
  EXPECT_EQ(Le16(b, 34), 16);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(Le32(b, 40), 16u);
  const std::vector<int16_t> expected = {16384, -16384, 32767, -32767, 0, 32767, 32767, -32767};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Le16(b, 44 + 2 * i), expected[i]) << i;
}

}  // namespace
