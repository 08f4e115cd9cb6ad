// MP3 blocks decoded on a thread of their own ahead of their use: each handed over once, with
// the decoder's own reasons for bad input, and a decoder dropped with work left never hangs.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "AudioTestSupport.h"
#include "plat/audio/AudioClip.h"
#include "plat/audio/AudioError.h"
#include "plat/audio/Mp3DecodeAhead.h"
#include "plat/audio/Mp3Decoder.h"

namespace {

using audiotest::ReadFixture;

plat::BytesRef Block(std::vector<uint8_t> bytes) { return plat::Bytes::Make(std::move(bytes)); }

TEST(Mp3DecodeAhead, HandsOverEachBlockOnceWithTheDecodersOutcome) {
  AUDIOTEST_REQUIRE_LAME();
  const plat::BytesRef tone = Block(ReadFixture("tone440.mp3"));
  const plat::BytesRef mono = Block(ReadFixture("tone440_mono22k.mp3"));
  const plat::BytesRef junk = Block(std::vector<uint8_t>(4096, 0x5A));
  plat::Mp3DecodeAhead ahead({tone, junk, mono});
  // Asked for out of order: the last block waits for the two before it.
  EXPECT_EQ(ahead.take(mono)->frames(), 44100);
  EXPECT_THROW(ahead.take(junk), plat::AudioError);
  const auto clip = ahead.take(tone);
  const auto direct = plat::Mp3Decoder::Decode(tone->data(), tone->size());
  EXPECT_EQ(clip->samples(), direct->samples());
  EXPECT_THROW(ahead.take(tone), std::invalid_argument) << "a block is handed over once";
  EXPECT_THROW(ahead.take(Block({1, 2, 3})), std::invalid_argument) << "never given";
}

TEST(Mp3DecodeAhead, DroppedWithBlocksLeftItStopsAfterTheCurrentOne) {
  AUDIOTEST_REQUIRE_LAME();
  std::vector<plat::BytesRef> blocks;
  for (int i = 0; i < 50; ++i) blocks.push_back(Block(ReadFixture("tone440.mp3")));
  { plat::Mp3DecodeAhead ahead(blocks); }
  SUCCEED();
}

TEST(AudioClipSamples, TheLastHolderGetsThemMovedAnyOtherACopy) {
  auto clip = plat::AudioClip::FromSamples({0.5f, -0.5f, 0.25f, -0.25f});
  const float* stored = clip->data();
  auto shared = clip;
  std::vector<float> copy = plat::AudioClip::TakeSamples(clip);
  EXPECT_EQ(copy.size(), 4u);
  EXPECT_EQ(shared->frames(), 2) << "a clip someone else holds stays whole";
  clip.reset();
  std::vector<float> moved = plat::AudioClip::TakeSamples(std::move(shared));
  EXPECT_EQ(moved.data(), stored) << "the last holder's samples are not copied";
  EXPECT_TRUE(plat::AudioClip::TakeSamples(nullptr).empty());
}

}  // namespace
