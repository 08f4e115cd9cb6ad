#pragma once
// The game's server client and user session against the real game server on 127.0.0.1, over
// libcurl. The client's loop runs on a virtual clock: session age and time-outs are decided by
// advancing it, while replies are awaited in real time (bounded).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameServerProcess.h"
#include "KE.h"
#include "plat/net/Http.h"
#include "plat/loop/Loop.h"
#include "sys/SC.h"
#include "sys/UD.h"

namespace servertest {

using plat::Value;

inline Value Rec(std::initializer_list<std::pair<const char*, Value>> entries) {
  Value r = Value::NewRecord();
  for (const auto& [k, v] : entries) r.set(k, v);
  return r;
}

class ServerClientFixture : public ::testing::Test {
 protected:
  ServerClientFixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "e2e-XXXXXX").string();
    dir = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~ServerClientFixture() override {
    KE::SVC.reset();
    KE::UDH.reset();
    http.reset();
    KE::DAT = Value();
    KE::LOOP = nullptr;
    server.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void StartServer(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--port", "0", "--db", dir + "/game.sqlite", "--fast-hash",
                                     "--test-hooks"};
    args.insert(args.end(), extra.begin(), extra.end());
    server = std::make_unique<GameServerProcess>(args);
    ASSERT_FALSE(server->base().empty()) << "the game server did not start";
    Connect(server->base());
  }
  void Connect(const std::string& base) {
    KE::LOOP = &loop;
    KE::DAT = Value::NewRecord();
    KE::DAT.set("Server", base);
    http = std::make_unique<plat::CurlHttp>(loop);
    KE::UDH = std::make_shared<UD>();
    KE::SVC = std::make_shared<SC>();
    KE::SVC->SetHttp(http.get());
    KE::SVC->SetLogSink([this](const std::string& line) { log.push_back(line); });
  }

  void RunUntil(const std::function<bool()>& done) {
    loop.runPending();
    for (int i = 0; i < 400 && !done(); ++i) {
      http->waitForActivity(50);
      loop.runPending();
    }
    ASSERT_TRUE(done()) << "no answer from the game server";
  }
  // Lets the exchanges in flight move what they can before the loop's clock moves on: until the
  // client has had nothing new for 200 ms of real time (bounded).
  void RunUntilQuiet() {
    loop.runPending();
    for (int i = 0; i < 100 && http->waitForActivity(200); ++i) loop.runPending();
  }

  struct Outcome {
    bool settled = false;
    Value data;
    std::string error;
  };
  // Sends one command and waits until it settles.
  Outcome Send(Value request, ScreenHost* host = nullptr) {
    auto out = std::make_shared<Outcome>();
    KE::SVC->Request(
        host, "",
        [out](const Value& d, const Value&) { out->settled = true, out->data = d; },
        [out](const std::string& e, const Value&) { out->settled = true, out->error = e; }, false,
        std::move(request));
    RunUntil([out] { return out->settled; });
    return *out;
  }
  std::string SendForText(Value request) {
    Outcome o = Send(std::move(request));
    return o.error.empty() ? o.data.textOr("(not a text)") : "error: " + o.error;
  }
  std::string CreateAccount(const std::string& email, const std::string& name,
                            const std::string& password) {
    return SendForText(Rec({{"command", "Account.CreateAccount"},
                            {"email", email},
                            {"screenname", name},
                            {"password", UD::EncryptPassword(password)}}));
  }
  std::string LogIn(const std::string& email, const std::string& password) {
    KE::UDH->Login(email, UD::EncryptPassword(password));
    RunUntil([] { return KE::UDH->GetLoginStatus() != "LoggingIn"; });
    return KE::UDH->GetLoginStatus();
  }

  std::string dir;
  plat::Loop loop{plat::Loop::Clock::Virtual};
  std::unique_ptr<GameServerProcess> server;
  std::unique_ptr<plat::CurlHttp> http;
  std::vector<std::string> log;
};

}  // namespace servertest
