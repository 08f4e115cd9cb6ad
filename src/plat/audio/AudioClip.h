#pragma once
// A decoded sound held whole in memory: interleaved float stereo frames at 44100 Hz. A clip never
// changes once made, so the mixer's thread reads it while the main thread holds it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

class AudioClip {
 public:
  // `samples` holds left and right values in turn; a trailing odd value is dropped and values
  // that are not finite become 0.
  static std::shared_ptr<const AudioClip> FromSamples(std::vector<float> samples);
  // The clip's samples for a new owner: moved out when nobody else holds the clip (it is left
  // empty then), copied otherwise. A freshly decoded clip thus costs no second copy.
  static std::vector<float> TakeSamples(std::shared_ptr<const AudioClip> clip);

  int64_t frames() const { return static_cast<int64_t>(samples_.size() / 2); }
  // frames() * 2 values.
  const float* data() const { return samples_.data(); }
  const std::vector<float>& samples() const { return samples_; }
  double lengthMs() const;

 private:
  explicit AudioClip(std::vector<float> samples);
  std::vector<float> samples_;
};

}  // namespace plat
