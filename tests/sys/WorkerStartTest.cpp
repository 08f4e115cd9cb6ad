#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <algorithm>
#include <vector>

#include "KE.h"
#include "KH.h"
#include "plat/loop/Loop.h"
#include "plat/loop/Worker.h"
#include "sys/IM.h"

namespace {

// A worker class that reports its program's DAT to the main thread when it is created.
class Probe {
 public:
  Probe() {
    plat::Worker* w = plat::Worker::Current();
    report_ = w->getShared("Report").channel();
    report_->send(plat::Value(KE::DAT));  // copied on the way
    // Stays alive for the worker's lifetime, answering pings.
    ping_ = w->getShared("Ping").channel();
    if (ping_)
      ping_->listen(*KE::LOOP, [this](const plat::Shared&) { report_->send(plat::Value("pong")); });
  }

 private:
  std::shared_ptr<plat::Channel> report_, ping_;
};

// The race's worker loop as the ship simulation runs it: a message starts a loop that looks the
// step block up on every turn and leaves when it is gone.
class Lockstep {
 public:
  Lockstep() {
    plat::Worker* w = plat::Worker::Current();
    report_ = w->getShared("Report").channel();
    w->getShared("Ping").channel()->listen(*KE::LOOP, [w, this](const plat::Shared&) {
      report_->send(plat::Value("stepping"));
      for (;;) {
        auto step = w->getShared("StepCheck").bytes();
        if (!step) return;
        if (step->empty()) continue;
        const int32_t v = step->readInt32(0);
        if (v == 3) return;
        if (v == 1) step->writeInt32(0, 0);
      }
    });
  }

 private:
  std::shared_ptr<plat::Channel> report_;
};

struct MainProgram {
  plat::Loop loop{plat::Loop::Clock::Real};
  std::vector<plat::Value> reports;
  size_t wanted = 0;

  MainProgram() {
    plat::WorkerClasses::Register("test.Probe", [] { return std::make_shared<Probe>(); });
    plat::WorkerClasses::Register("test.Lockstep", [] { return std::make_shared<Lockstep>(); });
    KE::CreateGameProgram(loop);
    const struct { const char* key; plat::Value v; } dat[] = {
        {"ITS", 40}, {"IOF", 10}, {"SIOF", 14}, {"SPS", 1}, {"TXS", 16}, {"LNS", 1},
        {"FNT", "verdana"}, {"EmbdFont", false}, {"DrawBounds", false}, {"Server", "http://s"}};
    for (const auto& d : dat) KE::DAT.set(d.key, d.v);
  }
  ~MainProgram() { KE::ReleaseProgram(); }

  std::shared_ptr<plat::Channel> StartWorker(const std::string& id, const std::string& cls) {
    auto w = KE::ITM->CreateWorker(id, cls);
    auto report = plat::Channel::Make();
    KE::ITM->CreateSharedByteArray(id, "Report", report);
    auto ping = plat::Channel::Make();
    KE::ITM->CreateSharedByteArray(id, "Ping", ping);
    report->listen(loop, [this](const plat::Shared& m) {
      reports.push_back(m.value());
      if (reports.size() >= wanted) loop.quit();
    });
    w->start();
    return ping;
  }
  void Await(size_t n) {
    wanted = n;
    while (reports.size() < n) loop.run();
  }
};

TEST(WorkerProgram, ReceivesExactlyTheHandedOverMetrics) {
  MainProgram m;
  m.StartWorker("ShipManager", "test.Probe");
  m.Await(1);
  const plat::Value& dat = m.reports[0];
  std::vector<std::string> keys;
  for (const auto& [k, v] : dat.record()->entries()) keys.push_back(k);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"DrawBounds", "EmbdFont", "FNT", "IOF", "ITS", "LNS",
                                            "SPS", "Server", "TXS"}));
  EXPECT_EQ(dat.get("ITS").number(), 40);
  EXPECT_EQ(dat.get("TXS").number(), 16);
  EXPECT_EQ(dat.get("FNT").text(), "verdana");
  EXPECT_TRUE(dat.get("Server").isNull());
  // The hand-over record is kept like any shared object.
  plat::Value handOver = m.reports.empty() ? plat::Value()
                                           : KE::ITM->GetSharedByteArray("ShipManager",
                                                                         "WorkerIntData").value();
  ASSERT_TRUE(handOver.isBytes());
  EXPECT_EQ(KH::DecodeData(handOver.bytes()).get("LNS").number(), 1);
  EXPECT_TRUE(KE::ITM->GetSharedByteArray("ShipManager", "Nope").isNone());
  // The main program's own DAT is untouched by the worker's start.
  EXPECT_EQ(KE::DAT.get("Server").text(), "http://s");
  KE::ITM->DeleteWorker("ShipManager");
  EXPECT_TRUE(KE::ITM->GetSharedByteArray("ShipManager", "WorkerIntData").isNone());
}

TEST(WorkerProgram, CreatingUnderAnExistingIdEndsTheOldWorkerFirst) {
  MainProgram m;
  m.StartWorker("W", "test.Probe");
  m.Await(1);
  auto first = KE::ITM->GetSharedByteArray("W", "Report").channel();
  // The old worker's objects are released, the new one starts clean.
  auto ping = m.StartWorker("W", "test.Probe");
  EXPECT_TRUE(first->closed());
  m.Await(2);
  ping->send(plat::Value("ping"));
  m.Await(3);
  EXPECT_EQ(m.reports[2].text(), "pong");
}

TEST(WorkerProgram, DeleteWorkerEndsALockstepLoopThatNeverReturnsByItself) {
  MainProgram m;
  auto ping = m.StartWorker("ShipManager", "test.Lockstep");
  auto step = KE::ITM->CreateSharedByteArray("ShipManager", "StepCheck").bytes();
  ASSERT_NE(step, nullptr);
  ping->send(plat::Value(2));
  m.Await(1);
  EXPECT_EQ(m.reports[0].text(), "stepping");
  for (int i = 0; i < 50; ++i) {
    step->writeInt32(0, 1);
    while (step->readInt32(0) != 0) std::this_thread::yield();
  }
  KE::ITM->DeleteWorker("ShipManager");  // returns: the loop found no "StepCheck" and left
  EXPECT_TRUE(KE::ITM->GetSharedByteArray("ShipManager", "StepCheck").isNone());
  EXPECT_EQ(step->readInt32(0), 0);  // the block itself stays for its users to clear
}

TEST(WorkerProgram, UnknownClassEndsTheWorkerWithAReason) {
  MainProgram m;
  auto w = KE::ITM->CreateWorker("W", "no.Such");
  w->start();
  while (w->failure().empty()) std::this_thread::yield();  // it ends on its own
  EXPECT_NE(w->failure().find("no.Such"), std::string::npos);
  KE::ITM->DeleteWorker("W");
  EXPECT_EQ(w->state(), plat::Worker::State::Terminated);
}

}  // namespace
