#pragma once
// A 32-bit word that one thread writes and the other waits on, for lockstep work between the
// main thread and a worker. A waiting thread watches the word for a few tens of microseconds,
// then sleeps instead of burning a core. interrupt() wakes every waiter for good: a terminated
// worker must never stay blocked on a word nobody will write again.

#include <atomic>
#include <cstdint>
#include <memory>

namespace plat {

class StepWord {
 public:
  static std::shared_ptr<StepWord> Make(int32_t initial = 0) {
    return std::make_shared<StepWord>(initial);
  }
  explicit StepWord(int32_t initial = 0) : value_(initial) {}

  int32_t load() const { return value_.load(std::memory_order_acquire); }
  void store(int32_t v);
  // Writes `desired` only while the word still holds `expected`, in one atomic step, and answers
  // whether it did: an answer never overwrites what the other side wrote meanwhile.
  bool compareExchange(int32_t expected, int32_t desired);
  // Blocks while the word holds `value`; answers the value it then read. Returns at once (with
  // whatever the word holds) once interrupted.
  int32_t waitWhile(int32_t value) const;
  void interrupt();
  bool interrupted() const { return interrupted_.load(std::memory_order_acquire); }

 private:
  std::atomic<int32_t> value_;
  // Bumped by every store and by interrupt(); waiters sleep on it, so an interrupt wakes them
  // even though the value itself did not change.
  mutable std::atomic<uint32_t> seq_{0};
  std::atomic<bool> interrupted_{false};
};

}  // namespace plat
