/*
 * Drives the loop through timers, frames, posts and an event source and checks the order in which
 * callbacks run. Most tests use the virtual clock, where time moves only through advance() or
 * runFrames(), so exact times can be expected. At one instant the order is posts, then timers,
 * then frame listeners, with update before render. The real clock appears where sleeping and
 * waking are the point.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "plat/loop/Loop.h"

namespace {

using plat::Loop;

// The tasks keep references to the log and the loop, so both must exist when a task runs. The time
// is read at that moment and cut to whole milliseconds.
struct Log {
  std::vector<std::string> lines;
  Loop::Task add(Loop& loop, std::string name) {
    return [this, &loop, name] { lines.push_back(name + "@" + std::to_string(int(loop.now()))); };
  }
};

TEST(LoopTimers, RunInDueOrderThenCreationOrder) {
  Loop loop(Loop::Clock::Virtual);
  Log log;
  struct Case { const char* name; double delay; };
  // The negative delay counts as 0, so "neg" runs at 0 after "z", which was created earlier. Equal
  // delays keep creation order, as with "a" and "b".
  const Case cases[] = {{"c", 30}, {"a", 10}, {"b", 10}, {"z", 0}, {"neg", -5}, {"d", 30}};
  for (const Case& c : cases) loop.setTimeout(c.delay, log.add(loop, c.name));
  // Stops one millisecond short of "c" and "d", which must still be waiting.
  loop.advance(29);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"z@0", "neg@0", "a@10", "b@10"}));
  loop.advance(1);
  EXPECT_EQ(log.lines.size(), 6u);
  EXPECT_EQ(log.lines[4], "c@30");
  EXPECT_EQ(log.lines[5], "d@30");
  EXPECT_EQ(loop.now(), 30);
}

TEST(LoopTimers, CancelBeforeAndFromInsideCallbacks) {
  Loop loop(Loop::Clock::Virtual);
  Log log;
  Loop::TimerId later = loop.setTimeout(20, log.add(loop, "later"));
  Loop::TimerId gone = loop.setTimeout(5, log.add(loop, "gone"));
  // Cancelling answers true for a timer that is still pending, so the second call gives false; 0
  // is no timer's id.
  EXPECT_TRUE(loop.cancel(gone));
  EXPECT_FALSE(loop.cancel(gone));
  EXPECT_FALSE(loop.cancel(0));
  loop.setTimeout(10, [&] { EXPECT_TRUE(loop.cancel(later)); });
  Loop::TimerId self = 0;
  // `self` is captured by reference and has its value by the time advance() runs the callback.
  self = loop.setTimeout(15, [&] { EXPECT_FALSE(loop.cancel(self)); });  // already removed
  loop.advance(100);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST(LoopTimers, TimerStartedInsideCallbackSeesCallbackTime) {
  Loop loop(Loop::Clock::Virtual);
  Log log;
  // "zero" is due at 10 as well, but "sibling" was created before it and goes first. "five" counts
  // from the callback's time, so it runs at 15 and not at 17, although advance() goes on to 12.
  loop.setTimeout(10, [&] {
    log.lines.push_back("first@" + std::to_string(int(loop.now())));
    loop.setTimeout(0, log.add(loop, "zero"));
    loop.setTimeout(5, log.add(loop, "five"));
  });
  loop.setTimeout(10, log.add(loop, "sibling"));
  loop.advance(12);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"first@10", "sibling@10", "zero@10"}));
  loop.advance(3);
  EXPECT_EQ(log.lines.back(), "five@15");
}

TEST(LoopFrames, ThirtyPerSecondWithoutDrift) {
  Loop loop(Loop::Clock::Virtual);
  std::vector<double> times;
  loop.addFrameListener([&] { times.push_back(loop.now()); });
  loop.advance(1000);
  ASSERT_EQ(times.size(), 30u);
  EXPECT_DOUBLE_EQ(times[0], 1000.0 / 30);
  // Frame n belongs at n * 1000 / 30. Adding a rounded 33 each time would put frame 30 at 990, and
  // over 3000 frames the error would reach a full second.
  EXPECT_DOUBLE_EQ(times[29], 1000.0);
  loop.advance(99000);
  EXPECT_EQ(loop.frameCount(), 3000u);
  EXPECT_DOUBLE_EQ(times.back(), 100000.0);
}

TEST(LoopFrames, TimersBeforeFrameAtSameInstantAndRenderAfterUpdate) {
  Loop loop(Loop::Clock::Virtual);
  std::vector<std::string> order;
  // The render listener is added first on purpose: the phase decides, not the order of adding. The
  // timer falls due exactly with the first frame.
  loop.addFrameListener([&] { order.push_back("render"); }, Loop::FramePhase::Render);
  loop.addFrameListener([&] { order.push_back("update"); });
  loop.setTimeout(1000.0 / 30, [&] { order.push_back("timer"); });
  loop.runFrames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"timer", "update", "render"}));
}

TEST(LoopFrames, ListenersAddedOrRemovedDuringFrame) {
  Loop loop(Loop::Clock::Virtual);
  int a = 0, b = 0, late = 0;
  Loop::ListenerId idB = 0;
  // `idB` is filled in before the first frame runs, so the reference reads a valid id. The check
  // on `a` adds the late listener once, in frame 1, and it then runs in frames 2 and 3.
  loop.addFrameListener([&] {
    ++a;
    loop.removeFrameListener(idB);  // b must not run in this same frame
    if (a == 1) loop.addFrameListener([&] { ++late; });
  });
  idB = loop.addFrameListener([&] { ++b; });
  loop.runFrames(3);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(late, 2);  // joins from the next frame on
  EXPECT_FALSE(loop.removeFrameListener(idB));
}

TEST(LoopFrames, RunFramesCountsFramesAndSetFrameRateRestartsTheGrid) {
  Loop loop(Loop::Clock::Virtual);
  loop.runFrames(3);
  EXPECT_EQ(loop.frameCount(), 3u);
  // Three frames at 30 a second take 100 ms. At 10 a second the next one comes a full 100 ms after
  // the change, at 200.
  EXPECT_DOUBLE_EQ(loop.now(), 100.0);
  loop.setFrameRate(10);
  loop.runFrames(1);
  EXPECT_DOUBLE_EQ(loop.now(), 200.0);
  loop.setFrameRate(0);  // ignored
  loop.setFrameRate(-3);
  EXPECT_DOUBLE_EQ(loop.frameRate(), 10.0);
}

TEST(LoopPost, FromOtherThreadsRunOnLoopThreadBeforeTimers) {
  Loop loop(Loop::Clock::Virtual);
  std::atomic<int> count{0};
  std::vector<std::string> order;
  const auto loopThread = std::this_thread::get_id();
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < 100; ++k)
        loop.post([&] {
          EXPECT_EQ(std::this_thread::get_id(), loopThread);
          ++count;
        });
    });
  // After the joins all 400 posts are queued, so one runPending() must run them all, here on the
  // loop's thread.
  for (auto& t : threads) t.join();
  // Set before the post and already due, yet the post runs first.
  loop.setTimeout(0, [&] { order.push_back("timer"); });
  loop.post([&] { order.push_back("post"); });
  loop.runPending();
  EXPECT_EQ(count, 400);
  EXPECT_EQ(order, (std::vector<std::string>{"post", "timer"}));
}

TEST(LoopQuit, StopsAdvanceAndRealRun) {
  Loop virt(Loop::Clock::Virtual);
  int frames = 0;
  virt.addFrameListener([&] {
    // Quitting in the second frame must end advance() there, though 10000 ms would hold 300
    // frames.
    if (++frames == 2) virt.quit();
  });
  virt.advance(10000);
  EXPECT_EQ(frames, 2);

  // The real loop sleeps until a post from another thread wakes it.
  Loop real(Loop::Clock::Real);
  // The post may come before run() has begun or while it sleeps; either way it must not be lost.
  std::thread other([&] { real.post([&] { real.quit(); }); });
  real.run();
  other.join();
  EXPECT_FALSE(real.quitRequested());  // consumed: run() may be called again
  // Real time cannot be moved by hand, so advance() refuses this clock.
  EXPECT_THROW(real.advance(1), std::logic_error);

  // On the real clock the loop sleeps until its next timer and frame.
  Loop timed(Loop::Clock::Real);
  int fired = 0;
  timed.addFrameListener([&] {
    // Quits on the first frame after the timer has fired, so the loop must have woken for both.
    if (fired) timed.quit();
  });
  timed.setTimeout(2, [&] { ++fired; });
  timed.run();
  EXPECT_EQ(fired, 1);
  EXPECT_GE(timed.frameCount(), 1u);
}

// Exceptions from callbacks reach the caller and leave the loop usable.
TEST(LoopErrors, ThrowingCallbackLeavesLoopConsistent) {
  Loop loop(Loop::Clock::Virtual);
  int after = 0;
  loop.setTimeout(1, [] { throw std::runtime_error("boom"); });
  loop.setTimeout(2, [&] { ++after; });
  EXPECT_THROW(loop.advance(5), std::runtime_error);
  // The throwing timer is already removed, so it cannot throw again; the other one is kept for the
  // next advance().
  EXPECT_EQ(loop.pendingTimers(), 1u);
  loop.advance(5);
  EXPECT_EQ(after, 1);
}

TEST(LoopPost, WaitForPostReturnsWhenAnotherThreadPosts) {
  Loop loop(Loop::Clock::Virtual);
  EXPECT_FALSE(loop.waitForPost(0));
  int ran = 0;
  std::thread other([&] { loop.post([&] { ++ran; }); });
  // The minute is an upper bound that keeps a lost wake-up from hanging the test for ever.
  EXPECT_TRUE(loop.waitForPost(60000));  // returns as soon as the post is there
  other.join();
  EXPECT_EQ(ran, 0);  // waiting runs nothing
  loop.runPending();
  EXPECT_EQ(ran, 1);
  // Waiting takes real time but leaves the virtual clock where it was.
  EXPECT_EQ(loop.now(), 0);
}

// Records each wait it is given. The wake count is atomic because wake() is called on the thread
// that posts.
class FakeSource : public plat::EventSource {
 public:
  void pump(double maxWaitMs) override { waits.push_back(maxWaitMs); }
  void wake() override { ++wakes; }
  std::vector<double> waits;
  std::atomic<int> wakes{0};
};

TEST(LoopEvents, SourceIsPumpedWithoutWaitingOnVirtualClockAndWokenByPost) {
  Loop loop(Loop::Clock::Virtual);
  FakeSource source;
  loop.setEventSource(&source);
  loop.runFrames(2);
  ASSERT_FALSE(source.waits.empty());
  // A virtual loop must not sleep in the source, so each wait has to be 0.
  for (double w : source.waits) EXPECT_EQ(w, 0);
  std::thread([&] { loop.post([] {}); }).join();
  EXPECT_EQ(source.wakes, 1);
  // The source was declared after the loop and is destroyed before it, so it is detached while
  // both still exist.
  loop.setEventSource(nullptr);
}

}  // namespace
