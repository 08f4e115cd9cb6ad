#pragma once
// The one levelled log of the game and the server: every line carries its time, its level and
// the facility it comes from, and secrets registered with keepSecret() are masked in every line,
// whatever the caller wrote. Lines go to stderr unless a sink (a test's capture) takes them.
// Any thread may write: a line is formatted, masked and handed on whole under one lock.

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class LogLevel { Error, Warning, Info, Debug };

// "error", "warning", "info" or "debug".
const char* LogLevelName(LogLevel level);
std::optional<LogLevel> ParseLogLevel(std::string_view text);
// The level a command-line value names; throws std::invalid_argument that names `option` and
// the choices.
LogLevel LogLevelOption(std::string_view option, std::string_view text);

class Log {
 public:
  // Called under the log's lock with a finished, masked line (no newline); it must not log.
  using Sink = std::function<void(LogLevel level, const std::string& line)>;
  static constexpr const char* kMask = "****";
  // Only the most recent secrets are kept: session keys come and go for as long as a server runs.
  static constexpr size_t kMaxSecrets = 256;

  static Log& Instance();

  void setLevel(LogLevel level);
  LogLevel level() const;
  bool enabled(LogLevel level) const;
  // Without a sink lines go to `out`: stderr unless told otherwise (the server's log is its
  // standard output).
  void setOutput(std::FILE* out);
  // An empty sink writes to the output again. Returns the sink that was set.
  Sink swapSink(Sink sink);

  // From now on `secret` never reaches a sink or stderr. A single character would blank out
  // every line it occurs in, so text shorter than two characters is not kept.
  void keepSecret(const std::string& secret);
  // `text` with every kept secret replaced by kMask.
  std::string masked(std::string text) const;

  void write(LogLevel level, std::string_view facility, std::string_view message);

  // "2026-12-29 18:40:01.123 info  net: message", the time in UTC.
  static std::string FormatLine(std::chrono::system_clock::time_point time, LogLevel level,
                                std::string_view facility, std::string_view message);

 private:
  Log() = default;
  std::string maskedLocked(std::string text) const;

  mutable std::mutex mutex_;
  LogLevel level_ = LogLevel::Info;
  Sink sink_;
  std::FILE* out_ = stderr;
  std::deque<std::string> secrets_;     // in the order kept: the oldest goes first when full
  std::vector<std::string> maskOrder_;  // the same, longest first, so none is left half shown
};

inline void LogError(std::string_view facility, std::string_view message) {
  Log::Instance().write(LogLevel::Error, facility, message);
}
inline void LogWarning(std::string_view facility, std::string_view message) {
  Log::Instance().write(LogLevel::Warning, facility, message);
}
inline void LogInfo(std::string_view facility, std::string_view message) {
  Log::Instance().write(LogLevel::Info, facility, message);
}
inline void LogDebug(std::string_view facility, std::string_view message) {
  Log::Instance().write(LogLevel::Debug, facility, message);
}

}  // namespace plat
