// Linked into every test program: the log lines a test writes (many tests provoke errors on
// purpose) are held back, and shown only when that test fails, where they help.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "LogCapture.h"

namespace {

class QuietLog : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { capture_ = std::make_unique<LogCapture>(); }

  void OnTestEnd(const testing::TestInfo& info) override {
    if (!capture_) return;
    std::vector<std::string> lines = capture_->lines();
    capture_.reset();
    if (!info.result()->Failed()) return;
    for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
  }

  std::unique_ptr<LogCapture> capture_;
};

const bool kInstalled = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new QuietLog);
  return true;
}();

}  // namespace
