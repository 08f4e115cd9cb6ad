#pragma once
// The sound card through SDL2's audio: one float stereo output at 44100 Hz whose callback, on
// SDL's audio thread, renders the mix engine. SDL converts to whatever the device takes.

#include <cstdint>
#include <memory>
#include <string>

namespace plat {

class MixEngine;

class SdlAudioDevice {
 public:
  // Opens an output. With SDL_AUDIODRIVER set, that driver or nothing; otherwise SDL's own pick
  // and then, should it start but find nothing to open (ALSA on a machine without a sound card),
  // each other driver of SDL's list in turn, except those that only run when asked for by name
  // (a file writer, a silent one). Throws AudioError listing what each one said.
  static std::unique_ptr<SdlAudioDevice> Open(MixEngine& engine);
  // Stops the callback (SDL joins its audio thread) before the engine may go.
  ~SdlAudioDevice();
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  const std::string& driver() const { return driver_; }
  // Frames the device asks for per callback.
  int bufferFrames() const { return bufferFrames_; }

 private:
  SdlAudioDevice(MixEngine& engine, std::string driver);
  // Answers an empty text on success, or SDL's reason.
  std::string tryOpen();
  static void Callback(void* self, uint8_t* stream, int len);

  MixEngine& engine_;
  std::string driver_;
  uint32_t device_ = 0;
  int bufferFrames_ = 0;
};

}  // namespace plat
