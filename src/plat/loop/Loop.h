#pragma once
// The main loop of one program (the game on the main thread, or a worker on its own thread).
//
// Time comes only from here: now() is milliseconds since the loop was made, read from the
// monotonic clock (Clock::Real) or from a virtual clock that only moves when a test calls
// advance()/runFrames() (Clock::Virtual). Everything the loop runs (timers, frames, posted
// tasks) runs on the thread that calls run()/advance(); only post() and quit() may be called
// from other threads.
//
// Order of work at one instant: posted tasks first (in posting order), then timers due at or
// before that instant (by due time, then by creation), then the frame if one is due. A timer
// started from inside a callback with a delay of 0 runs in the same pass, after the timers
// already due. Exceptions thrown by a callback leave the loop consistent and reach the caller
// of run()/advance()/runFrames().

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plat {

// Lets a window system feed its events into the loop (the SDL stage) and be woken from other
// threads. pump() handles pending events and may block up to maxWaitMs for new ones; wake()
// makes a blocked pump() return early and is called from any thread.
class EventSource {
 public:
  virtual ~EventSource() = default;
  virtual void pump(double maxWaitMs) = 0;
  virtual void wake() = 0;
};

class Loop {
 public:
  enum class Clock { Real, Virtual };
  enum class FramePhase {
    Update,  // program logic: frame handlers of the classes
    Render   // after every Update listener of the same frame: drawing the stage
  };
  using TimerId = uint64_t;   // 0 is never a timer
  using ListenerId = uint64_t;  // 0 is never a listener
  using Task = std::function<void()>;

  static constexpr double kDefaultFrameRate = 30.0;

  explicit Loop(Clock clock = Clock::Real);
  ~Loop();
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  bool isVirtual() const { return clock_ == Clock::Virtual; }
  // Milliseconds since the loop was made (with sub-millisecond precision on the real clock).
  double now() const;

  // One-shot timers. A negative or NaN delay counts as 0. cancel() answers whether the timer
  // was still pending; cancelling from inside any callback is safe.
  TimerId setTimeout(double delayMs, Task fn);
  bool cancel(TimerId id);
  size_t pendingTimers() const { return timers_.size(); }

  // Frames: frame n is due at n * 1000 / frameRate ms (no drift). The real clock skips frames it
  // is too late for instead of running a burst; the virtual clock runs every one.
  double frameRate() const { return frameRate_; }
  void setFrameRate(double fps);  // ignored unless finite and > 0
  double frameIntervalMs() const { return 1000.0 / frameRate_; }
  ListenerId addFrameListener(Task fn, FramePhase phase = FramePhase::Update);
  bool removeFrameListener(ListenerId id);
  uint64_t frameCount() const { return frameCount_; }

  // Thread-safe: queues fn to run on the loop's thread and wakes the loop.
  void post(Task fn);

  // Thread-safe: run() returns after the current callback; advance() and runFrames() stop early
  // and keep stopping at once until run() consumes the request.
  void quit();
  bool quitRequested() const { return quit_.load(std::memory_order_acquire); }

  // The event source is pumped on every pass; pass nullptr to detach. Not owned.
  void setEventSource(EventSource* source);

  // Real clock: runs until quit(), sleeping (in the event source, or on a condition variable)
  // until the next timer, frame or post; the quit request is consumed on return, so run() can
  // be called again. Virtual clock: runs whatever is due now and returns.
  void run();

  // Virtual clock only (throws std::logic_error on the real clock): moves time forward by ms,
  // running every post, timer and frame due up to then in order, each seeing now() equal to
  // its due time. Event sources are pumped with a wait of 0.
  void advance(double ms);
  // Virtual clock only: advances until n more frames have run (or quit()).
  void runFrames(int n);
  // Runs posts and timers due now, without moving the clock (either clock).
  void runPending();
  // Blocks (without running anything) until a task is posted or quit() is called, at most
  // maxRealMs of real time; answers whether a post is waiting. Scripted runs use it to let work
  // on other threads (decoding, workers) arrive before the virtual clock moves on.
  bool waitForPost(double maxRealMs);

 private:
  struct Listener {
    ListenerId id;
    FramePhase phase;
    std::shared_ptr<Task> fn;
  };

  double realNow() const;
  double nextFrameDue() const;
  double nextDue() const;  // earliest timer or frame
  bool runPosts();  // answers whether any ran
  bool runOneTimerDueBy(double t);
  void runFrame();
  void waitUntil(double due);
  void pumpEvents(double maxWaitMs);
  void requireVirtual(const char* what) const;
  void advanceTo(double target);

  Clock clock_;
  double start_ = 0;    // real clock: steady_clock at construction, in ms
  double virtual_ = 0;  // virtual clock: current time
  double frameRate_ = kDefaultFrameRate;
  double frameBase_ = 0;      // time of frame 0 at the current rate
  uint64_t frameIndex_ = 1;   // index of the next frame since frameBase_
  uint64_t frameCount_ = 0;   // frames run so far

  // Timers keyed by (due, creation id) give "due time, then creation" ordering.
  std::map<std::pair<double, TimerId>, Task> timers_;
  std::unordered_map<TimerId, double> timerDue_;
  TimerId nextTimerId_ = 1;

  std::vector<Listener> listeners_;
  ListenerId nextListenerId_ = 1;

  std::mutex postMutex_;
  std::condition_variable postCv_;
  std::deque<Task> posts_;
  std::atomic<bool> postPending_{false};  // written under postMutex_, read without it
  // Written under postMutex_ (post() wakes it from other threads); read on the loop's thread.
  std::atomic<EventSource*> source_{nullptr};
  std::atomic<bool> quit_{false};
};

}  // namespace plat
