// The mixer rendered offline: clips from a position with repeats, gains and balance pan, the
// click-free start, stop and gain changes, generated streams fed through the ring, and how
// notices arrive.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AudioTestSupport.h"
#include "LogCapture.h"
#include "plat/audio/Mixer.h"
#include "plat/loop/Loop.h"

namespace {

using audiotest::Constant;
using audiotest::IndexAt;
using audiotest::IndexClip;
using plat::Mixer;

// The ramps for starts, stops and gain changes last this many frames, so the tests compare exact
// values only from index kDeclick on, once the gain has settled.
constexpr size_t kDeclick = plat::MixEngine::kDeclickFrames;

// Nothing sounds here until Render is called, because an offline mixer has no device or clock
// pulling samples from it. That lets a test place commands between exact frame counts.
class OfflineMixer : public ::testing::Test {
 protected:
  // Returns interleaved stereo: frame i is at out[2 * i] on the left and out[2 * i + 1] on the
  // right. Notices that fall due have run by the time it returns, so tests check their counters
  // straight afterwards.
  std::vector<float> Render(size_t frames) {
    std::vector<float> out(frames * 2);
    mixer.render(out.data(), frames);
    return out;
  }

  // The mixer is built on the loop, so the loop is declared first: it is constructed before the
  // mixer and destroyed after it.
  plat::Loop loop{plat::Loop::Clock::Virtual};
  Mixer mixer{loop, Mixer::Output::Offline};
};

TEST_F(OfflineMixer, RepeatsRestartAtTheStartPosition) {
  int notices = 0;
  // 10 ms is frame 441; two repeats play frames 441..999 three times in all.
  const Mixer::ChannelId id = mixer.play(IndexClip(1000), 10, 2, {}, [&] { ++notices; });
  ASSERT_NE(id, 0u);
  const std::vector<float> out = Render(3000);
  const size_t span = 1000 - 441;
  // The first kDeclick frames are scaled by the fade-in, so their index values can't be read back.
  // The seams are checked exactly: frame 558 is clip frame 999 and frame 559 is 441 again, with no
  // ramp between them.
  for (size_t i = kDeclick; i < 3 * span; ++i)
    ASSERT_EQ(IndexAt(out, i), static_cast<int64_t>(441 + i % span)) << "frame " << i;
  // Three passes of 559 frames end at frame 1677; the rest must be exact silence.
  for (size_t i = 3 * span; i < 3000; ++i) ASSERT_EQ(out[2 * i], 0.0f) << "frame " << i;
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(mixer.playing(id));
  // A finished channel still reports a position: the end of the clip, about 22.7 ms, and not the
  // 1677 frames played in all.
  EXPECT_DOUBLE_EQ(mixer.positionMs(id), 1000 / 44.1);
  EXPECT_EQ(mixer.channelsInUse(), 0u);
}

TEST_F(OfflineMixer, PositionIsTheFrameWithinTheClip) {
  const Mixer::ChannelId id = mixer.play(IndexClip(44100), 500, 3, {});
  EXPECT_DOUBLE_EQ(mixer.positionMs(id), 500);
  Render(4410);
  EXPECT_DOUBLE_EQ(mixer.positionMs(id), 600);
  // 500 ms is frame 22050, so the two renders together play the 22050 frames left in the clip. The
  // next 4410 frames then reach 26460, which is 600 ms again.
  Render(22050 - 4410);  // the end of the clip: back to 500 ms for the first repeat
  Render(4410);
  EXPECT_DOUBLE_EQ(mixer.positionMs(id), 600);
}

TEST_F(OfflineMixer, StartAtOrPastTheEndCompletesAtOnceWhateverTheRepeats) {
  int notices = 0;
  // The clip lasts about 22.7 ms, so a start at 5000 ms leaves nothing to play. Going through the
  // largest int of empty repeats one by one would stall the render, so both sounds must finish at
  // once.
  mixer.play(IndexClip(1000), 5000, 2147483647, {}, [&] { ++notices; });
  mixer.play(plat::AudioClip::FromSamples({}), 0, 2147483647, {}, [&] { ++notices; });
  const std::vector<float> out = Render(256);
  EXPECT_EQ(notices, 2);
  for (float s : out) ASSERT_EQ(s, 0.0f);
}

TEST_F(OfflineMixer, GainAndBalancePan) {
  struct Case {
    double volume, pan;
    float left, right;
  };
  // Pan only lowers the side it moves away from: at 0.5 the left is 0.5 * (1 - 0.5) = 0.25 and the
  // right stays 0.5. Pan 7 acts as 1 and a NaN pan as the centre, while a NaN or negative volume
  // gives silence.
  const Case cases[] = {
      {1, 0, 0.5f, 0.5f},    {0.5, 0, 0.25f, 0.25f},   {1, -1, 0.5f, 0.0f},  {1, 1, 0.0f, 0.5f},
      {1, 0.5, 0.25f, 0.5f}, {1, -0.25, 0.5f, 0.375f}, {NAN, 0, 0.0f, 0.0f}, {-1, 0, 0.0f, 0.0f},
      {1, NAN, 0.5f, 0.5f},  {1, 7, 0.0f, 0.5f},       {0, 0, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
    const auto id = mixer.play(plat::AudioClip::FromSamples(Constant(1000, 0.5f, 0.5f)), 0, 0,
                               {c.volume, c.pan});
    const std::vector<float> out = Render(500);
    EXPECT_FLOAT_EQ(out[2 * 400], c.left);
    EXPECT_FLOAT_EQ(out[2 * 400 + 1], c.right);
    mixer.stop(id);
    // Plays out the stopped channel's fade, which would otherwise add to the next case's samples.
    Render(kDeclick);
  }
}

TEST_F(OfflineMixer, StartAndStopRampInsteadOfJumping) {
  int notices = 0;
  const auto id = mixer.play(plat::AudioClip::FromSamples(Constant(44100, 0.8f, 0.8f)), 0, 0, {},
                             [&] { ++notices; });
  const std::vector<float> start = Render(kDeclick + 10);
  // The first sample may be at most one step of the ramp, 0.8 / kDeclick, with a little room for
  // rounding.
  EXPECT_LE(start[0], 0.8f / kDeclick + 1e-6f);
  for (size_t i = 1; i < kDeclick; ++i) ASSERT_GT(start[2 * i], start[2 * (i - 1)]) << i;
  EXPECT_FLOAT_EQ(start[2 * kDeclick], 0.8f);

  mixer.stop(id);
  // The channel counts as stopped at once, although its fade is still to be rendered.
  EXPECT_FALSE(mixer.playing(id));
  const std::vector<float> end = Render(kDeclick + 10);
  EXPECT_LT(end[0], 0.8f);
  // Together with the line before, this puts the first sample of the fade less than two steps
  // below full level, so the fade neither jumps nor starts late.
  EXPECT_GT(end[0], 0.8f * (kDeclick - 2) / kDeclick);
  for (size_t i = 1; i < kDeclick; ++i) ASSERT_LT(end[2 * i], end[2 * (i - 1)]) << i;
  for (size_t i = kDeclick; i < kDeclick + 10; ++i) ASSERT_EQ(end[2 * i], 0.0f) << i;
  EXPECT_EQ(notices, 0) << "a stopped channel has no notice";
  EXPECT_EQ(mixer.channelsInUse(), 0u);
}

TEST_F(OfflineMixer, GainChangesGlide) {
  const auto id = mixer.play(plat::AudioClip::FromSamples(Constant(44100, 0.8f, 0.8f)), 0, 0, {});
  // Gets past the fade-in, so that the ramp measured below comes from the gain change alone.
  Render(200);
  mixer.setGain(id, {0.5, 0});
  const std::vector<float> out = Render(kDeclick + 10);
  for (size_t i = 1; i < kDeclick; ++i) ASSERT_LT(out[2 * i], out[2 * (i - 1)]) << i;
  EXPECT_GT(out[0], 0.4f);
  // The glide ends at 0.8 * 0.5 = 0.4 and stays there.
  EXPECT_FLOAT_EQ(out[2 * kDeclick], 0.4f);
}

TEST_F(OfflineMixer, ChannelsAddUpAndTheSumIsClipped) {
  for (int i = 0; i < 3; ++i)
    mixer.play(plat::AudioClip::FromSamples(Constant(1000, 0.25f, -0.5f)), 0, 0, {});
  std::vector<float> out = Render(300);
  // 3 * 0.25 is 0.75, so channels are added without being scaled down by their number.
  EXPECT_FLOAT_EQ(out[2 * 200], 0.75f);
  EXPECT_FLOAT_EQ(out[2 * 200 + 1], -1.0f);  // -1.5 clipped
}

// ---- generated streams ----

// Blocks of consecutive frame numbers; the sizes are given in turn, the last one repeated.
struct CountingProducer {
  // Must not be empty: sizes.size() - 1 would wrap around and the index would run past the end.
  std::vector<size_t> sizes;
  int calls = 0;
  int64_t next = 0;
  void operator()(std::vector<float>& block) {
    const size_t n = sizes[std::min<size_t>(static_cast<size_t>(calls), sizes.size() - 1)];
    ++calls;
    const std::vector<float> frames = audiotest::IndexSamples(next + static_cast<int64_t>(n));
    // IndexSamples counts from frame 0, so only the part from next on is new; it starts at next *
    // 2 because a frame is two floats. The frames are appended, which leaves whatever the block
    // already holds in place.
    block.insert(block.end(), frames.begin() + next * 2, frames.end());
    next += static_cast<int64_t>(n);
  }
};

TEST_F(OfflineMixer, StreamPlaysItsBlocksInOrderAndAShortBlockEndsIt) {
  auto producer = std::make_shared<CountingProducer>();
  // Of these only 100 is short enough to end the stream. It is still played in full, so 7246
  // frames are heard, and no fifth call follows.
  producer->sizes = {2048, 2098, 3000, 100};
  int notices = 0;
  // The lambda holds a shared pointer, so copies of the callback count in the same producer that
  // the test inspects.
  const auto id = mixer.playGenerated([producer](std::vector<float>& b) { (*producer)(b); }, {},
                                      [&] { ++notices; });
  EXPECT_EQ(producer->calls, 0) << "the producer is never called from inside playGenerated";
  const int64_t total = 2048 + 2098 + 3000 + 100;
  // One render longer than two blocks, so the mixer has to refill the stream while it renders; the
  // underrun count below shows that it keeps up.
  const std::vector<float> out = Render(10000);
  for (size_t i = kDeclick; i < static_cast<size_t>(total); ++i)
    ASSERT_EQ(IndexAt(out, i), static_cast<int64_t>(i)) << "frame " << i;
  for (size_t i = static_cast<size_t>(total); i < 10000; ++i) ASSERT_EQ(out[2 * i], 0.0f) << i;
  EXPECT_EQ(producer->calls, 4);
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(mixer.playing(id));
  EXPECT_DOUBLE_EQ(mixer.positionMs(id), total / 44.1);
  EXPECT_EQ(mixer.underruns(), 0u);
}

TEST_F(OfflineMixer, EachFrameKeepsTwoBlocksQueued) {
  auto producer = std::make_shared<CountingProducer>();
  producer->sizes = {2048};
  mixer.playGenerated([producer](std::vector<float>& b) { (*producer)(b); }, {});
  loop.runFrames(1);  // the mixer's frame: refills before anything plays
  EXPECT_EQ(producer->calls, 2);
  loop.runFrames(1);
  EXPECT_EQ(producer->calls, 2) << "nothing was played, so nothing more is asked for";
  // Playing 2048 frames uses up one of the two queued blocks, so exactly one more is asked for.
  Render(2048);
  EXPECT_EQ(producer->calls, 3);
}

TEST_F(OfflineMixer, AnEmptyFirstBlockEndsTheStreamAtOnce) {
  int notices = 0;
  const auto id = mixer.playGenerated([](std::vector<float>&) {}, {}, [&] { ++notices; });
  // The stream is still open here because the producer hasn't been asked yet; the render makes
  // that first call and finds the block empty.
  EXPECT_TRUE(mixer.playing(id));
  Render(1);
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(mixer.playing(id));
}

TEST_F(OfflineMixer, AProducerMayStopItsOwnStream) {
  // Captured by reference, since the id is only known once playGenerated returns. The producer
  // first runs during the render, so it sees the real id and not 0.
  Mixer::ChannelId id = 0;
  int calls = 0, notices = 0;
  id = mixer.playGenerated(
      [&](std::vector<float>& b) {
        ++calls;
        // A long block, so the stream ends because of the stop and not because the block was
        // short. Its samples are dropped: none were heard yet, so there is nothing to fade out.
        b.assign(2 * 4096, 0.5f);
        mixer.stop(id);
      },
      {}, [&] { ++notices; });
  const std::vector<float> out = Render(1024);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(notices, 0);
  for (float s : out) ASSERT_EQ(s, 0.0f);
  EXPECT_EQ(mixer.channelsInUse(), 0u);
}

TEST_F(OfflineMixer, SamplesThatAreNotFinitePlayAsSilence) {
  mixer.playGenerated(
      [](std::vector<float>& b) {
        b = Constant(2048, NAN, INFINITY);
        // One finite sample among the bad ones shows that samples are silenced singly and not by
        // the block.
        b[2 * 2000] = 0.5f;
      },
      {});
  // Mixed over the stream, so a NaN or infinity let through from either source would spoil the
  // sum, including the good sample.
  mixer.play(plat::AudioClip::FromSamples(Constant(3000, -INFINITY, NAN)), 0, 0, {});
  const std::vector<float> out = Render(2048);
  for (size_t i = 0; i < out.size(); ++i) {
    if (i != 2 * 2000) {
      ASSERT_EQ(out[i], 0.0f) << i;
    }
  }
  EXPECT_FLOAT_EQ(out[2 * 2000], 0.5f);
}

// ---- channels and commands ----

TEST_F(OfflineMixer, WhenEveryChannelIsInUseTheSoundIsLeftOutAndSaidOnce) {
  LogCapture log;
  const auto clip = IndexClip(44100);
  std::vector<Mixer::ChannelId> ids;
  for (uint32_t i = 0; i < plat::MixEngine::kSlots; ++i) ids.push_back(mixer.play(clip, 0, 0, {}));
  for (auto id : ids) ASSERT_NE(id, 0u);
  EXPECT_EQ(mixer.play(clip, 0, 0, {}), 0u);
  EXPECT_EQ(mixer.playGenerated([](std::vector<float>&) {}, {}), 0u);
  // The refused clip and the refused stream share a single log line.
  EXPECT_EQ(log.lines().size(), 1u);
  mixer.stop(ids[5]);
  EXPECT_EQ(mixer.play(clip, 0, 0, {}), 0u) << "the slot is free once its fade has ended";
  Render(kDeclick);
  const auto again = mixer.play(clip, 0, 0, {});
  EXPECT_NE(again, 0u);
  // The slot is used again but its id is not, so a caller holding the old id can't affect the new
  // sound.
  EXPECT_NE(again, ids[5]);
  EXPECT_FALSE(mixer.playing(ids[5])) << "an old id never finds the slot's next channel";
}

TEST_F(OfflineMixer, CommandsBeyondTheQueueWaitTheirTurnInOrder) {
  const auto id = mixer.play(plat::AudioClip::FromSamples(Constant(441000, 0.8f, 0.8f)), 0, 0, {});
  for (int i = 0; i < 5000; ++i) mixer.setGain(id, {i % 2 ? 1.0 : 0.25, 0});
  // Nothing is rendered between these 5001 changes, so they pile up. Only the last one gives 0.4;
  // ending on one of the earlier ones would give 0.8 or 0.2.
  mixer.setGain(id, {0.5, 0});
  const std::vector<float> out = Render(44100);
  EXPECT_FLOAT_EQ(out[2 * 44099], 0.4f);
}

TEST_F(OfflineMixer, ANoticeMayStartTheNextSound) {
  const auto clip = IndexClip(300);
  int finished = 0;
  // The function refers to itself by reference, so it has to outlive the renders that call it.
  std::function<void()> chain = [&] {
    if (++finished < 3) mixer.play(clip, 0, 0, {}, chain);
  };
  mixer.play(clip, 0, 0, {}, chain);
  // Five renders of 400 frames are more than three clips of 300 need, so a fourth sound would show
  // up in the count.
  for (int i = 0; i < 5; ++i) Render(400);
  EXPECT_EQ(finished, 3);
}

TEST_F(OfflineMixer, RenderIsOnlyForOfflineMixers) {
  // A null mixer is paced by the loop's clock, so a caller pulling samples as well must get an
  // exception.
  Mixer null(loop, Mixer::Output::Null);
  std::vector<float> out(20);
  EXPECT_THROW(null.render(out.data(), 10), std::logic_error);
}

}  // namespace
