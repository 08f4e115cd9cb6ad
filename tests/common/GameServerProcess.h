#pragma once
// The real `gameserver` program as a child process on a free loopback port, with its standard
// output on a pipe (its log lines: the start line and the reset codes that stand in for mail),
// and on request its standard error as well (where it says why it could not start).

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

class GameServerProcess {
 public:
  static std::string Program() { return std::string(KE_BINARY_DIR) + "/server/gameserver"; }

  enum class Output { StandardOutput, WithStandardError };

  explicit GameServerProcess(std::vector<std::string> args)
      : GameServerProcess(std::move(args), Output::StandardOutput) {}

  GameServerProcess(std::vector<std::string> args, Output output) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (output == Output::WithStandardError)
      posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string program = Program();
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
    // Any host: 127.0.0.1 by default, "[::1]" for an IPv6 one.
    const std::regex start("listening on (http://[^ ]+:[0-9]+)");
    std::smatch m;
    std::string ready = waitForLine(start);
    if (std::regex_search(ready, m, start)) base_ = m[1];
  }
  ~GameServerProcess() {
    kill();
    if (out_ >= 0) ::close(out_);
  }

  // The server base address, or "" when it did not start.
  const std::string& base() const { return base_; }
  int port() const { return base_.empty() ? 0 : std::atoi(base_.c_str() + base_.rfind(':') + 1); }
  // Everything the program has written so far that waitForLine has read, lines it skipped too.
  const std::string& output() const { return output_; }

  // The next output line that matches, or "" when the program ends or stays silent for 20 s (a
  // guard against a hung test, not a measurement).
  std::string waitForLine(const std::regex& pattern) {
    while (true) {
      size_t nl;
      while ((nl = buffer_.find('\n')) != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (std::regex_search(line, pattern)) return line;
      }
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 20000) <= 0) return "";
      char chunk[4096];
      ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return "";
      buffer_.append(chunk, static_cast<size_t>(n));
      output_.append(chunk, static_cast<size_t>(n));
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

  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
  std::string output_;
  std::string base_;
};
