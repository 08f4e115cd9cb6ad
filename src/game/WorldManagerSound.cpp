// The race sounds: engine, slide, crash, the countdown beeps and the race music against the
// menu music.
#include <algorithm>
#include <cmath>

#include "cmp/vrt/SoundStream.h"
#include "game/RaceHost.h"
#include "game/WorldManager.h"

namespace {

// The engine's pitch follows the speed by playing a later part of its recording: a window of
// kEngineWindowMs starting up to kEngineSpanMs in, at full speed.
constexpr double kFullSpeed = 2250;
constexpr double kEngineSpanMs = 44000;
constexpr double kEngineWindowMs = 1000;
constexpr double kFullSlide = 300;
constexpr double kSlideFromMs = 2000, kSlideToMs = 5000;
constexpr double kSlidePanDivisor = 1.8;
// Hits up to this amount make no sound; the crash is loudest from kLoudestHit on.
constexpr double kLeastHit = 10;
constexpr double kLoudestHit = 30;
constexpr double kMusicVolume = 0.7;
// The countdown's beeps: the step after the digit turned 3, 2 and 1, and the step after "GO!".
constexpr int32_t kBeepSteps[] = {89, 59, 29};
constexpr int32_t kGoBeepStep = -1;

// value / full within 0..1 (or -1..1 when signed); not a number counts as 0.
double Fraction(double value, double full, bool isSigned) {
  if (!(value == value)) return 0;
  return std::clamp(value, isSigned ? -full : 0.0, full) / full;
}

void PlayOnceFromStart(const std::shared_ptr<SoundStream>& sound) {
  if (!sound) return;
  sound->SetPosition(0);
  sound->Play(false);
}

}  // namespace

void WorldManager::LoadSound() {
  std::shared_ptr<RaceHost> host = Host();
  if (!host) return;
  AccelSndStr = host->GetSound("Accel");
  StabiSndStr = host->GetSound("Stabi");
  CrashSndStr = host->GetSound("Crash");
  MusicLoopStr = host->GetSound("MusicLoop");
  for (const auto& sound : {AccelSndStr, StabiSndStr, CrashSndStr, MusicLoopStr})
    if (sound) sound->SetPosition(0);
}

void WorldManager::StopSound() {
  for (const auto& sound : {AccelSndStr, StabiSndStr, CrashSndStr})
    if (sound) sound->Pause();
}

void WorldManager::MuteSound() {
  for (const auto& sound : {AccelSndStr, StabiSndStr, CrashSndStr})
    if (sound) sound->SetVolume(0);
}

void WorldManager::DoSound() {
  const Vector3D& v = Ship.ShipVel;
  const double s = Fraction(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), kFullSpeed, false);
  if (AccelSndStr) {
    const double from = std::trunc(kEngineSpanMs * s);
    AccelSndStr->SetSampling(from, from + kEngineWindowMs);
    AccelSndStr->SetMode("bounce");
    AccelSndStr->SetVolume(0.5 + 0.5 * s);
    // A window from 0 streams nothing: at standstill the engine is silent, and starting it
    // would only take a channel that ends at once.
    if (from > 0) AccelSndStr->Play(true);
  }

  if (StabiSndStr) {
    const double l = Fraction(Ship.ShipLatVel, kFullSlide, true);
    StabiSndStr->SetSampling(kSlideFromMs, kSlideToMs);
    StabiSndStr->SetMode("bounce");
    StabiSndStr->SetVolume(std::fabs(l), l / kSlidePanDivisor);
    StabiSndStr->Play(true);
  }

  // A crash sounds once per hit: the frames of one hit that follow only raise its volume when
  // harder, and a hit counts as new after a frame without one or once the sound has ended.
  const double hit = Ship.CurColAmt;
  const bool crashPlaying = CrashSndStr && CrashSndStr->IsPlaying;
  if (hit > kLeastHit && (hit > PreColAmt || !crashPlaying)) {
    PreColAmt = hit;
    if (CrashSndStr) {
      CrashSndStr->SetPosition(0);
      CrashSndStr->Play(false);  // one still playing goes on where it is
      CrashSndStr->SetVolume(Fraction(hit, kLoudestHit, false));
    }
  } else {
    PreColAmt = 0;
  }

  const int32_t count = Ship.StartCountDown;
  if (std::shared_ptr<RaceHost> host = Host()) {
    if (std::find(std::begin(kBeepSteps), std::end(kBeepSteps), count) != std::end(kBeepSteps))
      PlayOnceFromStart(host->GetSound("CountDown1"));
    else if (count == kGoBeepStep)
      PlayOnceFromStart(host->GetSound("CountDown2"));
  }

  if (MusicLoopStr) MusicLoopStr->SetVolume(kMusicVolume);
}

void WorldManager::FadeOutMusic() {
  PlayMusic();
  if (std::shared_ptr<RaceHost> host = Host()) host->FadeInIntroMusic();
  if (MusicLoopStr) MusicLoopStr->Fade("out");
}

// Music that is not playing yet (the race's start) rises from silence; music that the menu is
// fading out comes back from where it is.
void WorldManager::FadeInMusic() {
  const bool starting = MusicLoopStr && !MusicLoopStr->IsPlaying;
  if (starting) MusicLoopStr->Fade("in", true);  // before it plays, so that it starts quiet
  PlayMusic();
  if (std::shared_ptr<RaceHost> host = Host()) host->FadeOutIntroMusic();
  if (MusicLoopStr && !starting) MusicLoopStr->Fade("in");
}

void WorldManager::PlayMusic() {
  if (!MusicLoopStr) return;
  MusicLoopStr->SetMode("loop");
  MusicLoopStr->Play(true);
}
