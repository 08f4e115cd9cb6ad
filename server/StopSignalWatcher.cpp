#include "StopSignalWatcher.h"

#include <pthread.h>

namespace gameserver {

StopSignalWatcher::StopSignalWatcher(const sigset_t& signals, std::function<void()> onSignal)
    : signals_(signals), onSignal_(std::move(onSignal)), thread_([this] { watch(); }) {}

StopSignalWatcher::~StopSignalWatcher() {
  leaving_ = true;
  // Any one of the awaited signals, sent to the watcher alone, ends its wait.
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&signals_, signal) == 1) {
      pthread_kill(thread_.native_handle(), signal);
      break;
    }
  }
  thread_.join();
}

void StopSignalWatcher::watch() {
  int signal = 0;
  sigwait(&signals_, &signal);
  if (!leaving_) onSignal_();
}

}  // namespace gameserver
