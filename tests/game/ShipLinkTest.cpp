// The worker's side of the race link on a real worker thread: the class made by its class path,
// the load message answered by 0, the start message handing the thread to the step loop, and
// the step word protocol (1 one step, 2 a reset, 3 out of the loop, anything else answered
// without a step).

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "ShipRaceFixture.h"
#include "codec/RecordCodec.h"
#include "game/RaceStepLoop.h"
#include "plat/loop/Loop.h"
#include "plat/loop/WorkerClasses.h"

namespace {

using plat::Shared;
using plat::StepWord;
using plat::Worker;
using shiptest::RaceBlocks;
using shiptest::RingWorld;

class ShipLink : public ::testing::Test {
 protected:
  void SetUp() override {
    ShipManager::Register();
    worker = std::make_unique<Worker>([this](Worker& w) {
      instance = plat::WorkerClasses::Create(ShipManager::kClassPath);
      w.atEnd([this] { instance.reset(); });  // made on the worker thread, released there
    });
    blocks.ShareWith(*worker);
    blocks.toMain->listen(loop, [this](const Shared& m) {
      replies.push_back(m.bytes() ? m.bytes()->readInt32(0) : -1);
      loop.quit();
    });
  }
  void TearDown() override { worker.reset(); }

  void Send(int32_t type) {
    blocks.toWorkerMes->writeInt32(0, type);
    blocks.toWorker->send(Shared(blocks.toWorkerMes));
  }
  // Runs the main loop until n replies in all have come.
  void AwaitReplies(size_t n) {
    while (replies.size() < n) loop.run();
  }
  // Writes a request into the step word and waits for the worker's answer.
  int32_t Request(int32_t value) {
    blocks.step->store(value);
    return blocks.step->waitWhile(value);
  }

  plat::Loop loop{plat::Loop::Clock::Real};
  RaceBlocks blocks;
  std::unique_ptr<Worker> worker;
  std::shared_ptr<void> instance;
  std::vector<int32_t> replies;
};

TEST_F(ShipLink, LoadsTheWorldThenAnswersTheStepWordUntilToldToLeave) {
  blocks.world->assign(*RingWorld{}.Encoded());
  worker->start();
  Send(1);
  AwaitReplies(1);
  EXPECT_EQ(replies[0], 0);
  EXPECT_TRUE(blocks.world->empty()) << "the world crosses once and is let go of";

  // As the race manager starts the race: the first 1, then message 2.
  blocks.step->store(1);
  Send(2);
  ASSERT_EQ(blocks.step->waitWhile(1), 0);
  EXPECT_EQ(blocks.Ship().RaceStat, 1);
  EXPECT_EQ(blocks.Ship().StartCountDown, 119);

  for (int32_t odd : {7, -1, 4}) {
    ASSERT_EQ(Request(odd), 0) << odd;
    EXPECT_EQ(blocks.Ship().StartCountDown, 119) << "no step for " << odd;
  }
  ASSERT_EQ(Request(1), 0);
  EXPECT_EQ(blocks.Ship().StartCountDown, 118);
  ASSERT_EQ(Request(2), 0);
  ASSERT_EQ(Request(1), 0);
  EXPECT_EQ(blocks.Ship().StartCountDown, 119) << "the reset began the countdown again";

  // 3 is not answered: the loop is left, and the worker handles messages again.
  blocks.step->store(3);
  blocks.world->assign(*RingWorld{}.Encoded());
  Send(1);
  AwaitReplies(2);
  EXPECT_EQ(replies[1], 0);
  EXPECT_EQ(blocks.step->load(), 3);

  worker->terminate();
  EXPECT_EQ(worker->state(), Worker::State::Terminated);
  EXPECT_TRUE(worker->failure().empty()) << worker->failure();
  EXPECT_EQ(instance, nullptr);
}

// The race manager is told, so that it does not wait for a world that never comes; a good world
// sent after it still loads.
TEST_F(ShipLink, AWorldThatIsRefusedIsAnsweredAsRefused) {
  plat::Value world = WorldData::Decode(*RingWorld{}.Encoded());
  world.set("PhysData", plat::Bytes::Make(std::vector<uint8_t>(67, 0)));
  blocks.world->assign(*RecordCodec::Encode(world, "zlib"));
  LogCapture log;
  worker->start();
  Send(1);
  AwaitReplies(1);
  loop.runPending();
  ASSERT_FALSE(log.lines().empty());
  EXPECT_NE(log.lines()[0].find("PhysData is 67 bytes"), std::string::npos) << log.lines()[0];
  EXPECT_TRUE(blocks.world->empty());
  blocks.world->assign(*RingWorld{}.Encoded());
  Send(1);
  AwaitReplies(2);
  loop.runPending();
  EXPECT_EQ(replies, (std::vector<int32_t>{3, 0}));
}

TEST_F(ShipLink, TerminatingTheWorkerEndsAStepLoopThatWaits) {
  blocks.world->assign(*RingWorld{}.Encoded());
  worker->start();
  Send(1);
  AwaitReplies(1);
  blocks.step->store(1);
  Send(2);
  ASSERT_EQ(blocks.step->waitWhile(1), 0);
  worker->terminate();  // the loop waits on 0: only the termination gets it out
  EXPECT_EQ(worker->state(), Worker::State::Terminated);
  EXPECT_TRUE(worker->failure().empty());
}

struct RequestCase {
  int32_t request;
  int steps;
  int resets;
};

// The loop itself: each request performs what it asks for and is answered by 0; a request that
// means nothing is answered without either.
TEST(RaceStepLoop, AnswersEveryRequestButLeave) {
  const RequestCase cases[] = {{1, 1, 0}, {2, 0, 1}, {7, 0, 0}, {-1, 0, 0}, {0x7fffffff, 0, 0}};
  for (const RequestCase& c : cases) {
    auto word = StepWord::Make(0);
    std::atomic<int> steps{0}, resets{0};
    Worker w([&](Worker& self) {
      RaceStepLoop::Run(
          self, "StepCheck", [&] { ++steps; }, [&] { ++resets; });
    });
    w.setShared("StepCheck", word);
    w.start();
    word->store(c.request);
    EXPECT_EQ(word->waitWhile(c.request), 0) << c.request;
    EXPECT_EQ(steps, c.steps) << c.request;
    EXPECT_EQ(resets, c.resets) << c.request;
    word->store(3);
    w.terminate();
    EXPECT_EQ(word->load(), 3);
  }
}

// The main thread's 3 can come while a step is under way (shutdown does not wait): the step's
// answer must not turn it back into 0.
TEST(RaceStepLoop, ALeaveWrittenDuringAStepIsNotAnsweredOver) {
  auto word = StepWord::Make(0);
  auto stepped = StepWord::Make(0);
  std::atomic<int> steps{0};
  Worker w([&](Worker& self) {
    RaceStepLoop::Run(
        self, "StepCheck",
        [&] {
          ++steps;
          word->store(3);
          stepped->store(1);
        },
        [] {});
  });
  w.setShared("StepCheck", word);
  w.start();
  word->store(1);
  stepped->waitWhile(0);
  w.terminate();
  EXPECT_EQ(word->load(), 3);
  EXPECT_EQ(steps, 1);
}

}  // namespace
