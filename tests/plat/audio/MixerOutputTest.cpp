// The mixer's outputs: the null device paced by the loop's clock, SDL's audio thread (through
// SDL's silent "dummy" driver, which runs the real callback thread), and the choice of output
// on a machine that may have no sound card at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AudioTestSupport.h"
#include "LogCapture.h"
#include "plat/audio/Mixer.h"
#include "plat/loop/Loop.h"

// Finding no sound card, SDL's ALSA driver leaves libasound's error output open; that is the
// library's own allocation, kept for the life of the process (like those in tests/lsan.supp).
extern "C" const char* __lsan_default_suppressions() { return "leak:libasound.so\n"; }

namespace {

using plat::Mixer;

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::vector<std::string> AudioLines(const LogCapture& log) {
  std::vector<std::string> out;
  for (const std::string& line : log.lines())
    if (line.find(" audio: ") != std::string::npos) out.push_back(line);
  return out;
}

TEST(NullDevice, MixesAsMuchAsTheLoopClockSaysAndCompletesSounds) {
  plat::Loop loop(plat::Loop::Clock::Virtual);
  LogCapture log;
  Mixer mixer(loop, Mixer::Output::Null);
  EXPECT_EQ(mixer.outputName(), "null");
  EXPECT_EQ(AudioLines(log).size(), 1u);

  size_t taken = 0;
  float loudest = 0;
  mixer.setTap([&](const float* s, size_t frames) {
    taken += frames;
    for (size_t i = 0; i < frames * 2; ++i) loudest = std::max(loudest, s[i]);
  });
  double completedAt = -1;
  mixer.play(plat::AudioClip::FromSamples(audiotest::Constant(11025, 0.5f, 0.5f)), 0, 0, {},
             [&] { completedAt = loop.now(); });
  int streamBlocks = 0;
  mixer.playGenerated(
      [&](std::vector<float>& b) {
        if (++streamBlocks <= 10) b = audiotest::Constant(2048, 0.25f, 0.25f);
      },
      {});
  loop.advance(1000);
  EXPECT_EQ(taken, 44100u);
  EXPECT_FLOAT_EQ(loudest, 0.75f);
  // A quarter of a second of sound ends within the frame after 250 ms.
  EXPECT_GE(completedAt, 250);
  EXPECT_LE(completedAt, 250 + loop.frameIntervalMs());
  EXPECT_EQ(streamBlocks, 11);
  EXPECT_EQ(mixer.channelsInUse(), 0u);
  EXPECT_EQ(mixer.underruns(), 0u);
}

// Runs the real loop until `done` or a generous deadline (a hung audio thread fails the test
// instead of hanging it).
bool RunUntil(plat::Loop& loop, const std::function<bool()>& done) {
  bool timedOut = false;
  loop.setTimeout(20000, [&] {
    timedOut = true;
    loop.quit();
  });
  loop.addFrameListener([&] {
    if (done()) loop.quit();
  });
  loop.run();
  return !timedOut;
}

TEST(SdlOutput, MixesOnSdlsThreadAndHandsNoticesToTheLoop) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  plat::Loop loop(plat::Loop::Clock::Real);
  LogCapture log;
  Mixer mixer(loop, Mixer::Output::Device);
  ASSERT_EQ(mixer.output(), Mixer::Output::Device);
  EXPECT_EQ(mixer.outputName(), "dummy");
  EXPECT_EQ(AudioLines(log).size(), 1u);

  const std::thread::id mainThread = std::this_thread::get_id();
  int clipNotices = 0, streamNotices = 0;
  bool onMainThread = true;
  const auto clip = mixer.play(audiotest::IndexClip(4410), 0, 2, {0.5, -0.5}, [&] {
    ++clipNotices;
    onMainThread &= std::this_thread::get_id() == mainThread;
  });
  int blocks = 0;
  const auto stream = mixer.playGenerated(
      [&](std::vector<float>& b) {
        onMainThread &= std::this_thread::get_id() == mainThread;
        if (++blocks <= 8) b = audiotest::Constant(2048, 0.1f, 0.1f);
      },
      {},
      [&] {
        ++streamNotices;
        onMainThread &= std::this_thread::get_id() == mainThread;
      });
  // Changes while SDL's thread mixes.
  mixer.setGain(clip, {1, 0});
  const auto stopped = mixer.play(audiotest::IndexClip(441000), 0, 0, {}, [] { FAIL(); });
  ASSERT_TRUE(RunUntil(loop, [&] { return clipNotices && streamNotices; }));
  mixer.stop(stopped);
  EXPECT_EQ(clipNotices, 1);
  EXPECT_EQ(streamNotices, 1);
  EXPECT_EQ(blocks, 9);
  EXPECT_TRUE(onMainThread);
  EXPECT_FALSE(mixer.playing(clip));
  EXPECT_FALSE(mixer.playing(stream));
  EXPECT_DOUBLE_EQ(mixer.positionMs(clip), 100);
  EXPECT_DOUBLE_EQ(mixer.positionMs(stream), 8 * 2048 / 44.1);
}

TEST(SdlOutput, WithoutADriverNamedItFindsAnOutputOrTheNullDevice) {
  ScopedEnv driver("SDL_AUDIODRIVER", nullptr);
  plat::Loop loop(plat::Loop::Clock::Virtual);
  LogCapture log;
  Mixer mixer(loop, Mixer::Output::Device);
  const std::vector<std::string> lines = AudioLines(log);
  ASSERT_EQ(lines.size(), 1u) << "said once, whichever it is";
  if (mixer.output() == Mixer::Output::Null) {
    EXPECT_EQ(mixer.outputName(), "null");
    EXPECT_NE(lines[0].find("no sound output"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("plays silently"), std::string::npos) << lines[0];
  } else {
    EXPECT_NE(mixer.outputName(), "dummy");
    EXPECT_NE(mixer.outputName(), "disk");
    EXPECT_NE(lines[0].find(mixer.outputName()), std::string::npos) << lines[0];
  }
  // Either way sounds play and complete.
  int notices = 0;
  mixer.play(audiotest::IndexClip(441), 0, 0, {}, [&] { ++notices; });
  if (mixer.output() == Mixer::Output::Null) {
    loop.advance(100);
    EXPECT_EQ(notices, 1);
  }
}

TEST(SdlOutput, ANamedDriverThatCannotStartFallsBackOnTheNullDevice) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  plat::Loop loop(plat::Loop::Clock::Virtual);
  LogCapture log;
  Mixer mixer(loop, Mixer::Output::Device);
  EXPECT_EQ(mixer.output(), Mixer::Output::Null);
  const std::vector<std::string> lines = AudioLines(log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("warning"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("no-such-driver"), std::string::npos) << lines[0];
  int notices = 0;
  mixer.play(audiotest::IndexClip(441), 0, 0, {}, [&] { ++notices; });
  loop.advance(100);
  EXPECT_EQ(notices, 1);
}

}  // namespace
