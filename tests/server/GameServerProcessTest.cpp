// The real `gameserver` program, started on a free loopback port and spoken to over HTTP.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "GameServerProcess.h"
#include "GatewayPost.h"
#include "TempFolder.h"
#include "codec/RecordCodec.h"

using plat::Value;

namespace {


Value Request(const std::string& command,
              std::initializer_list<std::pair<const char*, Value>> keys) {
  Value r = Value::NewRecord();
  r.set("command", command);
  r.set("sessionkey", "0");
  for (const auto& [k, v] : keys) r.set(k, v);
  return r;
}

// A client that sends a request's headers, announcing a body, and then nothing more.
class StalledConnection {
 public:
  explicit StalledConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
    const std::string headers =
        "POST /KGW HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
        "Content-Length: 1000\r\n\r\n";
    sent_ = ::send(fd_, headers.data(), headers.size(), 0) == static_cast<ssize_t>(headers.size());
  }
  ~StalledConnection() { ::close(fd_); }
  StalledConnection(const StalledConnection&) = delete;
  StalledConnection& operator=(const StalledConnection&) = delete;
  bool sent() const { return sent_; }

 private:
  int fd_;
  bool sent_ = false;
};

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

  EXPECT_EQ(PostToGateway(client, Request("Account.CreateAccount", {{"email", "gil@example.org"},
                                                           {"screenname", "Gil"},
                                                           {"password", "1234567"}}))
                .get("data")
                .textOr(""),
            "done");
  Value login = PostToGateway(
      client, Request("Account.Login", {{"email", "gil@example.org"}, {"password", "1234567"}}));
  EXPECT_EQ(login.get("stat").textOr(""), "ok");
  EXPECT_EQ(login.get("data").get("screenname").textOr(""), "Gil");

  // The reset code reaches the player through the server's output.
  EXPECT_EQ(PostToGateway(client, Request("Account.RetrievePassword", {{"email", "gil@example.org"}}))
                .get("data")
                .textOr(""),
            "done");
  std::string mail = server.waitForLine(std::regex("reset code"));
  size_t at = mail.find(">: ");
  ASSERT_NE(at, std::string::npos) << mail;
  std::string code = mail.substr(at + 3, mail.find(' ', at + 3) - at - 3);
  EXPECT_EQ(PostToGateway(client, Request("Account.ResetPassword", {{"username", "gil@example.org"},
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
      {"--host", "0.0.0.0"}, {"--port", "x"}, {"--no-such-option"}, {"--log-level", "loud"}};
  for (const auto& args : refused) {
    GameServerProcess server(args);
    EXPECT_EQ(server.waitExit(), 2) << args[0];
  }
}

// Clients that stall inside their request take a thread each, not the server: a normal request
// still gets its answer. The client's time-out only keeps the test from hanging.
TEST(GameServerProcess, StalledConnectionsLeaveOthersServed) {
  TempFolder temp;
  GameServerProcess server({"--port", "0", "--db", temp.path() + "/server.sqlite", "--fast-hash"});
  ASSERT_GT(server.port(), 0) << server.output();
  std::vector<std::unique_ptr<StalledConnection>> stalled;
  for (int i = 0; i < 20; ++i) {
    stalled.push_back(std::make_unique<StalledConnection>(server.port()));
    ASSERT_TRUE(stalled.back()->sent());
  }
  httplib::Client client("127.0.0.1", server.port());
  client.set_connection_timeout(3);
  client.set_read_timeout(3);
  Value reply = PostToGateway(client, Request("Game.SendLog", {{"logdata", "after the stalled ones"}}));
  EXPECT_EQ(reply.get("stat").textOr("no answer"), "ok");
}

TEST(GameServerProcess, SecondServerOnABusyPortFails) {
  TempFolder temp;
  GameServerProcess first({"--port", "0", "--db", temp.path() + "/first.sqlite", "--fast-hash"});
  const int port = first.port();
  ASSERT_GT(port, 0) << first.output();
  GameServerProcess second(
      {"--port", std::to_string(port), "--db", temp.path() + "/second.sqlite", "--fast-hash"},
      GameServerProcess::Output::WithStandardError);
  ASSERT_TRUE(second.base().empty()) << "a second server shares port " << port;
  EXPECT_EQ(second.waitExit(), 1);
  EXPECT_NE(second.output().find("port " + std::to_string(port) + " is in use"), std::string::npos)
      << second.output();
  httplib::Client client("127.0.0.1", port);
  EXPECT_EQ(PostToGateway(client, Request("Game.SendLog", {{"logdata", "first"}})).get("stat").textOr(""),
            "ok");
}

// The README's own command names a folder that does not exist yet.
TEST(GameServerProcess, DatabaseFolderIsMadeAndItsFilesArePrivate) {
  TempFolder temp;
  const std::string db = temp.path() + "/hover/gameserver.sqlite";
  GameServerProcess server({"--port", "0", "--db", db, "--fast-hash"});
  ASSERT_GT(server.port(), 0) << server.output();
  httplib::Client client("127.0.0.1", server.port());
  EXPECT_EQ(PostToGateway(client, Request("Game.SendLog", {{"logdata", "kept"}})).get("stat").textOr(""),
            "ok");
  for (const std::string& file : {db, db + "-wal", db + "-shm"}) {
    std::error_code ec;
    auto perms = std::filesystem::status(file, ec).permissions();
    ASSERT_FALSE(ec) << file;
    EXPECT_EQ(perms, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << file;
  }
  EXPECT_EQ(server.stop(), 0);

  GameServerProcess refused({"--port", "0", "--db", db + "/inside-a-file.sqlite"},
                            GameServerProcess::Output::WithStandardError);
  EXPECT_EQ(refused.waitExit(), 1);
  EXPECT_NE(refused.output().find("cannot create the database folder " + db), std::string::npos)
      << refused.output();
}

TEST(GameServerProcess, Ipv6LoopbackGetsABracketedAddress) {
  int probe = ::socket(AF_INET6, SOCK_STREAM, 0);
  sockaddr_in6 loopback{};
  loopback.sin6_family = AF_INET6;
  loopback.sin6_addr = in6addr_loopback;
  bool usable = probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&loopback),
                                     sizeof loopback) == 0;
  if (probe >= 0) ::close(probe);
  if (!usable) GTEST_SKIP() << "this machine has no IPv6 loopback";

  TempFolder temp;
  GameServerProcess server(
      {"--host", "::1", "--port", "0", "--db", temp.path() + "/server.sqlite", "--fast-hash"});
  EXPECT_TRUE(std::regex_match(server.base(), std::regex(R"(http://\[::1\]:[0-9]+)")))
      << server.output();
  ASSERT_GT(server.port(), 0);
  httplib::Client client("::1", server.port());
  EXPECT_EQ(PostToGateway(client, Request("Game.SendLog", {{"logdata", "v6"}})).get("stat").textOr(""),
            "ok");
}
