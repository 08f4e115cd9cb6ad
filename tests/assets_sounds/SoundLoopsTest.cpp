// How the race and the menus play the sounds, checked by measuring: the loops join without a
// click or a gap, the engine rises with the speed that seeks into it, the stretches the race
// loops at random points are steady, and the signals say what they mean.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "SoundMeasures.h"
#include "plat/audio/AudioFormat.h"

namespace {

using soundtest::Decibels;
using soundtest::DecodeEmbedded;
using soundtest::kRate;
using soundtest::Sound;

int64_t Frames(double seconds) { return static_cast<int64_t>(std::llround(seconds * kRate)); }

struct Loop {
  const char* name;
  double fromMs;  // where each repetition starts
};

void PrintTo(const Loop& loop, std::ostream* os) { *os << loop.name; }

class GameSoundLoop : public ::testing::TestWithParam<Loop> {};

std::string ItsName(const ::testing::TestParamInfo<Loop>& info) { return info.param.name; }

TEST_P(GameSoundLoop, JoinsAsSmoothlyAsTheMusicAroundTheJoin) {
  const Sound s = DecodeEmbedded(GetParam().name);
  const int64_t start = plat::audio::FramesFromMs(GetParam().fromMs);
  ASSERT_LT(start + Frames(1), s.frames());
  const soundtest::Seam seam = soundtest::MeasureSeam(s, start);
  EXPECT_GT(seam.typicalStep, 0.0);
  EXPECT_LE(seam.jump, 3.0 * seam.typicalStep);
}

TEST_P(GameSoundLoop, HasNoHoleAtTheJoin) {
  // A loop that faded out at its end and in at its start would join without a step, but with
  // a hole in the music: the tenth of a second on either side is as full as the loop itself.
  const Sound s = DecodeEmbedded(GetParam().name);
  const int64_t start = plat::audio::FramesFromMs(GetParam().fromMs);
  const int64_t piece = Frames(0.1);
  const double loop = Decibels(soundtest::Rms(s, start));
  const double before = Decibels(soundtest::Rms(s, s.frames() - piece, piece));
  const double after = Decibels(soundtest::Rms(s, start, piece));
  EXPECT_GT(before, loop - 10.0);
  EXPECT_GT(after, loop - 10.0);
}

INSTANTIATE_TEST_SUITE_P(RaceAndMenuMusic, GameSoundLoop,
                         ::testing::Values(Loop{"MusicLoop", 0}, Loop{"Intro", 17000}), ItsName);

TEST(EngineSound, RisesInPitchBrightnessAndLoudnessWithTheSpeed) {
  const Sound s = DecodeEmbedded("Accel");
  std::vector<double> crossings, centroid, level;
  for (double t : {5.0, 25.0, 44.0}) {
    crossings.push_back(soundtest::CrossingsPerSecond(s, Frames(t), Frames(0.5)));
    centroid.push_back(soundtest::CentroidHz(s, Frames(t)));
    level.push_back(soundtest::Rms(s, Frames(t), Frames(0.5)));
  }
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_GT(crossings[i], 1.2 * crossings[i - 1]) << "between measures " << i - 1 << " and " << i;
    EXPECT_GT(centroid[i], 1.2 * centroid[i - 1]) << "between measures " << i - 1 << " and " << i;
    EXPECT_GT(level[i], level[i - 1]) << "between measures " << i - 1 << " and " << i;
  }
}

// Each tenth of a second within a window is within `spread` dB of the window's level.
void ExpectSteady(const Sound& s, double fromMs, double toMs, double spread) {
  const int64_t from = plat::audio::FramesFromMs(fromMs);
  const int64_t to = plat::audio::FramesFromMs(toMs);
  const double whole = Decibels(soundtest::Rms(s, from, to - from));
  for (int64_t at = from; at + Frames(0.1) <= to; at += Frames(0.1)) {
    const double piece = Decibels(soundtest::Rms(s, at, Frames(0.1)));
    EXPECT_NEAR(piece, whole, spread)
        << "the window " << fromMs << " ms to " << toMs << " ms, at " << double(at) / kRate << " s";
  }
}

TEST(EngineSound, EverySecondTheRaceLoopsAtRandomPointsIsSteady) {
  // The race plays 44000 ms x speed to 1000 ms later, jumping about inside, plus one block.
  const Sound s = DecodeEmbedded("Accel");
  const double block = plat::audio::MsFromFrames(plat::audio::kMinBlockFrames);
  for (int step = 1; step <= 20; ++step) {
    const double from = 44000.0 * step / 20.0;
    ExpectSteady(s, from, from + 1000.0 + block, 2.0);
  }
}

TEST(SlideSound, TheStretchTheRaceLoopsAtRandomPointsIsAnEvenHiss) {
  const Sound s = DecodeEmbedded("Stabi");
  const double block = plat::audio::MsFromFrames(plat::audio::kMinBlockFrames);
  ExpectSteady(s, 2000.0, 5000.0 + block, 1.5);
  // A hiss: bright, not a hum.
  EXPECT_GT(soundtest::CentroidHz(s, Frames(3.0)), 1500.0);
}

TEST(InterfaceSounds, TheMenuOpensRisingAndClosesFalling) {
  const Sound open = DecodeEmbedded("OpenMenu");
  const Sound close = DecodeEmbedded("CloseMenu");
  const auto early = [](const Sound& s) {
    return soundtest::CrossingsPerSecond(s, 0, Frames(0.04));
  };
  const auto late = [](const Sound& s) {
    return soundtest::CrossingsPerSecond(s, Frames(0.09), Frames(0.04));
  };
  EXPECT_GT(late(open), 1.5 * early(open));
  EXPECT_GT(early(close), 1.5 * late(close));
}

TEST(CountDownSounds, TheStartSignalIsHigherAndLongerThanTheTicks) {
  const Sound tick = DecodeEmbedded("CountDown1");
  const Sound go = DecodeEmbedded("CountDown2");
  const double tickHz = soundtest::CrossingsPerSecond(tick, Frames(0.02), Frames(0.1));
  const double goHz = soundtest::CrossingsPerSecond(go, Frames(0.02), Frames(0.1));
  EXPECT_GT(goHz, 1.5 * tickHz);
  EXPECT_GT(go.seconds(), 2.0 * tick.seconds());
  // The ticks come once a second: each is over well before the next.
  EXPECT_LT(tick.seconds(), 0.6);
}

}  // namespace
