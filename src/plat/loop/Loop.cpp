/*
 * Runs one thread's posts, timers and frames against a single clock. On the real clock run()
 * repeats a pass: runPending() drains posts and due timers, runFrame() calls the listeners if a
 * frame is due, and waitUntil() sleeps until the next due time or a wake. On the virtual clock
 * advanceTo() sets virtual_ to the next due time instead of sleeping. Timers, listeners and frame
 * counters have no lock and belong to the loop's thread; postMutex_ guards the post queue and
 * changes of source_.
 */
#include "plat/loop/Loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace plat {

namespace {
double SteadyMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Loop::Loop(Clock clock) : clock_(clock) {
  if (clock_ == Clock::Real) start_ = SteadyMs();
}

Loop::~Loop() = default;

double Loop::realNow() const { return SteadyMs() - start_; }

double Loop::now() const { return isVirtual() ? virtual_ : realNow(); }

Loop::TimerId Loop::setTimeout(double delayMs, Task fn) {
  if (!(delayMs > 0)) delayMs = 0;  // also catches NaN
  const double due = now() + delayMs;
  const TimerId id = nextTimerId_++;
  timers_.emplace(std::make_pair(due, id), std::move(fn));
  // cancel() knows only the id, while timers_ is sorted by due time first, so this map supplies
  // the other half of the key. Both maps must change together.
  timerDue_.emplace(id, due);
  return id;
}

bool Loop::cancel(TimerId id) {
  auto it = timerDue_.find(id);
  if (it == timerDue_.end()) return false;
  timers_.erase(std::make_pair(it->second, id));
  timerDue_.erase(it);
  return true;
}

void Loop::setFrameRate(double fps) {
  if (!std::isfinite(fps) || fps <= 0) return;
  frameRate_ = fps;
  // Counting restarts from now, so the first frame at the new rate comes one full interval later:
  // 50 fps set at 200 ms gives frames at 220, 240 and so on.
  frameBase_ = now();
  frameIndex_ = 1;
}

Loop::ListenerId Loop::addFrameListener(Task fn, FramePhase phase) {
  const ListenerId id = nextListenerId_++;
  listeners_.push_back({id, phase, std::make_shared<Task>(std::move(fn))});
  return id;
}

bool Loop::removeFrameListener(ListenerId id) {
  auto it = std::find_if(listeners_.begin(), listeners_.end(),
                         [id](const Listener& l) { return l.id == id; });
  if (it == listeners_.end()) return false;
  listeners_.erase(it);
  return true;
}

void Loop::post(Task fn) {
  std::lock_guard<std::mutex> lock(postMutex_);
  posts_.push_back(std::move(fn));
  postPending_ = true;
  postCv_.notify_one();
  // The mutex is still held here, so setEventSource() cannot swap the source midway; wake() must
  // therefore not call post() or quit().
  if (EventSource* s = source_.load()) s->wake();
}

void Loop::quit() {
  quit_.store(true, std::memory_order_release);
  // Locking after the flag is set closes the gap where a waiter has tested quitRequested() but is
  // not yet asleep; otherwise this notify could be lost.
  std::lock_guard<std::mutex> lock(postMutex_);
  postCv_.notify_one();
  if (EventSource* s = source_.load()) s->wake();
}

void Loop::setEventSource(EventSource* source) {
  std::lock_guard<std::mutex> lock(postMutex_);
  source_ = source;
}

double Loop::nextFrameDue() const {
  // Multiplying before dividing keeps whole seconds exact (frame 30 at 30 fps is 1000 ms).
  return frameBase_ + static_cast<double>(frameIndex_) * 1000.0 / frameRate_;
}

double Loop::nextDue() const {
  double due = nextFrameDue();
  if (!timers_.empty()) due = std::min(due, timers_.begin()->first.first);
  return due;
}

bool Loop::runPosts() {
  if (!postPending_.load(std::memory_order_acquire)) return false;
  bool ran = false;
  for (;;) {
    Task task;
    {
      std::lock_guard<std::mutex> lock(postMutex_);
      if (posts_.empty()) {
        postPending_ = false;
        return ran;
      }
      // Taken out under the lock but run without it, so a task may call post(); what it adds is
      // drained in this same call.
      task = std::move(posts_.front());
      posts_.pop_front();
    }
    ran = true;
    if (task) task();
    if (quitRequested()) return ran;
  }
}

bool Loop::runOneTimerDueBy(double t) {
  if (timers_.empty()) return false;
  auto first = timers_.begin();
  if (first->first.first > t) return false;
  // Removed before it runs, so the callback may start or cancel timers (itself included).
  Task fn = std::move(first->second);
  timerDue_.erase(first->first.second);
  timers_.erase(first);
  if (fn) fn();
  return true;
}

void Loop::runFrame() {
  const double t = now();
  ++frameCount_;
  if (isVirtual()) {
    ++frameIndex_;
  } else {
    // Too late for one or more frames: continue with the next frame still ahead.
    const double elapsed = (t - frameBase_) / frameIntervalMs();
    // At 30 fps from base 0, a pass at 110 ms gives elapsed 3.3, so the next index is 4, due at
    // 133.3 ms. The max keeps the index moving forward if rounding puts elapsed just under a whole
    // number.
    frameIndex_ = std::max(frameIndex_ + 1, static_cast<uint64_t>(std::floor(elapsed)) + 1);
  }
  // A listener may add or remove listeners; work on a snapshot and skip the removed ones.
  for (FramePhase phase : {FramePhase::Update, FramePhase::Render}) {
    std::vector<std::pair<ListenerId, std::shared_ptr<Task>>> batch;
    // The batch is built anew for each phase: a Render listener added during Update runs in this
    // frame, while one added during its own phase waits for the next. The shared pointer keeps a
    // listener's function alive while it removes itself.
    for (const Listener& l : listeners_)
      if (l.phase == phase) batch.emplace_back(l.id, l.fn);
    for (auto& [id, fn] : batch) {
      const bool alive = std::any_of(listeners_.begin(), listeners_.end(),
                                     [id = id](const Listener& l) { return l.id == id; });
      if (alive && *fn) (*fn)();
      if (quitRequested()) return;
    }
  }
}

void Loop::pumpEvents(double maxWaitMs) {
  if (EventSource* source = source_.load()) source->pump(maxWaitMs);
}

void Loop::waitUntil(double due) {
  EventSource* source;
  {
    std::unique_lock<std::mutex> lock(postMutex_);
    source = source_.load();
    if (!source) {
      const double wait = due - realNow();
      if (wait > 0 && !postPending_ && !quitRequested()) {
        postCv_.wait_for(lock, std::chrono::duration<double, std::milli>(wait),
                         [this] { return postPending_ || quitRequested(); });
      }
      return;
    }
    if (postPending_ || quitRequested()) {
      // Work is already waiting, so events are only polled. The lock goes first, since an event
      // handler that calls post() would deadlock on it.
      lock.unlock();
      source->pump(0);
      return;
    }
  }
  source->pump(std::max(0.0, due - realNow()));
}

void Loop::requireVirtual(const char* what) const {
  if (!isVirtual()) throw std::logic_error(std::string(what) + " needs the virtual clock");
}

void Loop::runPending() {
  runPosts();
  // The instant is read once. On the real clock, timers that fall due while callbacks run wait for
  // the next pass, so a frame gets its turn.
  const double t = now();
  while (!quitRequested() && runOneTimerDueBy(t)) runPosts();
}

bool Loop::waitForPost(double maxRealMs) {
  std::unique_lock<std::mutex> lock(postMutex_);
  postCv_.wait_for(lock, std::chrono::duration<double, std::milli>(std::max(0.0, maxRealMs)),
                   [this] { return postPending_ || quitRequested(); });
  return postPending_;
}

void Loop::run() {
  if (isVirtual()) {
    pumpEvents(0);
    runPending();
    return;
  }
  while (!quitRequested()) {
    runPending();
    if (quitRequested()) break;
    if (nextFrameDue() <= now()) runFrame();
    if (quitRequested()) break;
    waitUntil(nextDue());
  }
  // A quit() made before run() skips the loop body and is still consumed here.
  quit_.store(false, std::memory_order_release);
}

void Loop::advance(double ms) {
  requireVirtual("Loop::advance");
  if (!(ms > 0)) ms = 0;
  advanceTo(virtual_ + ms);
}

void Loop::advanceTo(double target) {
  bool pumped = false;
  double pumpedAt = 0;
  while (!quitRequested()) {
    // Events are taken in once per instant, not once per timer.
    if (!pumped || pumpedAt != virtual_) {
      pumpEvents(0);
      pumped = true;
      pumpedAt = virtual_;
    }
    runPosts();
    if (quitRequested()) return;
    const double due = nextDue();
    // Work due exactly at target still runs: at 30 fps, advancing from 0 to 100 ms runs the frames
    // at 33.3, 66.7 and 100.
    if (due > target) break;
    virtual_ = std::max(virtual_, due);
    // Timers win ties with the frame: they are due "at or before" its instant.
    if (!runOneTimerDueBy(virtual_) && nextFrameDue() <= virtual_) runFrame();
  }
  if (quitRequested()) return;
  virtual_ = std::max(virtual_, target);
  runPosts();
}

void Loop::runFrames(int n) {
  requireVirtual("Loop::runFrames");
  // Progress is measured by frameCount_, so the goal still holds when a callback changes the frame
  // rate and moves the next due time.
  const uint64_t goal = frameCount_ + static_cast<uint64_t>(std::max(0, n));
  while (frameCount_ < goal && !quitRequested()) advanceTo(nextFrameDue());
}

}  // namespace plat
