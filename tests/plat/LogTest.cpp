/*
 * Checks the log's line layout, level names, level filter, masking of secrets and writing from
 * several threads. Apart from the formatting and parsing checks, the tests work on the one
 * Log::Instance(), so level, sink, output and kept secrets are shared state. A LogCapture takes
 * the level to log at and collects the lines written while it is in scope. Secrets kept by one
 * test are not removed here, so later messages should not contain them by chance.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "TempFolder.h"
#include "plat/Log.h"

namespace {

using plat::Log;
using plat::LogLevel;

// 2026-12-29 18:40:01.123 UTC
std::chrono::system_clock::time_point SampleTime() {
  // The count is in milliseconds since the Unix epoch, so its last three digits are the .123 of
  // the expected lines.
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(1798569601123LL));
}

// The time is passed in, which makes the whole line predictable. Level names are padded to five
// characters, hence two spaces after "info", but "warning" is not cut. Each line break in a
// message turns into one space, and an empty message still leaves the space after the colon.
TEST(Log, LineCarriesTimeLevelAndFacility) {
  struct Case {
    LogLevel level;
    const char* facility;
    const char* message;
    const char* line;
  };
  const Case cases[] = {
      {LogLevel::Info, "net", "Req : 12ms", "2026-12-29 18:40:01.123 info  net: Req : 12ms"},
      {LogLevel::Error, "store", "gone", "2026-12-29 18:40:01.123 error store: gone"},
      {LogLevel::Warning, "gpu", "odd", "2026-12-29 18:40:01.123 warning gpu: odd"},
      {LogLevel::Debug, "server", "", "2026-12-29 18:40:01.123 debug server: "},
      // Outside text cannot start a line of its own.
      {LogLevel::Info, "server", "client log: a\nerror server: forged\r",
       "2026-12-29 18:40:01.123 info  server: client log: a error server: forged "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Log::FormatLine(SampleTime(), c.level, c.facility, c.message), c.line);
  // Seven milliseconds must print as .007, and a local time zone in place of UTC would shift the
  // hour or even the year.
  const auto early = std::chrono::system_clock::time_point(std::chrono::milliseconds(7));
  EXPECT_EQ(Log::FormatLine(early, LogLevel::Info, "sys", "x"),
            "1970-01-01 00:00:00.007 info  sys: x");
}

// Each level's name must parse back to the same level. Matching is exact: upper case,
// abbreviations and stray white space are refused.
TEST(Log, LevelNamesParseAndOthersAreRefused) {
  const LogLevel levels[] = {LogLevel::Error, LogLevel::Warning, LogLevel::Info, LogLevel::Debug};
  for (LogLevel l : levels) EXPECT_EQ(plat::ParseLogLevel(plat::LogLevelName(l)), l);
  for (const char* bad : {"", "INFO", "warn", "trace", "info ", "debug\n"}) {
    EXPECT_FALSE(plat::ParseLogLevel(bad).has_value()) << bad;
    try {
      plat::LogLevelOption("--log-level", bad);
      // Reached only if the call above returned instead of throwing. It records the failure and
      // lets the loop go on to the next bad name.
      ADD_FAILURE() << "accepted \"" << bad << "\"";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), std::string("--log-level needs error, warning, info or "
                                                   "debug, not \"") + bad + "\"");
    }
  }
  EXPECT_EQ(plat::LogLevelOption("--log-level", "warning"), LogLevel::Warning);
}

TEST(Log, OnlyLinesAsGraveAsTheLevelAreWritten) {
  const LogLevel levels[] = {LogLevel::Error, LogLevel::Warning, LogLevel::Info, LogLevel::Debug};
  for (LogLevel set : levels) {
    LogCapture capture(set);
    plat::LogError("t", "e");
    plat::LogWarning("t", "w");
    plat::LogInfo("t", "i");
    plat::LogDebug("t", "d");
    std::string seen;
    // Every message is a single letter, so the last character of a line tells which call wrote it.
    for (const std::string& line : capture.lines()) seen += line.back();
    const char* expected[] = {"e", "ew", "ewi", "ewid"};
    // The level's numeric value picks the expected text, which relies on Error, Warning, Info,
    // Debug being 0 to 3 in that order. With Info, index 2 gives "ewi". A new or reordered level
    // needs this table changed too.
    EXPECT_EQ(seen, expected[static_cast<int>(set)]) << plat::LogLevelName(set);
  }
  EXPECT_TRUE(Log::Instance().enabled(LogLevel::Error));
}

TEST(Log, WrittenLinesHaveTheLineFormat) {
  LogCapture capture(LogLevel::Info);
  plat::LogWarning("store", "local store unavailable");
  ASSERT_EQ(capture.lines().size(), 1u);
  // The line carries the real clock time, so it is matched by pattern. regex_match has to cover
  // the whole line, so a trailing newline would fail.
  EXPECT_TRUE(std::regex_match(
      capture.lines()[0],
      std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )"
                 R"(warning store: local store unavailable)")))
      << capture.lines()[0];
}

// A kept secret never reaches the output, wherever the caller puts it: alone, inside other text,
// repeated, as the facility, beside a longer secret that holds it, or through masked().
TEST(Log, KeptSecretsNeverReachTheOutput) {
  const std::string key = "7f3a9c0e5b21d4a8";
  const std::string password = "1398512374";
  const std::string inner = "3a9c0e";  // inside the key: the key must not show around it
  // The shorter secret is kept first on purpose. Replacing it first would split the key and leave
  // "7f" and "5b21d4a8" readable on either side. A search for the full key would miss that, but
  // the "session ****" check below catches it.
  Log::Instance().keepSecret(inner);
  Log::Instance().keepSecret(key);
  Log::Instance().keepSecret(password);
  Log::Instance().keepSecret("");
  Log::Instance().keepSecret("x");  // too short to keep: it would blank every line
  // The checks below pick lines by index (1, 5 and 6), so new rows belong at the end.
  const std::vector<std::pair<std::string, std::string>> writes = {
      {"net", key},
      {"net", "session " + key + " is not valid"},
      {"net", key + key + password + key},
      {key, "facility"},
      {"net", "{\"sessionkey\":\"" + key + "\",\"password\":\"" + password + "\"}"},
      {"net", "half " + key.substr(0, 6) + " and " + inner},
      {"net", "x marks"},
  };
  LogCapture capture(LogLevel::Debug);
  for (const auto& [facility, message] : writes) plat::LogDebug(facility, message);
  const std::vector<std::string> lines = capture.lines();
  // One line per write, none filtered out, is what makes those indices valid.
  ASSERT_EQ(lines.size(), writes.size());
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find(key), std::string::npos) << line;
    EXPECT_EQ(line.find(password), std::string::npos) << line;
    EXPECT_EQ(line.find(inner), std::string::npos) << line;
  }
  EXPECT_NE(lines[1].find("session **** is not valid"), std::string::npos) << lines[1];
  // The key's first six characters are not a kept secret by themselves, so they must stay visible.
  EXPECT_NE(lines[5].find("half " + key.substr(0, 6)), std::string::npos) << lines[5];
  EXPECT_NE(lines[6].find("x marks"), std::string::npos) << lines[6];
  EXPECT_EQ(Log::Instance().masked("k=" + key), "k=****");
}

// Lines written from several threads at once come out whole, one per line, none lost.
TEST(Log, ThreadsWritingAtOnceGiveWholeLines) {
  TempFolder folder;  // its own file: test programs of several builds may run at once
  const std::string path = folder.file("log_threads.txt");
  std::FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  constexpr int kThreads = 8;
  constexpr int kLines = 300;
  {
    LogCapture levelOnly(LogLevel::Info);
    // An empty sink sends lines to the output set next. The old sink is held here and put back
    // before levelOnly goes out of scope.
    Log::Sink capture = Log::Instance().swapSink({});  // to the output itself
    Log::Instance().setOutput(file);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t] {
        // 200 equal letters, a different one for each thread, make any mixing of two lines visible
        // to the pattern below.
        const std::string body(200, static_cast<char>('a' + t));
        for (int i = 0; i < kLines; ++i)
          plat::LogInfo("worker", std::to_string(t) + " " + std::to_string(i) + " " + body);
      });
    }
    // All writers must have finished before the output is switched away from the file.
    for (std::thread& th : threads) th.join();
    // The log must let go of the file before fclose, or a later line would be written to a closed
    // stream.
    Log::Instance().setOutput(stderr);
    Log::Instance().swapSink(std::move(capture));
  }
  // Closing flushes the buffered lines, so the reader below sees all of them.
  std::fclose(file);
  std::ifstream in(path);
  // One captured letter plus 199 repeats makes the 200 of the body. The ranges [0-7] and [a-h] fit
  // eight threads and must change along with kThreads; the first also keeps t a valid index into
  // next.
  const std::regex whole(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} info  worker: ([0-7]) (\d+) ([a-h])\3{199})");
  std::vector<int> next(kThreads, 0);
  int count = 0;
  for (std::string line; std::getline(in, line); ++count) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, whole)) << line;
    const int t = std::stoi(m[1]);
    EXPECT_EQ(m[3].str()[0], 'a' + t);
    // next[t] is the number expected from thread t. Lines of different threads may alternate
    // freely, but a lost, repeated or swapped line within one thread breaks its count.
    EXPECT_EQ(std::stoi(m[2]), next[t]++);  // each thread's lines in its own order
  }
  EXPECT_EQ(count, kThreads * kLines);
  std::remove(path.c_str());
}

}  // namespace
