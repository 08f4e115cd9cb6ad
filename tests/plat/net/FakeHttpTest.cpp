/*
 * Checks the scripted HTTP client on a virtual clock, where a reply, failure or time-out reaches
 * its callback only when the test advances the loop. Each test makes the loop, builds the client
 * on it, starts requests whose callbacks write into locals, and compares those locals after each
 * advance.
 */
#include <gtest/gtest.h>

#include "plat/net/FakeHttp.h"

namespace {

using plat::Bytes;
using plat::FakeHttp;
using plat::HttpRequest;
using plat::HttpResponse;
using plat::Loop;

HttpRequest Post(std::string url) {
  HttpRequest r;
  r.url = std::move(url);
  r.body = Bytes::FromText("body");
  return r;
}

TEST(FakeHttp, QueuedRepliesArriveInOrderOnTheLoopClock) {
  Loop loop(Loop::Clock::Virtual);
  FakeHttp http(loop);
  // Queued replies are matched to requests in start order, not by delay: /a takes the 200 due
  // after 100 ms and /b the failure due at once, so "failed" is delivered before "one".
  http.queueReply(FakeHttp::Reply(200, Bytes::FromText("one")), 100);
  http.queueReply(FakeHttp::Failure(), 0);
  std::vector<std::string> got;
  http.start(Post("http://127.0.0.1/a"), [&](const HttpResponse& r) {
    got.push_back(r.success() ? std::string(r.body->view()) : "failed");
  });
  http.start(Post("http://127.0.0.1/b"), [&](const HttpResponse& r) {
    got.push_back(r.success() ? std::string(r.body->view()) : "failed");
  });
  loop.advance(0);
  EXPECT_EQ(got, std::vector<std::string>{"failed"});
  loop.advance(100);
  EXPECT_EQ(got, (std::vector<std::string>{"failed", "one"}));
  ASSERT_EQ(http.exchanges().size(), 2u);
  EXPECT_EQ(http.exchanges()[1].request.url, "http://127.0.0.1/b");
}

TEST(FakeHttp, PendingExchangeTimesOutAndRefusesInsecureAddresses) {
  Loop loop(Loop::Clock::Virtual);
  FakeHttp http(loop);
  HttpRequest r = Post("http://127.0.0.1/slow");
  r.stallTimeoutMs = 1000;
  std::optional<HttpResponse> got;
  http.start(r, [&](const HttpResponse& resp) { got = resp; });
  // Nothing is queued, so only the stall limit can end the request: not at 999 ms, but at 999 + 1
  // = 1000.
  loop.advance(999);
  EXPECT_FALSE(got);
  loop.advance(1);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->outcome, HttpResponse::Outcome::TimedOut);

  got.reset();
  // Plain http to a host that is not loopback gets id 0, yet its callback still runs with Failed
  // once the loop advances. The refused request is not recorded, so the count stays at 1.
  EXPECT_EQ(http.start(Post("http://example.org/KGW"), [&](const HttpResponse& x) { got = x; }),
            0u);
  loop.advance(0);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->outcome, HttpResponse::Outcome::Failed);
  EXPECT_TRUE(http.exchanges().size() == 1u);
}

// As with the real client, the stall time-out counts from the last bytes that moved.
TEST(FakeHttp, ScriptedProgressPostponesTheStallTimeOut) {
  Loop loop(Loop::Clock::Virtual);
  FakeHttp http(loop);
  HttpRequest r = Post("http://127.0.0.1/upload");
  r.stallTimeoutMs = 1000;
  std::optional<HttpResponse> got;
  auto id = http.start(r, [&](const HttpResponse& resp) { got = resp; }, [](double, double) {});
  // Three steps of 900 ms pass the 1000 ms limit in total, but each report restarts the count. The
  // time-out is then due 1000 ms after the third report, at 3700 ms.
  for (int i = 1; i <= 3; ++i) {
    loop.advance(900);
    EXPECT_TRUE(http.reportProgress(id, i * 100, 300));
  }
  loop.advance(999);
  EXPECT_FALSE(got);
  loop.advance(1);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->outcome, HttpResponse::Outcome::TimedOut);
}

}  // namespace
