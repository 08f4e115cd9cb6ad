/*
 * Moves stereo frames between two threads through a buffer addressed by two counters that only
 * grow until a reset. The writer copies samples in and then publishes its counter with release;
 * the reader's acquire load of that counter makes the samples visible, and the read counter hands
 * space back the same way. Equal counters mean empty and a difference of the capacity means full,
 * so no slot is kept free to tell them apart.
 */
#include "plat/audio/SampleRing.h"

#include <algorithm>
#include <cstring>

namespace plat {
namespace {

size_t RoundUpToPowerOfTwo(size_t n) {
  size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

}  // namespace

SampleRing::SampleRing(size_t capacityFrames)
    : capacity_(RoundUpToPowerOfTwo(std::max<size_t>(capacityFrames, 1))),
      mask_(capacity_ - 1),
      buffer_(new float[capacity_ * 2]()) {}

size_t SampleRing::writable() const {
  // Relaxed is enough for the counter this side alone advances; the other side's needs acquire.
  const uint64_t w = written_.load(std::memory_order_relaxed);
  const uint64_t r = read_.load(std::memory_order_acquire);
  return capacity_ - static_cast<size_t>(w - r);
}

size_t SampleRing::readable() const {
  const uint64_t r = read_.load(std::memory_order_relaxed);
  const uint64_t w = written_.load(std::memory_order_acquire);
  return static_cast<size_t>(w - r);
}

size_t SampleRing::write(const float* samples, size_t frames) {
  const size_t n = std::min(frames, writable());
  const uint64_t w = written_.load(std::memory_order_relaxed);
  copyIn(w, samples, n);
  written_.store(w + n, std::memory_order_release);
  return n;
}

size_t SampleRing::read(float* samples, size_t frames) {
  const size_t n = std::min(frames, readable());
  const uint64_t r = read_.load(std::memory_order_relaxed);
  copyOut(r, samples, n);
  read_.store(r + n, std::memory_order_release);
  return n;
}

void SampleRing::reset() {
  written_.store(0, std::memory_order_relaxed);
  read_.store(0, std::memory_order_relaxed);
}

void SampleRing::copyIn(uint64_t at, const float* samples, size_t frames) {
  // With a capacity of 8, writing 5 frames at 14 starts in slot 6: 2 frames fit before the end and
  // 3 go to the front.
  const size_t start = static_cast<size_t>(at) & mask_;
  const size_t first = std::min(frames, capacity_ - start);
  std::memcpy(buffer_.get() + start * 2, samples, first * 2 * sizeof(float));
  std::memcpy(buffer_.get(), samples + first * 2, (frames - first) * 2 * sizeof(float));
}

void SampleRing::copyOut(uint64_t at, float* samples, size_t frames) const {
  const size_t start = static_cast<size_t>(at) & mask_;
  const size_t first = std::min(frames, capacity_ - start);
  std::memcpy(samples, buffer_.get() + start * 2, first * 2 * sizeof(float));
  std::memcpy(samples + first * 2, buffer_.get(), (frames - first) * 2 * sizeof(float));
}

}  // namespace plat
