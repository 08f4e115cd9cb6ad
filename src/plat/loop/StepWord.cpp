#include "plat/loop/StepWord.h"

#include <chrono>

namespace plat {

namespace {

// Lockstep partners usually answer within microseconds; waking a sleeping thread costs tens of
// them. So a waiter first watches the word this long, then sleeps: a steady exchange never
// sleeps, and an idle waiter costs this much CPU once per wait, not a core.
constexpr auto kSpin = std::chrono::microseconds(50);

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
  asm volatile("yield");
#endif
}

}  // namespace

void StepWord::store(int32_t v) {
  value_.store(v, std::memory_order_release);
  seq_.fetch_add(1, std::memory_order_acq_rel);
  seq_.notify_all();
}

bool StepWord::compareExchange(int32_t expected, int32_t desired) {
  if (!value_.compare_exchange_strong(expected, desired, std::memory_order_acq_rel,
                                      std::memory_order_acquire))
    return false;
  seq_.fetch_add(1, std::memory_order_acq_rel);
  seq_.notify_all();
  return true;
}

int32_t StepWord::waitWhile(int32_t value) const {
  const auto spinUntil = std::chrono::steady_clock::now() + kSpin;
  for (int i = 1;; ++i) {
    const int32_t current = value_.load(std::memory_order_acquire);
    if (current != value || interrupted()) return current;
    CpuRelax();
    if (i % 64 == 0 && std::chrono::steady_clock::now() >= spinUntil) break;
  }
  for (;;) {
    // Read the sequence before the value: a store after this point changes the sequence, so the
    // wait below cannot miss it.
    const uint32_t seq = seq_.load(std::memory_order_acquire);
    const int32_t current = value_.load(std::memory_order_acquire);
    if (current != value || interrupted()) return current;
    seq_.wait(seq, std::memory_order_acquire);
  }
}

void StepWord::interrupt() {
  interrupted_.store(true, std::memory_order_release);
  seq_.fetch_add(1, std::memory_order_acq_rel);
  seq_.notify_all();
}

}  // namespace plat
