/*
 * Plays an HTTP client without a network, using timers on the loop. Starting an allowed exchange
 * records it, adds it to the pending table, arms its stall timer and takes a scripted reply if
 * there is one. Replies and stall time-outs both end in one delivery step that removes the entry
 * before calling back, so an exchange finishes at most once. Refused addresses bypass the table
 * and fail from a timer of their own.
 */
#include "plat/net/FakeHttp.h"

namespace plat {

FakeHttp::FakeHttp(Loop& loop) : loop_(loop) {}

FakeHttp::~FakeHttp() {
  // The timer callbacks capture this, so none may outlive the object. Exchanges still pending are
  // dropped without calling done.
  for (auto& [id, p] : pending_) {
    if (p.replyTimer) loop_.cancel(p.replyTimer);
    if (p.timeoutTimer) loop_.cancel(p.timeoutTimer);
  }
  for (Loop::TimerId t : looseTimers_) loop_.cancel(t);
}

HttpResponse FakeHttp::Reply(int status, BytesRef body) {
  HttpResponse r;
  r.outcome = HttpResponse::Outcome::Reply;
  r.status = status;
  r.body = body ? std::move(body) : Bytes::Make();
  return r;
}

HttpResponse FakeHttp::Failure(std::string error) {
  HttpResponse r;
  r.outcome = HttpResponse::Outcome::Failed;
  r.error = std::move(error);
  r.body = Bytes::Make();
  return r;
}

// The failure goes through a zero-delay timer, so done is not called from inside start().
void FakeHttp::failSoon(DoneFn done, std::string error) {
  looseTimers_.push_back(loop_.setTimeout(0, [done = std::move(done), error = std::move(error)] {
    if (done) done(Failure(error));
  }));
}

Http::RequestId FakeHttp::start(HttpRequest request, DoneFn done, ProgressFn progress) {
  std::optional<HttpAddress> address = HttpAddress::Parse(request.url);
  if (!address || !address->isAllowed()) {
    failSoon(std::move(done), "refused address");
    // Ids begin at 1, so 0 matches no exchange. A refused request is not recorded and uses up no
    // queued reply.
    return 0;
  }
  RequestId id = nextId_++;
  exchanges_.push_back(Exchange{id, request, loop_.now()});
  Pending& p = pending_[id];
  p.done = std::move(done);
  p.progress = std::move(progress);
  p.stallMs = request.stallTimeoutMs > 0 ? request.stallTimeoutMs : 0;
  watchStall(id);
  if (!queue_.empty()) {
    Scripted s = std::move(queue_.front());
    queue_.pop_front();
    respond(id, std::move(s.reply), s.delayMs);
  } else if (responder_) {
    std::optional<HttpResponse> r = responder_(exchanges_.back().request);
    if (r) respond(id, std::move(*r), responderDelay_);
  }
  return id;
}

bool FakeHttp::cancel(RequestId id) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return false;
  if (it->second.replyTimer) loop_.cancel(it->second.replyTimer);
  if (it->second.timeoutTimer) loop_.cancel(it->second.timeoutTimer);
  pending_.erase(it);
  return true;
}

// Scripted progress counts as bytes moving: the stall time-out starts again from there.
void FakeHttp::watchStall(RequestId id) {
  auto it = pending_.find(id);
  if (it == pending_.end() || it->second.stallMs <= 0) return;
  if (it->second.timeoutTimer) loop_.cancel(it->second.timeoutTimer);
  // With stallMs 100 and a reply due after 250, this fires at 100 and deliver() cancels the reply.
  // Progress reported at 80 moves the time-out to 180.
  it->second.timeoutTimer = loop_.setTimeout(it->second.stallMs, [this, id] {
    auto found = pending_.find(id);
    if (found == pending_.end()) return;
    found->second.timeoutTimer = 0;
    HttpResponse r = Failure("timed out");
    r.outcome = HttpResponse::Outcome::TimedOut;
    deliver(id, std::move(r));
  });
}

void FakeHttp::queueReply(HttpResponse reply, double delayMs) {
  queue_.push_back(Scripted{std::move(reply), delayMs});
}

void FakeHttp::setResponder(Responder responder, double delayMs) {
  responder_ = std::move(responder);
  responderDelay_ = delayMs;
}

bool FakeHttp::respond(RequestId id, HttpResponse reply, double delayMs) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return false;
  // A second answer before the first arrives replaces it, and its delay counts from now.
  if (it->second.replyTimer) loop_.cancel(it->second.replyTimer);
  it->second.replyTimer = loop_.setTimeout(delayMs, [this, id, reply = std::move(reply)] {
    auto found = pending_.find(id);
    if (found == pending_.end()) return;
    found->second.replyTimer = 0;
    deliver(id, reply);
  });
  return true;
}

bool FakeHttp::reportProgress(RequestId id, double loaded, double total) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return false;
  watchStall(id);
  if (!it->second.progress) return false;
  // A copy, because the callback may cancel the exchange and so destroy the stored function.
  ProgressFn fn = it->second.progress;
  fn(loaded, total);
  return true;
}

void FakeHttp::deliver(RequestId id, HttpResponse reply) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  // The entry leaves the table before done runs, so done may start or cancel exchanges and
  // active() no longer counts this one.
  Pending p = std::move(it->second);
  pending_.erase(it);
  if (p.replyTimer) loop_.cancel(p.replyTimer);
  if (p.timeoutTimer) loop_.cancel(p.timeoutTimer);
  if (p.done) p.done(reply);
}

std::vector<Http::RequestId> FakeHttp::pendingIds() const {
  std::vector<RequestId> ids;
  for (const auto& [id, p] : pending_) ids.push_back(id);
  return ids;
}

}  // namespace plat
