#pragma once
// Waits on a thread of its own for a stop signal (SIGINT, SIGTERM), so stopping never runs inside
// a signal handler. The signals must be blocked in every thread, which is why the caller blocks
// them before it starts any; threads inherit the mask.

#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

namespace gameserver {

class StopSignalWatcher {
 public:
  // Runs onSignal once, on the watcher's thread, when one of the signals arrives.
  StopSignalWatcher(const sigset_t& signals, std::function<void()> onSignal);
  // Wakes the watcher when no signal came and joins it: once this returns, onSignal is not running
  // and never will, so what it stops may be destroyed next.
  ~StopSignalWatcher();
  StopSignalWatcher(const StopSignalWatcher&) = delete;
  StopSignalWatcher& operator=(const StopSignalWatcher&) = delete;

 private:
  void watch();

  sigset_t signals_;
  std::function<void()> onSignal_;
  std::atomic<bool> leaving_{false};
  std::thread thread_;
};

}  // namespace gameserver
