#pragma once
// The worker's side of the race's lockstep: it waits on the shared step word (asleep, not
// spinning, once the main thread takes its time), performs what the main thread asked for and
// answers 0. The answer replaces only the request it answers, so a 3 (leave) that the main thread
// writes while a step is under way is never lost.

#include <cstdint>
#include <functional>
#include <string>

namespace plat {
class Worker;
}

class RaceStepLoop {
 public:
  static constexpr int32_t kDone = 0;
  static constexpr int32_t kGo = 1;
  static constexpr int32_t kReset = 2;
  static constexpr int32_t kLeave = 3;

  // Returns once the word reads kLeave (written over nothing), or when the worker no longer
  // shares a step word under `name` or it was interrupted (the worker is being terminated). Any
  // value other than 0 to 3 is answered at once, without a step.
  static void Run(const plat::Worker& worker, const std::string& name,
                  const std::function<void()>& step, const std::function<void()>& reset);
};
