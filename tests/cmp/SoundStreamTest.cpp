// The sound stream on an offline mixer and the virtual clock: both ways of playing, the
// streaming modes with a seeded random source, fades, the gain curve and the class volumes of
// IM. Streamed buffers carry their frame numbers, so a render reads back as positions.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "KE.h"
#include "KH.h"
#include "LogCapture.h"
#include "cmp/vrt/SoundStream.h"
#include "plat/audio/Mixer.h"
#include "plat/loop/Loop.h"
#include "sys/IM.h"

namespace {

// Output is compared exactly only from this frame on, because the mixer ramps the start of a sound
// and index values read during the ramp would be wrong.
constexpr size_t kDeclick = plat::MixEngine::kDeclickFrames;
constexpr int64_t kBlock = SoundStream::kBlockFrames;
// Both halves must fit a signed 16-bit sample, so the split stays below 32768. Frame 65000 is
// stored as (5000, 2) and reads back as 5000 + 2 * 30000.
constexpr int kSplit = 30000;  // frame k is stored as (k % kSplit, k / kSplit)

// A WAV in the game's layout whose frame k holds k, split over the two sides.
plat::BytesRef IndexWav(int64_t frames) {
  // The 44 header bytes stay zero, so the frame count these tests expect can come only from the
  // amount of data behind them.
  auto b = plat::Bytes::Make(std::vector<uint8_t>(44, 0));
  for (int64_t k = 0; k < frames; ++k) {
    for (int v : {static_cast<int>(k % kSplit), static_cast<int>(k / kSplit)}) {
      // Samples are 16-bit, low byte first, left before right, which makes four bytes per frame.
      b->vector().push_back(static_cast<uint8_t>(v & 0xFF));
      b->vector().push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
  }
  return b;
}

plat::BytesRef ConstantWav(int64_t frames, int16_t value) {
  auto b = plat::Bytes::Make(std::vector<uint8_t>(44, 0));
  for (int64_t k = 0; k < frames * 2; ++k) {
    b->vector().push_back(static_cast<uint8_t>(value & 0xFF));
    b->vector().push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
  }
  return b;
}

// The frame number a mixed frame of an index buffer carries.
int64_t IndexAt(const std::vector<float>& mix, size_t frame) {
  // A stored sample v is mixed as v / 32758, so multiplying and rounding recovers the integer.
  // This holds only at full gain and outside ramps; silence reads as frame 0.
  return std::llround(mix[2 * frame] * 32758.0) +
         kSplit * std::llround(mix[2 * frame + 1] * 32758.0);
}

// A file that cannot be opened gives empty bytes rather than an error, so a missing fixture shows
// up only in the assertions of the calling test.
plat::BytesRef Fixture(const std::string& name) {
  std::ifstream in(std::string(KE_AUDIO_FIXTURES) + "/" + name, std::ios::binary);
  return plat::Bytes::Make(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

// The program has to exist before the volumes are set, since im() goes through KE::ITM. Both
// classes start at volume 1 so that index values reach the output unscaled. The loop is declared
// before the mixer that uses it and is therefore destroyed after it.
class SoundStreamTest : public ::testing::Test {
 protected:
  SoundStreamTest() {
    KE::CreateGameProgram(loop);
    mixer = std::make_shared<plat::Mixer>(loop, plat::Mixer::Output::Offline);
    KE::AUDIO = mixer;
    im().SetSoundVolume("SFX", 1);
    im().SetSoundVolume("Music", 1);
  }
  ~SoundStreamTest() override {
    mixer.reset();
    KE::ReleaseProgram();
  }
  IM& im() { return *KE::ITM; }
  // Returns interleaved left and right, so frame i is at out[2 * i] and out[2 * i + 1]. The helper
  // does not advance the loop; tests with fades call loop.advance themselves.
  std::vector<float> Render(size_t frames) {
    std::vector<float> out(frames * 2);
    mixer->render(out.data(), frames);
    return out;
  }

  plat::Loop loop{plat::Loop::Clock::Virtual};
  std::shared_ptr<plat::Mixer> mixer;
};

// ---- streaming ----

TEST_F(SoundStreamTest, LoopHandsOverWholeBlocksAndWrapsAtTheBufferEnd) {
  SoundStream s("SFX");
  s.LoadWavBytes(IndexWav(5000));
  ASSERT_EQ(s.GetSampTop(), 5000);
  s.SetMode("loop");
  s.Play(true);
  const std::vector<float> out = Render(6 * kBlock);
  // The third block runs past the end: 4096..4999, then 0..1143; the fourth starts at 1144.
  for (size_t i = kDeclick; i < 6 * kBlock; ++i)
    ASSERT_EQ(IndexAt(out, i), static_cast<int64_t>(i % 5000)) << "frame " << i;
  // The window now spans the whole buffer although the test set none; a stream with nothing loaded
  // reports 0 and 10.
  EXPECT_EQ(s.GetSampSta(), 0);
  EXPECT_EQ(s.GetSampSto(), 5000);
  EXPECT_TRUE(s.IsPlaying);
}

// What the bounce mode should play, worked out from the same seeded random source.
struct BounceRequest {
  int64_t pos;
  float lastL, lastR, curL, curR;
};
// Replays the position logic beside the stream. It reseeds the shared random source, so it has to
// run after the render it is compared with, and it must draw once per jump, as the stream does, to
// stay in step.
std::vector<BounceRequest> ExpectedBounce(uint64_t seed, int64_t sta, int64_t sto, int requests,
                                          const std::vector<float>& buffer) {
  KH::SeedRandom(seed);
  auto at = [&](int64_t frame, int side) { return buffer[static_cast<size_t>(frame * 2 + side)]; };
  std::vector<BounceRequest> out;
  int64_t pos = 0;
  float lastL = 0, lastR = 0;
  for (int i = 0; i < requests; ++i) {
    // The window is checked only between blocks: a block that starts at or just before sto plays
    // on past it. Position 0 lies below the window, so the first request already jumps. A draw of
    // 500 in the window 4410 to 8820 gives 4410 + 2205 = 6615.
    if (pos > sto || pos < sta)
      pos = sta + static_cast<int64_t>((sto - sta) * KH::Random(0, 1000) / 1000);
    out.push_back({pos, lastL, lastR, at(pos, 0), at(pos, 1)});
    pos += kBlock;
    // The next ramp starts from the last frame of this block, which is pos - 1 after the advance.
    lastL = at(pos - 1, 0);
    lastR = at(pos - 1, 1);
  }
  return out;
}

TEST_F(SoundStreamTest, BounceJumpsIntoTheWindowAndRampsFromTheLastFrame) {
  SoundStream s("SFX");
  s.LoadWavBytes(IndexWav(100000));
  s.SetSampling(100, 200);  // frames 4410 to 8820
  ASSERT_EQ(s.GetSampSta(), 4410);
  ASSERT_EQ(s.GetSampSto(), 8820);
  s.SetMode("bounce");
  const uint64_t seed = 20260105;
  KH::SeedRandom(seed);
  s.Play(true);
  constexpr int kRequests = 12;
  constexpr size_t kRequestFrames = kBlock + SoundStream::kRampFrames;  // 2098
  const std::vector<float> out = Render(kRequests * kRequestFrames);
  const std::vector<BounceRequest> expected =
      ExpectedBounce(seed, 4410, 8820, kRequests, s.GetSndBytes());
  int jumps = 0;
  for (int r = 0; r < kRequests; ++r) {
    SCOPED_TRACE(testing::Message() << "request " << r);
    const BounceRequest& e = expected[static_cast<size_t>(r)];
    EXPECT_GE(e.pos, 4410);
    EXPECT_LE(e.pos, 8820 + kBlock);
    // A jump cannot be mistaken for a continuation: it happens only when the next position would
    // pass 8820, and it lands inside the window.
    jumps += r > 0 && e.pos != expected[static_cast<size_t>(r - 1)].pos + kBlock;
    // Each request yields 50 ramp frames and then a block of 2048, so request 3 begins at output
    // frame 6294.
    const size_t first = r * kRequestFrames;
    // Ramp: Last + (Cur - Last) / 50 * k. The first request's is under the mixer's start ramp.
    for (int k = 0; r > 0 && k < SoundStream::kRampFrames; ++k) {
      // Computed in double and narrowed at the end, because the comparison is exact. Step 0 is the
      // last frame itself and step 49 is 98 percent of the way, so the new value arrives with the
      // first frame of the block.
      const double l = e.lastL + (double(e.curL) - e.lastL) / 50 * k;
      const double rr = e.lastR + (double(e.curR) - e.lastR) / 50 * k;
      ASSERT_EQ(out[2 * (first + k)], static_cast<float>(l)) << "ramp frame " << k;
      ASSERT_EQ(out[2 * (first + k) + 1], static_cast<float>(rr)) << "ramp frame " << k;
    }
    for (size_t k = std::max<size_t>(SoundStream::kRampFrames, r == 0 ? kDeclick : 0);
         k < kRequestFrames; ++k)
      ASSERT_EQ(IndexAt(out, first + k), e.pos + static_cast<int64_t>(k) - SoundStream::kRampFrames)
          << "frame " << k;
  }
  // One landing lasts at most three requests: from 4410 come 4410, 6458 and 8506, and 10554 is
  // past the end. Twelve requests thus need at least four landings, the first of which is not
  // counted.
  EXPECT_GE(jumps, 3) << "a 4410-frame window is passed every two or three blocks";
}

TEST_F(SoundStreamTest, ABouncePositionBelowTheWindowJumpsBeforeTheFirstBlock) {
  SoundStream s("SFX");
  s.LoadWavBytes(IndexWav(60000));
  s.SetSampling(1000, 1001);  // frames 44100 to 44144: any jump lands inside
  s.SetMode("bounce");
  s.Play(true);
  const std::vector<float> out = Render(kBlock);
  // Output frame 100 is frame 50 of the block, after the 50 ramp frames, so subtracting 50 gives
  // the position the block started from.
  const int64_t first = IndexAt(out, 100);
  EXPECT_GE(first - 50, 44100);
  EXPECT_LE(first - 50, 44144);
}

TEST_F(SoundStreamTest, NothingToStreamEndsTheSoundAtOnce) {
  struct Case {
    const char* mode;
    double sta, sto;
  };
  // A window edge at frame 0 counts as nothing to stream, on either side. The window 0.01 to 0.02
  // ms belongs here too: it is 0.44 to 0.88 frames, and both cut down to 0.
  for (const Case c : {Case{"One", 1000, 2000}, Case{"bounce", 0, 1000}, Case{"bounce", 1000, 0},
                       Case{"bounce", 0.01, 0.02}, Case{"backwards", 1000, 2000}}) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.sta << ".." << c.sto);
    SoundStream s("SFX");
    s.LoadWavBytes(IndexWav(100000));
    s.SetSampling(c.sta, c.sto);
    s.SetMode(c.mode);
    s.Play(true);
    // Play itself reports a playing sound; the end comes only when the mixer asks for samples and
    // gets none.
    EXPECT_TRUE(s.IsPlaying);
    const std::vector<float> out = Render(512);
    EXPECT_FALSE(s.IsPlaying);
    for (float v : out) ASSERT_EQ(v, 0.0f);
  }
}

// ---- the faults: buffers too short for what the mode reads ----

TEST_F(SoundStreamTest, ALoopBufferShorterThanABlockIsPaddedWithSilence) {
  SoundStream s("SFX");
  s.LoadWavBytes(IndexWav(1000));
  s.SetMode("loop");
  s.Play(true);
  const std::vector<float> out = Render(3 * kBlock);
  // First block: the buffer, the buffer again, then silence; later ones the buffer once.
  for (size_t i = kDeclick; i < 3 * kBlock; ++i) {
    const size_t inBlock = i % kBlock;
    // The first block has 2000 sounding frames and 48 silent ones, the later blocks 1000 and 1048.
    const bool sound = i < kBlock ? inBlock < 2000 : inBlock < 1000;
    if (sound) {
      ASSERT_EQ(IndexAt(out, i), static_cast<int64_t>(inBlock % 1000)) << "frame " << i;
    } else {
      ASSERT_EQ(out[2 * i], 0.0f) << "frame " << i;
      ASSERT_EQ(out[2 * i + 1], 0.0f) << "frame " << i;
    }
  }
  EXPECT_TRUE(s.IsPlaying);
}

// Each request jumps anew, because a block from 4410 already leaves the position at 6458, beyond
// the window. From 4410 a block has 590 sounding frames, from 4851 only 149.
TEST_F(SoundStreamTest, ABounceWindowPastTheBufferEndPlaysSilenceThere) {
  SoundStream s("SFX");
  s.LoadWavBytes(IndexWav(5000));
  s.SetSampling(100,
                110);  // frames 4410 to 4851: a block from there runs ~2000 frames past the end
  s.SetMode("bounce");
  KH::SeedRandom(3);
  s.Play(true);
  const std::vector<float> out = Render(4 * 2098);
  for (int r = 0; r < 4; ++r) {
    const size_t first = static_cast<size_t>(r) * 2098 + 50;
    // The first block starts under the mixer's start ramp, so its position is read kDeclick frames
    // later and corrected. That frame must still lie before the buffer end, or silence would read
    // as 0.
    const int64_t pos =
        IndexAt(out, first + (r == 0 ? kDeclick : 0)) - (r == 0 ? int64_t{kDeclick} : 0);
    ASSERT_GE(pos, 4410);
    ASSERT_LE(pos, 4851);
    for (size_t k = 0; k < kBlock; ++k) {
      if (pos + static_cast<int64_t>(k) < 5000) continue;
      ASSERT_EQ(out[2 * (first + k)], 0.0f) << "request " << r << " frame " << k;
      ASSERT_EQ(out[2 * (first + k) + 1], 0.0f) << "request " << r << " frame " << k;
    }
    // The last frame of each block lay past the end, so each ramp starts from silence.
    if (r > 0) {
      // The first ramp frame is the remembered last frame itself, unmixed with the new one.
      EXPECT_EQ(out[2 * (first - 50)], 0.0f);
    }
  }
}

TEST_F(SoundStreamTest, WindowsOutsideTheBufferOrAnEmptyBufferPlaySilence) {
  struct Case {
    const char* mode;
    int64_t frames;
    double sta, sto;
  };
  // The negative window is frames -4410 to -2205, which position 0 has already passed, so the
  // stream jumps to where there is no data. The second starts at frame 220500 of a 5000-frame
  // buffer. NAN and 1e300 have no usable frame number at all.
  for (const Case c :
       {Case{"bounce", 5000, -100, -50}, Case{"bounce", 5000, 5000, 6000},
        Case{"bounce", 0, 100, 200}, Case{"loop", 0, 0, 0}, Case{"bounce", 5000, NAN, 1e300}}) {
    SCOPED_TRACE(testing::Message()
                 << c.mode << " " << c.frames << " frames " << c.sta << ".." << c.sto);
    SoundStream s("SFX");
    s.LoadWavBytes(IndexWav(c.frames));
    s.SetSampling(c.sta, c.sto);
    s.SetMode(c.mode);
    s.Play(true);
    const std::vector<float> out = Render(3 * 2098);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << "sound at frame " << i / 2;
  }
}

// ---- playing loaded sound ----

TEST_F(SoundStreamTest, LoopRepeatsRestartAtTheStartPosition) {
  SoundStream s("SFX");
  s.LoadWav(IndexWav(10000));
  s.SetPosition(100);  // frame 4410
  s.Play(true);
  const std::vector<float> out = Render(20000);
  // A pass is 10000 - 4410 = 5590 frames long, so output frame 5590 is frame 4410 again. The
  // comparison runs across the seams, so a repeat may bring neither a gap nor a new start ramp.
  for (size_t i = kDeclick; i < 20000; ++i)
    ASSERT_EQ(IndexAt(out, i), static_cast<int64_t>(4410 + i % 5590)) << "frame " << i;
  EXPECT_TRUE(s.IsPlaying);
}

TEST_F(SoundStreamTest, PauseKeepsThePositionForTheNextPlay) {
  SoundStream s("SFX");
  s.LoadWav(IndexWav(20000));
  EXPECT_FALSE(s.IsPlaying);
  EXPECT_EQ(s.GetCurPos(), 0);
  s.Play();
  Render(4410);
  s.Play(true);  // ignored: no restart and still no repeats
  Render(4410);
  s.Pause();
  EXPECT_FALSE(s.IsPlaying);
  // Two renders of 4410 frames are 8820 frames, or 200 ms at 44100 frames a second.
  EXPECT_DOUBLE_EQ(s.GetCurPos(), 200);
  // Lets the paused channel fade out, so that its tail is not mixed into the next play. These
  // frames do not move the kept position.
  Render(kDeclick);
  s.Play();
  const std::vector<float> out = Render(20000);
  for (size_t i = kDeclick; i < 20000 - 8820; ++i)
    ASSERT_EQ(IndexAt(out, i), static_cast<int64_t>(8820 + i)) << "frame " << i;
  // 20000 - 8820 = 11180 frames were left, so output frame 11180 is the first silent one.
  EXPECT_EQ(out[2 * (20000 - 8820)], 0.0f);
  EXPECT_FALSE(s.IsPlaying) << "played once to the end";
}

TEST_F(SoundStreamTest, Mp3LoadsForPlayingOrIntoTheBuffer) {
  if (!KE_HAVE_LAME) GTEST_SKIP() << "lame was not installed at build time (scripts/setup)";
  SoundStream streamed("Music");
  streamed.LoadMp3Bytes(Fixture("tone440.mp3"));
  EXPECT_EQ(streamed.GetSampTop(), 44100);

  SoundStream played("Music");
  played.LoadMp3(Fixture("tone440.mp3"));
  EXPECT_FALSE(played.IsPlaying);
  // A count of one also shows that LoadMp3Bytes, called before, holds no channel.
  EXPECT_EQ(mixer->channelsInUse(), 1u) << "the primed channel, fading out";
  played.Play();
  std::vector<float> out = Render(22050);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  EXPECT_NEAR(peak, 0.485, 0.02);
  // The two halves make up the 44100 frames of the tone; the extra 100 carry the render past its
  // end.
  Render(22050 + 100);
  EXPECT_FALSE(played.IsPlaying);
}

TEST_F(SoundStreamTest, DataThatDoesNotDecodePlaysAsSilence) {
  LogCapture log;
  SoundStream played("SFX"), streamed("SFX");
  played.LoadMp3(plat::Bytes::FromText("not an mp3 at all, only some words"));
  streamed.LoadMp3Bytes(plat::Bytes::FromText("neither is this"));
  streamed.LoadMp3Bytes(nullptr);
  EXPECT_EQ(streamed.GetSampTop(), 0);
  // One line for each failed load, including the one given null.
  EXPECT_EQ(log.lines().size(), 3u);
  played.Play();
  const std::vector<float> out = Render(512);
  EXPECT_FALSE(played.IsPlaying);
  for (float v : out) ASSERT_EQ(v, 0.0f);
}

TEST_F(SoundStreamTest, WavConversionAndWindowsInMilliseconds) {
  // Ten bytes follow the 44 of the header: two whole frames, or four samples, and a rest of two
  // bytes that is dropped.
  EXPECT_EQ(SoundStream::GetWavBytes(plat::Bytes::Make(std::vector<uint8_t>(54, 0))).size(), 4u);
  SoundStream s("SFX");
  EXPECT_EQ(s.GetSampSta(), 0);
  EXPECT_EQ(s.GetSampSto(), 10);
  s.SetSampling(1000, 2000);
  EXPECT_EQ(s.GetSampSta(), 44100);
  EXPECT_EQ(s.GetSampSto(), 88200);
  // Milliseconds become frames by cutting off the fraction: 22.05 gives 22 and 1000.6 gives 1000.
  s.SetSampling(0.5, 22.69);
  EXPECT_EQ(s.GetSampSta(), 22);
  EXPECT_EQ(s.GetSampSto(), 1000);
}

// ---- volume ----

TEST_F(SoundStreamTest, TheGainCurveAndTheClassVolumes) {
  const float sample = 24000 / 32758.0f;
  struct Case {
    double volume, fade, sfx;
    double gain;
  };
  // The three factors are multiplied to x, and the gains listed lie on x * (1 + 2x) / 3. For 0.5
  // that is 0.5 * 2 / 3 = 1/3, whichever factor supplies the 0.5.
  for (const Case c : {Case{1, 1, 1, 1}, Case{0.5, 1, 1, 1.0 / 3}, Case{1, 1, 0.5, 1.0 / 3},
                       Case{1, 0.5, 1, 1.0 / 3}, Case{0.25, 1, 1, 0.125}, Case{0, 1, 1, 0},
                       Case{0.5, 1, 0.5, 0.25 * 1.5 / 3}}) {
    SCOPED_TRACE(testing::Message() << c.volume << " x " << c.fade << " x " << c.sfx);
    im().SetSoundVolume("SFX", c.sfx);
    SoundStream s("SFX");
    s.LoadWav(ConstantWav(44100, 24000));
    if (c.fade < 1) {
      s.Fade("out", true);   // 0.95 ...
      loop.advance(33 * 9);  // ... 0.5 after ten steps
      // A word that is neither direction cancels the pending fade and leaves the factor where it
      // is. The tolerance below allows for the rounding of ten steps of 0.05.
      s.Fade("stop");
      ASSERT_NEAR(s.GetFadeVol(), c.fade, 1e-9);
    }
    s.SetVolume(c.volume);
    s.Play();
    const std::vector<float> out = Render(200);
    EXPECT_FLOAT_EQ(out[2 * 150], sample * static_cast<float>(c.gain));
    s.Pause();
    // The paused channel has to fade out here, or the next case would measure both sounds
    // together.
    Render(kDeclick);
  }
}

TEST_F(SoundStreamTest, AClassVolumeChangeReachesPlayingSoundsOfThatClass) {
  SoundStream music("Music"), effect("SFX");
  music.LoadWav(ConstantWav(44100, 24000));
  effect.LoadWav(ConstantWav(44100, 12000));
  // Putting each class on its own side lets one render show that Music changed and SFX did not.
  music.SetVolume(1, -1);  // left only
  effect.SetVolume(1, 1);  // right only
  music.Play();
  effect.Play();
  Render(200);
  im().SetSoundVolume("Music", 0.5);
  const std::vector<float> out = Render(200);
  EXPECT_FLOAT_EQ(out[2 * 150], 24000 / 32758.0f * static_cast<float>(1.0 / 3));
  EXPECT_FLOAT_EQ(out[2 * 150 + 1], 12000 / 32758.0f);
}

TEST_F(SoundStreamTest, AVolumeSetBeforeTheFirstPlayOfAStreamIsAppliedThen) {
  SoundStream s("SFX");
  s.LoadWavBytes(ConstantWav(5000, 24000));
  s.SetMode("loop");
  s.SetVolume(0.5, 0.5);
  s.Play(true);
  const std::vector<float> out = Render(200);
  // Balance 0.5 halves the left side on top of the gain of 1/3 and leaves the right side at that
  // gain.
  EXPECT_FLOAT_EQ(out[2 * 150], 24000 / 32758.0f * static_cast<float>(1.0 / 3) * 0.5f);
  EXPECT_FLOAT_EQ(out[2 * 150 + 1], 24000 / 32758.0f * static_cast<float>(1.0 / 3));
}

TEST_F(SoundStreamTest, FadesStepByAFiftiethEvery33Ms) {
  SoundStream s("SFX");
  s.LoadWav(ConstantWav(44100, 24000));
  s.Play();
  s.Fade("out", true);
  EXPECT_DOUBLE_EQ(s.GetFadeVol(), 0.95) << "the first step at once";
  // Eighteen advances bring the factor from 0.95 down to 0.05; the nineteenth, after the loop,
  // reaches 0.
  for (int step = 2; step < 20; ++step) {
    loop.advance(33);
    ASSERT_GT(s.GetFadeVol(), 0.0) << "step " << step;
  }
  loop.advance(33);  // the twentieth, 627 ms in
  EXPECT_EQ(s.GetFadeVol(), 0.0);
  EXPECT_FALSE(s.FadePending());
  EXPECT_EQ(loop.pendingTimers(), 0u);
  EXPECT_TRUE(s.IsPlaying) << "a fade neither starts nor stops the sound";
  const std::vector<float> out = Render(200);
  EXPECT_EQ(out[2 * 150], 0.0f);

  s.Fade("in", true);
  // As with the fade out, the first step is taken at the call, so nineteen timer steps complete
  // the twenty.
  loop.advance(33 * 19);
  EXPECT_EQ(s.GetFadeVol(), 1.0);
  EXPECT_FALSE(s.FadePending());
  s.Fade("in");
  EXPECT_FALSE(s.FadePending()) << "a fade in at full fade factor only applies the volume";

  s.Fade("out");
  EXPECT_TRUE(s.FadePending());
  s.Fade("neither");
  EXPECT_FALSE(s.FadePending());
  EXPECT_DOUBLE_EQ(s.GetFadeVol(), 0.95);
}

// ---- lifetimes ----

TEST_F(SoundStreamTest, AStreamThatGoesTakesItsChannelTimerAndListenerAlong) {
  {
    // The stream is destroyed while it plays, with a fade pending, so its channel, timer and
    // volume listener all exist at that moment.
    SoundStream s("SFX");
    s.LoadWavBytes(IndexWav(5000));
    s.SetMode("loop");
    s.Play(true);
    Render(100);
    s.Fade("out", true);
  }
  EXPECT_EQ(loop.pendingTimers(), 0u);
  // The channel outlives the stream by its closing fade, so the count reaches zero only after
  // these frames.
  Render(kDeclick);
  EXPECT_EQ(mixer->channelsInUse(), 0u);
  im().SetSoundVolume("SFX", 0.3);  // no listener left to reach the stream
  // Spans three fade steps, so a timer left behind would fire here.
  loop.advance(100);
}

// This test uses no fixture and gives KE::AUDIO no mixer. The inner scope makes the stream go
// before the program it was created in is released.
TEST(SoundStreamWithoutMixer, StaysSilentAndStopped) {
  plat::Loop loop(plat::Loop::Clock::Virtual);
  KE::CreateGameProgram(loop);
  {
    SoundStream s("SFX");
    s.LoadWav(IndexWav(1000));
    s.Play();
    EXPECT_FALSE(s.IsPlaying);
    s.Fade("in", true);
    loop.advance(1000);
    s.Pause();
  }
  KE::ReleaseProgram();
}

}  // namespace
