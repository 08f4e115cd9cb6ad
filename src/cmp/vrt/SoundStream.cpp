/*
 * Plays one sound on a mixer channel, either from a decoded clip or from a stereo float buffer
 * handed over block by block when the mixer asks. LoadMp3 and LoadWav set the clip, LoadMp3Bytes
 * and LoadWavBytes fill the buffer, and Play prefers the clip if there is one. SetVolume, Fade and
 * the global volume event meet in ApplyVolume. Callbacks left with the mixer, the loop and the
 * event source hold a weak reference to Alive and do nothing once it is gone.
 */
#include "cmp/vrt/SoundStream.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "KE.h"
#include "KH.h"
#include "plat/Log.h"
#include "plat/audio/AudioError.h"
#include "plat/audio/AudioFormat.h"
#include "plat/audio/Mp3Decoder.h"
#include "plat/audio/WavReader.h"
#include "sys/IM.h"

namespace {

constexpr const char* kFacility = "audio";

std::shared_ptr<const plat::AudioClip> Decode(const plat::BytesRef& bytes) {
  // Missing bytes raise an exception too, so the loaders treat them like a failed decode.
  if (!bytes) throw plat::AudioError("no MP3 bytes");
  return plat::Mp3Decoder::Decode(bytes->data(), bytes->size());
}

}  // namespace

SoundStream::SoundStream(const std::string& type)
    : VolumeType(type), LoopRef(KE::LOOP), MixerRef(KE::AUDIO), ImRef(KE::ITM) {
  if (KE::ITM) {
    std::weak_ptr<bool> alive = Alive;
    VolumeListener =
        KE::ITM->Events().addListener("OnGlobalVolumeChange", [this, alive](plat::Event&) {
          if (alive.lock()) ApplyVolume();
        });
  }
}

// Cancels the pending fade step, stops the channel and removes the listener, each only if it was
// set up and its service still exists.
SoundStream::~SoundStream() {
  if (FadeTimer != 0 && LoopRef) LoopRef->cancel(FadeTimer);
  if (auto mixer = MixerRef.lock(); mixer && Channel != 0) mixer->stop(Channel);
  if (auto im = ImRef.lock(); im && VolumeListener != 0)
    im->Events().removeListener(VolumeListener);
}

// ---- volume ----

double SoundStream::ClassVolume() const {
  auto im = ImRef.lock();
  return im ? im->GetSoundVolume(VolumeType) : 1.0;
}

plat::Mixer::Gain SoundStream::CurrentGain() const {
  // Volume 0.8 halfway through a fade at class volume 1 gives v = 0.4 and a gain of (0.4 + 0.32) /
  // 3 = 0.24.
  const double v = Volume * FadeVol * ClassVolume();
  // Keeps 0 and 1 and lowers the middle: 0.5 plays at a third.
  return {(v + 2 * v * v) / 3, Pan};
}

void SoundStream::ApplyVolume() {
  if (!HasChannel) return;
  if (auto mixer = MixerRef.lock()) mixer->setGain(Channel, CurrentGain());
}

void SoundStream::SetVolume(double vol, double pan) {
  Volume = vol;
  Pan = pan;
  ApplyVolume();
}

// Takes one step per call and schedules the next until FadeVol reaches its end. A new call cancels
// the waiting step first, so two fades do not run against each other; a type other than "in" or
// "out" just stops a running fade.
void SoundStream::Fade(const std::string& type, bool reset) {
  const bool in = type == "in", out = type == "out";
  if (in) {
    if (reset) FadeVol = 0;
    FadeVol = std::min(1.0, FadeVol + kFadeStep);
  } else if (out) {
    if (reset) FadeVol = 1;
    FadeVol = std::max(0.0, FadeVol - kFadeStep);
  }
  ApplyVolume();
  if (FadeTimer != 0 && LoopRef) LoopRef->cancel(FadeTimer);
  FadeTimer = 0;
  if (!LoopRef || !((in && FadeVol < 1) || (out && FadeVol > 0))) return;
  std::weak_ptr<bool> alive = Alive;
  FadeTimer = LoopRef->setTimeout(kFadeIntervalMs, [this, alive, type] {
    if (!alive.lock()) return;
    // This timer has fired, so its id is dropped before Fade would try to cancel it.
    FadeTimer = 0;
    Fade(type);
  });
}

// ---- playing ----

void SoundStream::Play(bool repeat) {
  if (IsPlaying) return;
  auto mixer = MixerRef.lock();
  if (!mixer) return;
  std::weak_ptr<bool> alive = Alive;
  // The id is known only once the mixer answers; the notice comes later, on the loop.
  auto id = std::make_shared<plat::Mixer::ChannelId>(0);
  // The notice is built before the channel id exists, so it shares the variable and reads the id
  // when it runs.
  auto done = [this, alive, id] {
    if (alive.lock()) OnComplete(*id);
  };
  if (Sound) {
    *id = mixer->play(Sound, CurPos, repeat ? kRepeatForever : 0, CurrentGain(), done);
  } else {
    *id = mixer->playGenerated(
        [this, alive](std::vector<float>& block) {
          if (alive.lock()) OnSampleData(block);
        },
        CurrentGain(), done);
  }
  // IsPlaying stays false here, so a later Play can try again.
  if (*id == 0) {
    plat::LogDebug(kFacility, "no playback channel for a sound; it stays silent");
    return;
  }
  Channel = *id;
  HasChannel = true;
  IsPlaying = true;
}

void SoundStream::Pause() {
  if (!IsPlaying) return;
  IsPlaying = false;
  auto mixer = MixerRef.lock();
  if (!mixer) return;
  // Read before the stop, while the channel still belongs to this sound.
  CurPos = mixer->positionMs(Channel);
  mixer->stop(Channel);
}

void SoundStream::OnComplete(plat::Mixer::ChannelId id) {
  // A late notice from an earlier channel must not mark a newer one as ended.
  if (id == Channel) IsPlaying = false;
}

// ---- loading ----

void SoundStream::PrimeChannel() {
  auto mixer = MixerRef.lock();
  if (!mixer) return;
  const plat::Mixer::ChannelId id = mixer->play(Sound, 0, 0, CurrentGain());
  if (id == 0) return;
  Channel = id;
  HasChannel = true;
  ApplyVolume();
  mixer->stop(Channel);
}

void SoundStream::LoadMp3(const plat::BytesRef& bytes) {
  LoadDecodedMp3([&bytes] { return Decode(bytes); });
}

void SoundStream::LoadDecodedMp3(const DecodedMp3& source) {
  try {
    Sound = source();
  } catch (const std::exception& e) {
    plat::LogWarning(kFacility, std::string("sound left silent: ") + e.what());
    Sound = nullptr;
  }
  // An empty clip stands in for a failed one: with Sound null, Play would take the generated path
  // instead.
  if (!Sound) Sound = plat::AudioClip::FromSamples({});
  PrimeChannel();
}

void SoundStream::LoadWav(const plat::BytesRef& bytes) {
  Sound = plat::AudioClip::FromSamples(GetWavBytes(bytes));
  PrimeChannel();
}

void SoundStream::SetBuffer(std::vector<float> frames) {
  SndBytes = std::move(frames);
  // Left and right samples alternate, so 8 floats are 4 frames.
  SampTop = static_cast<int64_t>(SndBytes.size() / 2);
}

void SoundStream::LoadMp3Bytes(const plat::BytesRef& bytes) {
  LoadDecodedMp3Bytes([&bytes] { return Decode(bytes); });
}

void SoundStream::LoadDecodedMp3Bytes(const DecodedMp3& source) {
  try {
    // All decoded frames: the decoder is gapless, so the clip's length is the sound's.
    SetBuffer(plat::AudioClip::TakeSamples(source()));
  } catch (const std::exception& e) {
    plat::LogWarning(kFacility, std::string("sound left silent: ") + e.what());
    SetBuffer({});
  }
}

void SoundStream::LoadWavBytes(const plat::BytesRef& bytes) { SetBuffer(GetWavBytes(bytes)); }

std::vector<float> SoundStream::GetWavBytes(const plat::BytesRef& bytes) {
  if (!bytes) return {};
  return plat::WavReader::ReadStereo16(bytes->data(), bytes->size());
}

// Sets the window, in milliseconds, that the bounce mode plays from; StreamLoop overwrites it with
// the whole buffer.
void SoundStream::SetSampling(double sta, double sto) {
  SampSta = plat::audio::FramesFromMs(sta);
  SampSto = plat::audio::FramesFromMs(sto);
}

// ---- streaming ----

float SoundStream::Sample(int64_t frame, int side) const {
  if (frame < 0 || frame >= SampTop) return 0.0f;
  return SndBytes[static_cast<size_t>(frame * 2 + side)];
}

// Appends exactly `count` frames whatever part of the range exists. With 100 frames in the buffer,
// from 90 and count 30 give 10 real frames and 20 silent ones; from -10 gives 10 silent ones and
// then frames 0 to 19.
void SoundStream::AppendFrames(std::vector<float>& block, int64_t from, int64_t count) const {
  if (count <= 0) return;
  const int64_t lo = std::clamp<int64_t>(from, 0, SampTop);
  const int64_t hi = std::clamp<int64_t>(from + count, 0, SampTop);
  // Silence before the buffer's start, the frames inside it, silence past its end.
  const int64_t before = std::min(count, std::max<int64_t>(0, -from));
  block.insert(block.end(), static_cast<size_t>(before * 2), 0.0f);
  if (hi > lo) block.insert(block.end(), SndBytes.begin() + lo * 2, SndBytes.begin() + hi * 2);
  const int64_t after = count - before - std::max<int64_t>(0, hi - lo);
  block.insert(block.end(), static_cast<size_t>(after * 2), 0.0f);
}

void SoundStream::OnSampleData(std::vector<float>& block) {
  if (SampMode == "loop") {
    StreamLoop(block);
  } else if (SampMode == "bounce" && SampSta != 0 && SampSto != 0) {
    StreamBounce(block);
  }
  // Anything else hands over nothing, which ends the generated sound.
}

// If a block were 4 frames and the buffer 10, the third block would take frames 8, 9, 0 and 1 and
// leave SampPos at 2.
void SoundStream::StreamLoop(std::vector<float>& block) {
  SampSta = 0;
  SampSto = SampTop;
  if (SampPos + kBlockFrames > SampSto) {
    // The rest of the buffer, then its start up to a whole block. A buffer shorter than a
    // block (or a position past its end) leaves the part it cannot fill silent.
    const int64_t from = std::clamp<int64_t>(SampPos, 0, SampTop);
    const int64_t tail = SampTop - from;
    AppendFrames(block, from, tail);
    AppendFrames(block, 0, kBlockFrames - tail);
    // The limit keeps the position inside a buffer much shorter than a block.
    SampPos = std::min(kBlockFrames - tail, SampTop);
  } else {
    AppendFrames(block, SampPos, kBlockFrames);
    SampPos += kBlockFrames;
  }
}

// Plays on from SampPos and jumps to a random place once the position has left the window. This is
// tested only at the start of a block, so a block may run past SampSto. Each call hands over
// kRampFrames of ramp and then kBlockFrames of sound.
void SoundStream::StreamBounce(std::vector<float>& block) {
  if (SampPos > SampSto || SampPos < SampSta) {
    const double r = KH::Random(0, 1000);
    // A window of 1000 to 5000 and r = 250 give 1000 + 4000 * 250 / 1000 = 2000.
    SampPos = SampSta +
              static_cast<int64_t>(std::trunc(static_cast<double>(SampSto - SampSta) * r / 1000));
  }
  CurL = Sample(SampPos, 0);
  CurR = Sample(SampPos, 1);
  // Bridges the jump from the last frame played to the new position.
  for (int64_t k = 0; k < kRampFrames; ++k) {
    block.push_back(static_cast<float>(LastL + (CurL - LastL) / kRampFrames * k));
    block.push_back(static_cast<float>(LastR + (CurR - LastR) / kRampFrames * k));
  }
  // A window that reaches past the buffer plays silence there instead of reading beyond it.
  AppendFrames(block, SampPos, kBlockFrames);
  SampPos += kBlockFrames;
  // SampPos has already moved on, so the last frame handed over is the one before it; the next
  // ramp starts from its values.
  LastL = Sample(SampPos - 1, 0);
  LastR = Sample(SampPos - 1, 1);
}
