/*
 * Keeps a sound as one float vector with two entries per frame and derives the frame count from
 * its size. Set and Add check the frame index, while Left and Right do not, so the loops here
 * bound their indices before reading. Gains are applied in double and rounded to float on storing.
 */
#include "StereoBuffer.h"

#include <algorithm>
#include <cmath>

#include "Dsp.h"
#include "plat/audio/WavWriter.h"

StereoBuffer::StereoBuffer(int64_t frames)
    : samples_(static_cast<size_t>(std::max<int64_t>(frames, 0)) * 2, 0.0f) {}

void StereoBuffer::Set(int64_t frame, double left, double right) {
  if (frame < 0 || frame >= frames()) return;
  samples_[static_cast<size_t>(2 * frame)] = static_cast<float>(left);
  samples_[static_cast<size_t>(2 * frame + 1)] = static_cast<float>(right);
}

void StereoBuffer::Add(int64_t frame, double left, double right) {
  if (frame < 0 || frame >= frames()) return;
  samples_[static_cast<size_t>(2 * frame)] += static_cast<float>(left);
  samples_[static_cast<size_t>(2 * frame + 1)] += static_cast<float>(right);
}

void StereoBuffer::Mix(const StereoBuffer& other, int64_t at, double gain, bool wrap) {
  Mix(other, at, gain, gain, wrap);
}

void StereoBuffer::Mix(const StereoBuffer& other, int64_t at, double gainLeft, double gainRight,
                       bool wrap) {
  const int64_t n = frames();
  if (n == 0) return;
  // The second modulo brings a negative start into range: with n = 100, at = -30 gives -30, then
  // 70. A wrapped source longer than the buffer goes round more than once and adds onto itself.
  int64_t to = wrap ? ((at % n) + n) % n : at;
  for (int64_t i = 0; i < other.frames(); ++i, ++to) {
    if (to >= n) {
      if (!wrap) break;
      to = 0;
    }
    // Reached only without wrap: at = -3 drops source frames 0 to 2, and source frame 3 lands on
    // frame 0.
    if (to < 0) continue;
    const size_t k = static_cast<size_t>(2 * to);
    samples_[k] += static_cast<float>(other.Left(i) * gainLeft);
    samples_[k + 1] += static_cast<float>(other.Right(i) * gainRight);
  }
}

void StereoBuffer::Scale(double gain) {
  for (float& s : samples_) s = static_cast<float>(s * gain);
}

void StereoBuffer::FadeIn(int64_t count) {
  // A fade longer than the buffer shrinks to fit it. With a count of 0 the loop is skipped, so
  // nothing is divided by zero.
  count = std::min(count, frames());
  for (int64_t i = 0; i < count; ++i) {
    const double g = Dsp::Smooth(static_cast<double>(i) / static_cast<double>(count));
    Set(i, Left(i) * g, Right(i) * g);
  }
}

void StereoBuffer::FadeOut(int64_t count) {
  count = std::min(count, frames());
  const int64_t start = frames() - count;
  for (int64_t i = 0; i < count; ++i) {
    // Reaches 0 on the last frame itself.
    const double g = Dsp::Smooth(1.0 - static_cast<double>(i + 1) / static_cast<double>(count));
    Set(start + i, Left(start + i) * g, Right(start + i) * g);
  }
}

StereoBuffer StereoBuffer::Slice(int64_t from, int64_t count) const {
  StereoBuffer out(count);
  // Frames beyond either end of the source stay silent, so the result keeps its full length.
  for (int64_t i = 0; i < count; ++i)
    if (from + i >= 0 && from + i < frames()) out.Set(i, Left(from + i), Right(from + i));
  return out;
}

void StereoBuffer::Append(const StereoBuffer& other) {
  samples_.insert(samples_.end(), other.samples_.begin(), other.samples_.end());
}

double StereoBuffer::Peak() const {
  double peak = 0.0;
  for (float s : samples_) peak = std::max(peak, static_cast<double>(std::fabs(s)));
  return peak;
}

double StereoBuffer::Rms() const {
  if (samples_.empty()) return 0.0;
  double sum = 0.0;
  for (float s : samples_) sum += static_cast<double>(s) * s;
  // The mean runs over the samples of both channels together, not over frames.
  return std::sqrt(sum / static_cast<double>(samples_.size()));
}

void StereoBuffer::WriteWav(const std::string& path) const {
  plat::WavWriter::WriteFile(path, samples_.data(), static_cast<size_t>(frames()));
}
