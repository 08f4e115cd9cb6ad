#pragma once
// A fixed-size single-producer, single-consumer queue of small plain messages: the mixer's
// commands from the main thread to the audio thread and its notices back. Neither side locks
// or allocates; a full queue refuses the message and the producer keeps it for later.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace plat {

template <typename T, size_t N>
class SpscQueue {
  static_assert(std::is_trivially_copyable_v<T>, "messages are copied between threads");
  static_assert(N > 0 && (N & (N - 1)) == 0, "the size is a power of two");

 public:
  bool push(const T& item) {
    const uint64_t w = written_.load(std::memory_order_relaxed);
    if (w - read_.load(std::memory_order_acquire) == N) return false;
    items_[w & (N - 1)] = item;
    written_.store(w + 1, std::memory_order_release);
    return true;
  }

  bool pop(T& item) {
    const uint64_t r = read_.load(std::memory_order_relaxed);
    if (r == written_.load(std::memory_order_acquire)) return false;
    item = items_[r & (N - 1)];
    read_.store(r + 1, std::memory_order_release);
    return true;
  }

 private:
  std::array<T, N> items_{};
  alignas(64) std::atomic<uint64_t> written_{0};
  alignas(64) std::atomic<uint64_t> read_{0};
};

}  // namespace plat
