/*
 * Runs a worker thread against a main loop and checks what the two share: channels, a byte block
 * and a step word. The fixture hands these to the worker as named values, and an echo class
 * created on the worker's thread answers commands. Replies come back over a channel to the main
 * loop, which runs until the expected number is there. Shared values are set before start(), since
 * the worker's program reads them at once. Further tests take each shared type by itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plat/loop/Worker.h"

namespace {

using plat::Channel;
using plat::Loop;
using plat::Shared;
using plat::SharedBytes;
using plat::StepWord;
using plat::Value;
using plat::Worker;
using plat::WorkerClasses;

// A worker class as the race uses one: it takes its channels and blocks from the shared values of
// the worker that created it and answers messages from the main thread.
class EchoClass {
 public:
  // Runs on the worker's thread. Listening on the worker's own loop keeps onMessage there too; the
  // listener holds `this`, so the object must live as long as messages can arrive.
  explicit EchoClass(Worker& w) : worker_(w) {
    in_ = w.getShared("MainToWorker").channel();
    out_ = w.getShared("WorkerToMain").channel();
    block_ = w.getShared("Block").bytes();
    in_->listen(w.loop(), [this](const Shared& m) { onMessage(m); });
  }

 private:
  void onMessage(const Shared& m) {
    const std::string cmd = m.value().textOr("");
    if (cmd == "size") {
      out_->send(Value(static_cast<double>(block_->size())));
    } else if (cmd == "grow") {
      // Writing at the current end makes the block 4 bytes longer, for example from 8 to 12.
      block_->writeInt32(block_->size(), 0x01020304);
      out_->send(Value("grown"));
    } else if (cmd == "lockstep") {
      // The answer must go out first, since Lockstep() keeps this thread; the main thread waits
      // for it before using the step word.
      out_->send(Value("in lockstep"));
      Lockstep();
    } else {
      out_->send(Value("echo:" + cmd));
    }
  }

  // Never returns on its own while the step word exists: only terminate() gets it out.
  void Lockstep() {
    for (;;) {
      // Fetched anew each round, because a terminated worker no longer has its shared values.
      auto word = worker_.getShared("Step").stepWord();
      if (!word) return;
      // 1 means the main thread has handed over a turn and 0 that the worker has answered. The
      // wait sleeps while the word is 0, and the store of 0 releases the main thread from its own
      // wait.
      if (word->waitWhile(0) == 1) word->store(0);
      if (word->interrupted()) return;
    }
  }

  Worker& worker_;
  std::shared_ptr<Channel> in_, out_;
  std::shared_ptr<SharedBytes> block_;
};

class WorkerLink : public ::testing::Test {
 protected:
  void SetUp() override {
    // The factory takes no arguments, so it finds its worker through Current(), which requires
    // that it runs on that worker's thread.
    WorkerClasses::Register("test.Echo",
                            [] { return std::make_shared<EchoClass>(*Worker::Current()); });
    // The program: creates the class named by "ClassType" and keeps it for the worker's life.
    worker = std::make_unique<Worker>([this](Worker& w) {
      EXPECT_EQ(Worker::Current(), &w);
      instance = WorkerClasses::Create(w.getShared("ClassType").value().text());
    });
    worker->setShared("ClassType", Value("test.Echo"));
    worker->setShared("MainToWorker", toWorker);
    worker->setShared("WorkerToMain", toMain);
    worker->setShared("Block", block);
    worker->setShared("Step", step);
    toMain->listen(loop, [this](const Shared& m) {
      // Numbers are kept as text as well, so a size of 8 is compared as "8".
      replies.push_back(m.value().isText() ? m.value().text()
                                           : std::to_string(int(m.value().numberOr(-1))));
      if (replies.size() >= wanted) loop.quit();
    });
  }
  // The worker goes first: its loop may still call into the instance, which must not be destroyed
  // before that has ended.
  void TearDown() override {
    worker.reset();
    instance.reset();
  }

  // Runs the main loop until `n` replies in total have arrived.
  void awaitReplies(size_t n) {
    // `replies` is never emptied, so `n` counts from the start of the test: after awaitReplies(2),
    // one more reply is awaited with 3.
    wanted = n;
    while (replies.size() < n) {
      loop.run();
      if (replies.size() < n) FAIL() << "loop ended early";
    }
  }

  // On the real clock run() sleeps until the worker posts a reply.
  Loop loop{Loop::Clock::Real};
  std::shared_ptr<Channel> toWorker = Channel::Make();
  std::shared_ptr<Channel> toMain = Channel::Make();
  std::shared_ptr<SharedBytes> block = SharedBytes::Make();
  std::shared_ptr<StepWord> step = StepWord::Make(0);
  std::unique_ptr<Worker> worker;
  std::shared_ptr<void> instance;
  std::vector<std::string> replies;
  size_t wanted = 0;
};

TEST_F(WorkerLink, MessagesSentBeforeStartQueueAndArriveInOrderBothWays) {
  for (const char* m : {"a", "b", "c"}) toWorker->send(Value(m));
  // Nobody listens until the worker has started, so all three must wait in the channel.
  EXPECT_EQ(toWorker->queued(), 3u);
  worker->start();
  awaitReplies(3);
  EXPECT_EQ(replies, (std::vector<std::string>{"echo:a", "echo:b", "echo:c"}));
  EXPECT_NE(instance, nullptr);
}

TEST_F(WorkerLink, SharedBlockGrowthIsSeenOnBothSides) {
  // Two 32-bit values make the 8 bytes that the worker reports; "grow" then adds 4.
  block->writeInt32(0, 7);
  block->writeInt32(4, 8);
  worker->start();
  toWorker->send(Value("size"));
  toWorker->send(Value("grow"));
  awaitReplies(2);
  EXPECT_EQ(replies[0], "8");
  ASSERT_EQ(block->size(), 12u);
  EXPECT_EQ(block->readInt32(0), 7);
  EXPECT_EQ(block->readUInt8(8), 1u);  // big-endian
  EXPECT_EQ(block->readInt32(8), 0x01020304);
  // Resized on this side, to be seen by the worker with its next message.
  block->resize(100);
  toWorker->send(Value("size"));
  awaitReplies(3);
  EXPECT_EQ(replies[2], "100");
}

TEST_F(WorkerLink, StepWordRoundTripsAndTerminateEndsABlockedLockstepLoop) {
  worker->start();
  toWorker->send(Value("lockstep"));
  awaitReplies(1);
  for (int i = 0; i < 200; ++i) {
    // Each round hands the worker a turn and sleeps until it has set the word back to 0. A lost
    // wake-up on either side would hang here.
    step->store(1);
    ASSERT_EQ(step->waitWhile(1), 0);
  }
  // A message the worker sends right before it is terminated must never be delivered later.
  toWorker->send(Value("late"));  // queued: the worker is busy in its lockstep loop
  worker->terminate();
  EXPECT_EQ(worker->state(), Worker::State::Terminated);
  EXPECT_TRUE(step->interrupted());
  EXPECT_TRUE(toMain->closed());
  // Runs whatever might still be queued; "in lockstep" must stay the one reply.
  loop.runPending();
  EXPECT_EQ(replies.size(), 1u);
  EXPECT_TRUE(worker->getShared("Block").isNone());
  // Being terminated is a normal end and leaves no failure text.
  EXPECT_TRUE(worker->failure().empty());
}

TEST(Worker, ValuesAreCopiedAtHandOverAndProgramErrorsAreKept) {
  Value rec = Value::NewRecord();
  rec.set("ITS", 40);
  std::atomic<int> seen{0};
  auto ran = StepWord::Make(0);
  Worker w([&](Worker& self) {
    seen = int(self.getShared("Data").value().get("ITS").numberOr(-1));
    // Set before the throw, because nothing after the throw would run.
    ran->store(1);
    throw std::runtime_error("no such class");
  });
  w.setShared("Data", Value(rec));
  rec.set("ITS", 99);  // after the hand-over: the worker keeps its own copy
  w.start();
  // Without this wait, terminate() could come before the program has read its data. The failure is
  // read after terminate(), when the program has ended.
  ran->waitWhile(0);
  w.terminate();
  EXPECT_EQ(seen, 40);
  EXPECT_EQ(w.failure(), "no such class");
}

TEST(Worker, TerminateBeforeStartAndTwiceIsSafe) {
  std::atomic<bool> ran{false};
  Worker w([&](Worker&) { ran = true; });
  w.terminate();
  // A terminated worker cannot be started again, so its program never runs.
  w.start();
  w.terminate();
  EXPECT_FALSE(ran);
  EXPECT_EQ(Worker::Current(), nullptr);  // the main thread is no worker
}

TEST(WorkerClasses, UnknownNameGivesNothing) {
  EXPECT_EQ(WorkerClasses::Create("no.Such"), nullptr);
  WorkerClasses::Register("test.Int", [] { return std::make_shared<int>(5); });
  EXPECT_TRUE(WorkerClasses::Has("test.Int"));
  // Create() hands out an untyped pointer, so the caller must cast it to the very type the factory
  // made.
  EXPECT_EQ(*std::static_pointer_cast<int>(WorkerClasses::Create("test.Int")), 5);
}

TEST(StepWord, CompareExchangeAnswersOnlyOverTheExpectedValueAndWakesTheWaiter) {
  auto word = StepWord::Make(3);
  EXPECT_FALSE(word->compareExchange(1, 0));  // the other side's 3 stays
  EXPECT_EQ(word->load(), 3);
  word->store(1);
  // If the exchange comes before the wait, the waiter finds 0 and returns at once, so the test
  // passes in either order.
  std::thread waiter([&] { EXPECT_EQ(word->waitWhile(1), 0); });
  EXPECT_TRUE(word->compareExchange(1, 0));
  waiter.join();
  EXPECT_EQ(word->load(), 0);
}

TEST(SharedBytes, ReadsPastTheEndThrowAndAccessSeesOneMoment) {
  auto b = SharedBytes::Make();
  EXPECT_THROW(b->readInt32(0), plat::BytesError);
  b->writeFloat32(0, 1.5);
  b->writeInt16(4, -2);
  // The block has 4 + 2 = 6 bytes, and a 32-bit read at 4 would need 8.
  EXPECT_THROW(b->readInt32(4), plat::BytesError);
  EXPECT_EQ(b->readInt16(4), -2);
  // The callback works on the block itself, starting at position 0. Reading the float moves to 4,
  // and the write there replaces the 2 old bytes and adds 2, which gives the size of 8 below.
  b->access([](plat::Bytes& raw) {
    EXPECT_EQ(raw.position(), 0u);
    EXPECT_DOUBLE_EQ(raw.readFloat32(), 1.5);
    raw.writeInt32(12345);
  });
  plat::Bytes copy;
  b->copyTo(copy);
  EXPECT_EQ(copy.size(), 8u);
  EXPECT_EQ(copy.position(), 0u);
  b->clear();
  EXPECT_TRUE(b->empty());
}

TEST(Channel, ClosedChannelDropsAndListenerMovesWithListen) {
  Loop loop(Loop::Clock::Virtual);
  auto c = Channel::Make();
  std::vector<std::string> got;
  c->send(Value("one"));
  c->listen(loop, [&](const Shared& m) { got.push_back(m.value().text()); });
  EXPECT_TRUE(got.empty());  // delivered on the loop, not inside listen()
  loop.runPending();
  EXPECT_EQ(got, (std::vector<std::string>{"one"}));
  c->send(Value("two"));
  // Comes before the loop has delivered "two", which therefore stays queued instead of reaching
  // the old listener.
  c->unlisten();
  loop.runPending();
  EXPECT_EQ(got.size(), 1u);
  EXPECT_EQ(c->queued(), 1u);
  // Closing throws away the waiting "two", and a later send answers false and queues nothing.
  c->close();
  EXPECT_FALSE(c->send(Value("three")));
  EXPECT_EQ(c->queued(), 0u);
}

}  // namespace
