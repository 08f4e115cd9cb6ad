#pragma once
// HTTP exchanges for the main thread: POST with a byte body and headers, GET, multipart file
// upload and download to a file, each with progress, cancel and a stall time-out. Every callback
// runs on the thread of the loop the client was made with, from a task or timer of that loop;
// never from inside start() or cancel(), so a callback may start or cancel exchanges freely.
//
// The stall time-out is measured on the loop's clock, so a test with a virtual clock decides
// exactly when an exchange times out. TLS certificates and host names are always verified,
// redirects are not followed, and an address that is not https may only name a loopback host.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plat/Bytes.h"
#include "plat/loop/Loop.h"
#include "plat/Value.h"

namespace plat {

// The parts of an absolute http(s) address that decide where it goes.
struct HttpAddress {
  std::string scheme;  // lower case: "http" or "https"
  std::string host;    // lower case, without the brackets of an IPv6 literal
  int port = 0;        // the explicit port, or the scheme's default
  std::string rest;    // path, query and fragment, as written ("/" when missing)

  // Answers no value for anything that is not an absolute http or https address with a host
  // (user info, spaces and control characters are refused).
  static std::optional<HttpAddress> Parse(std::string_view url);
  // "scheme://host:port": two addresses with the same origin reach the same server.
  std::string origin() const;
  // localhost, 127.0.0.0/8 or ::1.
  bool isLoopback() const;
  // https anywhere, or http to a loopback host only.
  bool isAllowed() const { return scheme == "https" || isLoopback(); }
};

struct HttpRequest {
  enum class Method { Get, Post };
  struct FormField {
    std::string name;
    std::string value;
  };
  struct FilePart {
    std::string field;     // form field name of the file
    std::string fileName;  // name sent with the file
    BytesRef bytes;
  };

  Method method = Method::Post;
  std::string url;
  // A POST body goes out as application/octet-stream unless a "Content-Type" is given here.
  std::vector<std::pair<std::string, std::string>> headers;
  BytesRef body;  // POST body (ignored for a multipart upload)
  // A multipart upload: these fields, then the file part.
  std::vector<FormField> form;
  std::optional<FilePart> file;
  // When set, the reply body is written to this file instead of being kept in memory. It appears
  // under this name only when the exchange succeeds; until then it is written to downloadPath +
  // ".part", which must not exist yet (nor be a link).
  std::string downloadPath;
  // When false, a file that already is at downloadPath when the download ends is kept and the
  // exchange fails instead.
  bool replaceExisting = true;
  // The exchange fails when no byte of the request or reply body has moved for this long, on the
  // loop's clock: a large body on a slow line takes as long as it needs while it keeps moving.
  // 0 or less: never.
  double stallTimeoutMs = 30000;
  // Setting up the connection (TCP and TLS) may take this long, in real time; 0 or less: curl's
  // own limit.
  double connectTimeoutMs = 10000;
  // A reply body larger than this fails the exchange.
  size_t maxReplyBytes = 64u * 1024u * 1024u;
};

struct HttpResponse {
  // Why an exchange ended.
  enum class Outcome {
    Reply,     // a reply arrived (any status)
    Failed,    // no reply: refused address, connection or protocol error, reply too large
    TimedOut,  // the stall time-out passed first
  };
  Outcome outcome = Outcome::Failed;
  int status = 0;  // HTTP status of a reply, else 0
  BytesRef body;   // the reply body (empty for a download to a file)
  std::string error;  // what went wrong, for the log; empty for a reply

  bool replied() const { return outcome == Outcome::Reply; }
  bool success() const { return replied() && status >= 200 && status < 300; }
};

class Http {
 public:
  using RequestId = uint64_t;  // 0 is never an exchange
  // Bytes moved so far and the expected total (0 when unknown): sent bytes for an upload,
  // received bytes otherwise.
  using ProgressFn = std::function<void(double loaded, double total)>;
  using DoneFn = std::function<void(const HttpResponse&)>;

  virtual ~Http() = default;
  // Starts an exchange; `done` runs exactly once unless the exchange is cancelled first.
  virtual RequestId start(HttpRequest request, DoneFn done, ProgressFn progress = {}) = 0;
  // Stops an exchange; none of its callbacks run afterwards. Answers whether it was running.
  virtual bool cancel(RequestId id) = 0;
  // Exchanges started and not yet done or cancelled.
  virtual size_t active() const = 0;
};

// The real client: libcurl's multi interface; every curl call and every callback happens on the
// loop's thread. By default a watcher thread only waits for socket readiness and curl's own timers
// and then posts one "drive" task to the loop. With pumpLoop() the client becomes the loop's event
// source instead: the loop's idle wait is a poll on curl's sockets, which saves the thread hop on
// every reply (for programs without a window, or with a window system source that is pumped
// without waiting on every pass).
class CurlHttp : public Http, private EventSource {
 public:
  // Takes in a window system's pending events without waiting for any.
  using PollFn = std::function<void()>;

  explicit CurlHttp(Loop& loop);
  ~CurlHttp() override;
  // Makes this client the loop's event source; `inner` (may be null) is pumped without waiting
  // before and after every wait and woken with the loop. The destructor gives the loop `inner`
  // back.
  void pumpLoop(EventSource* inner = nullptr);
  // The same with a window system that needs no wake of its own (its events wait at most for the
  // loop's next pass, which every frame brings): `pollInner` runs before and after every wait.
  // The destructor leaves the loop without an event source.
  void pumpLoop(PollFn pollInner);
  CurlHttp(const CurlHttp&) = delete;
  CurlHttp& operator=(const CurlHttp&) = delete;

  RequestId start(HttpRequest request, DoneFn done, ProgressFn progress = {}) override;
  bool cancel(RequestId id) override;
  size_t active() const override;

  // For loops on a virtual clock (tests): blocks for at most maxRealMs of real time until the
  // client has posted work to the loop since the last call. Answers whether it has.
  bool waitForActivity(double maxRealMs);

  class Impl;

 private:
  void pump(double maxWaitMs) override;
  void wake() override;

  std::shared_ptr<Impl> impl_;
  Loop& loop_;
  bool pumping_ = false;
  EventSource* inner_ = nullptr;
  PollFn pollInner_;
};

}  // namespace plat
