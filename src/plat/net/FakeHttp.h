#pragma once
// The headless stand-in for CurlHttp in unit tests: it records every exchange and answers with
// scripted replies on the loop's clock, so a test with a virtual clock decides when each reply
// arrives. It applies the same address rule and stall time-out as the real client (scripted
// progress counts as bytes moving).

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "plat/net/Http.h"
#include "plat/loop/Loop.h"

namespace plat {

class FakeHttp : public Http {
 public:
  struct Exchange {
    RequestId id = 0;
    HttpRequest request;
    double startedAt = 0;  // loop time
  };
  // Answers an exchange, or no value to leave it pending for respond().
  using Responder = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

  explicit FakeHttp(Loop& loop);
  ~FakeHttp() override;

  RequestId start(HttpRequest request, DoneFn done, ProgressFn progress = {}) override;
  bool cancel(RequestId id) override;
  size_t active() const override { return pending_.size(); }

  // The next exchanges take these replies in order, each delayMs after it starts.
  void queueReply(HttpResponse reply, double delayMs = 0);
  // Asked for exchanges when no queued reply is left.
  void setResponder(Responder responder, double delayMs = 0);
  // Answers a pending exchange delayMs from now; false when it is not pending.
  bool respond(RequestId id, HttpResponse reply, double delayMs = 0);
  // Calls the exchange's progress callback; false when it is not pending or has none.
  bool reportProgress(RequestId id, double loaded, double total);

  const std::vector<Exchange>& exchanges() const { return exchanges_; }
  const Exchange& last() const { return exchanges_.back(); }
  std::vector<RequestId> pendingIds() const;

  static HttpResponse Reply(int status, BytesRef body);
  static HttpResponse Failure(std::string error = "connection refused");

 private:
  struct Pending {
    DoneFn done;
    ProgressFn progress;
    Loop::TimerId replyTimer = 0;
    Loop::TimerId timeoutTimer = 0;
    double stallMs = 0;
  };
  struct Scripted {
    HttpResponse reply;
    double delayMs;
  };

  void deliver(RequestId id, HttpResponse reply);
  void watchStall(RequestId id);
  void failSoon(DoneFn done, std::string error);

  Loop& loop_;
  std::map<RequestId, Pending> pending_;
  std::vector<Exchange> exchanges_;
  std::deque<Scripted> queue_;
  Responder responder_;
  double responderDelay_ = 0;
  RequestId nextId_ = 1;
  std::vector<Loop::TimerId> looseTimers_;
};

}  // namespace plat
