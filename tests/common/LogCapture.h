#pragma once
// Takes the log's lines for as long as it lives (the lines a test provokes on purpose), then
// gives the log back to whatever took them before. Optionally sets the level for that time.

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plat/Log.h"

class LogCapture {
 public:
  explicit LogCapture(std::optional<plat::LogLevel> level = std::nullopt)
      : oldLevel_(plat::Log::Instance().level()) {
    if (level) plat::Log::Instance().setLevel(*level);
    previous_ = plat::Log::Instance().swapSink([this](plat::LogLevel, const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(line);
    });
  }
  ~LogCapture() {
    plat::Log::Instance().swapSink(std::move(previous_));
    plat::Log::Instance().setLevel(oldLevel_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  plat::LogLevel oldLevel_;
  plat::Log::Sink previous_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};
