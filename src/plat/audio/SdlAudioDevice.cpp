/*
 * Opens an SDL output and lets its callback pull frames straight from the mix engine. Open()
 * starts the audio subsystem, wraps that hold in a device object and calls tryOpen(); the object's
 * destructor gives back both device and subsystem, so a failed attempt cleans up by going out of
 * scope. Reasons pile up across attempts and are thrown together once no driver is left.
 */
#include "plat/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "plat/audio/AudioError.h"
#include "plat/audio/AudioFormat.h"
#include "plat/audio/MixEngine.h"

namespace plat {
namespace {

constexpr Uint16 kCallbackFrames = 1024;  // 23 ms a callback

bool DriverNamedInEnvironment() {
  const char* v = std::getenv("SDL_AUDIODRIVER");
  return v && *v;
}

bool OnlyOnRequest(const std::string& name) { return name == "disk" || name == "dummy"; }

// The audio subsystem held for one device, started with the driver the hint names (or SDL's
// choice with none).
bool StartSubsystem(const char* driver, std::string& why) {
  // The hint lasts only for this start, so it does not steer a later one. The error text is copied
  // before the reset, as further SDL calls may replace it.
  if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
  const bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!ok) why = SDL_GetError();
  if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  return ok;
}

}  // namespace

SdlAudioDevice::SdlAudioDevice(MixEngine& engine, std::string driver)
    : engine_(engine), driver_(std::move(driver)) {}

// Quits the subsystem even when no device was opened, so an object may be constructed only after a
// successful StartSubsystem().
SdlAudioDevice::~SdlAudioDevice() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudioDevice::tryOpen() {
  SDL_AudioSpec want{};
  want.freq = audio::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = audio::kChannels;
  want.samples = kCallbackFrames;
  want.callback = &SdlAudioDevice::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts our float stereo to the device's format itself.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) return SDL_GetError();
  bufferFrames_ = have.samples;
  // SDL opens devices paused; callbacks begin here, once the fields are set.
  SDL_PauseAudioDevice(device_, 0);
  return {};
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(MixEngine& engine) {
  std::string reasons;
  auto note = [&reasons](const std::string& who, const std::string& why) {
    reasons += (reasons.empty() ? "" : "; ") + who + ": " + why;
  };
  std::string tried;
  std::string why;
  if (StartSubsystem(nullptr, why)) {
    tried = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
    std::unique_ptr<SdlAudioDevice> d(new SdlAudioDevice(engine, tried));
    why = d->tryOpen();
    if (why.empty()) return d;
    note(tried, why);
  } else {
    note(DriverNamedInEnvironment() ? std::getenv("SDL_AUDIODRIVER") : "SDL", why);
  }
  if (DriverNamedInEnvironment()) throw AudioError(reasons);

  std::vector<std::string> others;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    const std::string name = SDL_GetAudioDriver(i);
    if (name != tried && !OnlyOnRequest(name)) others.push_back(name);
  }
  for (const std::string& name : others) {
    if (!StartSubsystem(name.c_str(), why)) continue;  // not there: SDL tried it already
    // A failed device dies at the end of its pass, before the next driver starts. SDL counts
    // subsystem holds, and one left over would keep the old driver running.
    std::unique_ptr<SdlAudioDevice> d(new SdlAudioDevice(engine, name));
    why = d->tryOpen();
    if (why.empty()) return d;
    note(name, why);
  }
  throw AudioError(reasons);
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int len) {
  auto* d = static_cast<SdlAudioDevice*>(self);
  // SDL gives the length in bytes: 8192 bytes are 1024 stereo float frames.
  const size_t frames = static_cast<size_t>(len) / (sizeof(float) * audio::kChannels);
  d->engine_.render(reinterpret_cast<float*>(stream), frames);
}

}  // namespace plat
