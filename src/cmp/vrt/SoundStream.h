#pragma once
// One sound of the game. It plays either loaded sound data through the platform's mixer (an
// MP3, or WAV samples), from a start position, once or looping; or its own buffer of decoded
// stereo frames, handed to a generated sound block by block in one of two streaming modes:
// "loop" (the whole buffer over and over) or "bounce" (forward from a random point of a window,
// jumping back to another random point once past the window's end: the engine sound).
//
// Its loudness is its own volume times its fade factor times its class's volume in IM ("Music"
// or "SFX"), through the curve (v + 2v^2) / 3, applied again on IM's "OnGlobalVolumeChange".
// Main thread only; the program's mixer is KE::AUDIO (none: the stream stays silent).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plat/Bytes.h"
#include "plat/Value.h"
#include "plat/audio/AudioClip.h"
#include "plat/audio/Mixer.h"
#include "plat/display/EventTarget.h"
#include "plat/loop/Loop.h"

class IM;

class SoundStream {
 public:
  static constexpr int64_t kBlockFrames = 2048;
  static constexpr int64_t kRampFrames = 50;
  static constexpr double kFadeStep = 0.05;
  static constexpr double kFadeIntervalMs = 33;
  static constexpr int64_t kRepeatForever = 2147483647;

  explicit SoundStream(const std::string& type);
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  const std::string VolumeType;
  // True from Play until the sound completes or Pause.
  bool IsPlaying = false;

  // Ignored while playing; without a playback channel to give, the stream stays stopped.
  void Play(bool repeat = false);
  void Pause();
  void SetPosition(double pos) { CurPos = pos; }
  // "in" or "out" by 0.05 every 33 ms; any other type ends a running fade.
  void Fade(const std::string& type, bool reset = false);
  void SetVolume(double vol, double pan = 0);
  // Loads the sound data and primes a playback channel for later volume changes. Input that
  // does not decode is logged and plays as silence.
  void LoadMp3(const plat::BytesRef& bytes);
  void LoadWav(const plat::BytesRef& bytes);
  // Decode into the stream's own buffer, for the streaming modes.
  void LoadMp3Bytes(const plat::BytesRef& bytes);
  // The same two loads from a clip decoded elsewhere (ahead of time, on another thread): the
  // source answers it or throws the reason it has none.
  using DecodedMp3 = std::function<std::shared_ptr<const plat::AudioClip>()>;
  void LoadDecodedMp3(const DecodedMp3& source);
  void LoadDecodedMp3Bytes(const DecodedMp3& source);
  void LoadWavBytes(const plat::BytesRef& bytes);
  // 16-bit stereo after a 44-byte header, each value / 32758: interleaved float frames.
  static std::vector<float> GetWavBytes(const plat::BytesRef& bytes);
  // The streaming window, in milliseconds (whole frames of 44.1 a millisecond).
  void SetSampling(double sta, double sto);
  void SetDir(double dir) { SampDir = dir; }
  void SetSpeed(double spd) { SampSpd = spd; }
  // "One", "loop" or "bounce".
  void SetMode(const std::string& mode) { SampMode = mode; }

  double GetCurPos() const { return CurPos; }
  double GetFadeVol() const { return FadeVol; }
  double GetVolume() const { return Volume; }
  double GetPan() const { return Pan; }
  int64_t GetSampTop() const { return SampTop; }
  // The last load gave sound: a clip to play, or frames in the stream's own buffer. Input that
  // did not decode leaves neither.
  bool HasSound() const { return (Sound && Sound->frames() > 0) || SampTop > 0; }
  int64_t GetSampSta() const { return SampSta; }
  int64_t GetSampSto() const { return SampSto; }
  int64_t GetSampPos() const { return SampPos; }
  const std::string& GetSampMode() const { return SampMode; }
  bool FadePending() const { return FadeTimer != 0; }
  // The PCM buffer: SampTop interleaved stereo frames.
  const std::vector<float>& GetSndBytes() const { return SndBytes; }

 private:
  double ClassVolume() const;
  void ApplyVolume();
  plat::Mixer::Gain CurrentGain() const;
  void PrimeChannel();
  void OnComplete(plat::Mixer::ChannelId id);
  // The generated sound's request for samples.
  void OnSampleData(std::vector<float>& block);
  void StreamLoop(std::vector<float>& block);
  void StreamBounce(std::vector<float>& block);
  // Appends `count` frames from `from` on; frames outside the buffer are silence.
  void AppendFrames(std::vector<float>& block, int64_t from, int64_t count) const;
  float Sample(int64_t frame, int side) const;
  void SetBuffer(std::vector<float> frames);

  double CurPos = 0;
  plat::Loop::TimerId FadeTimer = 0;
  double FadeVol = 1;
  double Volume = 1;
  double Pan = 0;
  std::vector<float> SndBytes;
  int64_t SampTop = 0;
  int64_t SampSta = 0, SampSto = 10;
  int64_t SampPos = 0;
  std::string SampMode = "One";
  double LastL = 0, LastR = 0;
  double CurL = 0, CurR = 0;
  double SampDir = 1, SampSpd = 1;

  // The loaded sound data the mixer plays (null: the stream generates its sound).
  std::shared_ptr<const plat::AudioClip> Sound;
  plat::Mixer::ChannelId Channel = 0;
  bool HasChannel = false;
  plat::Loop* LoopRef;
  std::weak_ptr<plat::Mixer> MixerRef;
  std::weak_ptr<IM> ImRef;
  plat::ListenerId VolumeListener = 0;
  // Mixer notices and timers check this before they touch the stream.
  std::shared_ptr<bool> Alive = std::make_shared<bool>(true);
};
