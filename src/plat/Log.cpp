/*
 * Turns a message into one masked, timestamped line and hands it to the sink or the output stream.
 * write() drops what is above the current level, then formats, masks and delivers under the same
 * mutex that guards the level, the output, the sink and the secrets. A secret must be registered
 * before the line that contains it is written.
 */
#include "plat/Log.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace plat {

namespace {

// Indexed by the numeric value of LogLevel, so the order here must match the enum; ParseLogLevel()
// casts the position back.
constexpr const char* kNames[] = {"error", "warning", "info", "debug"};

// The search resumes after the inserted mask; otherwise a secret such as "**" would be found again
// inside "****" without end. `secret` must not be empty, which keepSecret() ensures by its length
// check.
void ReplaceAll(std::string& text, const std::string& secret, const char* mask) {
  for (size_t at = text.find(secret); at != std::string::npos;
       at = text.find(secret, at + std::char_traits<char>::length(mask))) {
    text.replace(at, secret.size(), mask);
  }
}

}  // namespace

const char* LogLevelName(LogLevel level) { return kNames[static_cast<int>(level)]; }

std::optional<LogLevel> ParseLogLevel(std::string_view text) {
  for (int i = 0; i < 4; ++i) {
    if (text == kNames[i]) return static_cast<LogLevel>(i);
  }
  return std::nullopt;
}

LogLevel LogLevelOption(std::string_view option, std::string_view text) {
  const std::optional<LogLevel> level = ParseLogLevel(text);
  if (!level)
    throw std::invalid_argument(std::string(option) +
                                " needs error, warning, info or debug, not \"" +
                                std::string(text) + "\"");
  return *level;
}

Log& Log::Instance() {
  static Log log;
  return log;
}

void Log::setLevel(LogLevel level) {
  std::lock_guard<std::mutex> lock(mutex_);
  level_ = level;
}

LogLevel Log::level() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return level_;
}

// Levels grow more verbose as they rise from Error = 0: at Info (2), Warning (1) passes and Debug
// (3) does not.
bool Log::enabled(LogLevel level) const { return level <= this->level(); }

void Log::setOutput(std::FILE* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  out_ = out;
}

Log::Sink Log::swapSink(Sink sink) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::swap(sink, sink_);
  return sink;
}

void Log::keepSecret(const std::string& secret) {
  if (secret.size() < 2) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (std::find(secrets_.begin(), secrets_.end(), secret) != secrets_.end()) return;
  if (secrets_.size() >= kMaxSecrets) secrets_.pop_front();
  secrets_.push_back(secret);
  // Sorted here, where a secret is kept once, rather than on every line written.
  maskOrder_.assign(secrets_.begin(), secrets_.end());
  // With "abc" and "abcdef" both kept, masking the shorter first would turn "abcdef" into
  // "****def".
  std::stable_sort(maskOrder_.begin(), maskOrder_.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

std::string Log::masked(std::string text) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return maskedLocked(std::move(text));
}

// The caller must already hold mutex_. It is not recursive, so write() comes here rather than
// through masked(), which would lock it again.
std::string Log::maskedLocked(std::string text) const {
  for (const std::string& secret : maskOrder_) ReplaceAll(text, secret, kMask);
  return text;
}

void Log::write(LogLevel level, std::string_view facility, std::string_view message) {
  const auto now = std::chrono::system_clock::now();
  std::lock_guard<std::mutex> lock(mutex_);
  if (level > level_) return;
  const std::string line = maskedLocked(FormatLine(now, level, facility, message));
  if (sink_) {
    sink_(level, line);
    return;
  }
  std::fprintf(out_, "%s\n", line.c_str());
  // Flushed on each line, so a line is not left in the stdio buffer if the process dies next.
  std::fflush(out_);
}

std::string Log::FormatLine(std::chrono::system_clock::time_point time, LogLevel level,
                            std::string_view facility, std::string_view message) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[96];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(ms % 1000));
  char levelField[12];
  // Pads short names to five characters so that most messages line up; "warning" is longer and is
  // written whole, not cut.
  std::snprintf(levelField, sizeof levelField, "%-5s ", LogLevelName(level));
  std::string line = stamp;
  line += levelField;
  line.append(facility);
  line += ": ";
  // One message is one line: a line break in outside text cannot forge a line of its own.
  for (char c : message) line += (c == '\n' || c == '\r') ? ' ' : c;
  return line;
}

}  // namespace plat
