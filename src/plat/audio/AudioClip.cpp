#include "plat/audio/AudioClip.h"

#include <cmath>

#include "plat/audio/AudioFormat.h"

namespace plat {

AudioClip::AudioClip(std::vector<float> samples) : samples_(std::move(samples)) {
  if (samples_.size() % 2 != 0) samples_.pop_back();
  // The mixer never checks what it adds up: one NaN would silence every other channel.
  for (float& s : samples_)
    if (!std::isfinite(s)) s = 0.0f;
}

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::vector<float> samples) {
  return std::shared_ptr<const AudioClip>(new AudioClip(std::move(samples)));
}

std::vector<float> AudioClip::TakeSamples(std::shared_ptr<const AudioClip> clip) {
  if (!clip) return {};
  if (clip.use_count() > 1) return clip->samples_;
  // Every clip is made non-const by FromSamples; with the last reference here, nobody can see
  // it change.
  return std::move(const_cast<AudioClip&>(*clip).samples_);
}

double AudioClip::lengthMs() const { return audio::MsFromFrames(frames()); }

}  // namespace plat
