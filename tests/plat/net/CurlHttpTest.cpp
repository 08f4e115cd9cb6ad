// The real client against a small HTTP server inside the test, on 127.0.0.1. The loop runs on a
// virtual clock: time-outs are decided by advancing it, and network replies are awaited with
// waitForActivity (real time, bounded).
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "plat/net/Http.h"
#include "plat/loop/Loop.h"

namespace {

using plat::Bytes;
using plat::CurlHttp;
using plat::HttpRequest;
using plat::HttpResponse;
using plat::Loop;

class TestServer {
 public:
  TestServer() {
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.body + "|" + req.get_header_value("Cache-Control"),
                      "application/octet-stream");
    });
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello", "text/plain");
    });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(300000, 'x'), "application/octet-stream");
    });
    server_.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("broken", "text/plain");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
    });
    server_.Post("/upload", [](const httplib::Request& req, httplib::Response& res) {
      std::string out = req.get_file_value("data").content + "|" +
                        req.get_file_value("file").filename + "|" +
                        req.get_file_value("file").content;
      res.set_content(out, "text/plain");
    });
    server_.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(mutex_);
      cv_.wait(lock, [this] { return released_; });
      res.set_content("late", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~TestServer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    cv_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool released_ = false;
};

// Binds a port without listening and frees it again: connecting there is refused at once.
int PortNobodyListensOn() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

class CurlHttpTest : public ::testing::Test {
 protected:
  void runUntil(const std::function<bool()>& done) {
    loop_.runPending();
    for (int i = 0; i < 400 && !done(); ++i) {
      http_.waitForActivity(50);
      loop_.runPending();
    }
    ASSERT_TRUE(done()) << "no answer from the test server";
  }
  // Starts one exchange and waits for its end.
  HttpResponse exchange(HttpRequest request) {
    std::optional<HttpResponse> got;
    http_.start(std::move(request), [&](const HttpResponse& r) { got = r; });
    runUntil([&] { return got.has_value(); });
    return got.value_or(HttpResponse{});
  }
  static HttpRequest post(const std::string& url, const std::string& body) {
    HttpRequest r;
    r.url = url;
    r.body = Bytes::FromText(body);
    r.headers.push_back({"Cache-Control", "no-store, no-cache"});
    return r;
  }
  static HttpRequest get(const std::string& url) {
    HttpRequest r;
    r.method = HttpRequest::Method::Get;
    r.url = url;
    return r;
  }

  TestServer server_;
  Loop loop_{Loop::Clock::Virtual};
  CurlHttp http_{loop_};
};

TEST_F(CurlHttpTest, PostSendsBodyAndHeadersAndKeepsTheReply) {
  HttpResponse r = exchange(post(server_.url("/echo"), std::string("a\0b", 3)));
  ASSERT_TRUE(r.success()) << r.error;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body->view(), std::string("a\0b|no-store, no-cache", 22));
  EXPECT_EQ(http_.active(), 0u);
}

TEST_F(CurlHttpTest, ManyExchangesAtOnceAllFinish) {
  int finished = 0;
  for (int i = 0; i < 6; ++i) {
    http_.start(post(server_.url("/echo"), std::to_string(i)), [&, i](const HttpResponse& r) {
      EXPECT_EQ(r.body->view(), std::to_string(i) + "|no-store, no-cache");
      ++finished;
    });
  }
  runUntil([&] { return finished == 6; });
}

TEST_F(CurlHttpTest, GetReportsProgressUpToTheTotal) {
  double lastLoaded = 0, lastTotal = 0;
  std::optional<HttpResponse> got;
  http_.start(get(server_.url("/big")), [&](const HttpResponse& r) { got = r; },
              [&](double loaded, double total) {
                EXPECT_GE(loaded, lastLoaded);
                lastLoaded = loaded;
                lastTotal = total;
              });
  runUntil([&] { return got.has_value(); });
  EXPECT_TRUE(got->success());
  EXPECT_EQ(got->body->size(), 300000u);
  EXPECT_EQ(lastLoaded, 300000);
  EXPECT_EQ(lastTotal, 300000);
}

TEST_F(CurlHttpTest, ErrorStatusIsAReplyButNotASuccess) {
  HttpResponse r = exchange(post(server_.url("/fail"), "x"));
  EXPECT_TRUE(r.replied());
  EXPECT_FALSE(r.success());
  EXPECT_EQ(r.status, 500);
}

TEST_F(CurlHttpTest, RefusedAndUnreachableAddressesFailWithoutAReply) {
  int closedPort = PortNobodyListensOn();
  const std::string urls[] = {
      "http://games.example.org/KGW",  // plain http off the loopback is never sent
      "ftp://127.0.0.1/",
      "not an address",
      "http://127.0.0.1:" + std::to_string(closedPort) + "/KGW",
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    bool inside = true;
    std::optional<HttpResponse> got;
    http_.start(post(url, "x"), [&](const HttpResponse& r) {
      EXPECT_FALSE(inside) << "callback ran inside start()";
      got = r;
    });
    inside = false;
    runUntil([&] { return got.has_value(); });
    EXPECT_EQ(got->outcome, HttpResponse::Outcome::Failed);
    EXPECT_FALSE(got->error.empty());
  }
}

TEST_F(CurlHttpTest, TimeOutFollowsTheLoopClock) {
  HttpRequest r = get(server_.url("/hold"));
  r.timeoutMs = 5000;
  std::optional<HttpResponse> got;
  http_.start(r, [&](const HttpResponse& resp) { got = resp; });
  loop_.advance(4999);
  EXPECT_FALSE(got.has_value());
  loop_.advance(1);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->outcome, HttpResponse::Outcome::TimedOut);
  EXPECT_EQ(http_.active(), 0u);
}

TEST_F(CurlHttpTest, CancelledExchangeNeverCallsBack) {
  bool called = false;
  auto id = http_.start(get(server_.url("/hold")), [&](const HttpResponse&) { called = true; });
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(http_.cancel(id));
  EXPECT_FALSE(http_.cancel(id));
  loop_.advance(60000);
  EXPECT_FALSE(called);
  EXPECT_EQ(http_.active(), 0u);
}

TEST_F(CurlHttpTest, ReplyLargerThanTheLimitFails) {
  HttpRequest r = get(server_.url("/big"));
  r.maxReplyBytes = 1000;
  HttpResponse got = exchange(r);
  EXPECT_EQ(got.outcome, HttpResponse::Outcome::Failed);
}

TEST_F(CurlHttpTest, UploadSendsFormFieldAndFile) {
  HttpRequest r;
  r.url = server_.url("/upload");
  r.form.push_back({"data", "abc-_."});
  r.file = HttpRequest::FilePart{"file", "photo.jpg", Bytes::FromText("JPEGDATA")};
  double sent = 0;
  std::optional<HttpResponse> got;
  http_.start(r, [&](const HttpResponse& resp) { got = resp; },
              [&](double loaded, double) { sent = loaded; });
  runUntil([&] { return got.has_value(); });
  ASSERT_TRUE(got->success()) << got->error;
  EXPECT_EQ(got->body->view(), "abc-_.|photo.jpg|JPEGDATA");
  EXPECT_GT(sent, 0);
}

TEST_F(CurlHttpTest, DownloadAppearsOnlyWhenComplete) {
  auto dir = std::filesystem::temp_directory_path() / ("h5dl-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string good = (dir / "good.bin").string();
  std::string bad = (dir / "bad.bin").string();

  HttpRequest ok = get(server_.url("/big"));
  ok.downloadPath = good;
  HttpResponse r = exchange(ok);
  EXPECT_TRUE(r.success());
  EXPECT_EQ(std::filesystem::file_size(good), 300000u);
  EXPECT_FALSE(std::filesystem::exists(good + ".part"));

  HttpRequest missing = get(server_.url("/missing"));
  missing.downloadPath = bad;
  r = exchange(missing);
  EXPECT_EQ(r.status, 404);
  EXPECT_FALSE(std::filesystem::exists(bad));
  EXPECT_FALSE(std::filesystem::exists(bad + ".part"));

  HttpRequest held = get(server_.url("/hold"));
  held.downloadPath = bad;
  auto id = http_.start(held, [](const HttpResponse&) {});
  EXPECT_TRUE(std::filesystem::exists(bad + ".part"));
  http_.cancel(id);
  EXPECT_FALSE(std::filesystem::exists(bad + ".part"));
  std::filesystem::remove_all(dir);
}

// The client as the loop's own event source, on the real clock: replies are taken in by the
// loop's wait, with no watcher thread in between.
TEST(CurlHttpPumped, RealLoopWaitsOnTheClientsSockets) {
  TestServer server;
  Loop loop(Loop::Clock::Real);
  CurlHttp http(loop);
  http.pumpLoop();
  std::vector<std::string> replies;
  std::function<void(int)> next = [&](int i) {
    HttpRequest r;
    r.url = server.url("/echo");
    r.body = Bytes::FromText(std::to_string(i));
    http.start(r, [&, i](const HttpResponse& resp) {
      replies.push_back(std::string(resp.body->view()));
      if (i < 3) {
        next(i + 1);
      } else {
        loop.quit();
      }
    });
  };
  next(1);
  loop.setTimeout(20000, [&] { loop.quit(); });  // a guard against a hang, not a measurement
  loop.run();
  EXPECT_EQ(replies, (std::vector<std::string>{"1|", "2|", "3|"}));
}

// What the windowed program runs: a real loop woken by the watcher thread. A wake the watcher
// misses leaves an exchange unanswered until the guard ends the loop.
TEST(CurlHttpWatched, RealLoopGetsEveryReplyInTurnAndAtOnce) {
  TestServer server;
  Loop loop(Loop::Clock::Real);
  loop.setFrameRate(0.001);  // no frames to wake the loop by chance
  CurlHttp http(loop);
  bool guardFired = false;
  loop.setTimeout(20000, [&] {  // a guard against a hang, not a measurement
    guardFired = true;
    loop.quit();
  });
  std::vector<std::string> replies;
  std::function<void(int)> next = [&](int i) {
    HttpRequest r;
    r.url = server.url("/echo");
    r.body = Bytes::FromText(std::to_string(i));
    http.start(r, [&, i](const HttpResponse& resp) {
      replies.push_back(std::string(resp.body->view()));
      if (i < 5) next(i + 1);
      if (replies.size() == 8) loop.quit();
    });
  };
  next(1);
  for (const char* body : {"a", "b", "c"}) {
    HttpRequest r;
    r.url = server.url("/echo");
    r.body = Bytes::FromText(body);
    http.start(r, [&, body](const HttpResponse& resp) {
      replies.push_back(std::string(resp.body->view()));
      if (replies.size() == 8) loop.quit();
    });
  }
  loop.run();
  EXPECT_FALSE(guardFired);
  std::sort(replies.begin(), replies.end());
  EXPECT_EQ(replies, (std::vector<std::string>{"1|", "2|", "3|", "4|", "5|", "a|", "b|", "c|"}));
}

// The pump skips wakes while it drives curl after its wait; once a reply's callback has ended
// run() (by quitting or by throwing), a post from another thread must still end the next wait.
TEST(CurlHttpPumped, PostAfterAReplyEndedTheRunWakesTheNextWait) {
  for (bool throws : {false, true}) {
    SCOPED_TRACE(throws ? "callback throws" : "callback quits");
    TestServer server;
    Loop loop(Loop::Clock::Real);
    loop.setFrameRate(0.001);
    CurlHttp http(loop);
    http.pumpLoop();
    HttpRequest r;
    r.url = server.url("/echo");
    r.body = Bytes::FromText("x");
    http.start(r, [&](const HttpResponse&) {
      if (throws) throw std::runtime_error("from the callback");
      loop.quit();
    });
    if (throws) {
      EXPECT_THROW(loop.run(), std::runtime_error);
    } else {
      loop.run();
    }
    // A missed wake leaves the wait to run until the guard is due; the post then runs first.
    const double guardDue = loop.now() + 20000;
    plat::Loop::TimerId guard = loop.setTimeout(20000, [&] { loop.quit(); });
    double postedAt = -1;
    std::thread poster([&] {
      loop.post([&] {
        postedAt = loop.now();
        loop.quit();
      });
    });
    loop.run();
    poster.join();
    loop.cancel(guard);
    EXPECT_GE(postedAt, 0);
    EXPECT_LT(postedAt, guardDue);
  }
}

}  // namespace
