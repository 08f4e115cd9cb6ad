#include "StopSignalWatcher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

// SIGUSR2 blocked in this thread for the test's length, as the program blocks its stop signals.
class BlockedSignal {
 public:
  BlockedSignal() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &set_, &old_);
  }
  ~BlockedSignal() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  const sigset_t& set() const { return set_; }

 private:
  sigset_t set_;
  sigset_t old_;
};

}  // namespace

TEST(StopSignalWatcher, LeavingWithoutASignalStopsNothing) {
  BlockedSignal blocked;
  bool stopped = false;
  { gameserver::StopSignalWatcher watcher(blocked.set(), [&] { stopped = true; }); }
  EXPECT_FALSE(stopped);
}

// What the watcher stops may be destroyed right after the watcher: its end waits for the stop.
TEST(StopSignalWatcher, EndsOnlyAfterTheStopHasRun) {
  BlockedSignal blocked;
  std::promise<void> started;
  std::atomic<bool> finished{false};
  auto watcher = std::make_unique<gameserver::StopSignalWatcher>(blocked.set(), [&] {
    started.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    finished = true;
  });
  ASSERT_EQ(::kill(::getpid(), SIGUSR2), 0);
  ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
  watcher.reset();
  EXPECT_TRUE(finished);
}
