// The real `gameserver` program, started on a free loopback port and spoken to over HTTP.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>

#include "GameServerProcess.h"
#include "codec/RecordCodec.h"

using plat::Value;

namespace {

Value Post(httplib::Client& client, const Value& request) {
  std::string body(RecordCodec::Encode(request)->view());
  auto res = client.Post("/KGW", {{"Cache-Control", "no-store, no-cache"}}, body,
                         "application/octet-stream");
  if (!res) return Value();
  return RecordCodec::Decode(
      plat::Bytes(reinterpret_cast<const uint8_t*>(res->body.data()), res->body.size()));
}

Value Request(const std::string& command,
              std::initializer_list<std::pair<const char*, Value>> keys) {
  Value r = Value::NewRecord();
  r.set("command", command);
  r.set("sessionkey", "0");
  for (const auto& [k, v] : keys) r.set(k, v);
  return r;
}

}  // namespace

TEST(GameServerProcess, ServesAccountsOnLoopback) {
  char pattern[] = "/tmp/gameserver-test-XXXXXX";
  ASSERT_TRUE(::mkdtemp(pattern));
  const std::string db = std::string(pattern) + "/server.sqlite";
  GameServerProcess server({"--port", "0", "--db", db, "--fast-hash", "--test-hooks"});
  ASSERT_FALSE(server.base().empty()) << "the server printed no start line";
  int port = server.port();
  ASSERT_GT(port, 0) << server.base();
  httplib::Client client("127.0.0.1", port);

  EXPECT_EQ(Post(client, Request("Account.CreateAccount", {{"email", "gil@example.org"},
                                                           {"screenname", "Gil"},
                                                           {"password", "1234567"}}))
                .get("data")
                .textOr(""),
            "done");
  Value login = Post(
      client, Request("Account.Login", {{"email", "gil@example.org"}, {"password", "1234567"}}));
  EXPECT_EQ(login.get("stat").textOr(""), "ok");
  EXPECT_EQ(login.get("data").get("screenname").textOr(""), "Gil");

  // The reset code reaches the player through the server's output.
  EXPECT_EQ(Post(client, Request("Account.RetrievePassword", {{"email", "gil@example.org"}}))
                .get("data")
                .textOr(""),
            "done");
  std::string mail = server.waitForLine(std::regex("reset code"));
  size_t at = mail.find(">: ");
  ASSERT_NE(at, std::string::npos) << mail;
  std::string code = mail.substr(at + 3, mail.find(' ', at + 3) - at - 3);
  EXPECT_EQ(Post(client, Request("Account.ResetPassword", {{"username", "gil@example.org"},
                                                           {"resetcode", code},
                                                           {"newpassword", "7654321"}}))
                .get("data")
                .textOr(""),
            "done");

  auto garbage =
      client.Post("/KGW", std::string(RecordCodec::Encode(Request("Test.Garbage", {}))->view()),
                  "application/octet-stream");
  ASSERT_TRUE(garbage);
  EXPECT_THROW(RecordCodec::Decode(plat::Bytes(reinterpret_cast<const uint8_t*>(garbage->body.data()),
                                          garbage->body.size())),
               RecordCodec::DecodeError);

  EXPECT_EQ(server.stop(), 0);
  std::filesystem::remove_all(pattern);
}

TEST(GameServerProcess, RefusesNonLoopbackAndBadOptions) {
  const std::vector<std::vector<std::string>> refused = {
      {"--host", "0.0.0.0"}, {"--port", "x"}, {"--no-such-option"}};
  for (const auto& args : refused) {
    GameServerProcess server(args);
    EXPECT_EQ(server.waitExit(), 2) << args[0];
  }
}
