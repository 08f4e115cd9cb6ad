// The server client against the real game server on 127.0.0.1, showing its busy texts and
// errors in the kit's screen host, and a reply that arrives after the host is gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "GameServerProcess.h"
#include "InterfaceFixture.h"
#include "plat/net/Http.h"
#include "sys/SC.h"
#include "sys/UD.h"

using kittest::HostProgram;

namespace {

// Each test gets its own server process and database file. Send returns at once with an unsettled
// Outcome, so a test must call RunUntil before it reads the reply.
class HostServerTest : public HostProgram {
 protected:
  void SetUp() override {
    HostProgram::SetUp();
    // With port 0 the system picks a free port, so the address is read back through base() and
    // stored under "Server" before a request is sent.
    server = std::make_unique<GameServerProcess>(std::vector<std::string>{
        "--port", "0", "--db", folder.file("game.sqlite"), "--fast-hash", "--test-hooks"});
    ASSERT_FALSE(server->base().empty()) << "the game server did not start";
    KE::DAT.set("Server", server->base());
    http = std::make_unique<plat::CurlHttp>(loop);
    KE::SVC->SetHttp(http.get());
    KE::SVC->SetLogSink([](const std::string&) {});
  }
  void TearDown() override {
    // The base fixture is torn down first because KE::SVC was given a raw pointer to http; the
    // client goes next and the server last.
    HostProgram::TearDown();
    http.reset();
    server.reset();
  }

  struct Outcome {
    bool settled = false;
    std::string data, error;
  };
  // Both callbacks share ownership of the Outcome, so a late reply still has somewhere to write.
  // Either callback settles it: success fills data, failure fills error.
  std::shared_ptr<Outcome> Send(plat::Value request, ScreenHost* on, const std::string& busy) {
    auto out = std::make_shared<Outcome>();
    KE::SVC->Request(
        on, busy,
        [out](const plat::Value& d, const plat::Value&) {
          out->settled = true;
          out->data = d.textOr("(not a text)");
        },
        [out](const std::string& e, const plat::Value&) {
          out->settled = true;
          out->error = e;
        },
        false, std::move(request));
    return out;
  }
  // Gives up after 400 waits. The ASSERT leaves only this helper, so after a timeout the calling
  // test goes on to its own checks.
  void RunUntil(const std::function<bool()>& done) {
    loop.runPending();
    for (int i = 0; i < 400 && !done(); ++i) {
      http->waitForActivity(50);
      loop.runPending();
    }
    ASSERT_TRUE(done()) << "no answer from the game server";
  }
  static plat::Value Command(const char* name) {
    plat::Value r = plat::Value::NewRecord();
    r.set("command", name);
    return r;
  }
  static plat::Value CreateAccount() {
    plat::Value r = Command("Account.CreateAccount");
    r.set("email", "eve@example.org");
    r.set("screenname", "Eve");
    r.set("password", UD::EncryptPassword("eve pass"));
    return r;
  }

  std::unique_ptr<GameServerProcess> server;
  std::unique_ptr<plat::CurlHttp> http;
};

TEST_F(HostServerTest, BusyTextShowsUntilTheReplyAndErrorsAreAcknowledged) {
  auto done = Send(CreateAccount(), host.get(), "Creating your account");
  // Checked before the loop runs: Request puts the busy text up synchronously.
  ASSERT_TRUE(host->GetMessage());
  EXPECT_EQ(host->GetMessage()->GetText(), "Creating your account");
  EXPECT_FALSE(host->MenuIsVisible());
  RunUntil([&] { return done->settled; });
  EXPECT_EQ(done->data, "done");
  EXPECT_EQ(host->GetMessage(), nullptr);
  EXPECT_TRUE(host->InterfaceIsVisible());

  auto broken = Send(Command("Test.Garbage"), host.get(), "Checking");
  RunUntil([&] { return broken->settled; });
  EXPECT_EQ(host->GetMessage(), nullptr);
  ASSERT_TRUE(host->GetAcknowledge());
  // The acknowledgement shows the same string the error callback received.
  EXPECT_EQ(host->GetAcknowledge()->GetTextZone("tzone")->GetText(), broken->error);
  Press(host->GetAcknowledge(), "Ok");
  EXPECT_TRUE(host->InterfaceIsVisible());
}

// The owner drops its host while requests are in flight: their replies settle without it.
TEST_F(HostServerTest, ReplyAfterTheHostIsGoneTouchesNothing) {
  auto done = Send(CreateAccount(), host.get(), "Creating your account");
  auto broken = Send(Command("Test.Garbage"), host.get(), "Checking");
  ASSERT_TRUE(host->GetMessage());
  // The host is taken out of the scene tree and released by the fixture, so neither keeps it
  // alive.
  host->removeFromParent();
  host.reset();
  RunUntil([&] { return done->settled && broken->settled; });
  EXPECT_EQ(done->data, "done");
  EXPECT_FALSE(broken->error.empty());
  // Requests whose host is gone must still leave the pending list.
  EXPECT_EQ(KE::SVC->PendingCount(), 0u);
}

}  // namespace
