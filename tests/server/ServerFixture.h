/*
 * Sends requests to the server by direct calls: each is encoded as a record, passed to the gateway
 * handler, and its reply decoded again. `ok` and `error` check the reply's status and unwrap it,
 * and the account helpers build on them. The server reads the fixture's clock through a callback,
 * so a test moves time by assigning to it.
 */
#pragma once
// A game server in-process on an in-memory database, with a hand-set clock and its log captured.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameServer.h"
#include "codec/RecordCodec.h"

class ServerFixture : public ::testing::Test {
 protected:
  using Value = plat::Value;

  void SetUp() override { start(":memory:"); }

  // A test may call this again for another database. The new server is built before the old one is
  // destroyed, and the clock and the captured log carry over.
  void start(const std::string& databasePath, bool testHooks = false) {
    gameserver::ServerConfig config;
    config.databasePath = databasePath;
    config.hashCost = gameserver::ServerCrypto::HashCost::Fast;
    config.clockMs = [this] { return clock; };
    config.log = [this](const std::string& line) { logLines.push_back(line); };
    config.testHooks = testHooks;
    server = std::make_unique<gameserver::GameServer>(config);
  }

  static Value Request(const std::string& command,
                       std::initializer_list<std::pair<const char*, Value>> keys = {}) {
    Value r = Value::NewRecord();
    r.set("command", command);
    for (const auto& [k, v] : keys) r.set(k, v);
    return r;
  }

  Value reply(const Value& request) {
    std::string body = server->handleGateway(RecordCodec::Encode(request)->view());
    return RecordCodec::Decode(plat::Bytes(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
  }
  // The data of an "ok" reply; fails the test otherwise.
  Value ok(const Value& request) {
    Value r = reply(request);
    // The check does not stop the test; the caller goes on with whatever data the reply has.
    EXPECT_EQ(r.get("stat").textOr("?"), "ok") << r.get("error").textOr("");
    return r.get("data");
  }
  // The text of an "error" reply; fails the test otherwise.
  std::string error(const Value& request) {
    Value r = reply(request);
    EXPECT_EQ(r.get("stat").textOr("?"), "error");
    return r.get("error").textOr("<no error text>");
  }

  std::string create(const std::string& email, const std::string& screenName,
                     const std::string& password) {
    return ok(Request("Account.CreateAccount",
                      {{"email", email}, {"screenname", screenName}, {"password", password}}))
        .textOr("<not a text>");
  }
  Value login(const std::string& email, const std::string& password,
              const std::string& sessionKey = "0") {
    return ok(Request("Account.Login",
                      {{"email", email}, {"password", password}, {"sessionkey", sessionKey}}));
  }

  int64_t clock = 1700000000000;
  std::vector<std::string> logLines;
  // Declared last so that it is destroyed first, while the clock and log its callbacks use still
  // exist.
  std::unique_ptr<gameserver::GameServer> server;
};
