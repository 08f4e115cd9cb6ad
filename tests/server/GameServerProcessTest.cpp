// The real `gameserver` program, started on a free loopback port and spoken to over HTTP.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "KH.h"

extern char** environ;

using plat::Value;

namespace {

const std::string Program = std::string(KE_BINARY_DIR) + "/server/gameserver";

// The program as a child process with its standard output on a pipe; killed if the test ends early.
class ServerProcess {
 public:
  explicit ServerProcess(std::vector<std::string> args) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    args.insert(args.begin(), Program);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, Program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }

  // The next output line that holds `part`, or "" when the program ends (or stays silent for 20 s,
  // a guard against a hung test rather than a measurement).
  std::string waitForLine(const std::string& part) {
    while (true) {
      size_t nl;
      while ((nl = buffer_.find('\n')) != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (line.find(part) != std::string::npos) return line;
      }
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 20000) <= 0) return "";
      char chunk[4096];
      ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return "";
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  // Sends SIGTERM and returns the exit status (-1 when it did not exit normally).
  int stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    return waitExit();
  }
  int waitExit() {
    if (pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

Value Post(httplib::Client& client, const Value& request) {
  std::string body(KH::EncodeData(request)->view());
  auto res = client.Post("/KGW", {{"Cache-Control", "no-store, no-cache"}}, body,
                         "application/octet-stream");
  if (!res) return Value();
  return KH::DecodeData(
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
  ServerProcess server({"--port", "0", "--db", db, "--fast-hash", "--test-hooks"});
  const std::string prefix = "listening on http://127.0.0.1:";
  std::string ready = server.waitForLine(prefix);
  ASSERT_FALSE(ready.empty()) << "the server printed no start line";
  int port = std::atoi(ready.c_str() + ready.find(prefix) + prefix.size());
  ASSERT_GT(port, 0) << ready;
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
  std::string mail = server.waitForLine("reset code");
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
      client.Post("/KGW", std::string(KH::EncodeData(Request("Test.Garbage", {}))->view()),
                  "application/octet-stream");
  ASSERT_TRUE(garbage);
  EXPECT_THROW(KH::DecodeData(plat::Bytes(reinterpret_cast<const uint8_t*>(garbage->body.data()),
                                          garbage->body.size())),
               KH::DecodeError);

  EXPECT_EQ(server.stop(), 0);
  std::filesystem::remove_all(pattern);
}

TEST(GameServerProcess, RefusesNonLoopbackAndBadOptions) {
  const std::vector<std::vector<std::string>> refused = {
      {"--host", "0.0.0.0"}, {"--port", "x"}, {"--no-such-option"}};
  for (const auto& args : refused) {
    ServerProcess server(args);
    EXPECT_EQ(server.waitExit(), 2) << args[0];
  }
}
