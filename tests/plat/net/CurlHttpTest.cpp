// The real client against a small HTTP server inside the test, on 127.0.0.1. The loop runs on a
// virtual clock: time-outs are decided by advancing it, and network replies are awaited with
// waitForActivity (real time, bounded).
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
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

// The slow endpoints move their bytes in steps that the test releases one at a time.
constexpr int kTrickleSteps = 5;
constexpr size_t kTricklePiece = 1000;
constexpr size_t kSlowReadStep = 1 << 20;

class TestServer {
 public:
  // receiveBuffer > 0: the kernel's receive buffer of every connection, so that a body that the
  // server does not read soon holds up the sender.
  explicit TestServer(int receiveBuffer = 0) {
    if (receiveBuffer > 0) {
      server_.set_socket_options([receiveBuffer](socket_t sock) {
        httplib::default_socket_options(sock);
        setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
      });
    }
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.body + "|" + req.get_header_value("Cache-Control"),
                      "application/octet-stream");
    });
    server_.Post("/type", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Content-Type") + "|" + std::to_string(req.body.size()),
                      "text/plain");
    });
    // Piece k of the reply goes out once k steps are released.
    server_.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream",
                                       [this](size_t, httplib::DataSink& sink) {
                                         for (int k = 1; k <= kTrickleSteps; ++k) {
                                           if (!waitForStep(k)) return false;
                                           std::string piece(kTricklePiece, 'a');
                                           sink.write(piece.data(), piece.size());
                                         }
                                         sink.done();
                                         return true;
                                       });
    });
    // Reads the uploaded file one step of kSlowReadStep bytes per released step; answers the
    // number of file bytes read.
    server_.Post("/slowread", [this](const httplib::Request&, httplib::Response& res,
                                     const httplib::ContentReader& reader) {
      size_t read = 0;
      bool whole = reader([](const httplib::MultipartFormData&) { return true; },
                          [&](const char*, size_t n) {
                            read += n;
                            return waitForStep(static_cast<int>(read / kSlowReadStep));
                          });
      res.set_content(whole ? std::to_string(read) : "cut", "text/plain");
    });
    // What reached the server, for checking that nothing of an earlier exchange on the same
    // handle comes along: method, a header only some requests send, the body's type and bytes.
    auto inspect = [](const httplib::Request& req, httplib::Response& res) {
      std::string type = req.get_header_value("Content-Type");
      res.set_content(req.method + "|" + req.get_header_value("X-Only-Once") + "|" +
                          type.substr(0, type.find(';')) + "|" + req.body,
                      "text/plain");
    };
    server_.Get("/inspect", inspect);
    server_.Post("/inspect", inspect);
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
  // Releases the next step of the slow endpoints (`count` steps at once).
  void step(int count = 1) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      steps_ += count;
    }
    cv_.notify_all();
  }

 private:
  // False when the server is going away instead.
  bool waitForStep(int k) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this, k] { return steps_ >= k || released_; });
    return !released_;
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool released_ = false;
  int steps_ = 0;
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
  r.stallTimeoutMs = 5000;
  std::optional<HttpResponse> got;
  http_.start(r, [&](const HttpResponse& resp) { got = resp; });
  loop_.advance(4999);
  EXPECT_FALSE(got.has_value());
  loop_.advance(1);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->outcome, HttpResponse::Outcome::TimedOut);
  EXPECT_EQ(http_.active(), 0u);
}

// A form body is what servers cap small (8 KiB is common), so a body of bytes must not be sent
// as one, whatever its size.
TEST_F(CurlHttpTest, PostBodyGoesOutAsBytesUnlessTheCallerNamesItsType) {
  struct Case {
    size_t size;
    const char* type;  // nullptr: none given
    const char* expected;
  };
  const Case cases[] = {
      {100, nullptr, "application/octet-stream"},
      {9 * 1024, nullptr, "application/octet-stream"},
      {100 * 1024, nullptr, "application/octet-stream"},
      {50, "text/plain", "text/plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    HttpRequest r = post(server_.url("/type"), std::string(c.size, '%'));
    if (c.type) r.headers.push_back({"content-type", c.type});
    HttpResponse got = exchange(r);
    ASSERT_TRUE(got.success()) << got.status << " " << got.error;
    EXPECT_EQ(got.body->view(), std::string(c.expected) + "|" + std::to_string(c.size));
  }
}

// The reply trickles in a piece per 900 ms of loop time, 4.5 s in all, past a stall time of
// 1 s: it keeps moving, so it is never cut off.
TEST_F(CurlHttpTest, ReplyThatKeepsMovingOutlastsTheStallTime) {
  HttpRequest r = get(server_.url("/trickle"));
  r.stallTimeoutMs = 1000;
  std::optional<HttpResponse> got;
  double loaded = 0;
  http_.start(r, [&](const HttpResponse& resp) { got = resp; },
              [&](double l, double) { loaded = l; });
  for (int k = 1; k <= kTrickleSteps; ++k) {
    loop_.advance(900);
    ASSERT_FALSE(got.has_value()) << "cut off before piece " << k << ": " << got->error;
    server_.step();
    runUntil([&] { return loaded >= static_cast<double>(k * kTricklePiece) || got; });
  }
  runUntil([&] { return got.has_value(); });
  ASSERT_TRUE(got->success()) << got->error;
  EXPECT_EQ(got->body->size(), kTrickleSteps * kTricklePiece);
  EXPECT_GT(loop_.now(), 4 * r.stallTimeoutMs);
}

// The stall time counts from the last byte that moved, not from the start.
TEST_F(CurlHttpTest, ReplyThatStopsMovingTimesOutAStallTimeAfterItsLastByte) {
  HttpRequest r = get(server_.url("/trickle"));
  r.stallTimeoutMs = 1000;
  std::optional<HttpResponse> got;
  double loaded = 0;
  http_.start(r, [&](const HttpResponse& resp) { got = resp; },
              [&](double l, double) { loaded = l; });
  loop_.advance(600);
  server_.step();  // one piece, then nothing
  runUntil([&] { return loaded >= static_cast<double>(kTricklePiece) || got; });
  loop_.advance(999);
  ASSERT_FALSE(got.has_value()) << got->error;
  loop_.advance(1);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->outcome, HttpResponse::Outcome::TimedOut);
  EXPECT_EQ(http_.active(), 0u);
}

// A 16 MiB file into a server that reads a MiB per 600 ms of loop time: sent bytes count as
// moving as much as received ones.
TEST_F(CurlHttpTest, UploadThatKeepsMovingOutlastsTheStallTime) {
  TestServer slow(256 * 1024);  // small, so that the unread file holds up the client
  const size_t fileBytes = 16u << 20;
  HttpRequest r;
  r.url = slow.url("/slowread");
  r.headers.push_back({"Connection", "close"});  // nothing is kept open on a server that goes
  r.file = HttpRequest::FilePart{"file", "race.bin",
                                 Bytes::Make(std::vector<uint8_t>(fileBytes, 0x5a))};
  r.stallTimeoutMs = 1000;
  std::optional<HttpResponse> got;
  double sent = 0;
  http_.start(r, [&](const HttpResponse& resp) { got = resp; },
              [&](double loaded, double) { sent = loaded; });
  runUntil([&] { return sent > 0 || got; });
  for (int k = 1; k <= 4; ++k) {
    loop_.advance(600);
    ASSERT_FALSE(got.has_value()) << "cut off at step " << k << ": " << got->error;
    ASSERT_LT(sent, static_cast<double>(fileBytes)) << "the file was never held up";
    double before = sent;
    slow.step();
    runUntil([&] { return sent > before || got; });
  }
  slow.step(1000);  // the rest at once
  runUntil([&] { return got.has_value(); });
  ASSERT_TRUE(got->success()) << got->error;
  EXPECT_EQ(got->body->view(), std::to_string(fileBytes));
  EXPECT_GT(loop_.now(), 2 * r.stallTimeoutMs);
}

// A listening socket whose accept queue is full: a further connection attempt is never answered.
class FullListener {
 public:
  FullListener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(fd_, 0) != 0) {
      return;
    }
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    for (int i = 0; i < 8 && !full_; ++i) {
      int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
      fillers_.push_back(c);
      pollfd p{c, POLLOUT, 0};
      full_ = poll(&p, 1, 200) == 0;  // this attempt got no answer
    }
  }
  ~FullListener() {
    for (int c : fillers_) close(c);
    if (fd_ >= 0) close(fd_);
  }
  bool full() const { return full_; }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  bool full_ = false;
  std::vector<int> fillers_;
};

TEST_F(CurlHttpTest, ConnectionThatIsNeverAnsweredEndsAtTheConnectTimeOut) {
  FullListener listener;
  ASSERT_TRUE(listener.full()) << "could not fill the accept queue";
  HttpRequest r = post("http://127.0.0.1:" + std::to_string(listener.port()) + "/KGW", "x");
  r.connectTimeoutMs = 200;  // the loop's clock stands still: only the connect time-out can end it
  HttpResponse got = exchange(r);
  EXPECT_EQ(got.outcome, HttpResponse::Outcome::TimedOut) << got.error;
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

// Exchanges one after another run on the same pooled curl handle; each must go out exactly as
// asked, with nothing left over from the one before (headers, body, form, method, file, limit,
// callbacks).
TEST_F(CurlHttpTest, ReusedHandleCarriesNothingOfTheExchangeBefore) {
  const std::string dir = ::testing::TempDir() + "reuse_" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  int progressCalls = 0;
  struct Step {
    const char* what;
    std::function<HttpRequest()> make;
    bool withProgress;
    std::string expected;  // the reply body, or "" for a failure
  };
  auto headerPost = [&] {
    HttpRequest r = post(server_.url("/inspect"), "secret body");
    r.headers = {{"X-Only-Once", "token"}, {"Content-Type", "text/plain"}};
    return r;
  };
  auto upload = [&] {
    HttpRequest r;
    r.url = server_.url("/inspect");
    r.form = {{"data", "form value"}};
    r.file = HttpRequest::FilePart{"file", "a.bin", Bytes::FromText("file bytes")};
    return r;
  };
  auto download = [&] {
    HttpRequest r = get(server_.url("/inspect"));
    r.downloadPath = dir + "/got.txt";
    r.maxReplyBytes = 4;  // too small: this download fails
    return r;
  };
  const std::vector<Step> steps = {
      {"post with its own headers", headerPost, true, "POST|token|text/plain|secret body"},
      {"get after a post", [&] { return get(server_.url("/inspect")); }, false, "GET|||"},
      {"upload", upload, false, "POST||multipart/form-data|"},
      {"plain post after an upload", [&] { return post(server_.url("/inspect"), "z"); }, false,
       "POST||application/octet-stream|z"},
      {"download over its limit", download, false, ""},
      {"get after a download", [&] { return get(server_.url("/inspect")); }, false, "GET|||"},
      {"get after a get", [&] { return get(server_.url("/inspect")); }, false, "GET|||"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const int callsBefore = progressCalls;
    std::optional<HttpResponse> got;
    plat::Http::ProgressFn progress;
    if (step.withProgress) progress = [&](double, double) { ++progressCalls; };
    http_.start(step.make(), [&](const HttpResponse& r) { got = r; }, progress);
    runUntil([&] { return got.has_value(); });
    ASSERT_TRUE(got.has_value());
    if (step.expected.empty()) {
      EXPECT_FALSE(got->replied());
    } else {
      ASSERT_TRUE(got->success()) << got->error;
      EXPECT_EQ(std::string(got->body->view()), step.expected);
    }
    if (!step.withProgress) {
      EXPECT_EQ(progressCalls, callsBefore);
    }
  }
  EXPECT_GT(progressCalls, 0);
  EXPECT_FALSE(std::filesystem::exists(dir + "/got.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/got.txt.part"));
  std::filesystem::remove_all(dir);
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

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whatever sits at the partial file's name is refused, never truncated, written or followed, and
// a file that must not be replaced stays as it was.
TEST_F(CurlHttpTest, DownloadNeverWritesThroughWhatIsAlreadyThere) {
  auto dir = std::filesystem::temp_directory_path() / ("h5guard-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto target = dir / "target.txt";
  const auto file = dir / "race.bin";
  const auto part = dir / "race.bin.part";
  struct Case {
    const char* name;
    std::function<void()> plant;
    bool replaceExisting;
  };
  const Case cases[] = {
      {"link at the partial name to a file",
       [&] {
         std::ofstream(target) << "keep me";
         std::filesystem::create_symlink(target, part);
       },
       true},
      {"link at the partial name to nothing yet",
       [&] { std::filesystem::create_symlink(target, part); }, true},
      {"file at the partial name", [&] { std::ofstream(part) << "keep me"; }, true},
      {"file at the name, not to be replaced", [&] { std::ofstream(file) << "keep me"; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(target);
    std::filesystem::remove(file);
    std::filesystem::remove(part);
    c.plant();
    auto before = [&](const std::filesystem::path& p) {
      return std::filesystem::exists(std::filesystem::symlink_status(p)) ? FileText(p) : "-";
    };
    const std::string targetBefore = before(target), fileBefore = before(file),
                      partBefore = before(part);
    const bool partWasLink = std::filesystem::is_symlink(part);

    HttpRequest r = get(server_.url("/big"));
    r.downloadPath = file.string();
    r.replaceExisting = c.replaceExisting;
    HttpResponse got = exchange(r);
    EXPECT_EQ(got.outcome, HttpResponse::Outcome::Failed);
    EXPECT_FALSE(got.error.empty());
    EXPECT_EQ(before(target), targetBefore);
    EXPECT_EQ(before(file), fileBefore);
    EXPECT_EQ(before(part), partBefore);
    EXPECT_EQ(std::filesystem::is_symlink(part), partWasLink);
  }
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

// The game's mode: the window system is polled around the client's wait. An event that comes
// during the wait is taken in as the wait ends, before the work that ended it runs, not a pass
// later (a pass may be a whole frame away).
TEST(CurlHttpPumped, WindowEventsFromDuringTheWaitAreTakenInBeforeThePassRuns) {
  Loop loop(Loop::Clock::Real);
  loop.setFrameRate(0.001);  // no frames to end the wait by chance
  CurlHttp http(loop);
  std::atomic<bool> polled{false};
  std::atomic<bool> eventQueued{false};
  bool eventTakenIn = false;
  http.pumpLoop([&] {
    if (eventQueued.load()) eventTakenIn = true;
    polled.store(true);
  });
  plat::Loop::TimerId guard = loop.setTimeout(20000, [&] { loop.quit(); });  // against a hang
  std::optional<bool> takenInFirst;
  std::thread window([&] {
    while (!polled.load()) std::this_thread::yield();  // the loop is at (or in) its wait
    eventQueued.store(true);
    loop.post([&] {
      takenInFirst = eventTakenIn;
      loop.quit();
    });
  });
  loop.run();
  window.join();
  loop.cancel(guard);
  ASSERT_TRUE(takenInFirst.has_value());
  EXPECT_TRUE(*takenInFirst);
}

// The watcher thread's mode (programs that do not drive the client from their loop): a real
// loop woken by the watcher thread. A wake the watcher misses leaves an exchange unanswered
// until the guard ends the loop.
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
