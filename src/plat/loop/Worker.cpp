/*
 * Runs a program and then its loop on a separate thread, and takes both down on request.
 * threadMain() publishes its loop through loop_ under mutex_, runs until quit or an exception,
 * then does the clean-up and detaches the channels before the loop is destroyed. terminate() sets
 * stop_, releases the shared values and joins, in that order.
 */
#include "plat/loop/Worker.h"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <vector>

#include "plat/Log.h"

namespace plat {

namespace {
thread_local Worker* t_current = nullptr;
}  // namespace

Worker* Worker::Current() { return t_current; }

Worker::Worker(Program program) : program_(std::move(program)) {}

Worker::~Worker() { terminate(); }

void Worker::setShared(const std::string& name, Shared value) {
  std::lock_guard<std::mutex> lock(mutex_);
  // stop_ is set before releaseShared() takes the mutex, so a value is either stored in time to be
  // released there or refused here.
  if (stopRequested()) return;  // a terminated worker keeps nothing
  shared_[name] = std::move(value);
}

Shared Worker::getShared(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = shared_.find(name);
  return it == shared_.end() ? Shared() : it->second;
}

void Worker::start() {
  State expected = State::New;
  // Only the step from New succeeds, so a second start() or one after terminate() creates no
  // thread.
  if (!state_.compare_exchange_strong(expected, State::Running)) return;
  thread_ = std::thread([this] { threadMain(); });
}

void Worker::threadMain() {
  t_current = this;
  Loop loop(Loop::Clock::Real);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    loop_ = &loop;
    // terminate() may have come before loop_ was set and found no loop to quit.
    if (stopRequested()) loop.quit();
  }
  try {
    if (!stopRequested() && program_) program_(*this);
    loop.run();
  } catch (const std::exception& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    failure_ = e.what();
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    failure_ = "unknown exception";
  }
  for (auto& fn : atEnd_) {
    try {
      if (fn) fn();
    } catch (const std::exception& e) {
      LogError("loop", std::string("worker clean-up failed: ") + e.what());
    }
  }
  atEnd_.clear();
  if (!failure().empty()) LogError("loop", "worker ended by an error: " + failure());
  // Channels must not post onto this loop once it is gone.
  std::vector<std::shared_ptr<Channel>> channels;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [name, value] : shared_)
      if (auto c = value.channel()) channels.push_back(c);
  }
  for (const auto& c : channels) c->detachLoop(loop);
  std::lock_guard<std::mutex> lock(mutex_);
  loop_ = nullptr;
  t_current = nullptr;
}

void Worker::releaseShared() {
  std::map<std::string, Shared> released;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapped out under the lock, so lookups answer none at once, while interrupt() and close()
    // run without mutex_ held.
    released.swap(shared_);
    if (loop_) loop_->quit();
  }
  for (const auto& [name, value] : released) {
    if (auto w = value.stepWord()) w->interrupt();
    if (auto c = value.channel()) c->close();
  }
}

void Worker::terminate() {
  stop_.store(true, std::memory_order_release);
  releaseShared();
  // Joining comes after the release, or a worker blocked on a step word would never end. A thread
  // cannot join itself, so the worker must not call this.
  if (thread_.joinable()) thread_.join();
  state_.store(State::Terminated, std::memory_order_release);
}

void Worker::atEnd(std::function<void()> fn) { atEnd_.push_back(std::move(fn)); }

Loop& Worker::loop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!loop_) throw std::logic_error("Worker::loop() outside the worker thread");
  return *loop_;
}

std::string Worker::failure() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failure_;
}

}  // namespace plat
