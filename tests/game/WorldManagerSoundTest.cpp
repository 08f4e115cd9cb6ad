// The race's sounds on the program's offline mixer: the engine and the slide following the
// ship, one crash sound per hit, the countdown's beeps once each, silence while a menu pauses
// the race, and the race music against the menu music at the start, the end and the shutdown.
// The host's sounds are replaced by streams on that mixer holding short generated sounds, so
// that what plays (and when it ends) is the mixer's doing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "WorldManagerFixture.h"
#include "cmp/scr/FormMenu.h"
#include "plat/audio/AudioFormat.h"

namespace {

using racetest::FakeStep;

constexpr int64_t kCrashFrames = 4410;  // 100 ms
// 50 ms at the same rate, half the length of the crash.
constexpr int64_t kBeepFrames = 2205;
constexpr int64_t kStreamFrames = 242550;  // 5.5 s: past the slide's window and the slow engine's
constexpr size_t kBlock = 2048;

// A WAV in the game's layout (44-byte header, 16-bit stereo) holding one value throughout.
plat::BytesRef ConstantWav(int64_t frames, int16_t value) {
  // The 44 header bytes stay zero and only take up their place; the samples start at byte 44.
  auto b = plat::Bytes::Make(std::vector<uint8_t>(44, 0));
  b->vector().reserve(size_t(44 + frames * 4));
  // One frame is two samples of two bytes, so the loop runs twice per frame, low byte first. For
  // 12000 (0x2EE0) each sample is E0, 2E.
  for (int64_t k = 0; k < frames * 2; ++k) {
    b->vector().push_back(uint8_t(value & 0xFF));
    b->vector().push_back(uint8_t((value >> 8) & 0xFF));
  }
  return b;
}

// A step of a race under way. The tag becomes its race time, which RunUntilTime looks for, and the
// ship stands still unless the test gives it a velocity.
ShipBlock Racing(int32_t tag) {
  ShipBlock b = racetest::Block(2, tag);
  b.ShipVel = {0, 0, 0};
  return b;
}

// Counts above 0 get status 1, while 0 and below get status 2. The race time differs for each
// count, for example 1119 at 119 and 960 at -40.
ShipBlock Countdown(int32_t count) {
  ShipBlock b = racetest::Block(count > 0 ? 1 : 2);
  b.StartCountDown = count;
  b.RaceTime = 1000 + count;
  return b;
}

class RaceSounds : public racetest::RaceProgram {
 protected:
  void SetUp() override {
    RaceProgram::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so this one has to stop by
    // itself before it uses what was not set up.
    if (HasFatalFailure()) return;
    KE::ITM->SetSoundVolume("SFX", 1);
    KE::ITM->SetSoundVolume("Music", 1);
    // As the shell loads them: the engine and the slide stream their own buffers, the crash and
    // the beeps are clips, the race music streams a buffer (left empty: silent).
    NewSound("Accel", "SFX").LoadWavBytes(ConstantWav(kStreamFrames, 12000));
    NewSound("Stabi", "SFX").LoadWavBytes(ConstantWav(kStreamFrames, 12000));
    NewSound("Crash", "SFX").LoadWav(ConstantWav(kCrashFrames, 12000));
    NewSound("CountDown1", "SFX").LoadWav(ConstantWav(kBeepFrames, 12000));
    NewSound("CountDown2", "SFX").LoadWav(ConstantWav(kBeepFrames, 12000));
    NewSound("MusicLoop", "Music");
    NewSound("Intro", "Music");
  }
  // Puts a new stream under the id, replacing one already there. The host's map shares ownership,
  // so the returned reference holds as long as the entry stays.
  SoundStream& NewSound(const char* id, const char* type) {
    auto s = std::make_shared<SoundStream>(type);
    host->sounds[id] = s;
    return *s;
  }
  // Throws for an id the host does not hold, so it is of no use once a test has cleared the
  // sounds.
  SoundStream& Sound(const char* id) { return *host->sounds.at(id); }

  // Mixes `frames` frames; answers the loudest sample of the last `tail` of them.
  double Loudest(size_t frames, size_t tail) {
    // Two floats a frame, left and right. Mixing also moves the playing sounds on, so some tests
    // call this only to let time pass.
    std::vector<float> out(frames * 2);
    KE::AUDIO->render(out.data(), frames);
    double m = 0;
    // The subtraction is unsigned, so tail must not exceed frames. With 8192 frames and a tail of
    // 2048, the scan starts at float 12288 of 16384.
    for (size_t i = (frames - tail) * 2; i < out.size(); ++i)
      m = std::max(m, double(std::fabs(out[i])));
    return m;
  }
  // Frames until the step tagged `tag` (its race time) has been read.
  void RunUntilTime(int32_t tag) {
    // Runs no frame if the tag is already current, and gives up after 200. The ASSERT ends only
    // this helper; the calling test goes on.
    for (int i = 0; i < 200 && wm->GetShipData().RaceTime != tag; ++i) Frame();
    ASSERT_EQ(wm->GetShipData().RaceTime, tag);
  }
};

// ---- engine and slide ----

struct MotionCase {
  const char* name;
  Vector3D vel;
  double latvel;
  // Start of the engine's window in its sound; the window is 1000 ms long.
  double engineFromMs, engineVolume;
  // The volume follows the size of the sideways speed, the pan also its sign: negative is left.
  double slideVolume, slidePan;
};

TEST_F(RaceSounds, TheEngineAndTheSlideFollowTheShip) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The expected values take 2250 as full speed and 300 as full slide, both capped at 1. {135, 0,
  // -180} has length 225, a tenth of full speed: the window starts at 4400 ms and the volume is
  // 0.5 + 0.05 = 0.55. A sideways speed of 150 gives slide volume 0.5 and pan 0.5 / 1.8. NaN
  // counts as standing still, infinity as the cap.
  const std::vector<MotionCase> cases = {
      {"standstill", {0, 0, 0}, 0, 0, 0.5, 0, 0},
      {"slow, sliding right", {135, 0, -180}, 150, 4400, 0.55, 0.5, 0.5 / 1.8},
      {"half speed, sliding left hard", {0, 1125, 0}, -300, 22000, 0.75, 1, -1 / 1.8},
      {"past full speed and full slide", {4500, 0, 0}, 900, 44000, 1, 1, 1 / 1.8},
      {"backwards", {-1125, 0, 0}, -150, 22000, 0.75, 0.5, -0.5 / 1.8},
      {"numbers that are not", {nan, 0, 0}, nan, 0, 0.5, 0, 0},
      {"an endless speed", {0, -inf, 0}, -inf, 44000, 1, 1, -1 / 1.8},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    ShipBlock b = Racing(int32_t(k) + 1);
    b.ShipVel = cases[k].vel;
    b.ShipLatVel = cases[k].latvel;
    race->steps.push_back(FakeStep{b, {}, {}, {}});
  }
  Start();
  const SoundStream& engine = Sound("Accel");
  const SoundStream& slide = Sound("Stabi");
  for (size_t k = 0; k < cases.size(); ++k) {
    const MotionCase& c = cases[k];
    SCOPED_TRACE(c.name);
    RunUntilTime(int32_t(k) + 1);
    EXPECT_EQ(engine.GetSampMode(), "bounce");
    EXPECT_EQ(engine.GetSampSta(), plat::audio::FramesFromMs(c.engineFromMs));
    EXPECT_EQ(engine.GetSampSto(), plat::audio::FramesFromMs(c.engineFromMs + 1000));
    EXPECT_DOUBLE_EQ(engine.GetVolume(), c.engineVolume);
    // The NaN case also has its window at 0 but follows moving cases, so whether the engine still
    // plays is left unchecked there.
    if (k == 0) {
      EXPECT_FALSE(engine.IsPlaying) << "a silent window is not started";
    } else if (c.engineFromMs > 0) {
      EXPECT_TRUE(engine.IsPlaying);
    }
    EXPECT_EQ(slide.GetSampMode(), "bounce");
    EXPECT_EQ(slide.GetSampSta(), plat::audio::FramesFromMs(2000));
    EXPECT_EQ(slide.GetSampSto(), plat::audio::FramesFromMs(5000));
    EXPECT_DOUBLE_EQ(slide.GetVolume(), c.slideVolume);
    EXPECT_DOUBLE_EQ(slide.GetPan(), c.slidePan);
    // Unlike the engine, the slide plays even at volume 0.
    EXPECT_TRUE(slide.IsPlaying);
    EXPECT_DOUBLE_EQ(Sound("MusicLoop").GetVolume(), 0.7);
  }
}

TEST_F(RaceSounds, AtStandstillTheEngineIsSilent) {
  ShipBlock still = Racing(1);
  ShipBlock slow = Racing(2);
  // A speed of 225 puts the window at 4400 to 5400 ms, inside the 5.5 s of generated sound, so
  // there is something to hear.
  slow.ShipVel = {225, 0, 0};
  ShipBlock stopped = Racing(3);
  race->steps = {FakeStep{still, {}, {}, {}}, FakeStep{slow, {}, {}, {}},
                 FakeStep{stopped, {}, {}, {}}};
  Start();
  const SoundStream& engine = Sound("Accel");
  RunUntilTime(1);
  EXPECT_EQ(engine.GetSampSta(), 0) << "the window starts at 0 ms";
  // Exactly 0 also needs the slide at volume 0 and the music's buffer empty.
  EXPECT_EQ(Loudest(4 * kBlock, 4 * kBlock), 0) << "standing, nothing sounds";
  EXPECT_FALSE(engine.IsPlaying);

  RunUntilTime(2);
  // Only the last of the four blocks is judged, so a gradual start does not matter.
  EXPECT_GT(Loudest(4 * kBlock, kBlock), 0.05) << "moving, the engine sounds";
  EXPECT_TRUE(engine.IsPlaying);

  RunUntilTime(3);
  // The flag drops only as the mixer runs, so up to 8 blocks (16384 frames, about 370 ms) are
  // mixed while waiting for it.
  for (int i = 0; i < 8 && engine.IsPlaying; ++i) Loudest(kBlock, kBlock);
  EXPECT_FALSE(engine.IsPlaying) << "stopping ends the engine sound";
  EXPECT_EQ(Loudest(2 * kBlock, kBlock), 0);
  Frames(3);
  EXPECT_FALSE(engine.IsPlaying) << "and standing does not start it again";
}

// ---- the crash ----

struct CrashCase {
  const char* name;
  double hit;
  bool playing;   // after the frame
  double volume;  // after the frame
  size_t mixed;   // frames mixed after it
  bool playingAfterMix;
};

TEST_F(RaceSounds, OneCrashSoundsForEachHit) {
  // The volume is the hit over 30, capped at 1, and only hits above 10 count. Had the hit of 25
  // restarted the sound at frame 1000, it would last until 5410 and still play at 5000; it must
  // have ended at 4410. The last case mixes 3910 frames, short of 4410, so a sound begun anew is
  // still going.
  const int64_t c = kCrashFrames;
  const std::vector<CrashCase> cases = {
      {"no hit", 0, false, 1, 0, false},
      {"a hit", 20, true, 20.0 / 30, 1000, true},
      {"harder while it plays: louder, not again", 25, true, 25.0 / 30, 1000, true},
      {"softer while it plays: nothing", 15, true, 25.0 / 30, 1000, true},
      // 5000 frames after the first hit: the sound was never started again.
      {"that amount again after a frame that did nothing: a new hit, the sound goes on where it "
       "is",
       15, true, 15.0 / 30, size_t(5000 - 3000), false},
      {"a hit of 10 is none", 10, false, 15.0 / 30, 0, false},
      {"the next hit starts it from its start", 11, true, 11.0 / 30, 1000, true},
      {"the hardest is loudest", 45, true, 1, size_t(5000 - 1000), false},
      {"the same amount once it has ended: a new hit", 45, true, 1, size_t(c - 500), true},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    ShipBlock b = Racing(int32_t(k) + 1);
    b.CurColAmt = cases[k].hit;
    race->steps.push_back(FakeStep{b, {}, {}, {}});
  }
  Start();
  const SoundStream& crash = Sound("Crash");
  for (size_t k = 0; k < cases.size(); ++k) {
    const CrashCase& cc = cases[k];
    SCOPED_TRACE(cc.name);
    RunUntilTime(int32_t(k) + 1);
    EXPECT_EQ(crash.IsPlaying, cc.playing);
    EXPECT_DOUBLE_EQ(crash.GetVolume(), cc.volume);
    // Only the passing of time is wanted here; the loudness is ignored.
    if (cc.mixed > 0) Loudest(cc.mixed, 1);
    EXPECT_EQ(crash.IsPlaying, cc.playingAfterMix) << "after " << cc.mixed << " frames mixed";
  }
}

// ---- the countdown and the pause ----

TEST_F(RaceSounds, EachBeepPlaysOnceAndNothingSoundsWhileAMenuPauses) {
  for (int32_t c = 119; c >= -40; --c) {
    ShipBlock b = Countdown(c);
    b.CurColAmt = c == 90 ? 30 : 0;  // a crash going on when the menu opens
    race->steps.push_back(FakeStep{b, {}, {}, {}});
  }
  Start();
  // Each beep heard, with the count shown in the frame it was found playing.
  std::vector<std::pair<std::string, int32_t>> beeps;
  bool menuShown = false;
  for (int i = 0; i < 300 && wm->GetShipData().StartCountDown != -40; ++i) {
    Frame();
    const int32_t count = wm->GetShipData().StartCountDown;
    for (const char* id : {"CountDown1", "CountDown2"}) {
      if (!Sound(id).IsPlaying) continue;
      beeps.push_back({id, count});
      // Nothing is mixed between most frames, so without this a beep would stay marked as playing
      // and be noted again in the next frame.
      Sound(id).Pause();  // so that the next Play is seen
    }
    // The menu opens once, at 90, one step before the first beep is due at 89.
    if (count != 90 || menuShown) continue;
    menuShown = true;
    // This mixes 4096 of the crash's 4410 frames, so the crash is still unfinished when the menu
    // opens.
    EXPECT_GT(Loudest(2 * kBlock, kBlock), 0.05) << "engine and crash sound before the menu";
    IntCtx().AddFormMenu("Menu", nullptr, std::string("Resume"));
    IntCtx().Update();
    for (int f = 0; f < 10; ++f) {
      SCOPED_TRACE("paused frame " + std::to_string(f));
      Frame();
      ASSERT_TRUE(wm->GetIsPaused());
      // The ship's data has already moved on to 89, but its beep is held back until the menu
      // closes, which is why the list below still has it at 89.
      EXPECT_EQ(wm->GetShipData().StartCountDown, 89) << "the beep's step waits";
      for (const char* id : {"Accel", "Stabi", "Crash"}) EXPECT_EQ(Sound(id).GetVolume(), 0) << id;
      EXPECT_FALSE(Sound("CountDown1").IsPlaying) << "no beep while the menu shows";
    }
    // The first two blocks may carry what is left of the sounds; the third must be exactly silent.
    EXPECT_EQ(Loudest(3 * kBlock, kBlock), 0) << "the race is silent under the menu";
    IntCtx().RemoveMenu();
  }
  EXPECT_TRUE(menuShown);
  // Comparing the whole list also catches a beep that repeats, is missing or comes out of order.
  const std::vector<std::pair<std::string, int32_t>> expected = {
      {"CountDown1", 89}, {"CountDown1", 59}, {"CountDown1", 29}, {"CountDown2", -1}};
  EXPECT_EQ(beeps, expected);
}

// ---- the music ----

struct MusicCase {
  const char* name;
  // The step that ends the race; its status is what the test waits for.
  FakeStep last;
};

TEST_F(RaceSounds, TheRaceMusicFadesInAtTheStartAndOutAtTheEnd) {
  const std::vector<MusicCase> cases = {
      {"completed", FakeStep{racetest::Block(3, 900, 400), {1, 2, 3, 4}, {}, {}}},
      {"out of time", FakeStep{racetest::Block(4, 900), {}, {}, {}}},
  };
  SoundStream& music = Sound("MusicLoop");
  for (const MusicCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share one host, so the fades noted in the first must go.
    host->introFades.clear();
    // 60 racing steps outlast the 45 frames in which the fade-in is watched.
    race->steps.assign(60, FakeStep{Racing(5), {}, {}, {}});
    race->steps.push_back(c.last);
    race->taken = 0;  // the new race's stand-in starts from the script's start
    // Moved off the start, so that a position of 0 after Init shows a real reset.
    for (const char* id : {"Accel", "Stabi", "Crash", "MusicLoop"}) Sound(id).SetPosition(700);
    Init();
    for (const char* id : {"Accel", "Stabi", "Crash", "MusicLoop"})
      EXPECT_EQ(Sound(id).GetCurPos(), 0) << id << " is taken from its start";
    AwaitStart();
    EXPECT_EQ(host->introFades, std::vector<std::string>{"out"}) << "the menu music goes";
    EXPECT_TRUE(music.IsPlaying);
    EXPECT_EQ(music.GetSampMode(), "loop");
    EXPECT_LT(music.GetFadeVol(), 0.1) << "the race music starts from silence";
    EXPECT_TRUE(music.FadePending());
    Frames(45);  // 750 ms
    // The fade level is kept apart from the volume, which stays at 0.7 while the fade reaches 1.
    EXPECT_EQ(music.GetFadeVol(), 1);
    EXPECT_DOUBLE_EQ(music.GetVolume(), 0.7);

    RunUntilStat(c.last.block.RaceStat);
    Frame();
    EXPECT_EQ(host->introFades, (std::vector<std::string>{"out", "in"}))
        << "the menu music comes back";
    EXPECT_LT(music.GetFadeVol(), 1);
    Frames(45);
    EXPECT_EQ(music.GetFadeVol(), 0) << "the race music has faded out";
    EXPECT_FALSE(music.FadePending());

    // Ends this race before the next case calls Init again.
    wm->Shutdown();
    for (const char* id : {"Accel", "Stabi", "Crash", "MusicLoop"})
      EXPECT_FALSE(Sound(id).IsPlaying) << id << " stops at the shutdown";
  }
}

// ---- a shell without the race's sounds ----

TEST_F(RaceSounds, ARaceRunsWithoutItsSounds) {
  // Cleared before Start, so the race never finds a sound. From here on the checks rest on the
  // host's fades and the pause.
  host->sounds.clear();
  // The counts pass 89, 59, 29 and -1, and every step has a hit and a slide, so each effect comes
  // due with no sound to play it.
  for (int32_t c = 92; c >= -3; --c) {
    ShipBlock b = Countdown(c);
    b.CurColAmt = 40;
    b.ShipLatVel = 100;
    race->steps.push_back(FakeStep{b, {}, {}, {}});
  }
  race->steps.push_back(FakeStep{racetest::Block(3, 900, 400), {1, 2, 3}, {}, {}});
  Start();
  EXPECT_EQ(host->introFades, std::vector<std::string>{"out"});
  Frames(20);
  IntCtx().AddFormMenu("Menu", nullptr, std::string("Resume"));
  IntCtx().Update();
  Frames(3);
  EXPECT_TRUE(wm->GetIsPaused());
  IntCtx().RemoveMenu();
  RunUntilStat(3, 200);
  Frame();
  EXPECT_EQ(host->introFades, (std::vector<std::string>{"out", "in"}));
  wm->Shutdown();
  ExpectReleased();
}

}  // namespace
