#pragma once
// A single-producer, single-consumer ring of stereo frames: the main thread writes the blocks a
// generated sound produces and the audio thread reads them, without a lock and without
// allocating. Each side calls only its own half (write/writable on one thread, read/readable on
// the other); reset() only while neither side is using the ring.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat {

class SampleRing {
 public:
  // Holds up to `capacityFrames` frames, rounded up to a power of two.
  explicit SampleRing(size_t capacityFrames);
  SampleRing(const SampleRing&) = delete;
  SampleRing& operator=(const SampleRing&) = delete;

  size_t capacity() const { return capacity_; }

  // Producer: copies up to `frames` frames (2 floats each) in; answers how many fitted.
  size_t write(const float* samples, size_t frames);
  size_t writable() const;

  // Consumer: copies up to `frames` frames out; answers how many there were.
  size_t read(float* samples, size_t frames);
  size_t readable() const;

  void reset();

 private:
  void copyIn(uint64_t at, const float* samples, size_t frames);
  void copyOut(uint64_t at, float* samples, size_t frames) const;

  size_t capacity_;
  size_t mask_;
  std::unique_ptr<float[]> buffer_;
  // Frame counts since the last reset; only their difference matters, so they never wrap in
  // practice (2^64 frames).
  alignas(64) std::atomic<uint64_t> written_{0};
  alignas(64) std::atomic<uint64_t> read_{0};
};

}  // namespace plat
