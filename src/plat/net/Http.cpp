#include "plat/net/Http.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "plat/loop/Loop.h"

namespace plat {

namespace {

using SteadyClock = std::chrono::steady_clock;

void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResponse FailedResponse(std::string error) {
  HttpResponse r;
  r.outcome = HttpResponse::Outcome::Failed;
  r.error = std::move(error);
  r.body = Bytes::Make();
  return r;
}

bool HasHeader(const HttpRequest& request, const char* name) {
  return std::any_of(request.headers.begin(), request.headers.end(),
                     [name](const auto& h) { return strcasecmp(h.first.c_str(), name) == 0; });
}

// The partial file is always new: a file or a link already at its name is refused, never
// truncated or followed.
std::FILE* CreatePartFile(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    int saved = errno;
    close(fd);
    unlink(path.c_str());
    errno = saved;
  }
  return file;
}

// Moves the finished partial file to its name; without `replace`, a file that took the name
// meanwhile stays and the move fails (EEXIST).
bool PlaceFile(const std::string& from, const std::string& to, bool replace) {
  if (replace) return std::rename(from.c_str(), to.c_str()) == 0;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: a new link fails the same way on a taken name.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

}  // namespace

// One exchange in flight. Owned by the Impl's table; curl holds a pointer to it as private data.
struct Transfer {
  Http::RequestId id = 0;
  Loop* loop = nullptr;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  curl_mime* mime = nullptr;
  BytesRef requestBody;
  BytesRef reply = Bytes::Make();
  std::FILE* file = nullptr;
  std::string partPath;
  std::string finalPath;
  bool replaceExisting = true;
  size_t maxReply = 0;
  bool tooLarge = false;
  bool writeFailed = false;
  bool isUpload = false;
  Http::DoneFn done;
  Http::ProgressFn progress;
  double loaded = 0;
  double total = 0;
  bool progressDirty = false;
  // Stall watch: body bytes moved in either direction, and the loop time they last changed.
  double stallMs = 0;
  double moved = 0;
  double lastMove = 0;
  Loop::TimerId stallTimer = 0;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
    if (mime) curl_mime_free(mime);
    if (file) std::fclose(file);
    if (!partPath.empty()) std::remove(partPath.c_str());
  }
};

class CurlHttp::Impl : public std::enable_shared_from_this<CurlHttp::Impl> {
 public:
  explicit Impl(Loop& loop);
  ~Impl();
  void startWatcher();
  void stopWatcher();

  RequestId start(HttpRequest request, DoneFn done, ProgressFn progress);
  bool cancel(RequestId id);
  size_t active() const { return transfers_.size(); }
  bool waitForActivity(double maxRealMs);
  void usePump();
  void pump(double maxWaitMs);
  void wakePump();

 private:
  struct Ready {
    curl_socket_t fd;
    short revents;
  };

  static size_t OnWrite(char* data, size_t size, size_t count, void* user);
  static int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                        curl_off_t ulnow);
  static int OnSocket(CURL* easy, curl_socket_t s, int what, void* user, void* socketp);
  static int OnTimer(CURLM* multi, long timeoutMs, void* user);

  bool configure(Transfer& t, const HttpRequest& request, std::string* error);
  void failSoon(DoneFn done, std::string error);
  void drive(const std::vector<Ready>& ready);
  void collect();
  void dispatch();
  void finish(RequestId id, HttpResponse response);
  Loop::TimerId watchStall(RequestId id, double delayMs);
  void onStallCheck(RequestId id);
  void publish();
  void postDrive();
  std::vector<pollfd> wantedSockets() const;
  void watch();
  CURL* takeEasy();
  void recycle(Transfer& t);

  Loop& loop_;
  CURLM* multi_ = nullptr;
  std::map<RequestId, std::unique_ptr<Transfer>> transfers_;
  RequestId nextId_ = 1;
  std::vector<std::pair<RequestId, CURLcode>> finished_;
  std::vector<CURL*> idleEasy_;  // reset handles kept for the next exchanges
  bool pumpMode_ = false;  // main thread; the watcher reads its copy under mutex_

  // Main thread's view of what curl wants watched.
  std::map<curl_socket_t, int> sockets_;
  bool timerSet_ = false;
  SteadyClock::time_point timerDue_{};

  // Shared with the watcher thread, under mutex_.
  std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable activityCv_;
  std::vector<pollfd> watchSet_;
  std::optional<SteadyClock::time_point> watchDue_;
  uint64_t generation_ = 0;
  bool awaitingDrive_ = false;
  bool stop_ = false;
  bool watcherIdle_ = false;  // pump mode: the watcher waits for nothing
  bool watcherPolling_ = false;  // in poll() rather than waiting on cv_
  uint64_t watchVersion_ = 0;    // changes with watchSet_ or watchDue_
  uint64_t polledVersion_ = 0;   // what the watcher's poll() waits on
  uint64_t posted_ = 0;
  uint64_t postedSeen_ = 0;
  int wakePipe_[2] = {-1, -1};
  // Pump mode: the pump has finished waiting and is driving curl. The loop checks for posts and
  // quit requests before it waits again, so a wake now would only make that wait return at once.
  std::atomic<bool> pumpDriving_{false};
  std::thread watcher_;
};

CurlHttp::Impl::Impl(Loop& loop) : loop_(loop) {
  GlobalInitOnce();
  multi_ = curl_multi_init();
  curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &Impl::OnSocket);
  curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &Impl::OnTimer);
  curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
  if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error("http: cannot create the wake pipe");
  }
}

CurlHttp::Impl::~Impl() {
  for (auto& [id, t] : transfers_) {
    curl_multi_remove_handle(multi_, t->easy);
    if (t->stallTimer) loop_.cancel(t->stallTimer);
  }
  transfers_.clear();
  for (CURL* e : idleEasy_) curl_easy_cleanup(e);
  curl_multi_cleanup(multi_);
  close(wakePipe_[0]);
  close(wakePipe_[1]);
}

void CurlHttp::Impl::startWatcher() {
  watcher_ = std::thread([this] { watch(); });
}

void CurlHttp::Impl::stopWatcher() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  char b = 1;
  [[maybe_unused]] ssize_t n = write(wakePipe_[1], &b, 1);
  if (watcher_.joinable()) watcher_.join();
}

bool CurlHttp::Impl::configure(Transfer& t, const HttpRequest& request, std::string* error) {
  // Every option that differs between exchanges is set here, each time, whether the request
  // uses it or not: a handle from the pool still holds the previous exchange's settings.
  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
  // The progress callback also feeds the stall watch.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, t.progress || t.stallMs > 0 ? 0L : 1L);
  // 0 is curl's own limit.
  long connectMs = request.connectTimeoutMs > 0
                       ? static_cast<long>(std::ceil(std::min(request.connectTimeoutMs, 1e9)))
                       : 0L;
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connectMs);

  for (const auto& [name, value] : request.headers) {
    t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
  }
  // No "100-continue" round trip before larger bodies.
  t.headers = curl_slist_append(t.headers, "Expect:");
  // A body of bytes, not the form that curl would name it otherwise: servers cap form bodies far
  // below what a request may carry.
  bool plainPost = !request.file && request.method == HttpRequest::Method::Post;
  if (plainPost && !HasHeader(request, "Content-Type")) {
    t.headers = curl_slist_append(t.headers, "Content-Type: application/octet-stream");
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);

  if (request.file) {
    t.isUpload = true;
    t.mime = curl_mime_init(e);
    for (const auto& field : request.form) {
      curl_mimepart* part = curl_mime_addpart(t.mime);
      curl_mime_name(part, field.name.c_str());
      curl_mime_data(part, field.value.data(), field.value.size());
    }
    curl_mimepart* part = curl_mime_addpart(t.mime);
    curl_mime_name(part, request.file->field.c_str());
    curl_mime_filename(part, request.file->fileName.c_str());
    const BytesRef& bytes = request.file->bytes;
    curl_mime_data(part, bytes ? reinterpret_cast<const char*>(bytes->data()) : "",
                   bytes ? bytes->size() : 0);
    curl_easy_setopt(e, CURLOPT_MIMEPOST, t.mime);
  } else if (request.method == HttpRequest::Method::Post) {
    t.requestBody = request.body ? request.body : Bytes::Make();
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.requestBody->data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(t.requestBody->size()));
  } else {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }

  if (!request.downloadPath.empty()) {
    t.finalPath = request.downloadPath;
    t.replaceExisting = request.replaceExisting;
    std::string part = request.downloadPath + ".part";
    t.file = CreatePartFile(part);
    if (!t.file) {
      *error = "cannot write the file " + part + ": " + std::strerror(errno);
      return false;
    }
    t.partPath = part;  // ours now, so removed again unless the download succeeds
  }
  return true;
}

Http::RequestId CurlHttp::Impl::start(HttpRequest request, DoneFn done, ProgressFn progress) {
  std::optional<HttpAddress> address = HttpAddress::Parse(request.url);
  if (!address) {
    failSoon(std::move(done), "not an http or https address");
    return 0;
  }
  if (!address->isAllowed()) {
    failSoon(std::move(done), "refused: plain http to a host that is not loopback");
    return 0;
  }
  auto t = std::make_unique<Transfer>();
  t->id = nextId_++;
  t->loop = &loop_;
  t->stallMs = request.stallTimeoutMs > 0 ? request.stallTimeoutMs : 0;
  t->lastMove = loop_.now();
  t->easy = takeEasy();
  t->maxReply = request.maxReplyBytes;
  t->done = std::move(done);
  t->progress = std::move(progress);
  std::string error;
  if (!t->easy || !configure(*t, request, &error)) {
    failSoon(std::move(t->done), error.empty() ? "cannot start the exchange" : error);
    return 0;
  }
  RequestId id = t->id;
  if (t->stallMs > 0) t->stallTimer = watchStall(id, t->stallMs);
  CURL* easy = t->easy;
  transfers_.emplace(id, std::move(t));
  if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
    auto node = transfers_.extract(id);
    if (node.mapped()->stallTimer) loop_.cancel(node.mapped()->stallTimer);
    failSoon(std::move(node.mapped()->done), "cannot start the exchange");
    return 0;
  }
  // Start it now rather than on curl's timer, saving a pass of the loop per exchange. Nothing it
  // finishes is reported from here: that waits for a drive.
  int running = 0;
  timerSet_ = false;
  curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
  collect();
  if (!finished_.empty()) postDrive();
  publish();
  return id;
}

void CurlHttp::Impl::failSoon(DoneFn done, std::string error) {
  std::weak_ptr<Impl> weak = weak_from_this();
  loop_.setTimeout(0, [weak, done = std::move(done), error = std::move(error)] {
    if (weak.lock() && done) done(FailedResponse(error));
  });
}

// What every exchange shares is set once, when the handle is made.
CURL* CurlHttp::Impl::takeEasy() {
  if (!idleEasy_.empty()) {
    CURL* e = idleEasy_.back();
    idleEasy_.pop_back();
    return e;
  }
  CURL* e = curl_easy_init();
  if (!e) return nullptr;
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnWrite);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
  return e;
}

// Handles are reused: making one per exchange costs more than the exchange's own work on a
// kept-alive loopback connection, and so does a full reset of its settings. configure() sets
// every setting that differs between exchanges; here the handle lets go of everything the
// finished exchange owned (its header list, body, form, buffers), so nothing of it is reachable
// from the handle while it waits in the pool.
void CurlHttp::Impl::recycle(Transfer& t) {
  if (!t.easy) return;
  CURL* e = t.easy;
  curl_multi_remove_handle(multi_, e);
  if (idleEasy_.size() >= 8) return;
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(e, CURLOPT_MIMEPOST, nullptr);
  curl_easy_setopt(e, CURLOPT_POSTFIELDS, nullptr);
  curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(-1));
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(e, CURLOPT_PRIVATE, nullptr);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, nullptr);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, nullptr);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 1L);
  idleEasy_.push_back(e);
  t.easy = nullptr;
}

bool CurlHttp::Impl::cancel(RequestId id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return false;
  recycle(*it->second);
  if (it->second->stallTimer) loop_.cancel(it->second->stallTimer);
  transfers_.erase(it);
  publish();
  return true;
}

Loop::TimerId CurlHttp::Impl::watchStall(RequestId id, double delayMs) {
  std::weak_ptr<Impl> weak = weak_from_this();
  return loop_.setTimeout(delayMs, [weak, id] {
    if (auto self = weak.lock()) self->onStallCheck(id);
  });
}

// One timer per exchange, moved on to the stall's earliest end whenever bytes moved meanwhile.
void CurlHttp::Impl::onStallCheck(RequestId id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  Transfer& t = *it->second;
  t.stallTimer = 0;
  double idle = loop_.now() - t.lastMove;
  if (idle < t.stallMs) {
    t.stallTimer = watchStall(id, t.stallMs - idle);
    return;
  }
  HttpResponse r = FailedResponse("timed out: no bytes moved for " +
                                  std::to_string(static_cast<long long>(t.stallMs)) + " ms");
  r.outcome = HttpResponse::Outcome::TimedOut;
  finish(id, std::move(r));
  publish();
}

void CurlHttp::Impl::finish(RequestId id, HttpResponse response) {
  auto node = transfers_.extract(id);
  if (node.empty()) return;
  Transfer& t = *node.mapped();
  recycle(t);
  if (t.stallTimer) loop_.cancel(t.stallTimer);
  if (t.file) {
    bool closed = std::fclose(t.file) == 0;
    t.file = nullptr;
    if (response.success() && closed && PlaceFile(t.partPath, t.finalPath, t.replaceExisting)) {
      t.partPath.clear();
    } else if (response.success()) {
      response = FailedResponse("cannot write the file " + t.finalPath + ": " +
                                (closed ? std::strerror(errno) : "the disk refused the data"));
    }
  }
  DoneFn done = std::move(t.done);
  node.mapped().reset();
  if (done) done(response);
}

size_t CurlHttp::Impl::OnWrite(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  size_t had = t->file ? static_cast<size_t>(t->loaded) : t->reply->size();
  if (n > t->maxReply || had > t->maxReply - n) {
    t->tooLarge = true;
    return 0;
  }
  if (t->file) {
    if (std::fwrite(data, 1, n, t->file) != n) {
      t->writeFailed = true;
      return 0;
    }
  } else {
    t->reply->vector().insert(t->reply->vector().end(), data, data + n);
  }
  return n;
}

int CurlHttp::Impl::OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow,
                               curl_off_t ultotal, curl_off_t ulnow) {
  auto* t = static_cast<Transfer*>(user);
  double moved = static_cast<double>(dlnow) + static_cast<double>(ulnow);
  if (moved != t->moved) {
    t->moved = moved;
    t->lastMove = t->loop->now();
  }
  if (!t->progress) return 0;
  double loaded = static_cast<double>(t->isUpload ? ulnow : dlnow);
  double total = static_cast<double>(t->isUpload ? ultotal : dltotal);
  if (loaded != t->loaded || total != t->total) {
    t->loaded = loaded;
    t->total = total;
    t->progressDirty = true;
  }
  return 0;
}

int CurlHttp::Impl::OnSocket(CURL*, curl_socket_t s, int what, void* user, void*) {
  auto* self = static_cast<Impl*>(user);
  if (what == CURL_POLL_REMOVE) {
    self->sockets_.erase(s);
  } else {
    self->sockets_[s] = what;
  }
  return 0;
}

int CurlHttp::Impl::OnTimer(CURLM*, long timeoutMs, void* user) {
  auto* self = static_cast<Impl*>(user);
  if (timeoutMs < 0) {
    self->timerSet_ = false;
  } else {
    self->timerSet_ = true;
    self->timerDue_ = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  }
  return 0;
}

void CurlHttp::Impl::drive(const std::vector<Ready>& ready) {
  int running = 0;
  for (const Ready& r : ready) {
    int flags = 0;
    if (r.revents & (POLLIN | POLLHUP)) flags |= CURL_CSELECT_IN;
    if (r.revents & POLLOUT) flags |= CURL_CSELECT_OUT;
    if (r.revents & (POLLERR | POLLNVAL)) flags |= CURL_CSELECT_ERR;
    if (sockets_.count(r.fd)) curl_multi_socket_action(multi_, r.fd, flags, &running);
  }
  if (timerSet_ && SteadyClock::now() >= timerDue_) {
    timerSet_ = false;
    curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
  }
  dispatch();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    awaitingDrive_ = false;
  }
  publish();
}

void CurlHttp::Impl::collect() {
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
    if (t) finished_.emplace_back(t->id, msg->data.result);
  }
}

// Runs the callbacks of what curl reported, outside every curl call.
void CurlHttp::Impl::dispatch() {
  collect();
  std::vector<std::pair<RequestId, CURLcode>> finished;
  finished.swap(finished_);
  std::vector<RequestId> moving;
  for (auto& [id, t] : transfers_) {
    if (t->progressDirty && t->progress) moving.push_back(id);
  }
  for (RequestId id : moving) {
    auto it = transfers_.find(id);
    if (it == transfers_.end() || !it->second->progressDirty) continue;
    it->second->progressDirty = false;
    Http::ProgressFn fn = it->second->progress;
    fn(it->second->loaded, it->second->total);
  }
  for (auto [id, code] : finished) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) continue;
    Transfer& t = *it->second;
    HttpResponse r;
    if (code == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
      r.outcome = HttpResponse::Outcome::Reply;
      r.status = static_cast<int>(status);
      r.body = t.reply;
    } else if (t.tooLarge) {
      r = FailedResponse("reply larger than " + std::to_string(t.maxReply) + " bytes");
    } else if (t.writeFailed) {
      r = FailedResponse("cannot write the file " + t.finalPath);
    } else {
      r = FailedResponse(t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code));
      // Only the connect time-out is curl's own.
      if (code == CURLE_OPERATION_TIMEDOUT) r.outcome = HttpResponse::Outcome::TimedOut;
    }
    finish(id, std::move(r));
  }
}

void CurlHttp::Impl::postDrive() {
  std::weak_ptr<Impl> weak = weak_from_this();
  loop_.post([weak] {
    if (auto self = weak.lock()) self->drive({});
  });
}

std::vector<pollfd> CurlHttp::Impl::wantedSockets() const {
  std::vector<pollfd> fds;
  fds.reserve(sockets_.size() + 1);
  for (auto [fd, what] : sockets_) {
    short events = 0;
    if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) events |= POLLIN;
    if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) events |= POLLOUT;
    fds.push_back(pollfd{fd, events, 0});
  }
  return fds;
}

namespace {
bool SameWatch(const std::vector<pollfd>& a, const std::vector<pollfd>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const pollfd& x, const pollfd& y) {
    return x.fd == y.fd && x.events == y.events;
  });
}
}  // namespace

// Hands the current sockets and curl's timer to the watcher, or drives at once when curl's timer
// is already due (that happens right after a transfer is added). Every wake of the watcher costs
// a thread switch, so it is woken only when it has something new to do: the condition variable
// when it waits there and now has work, the pipe when it polls and what it should poll changed.
void CurlHttp::Impl::publish() {
  if (pumpMode_) {
    std::lock_guard<std::mutex> lock(mutex_);
    awaitingDrive_ = false;
    return;  // the next pump polls what curl wants now
  }
  bool dueNow = timerSet_ && SteadyClock::now() >= timerDue_;
  std::vector<pollfd> wanted = wantedSockets();
  std::optional<SteadyClock::time_point> due;
  if (timerSet_) due = timerDue_;
  bool post = false;
  bool notify = false;
  bool interrupt = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!SameWatch(wanted, watchSet_) || due != watchDue_) ++watchVersion_;
    watchSet_ = std::move(wanted);
    watchDue_ = due;
    // A poll that was running on what the main thread has since driven is not trusted.
    ++generation_;
    if (dueNow && !awaitingDrive_) {
      awaitingDrive_ = true;
      ++posted_;
      post = true;
    }
    bool hasWork = !watcherIdle_ && !awaitingDrive_ && (!watchSet_.empty() || watchDue_);
    notify = !watcherPolling_ && hasWork;
    interrupt = watcherPolling_ && polledVersion_ != watchVersion_;
  }
  if (notify) cv_.notify_all();
  if (post) {
    activityCv_.notify_all();
    postDrive();
  }
  if (interrupt) {
    char b = 1;
    [[maybe_unused]] ssize_t n = write(wakePipe_[1], &b, 1);
  }
}

void CurlHttp::Impl::watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    if (watcherIdle_ || awaitingDrive_ || (watchSet_.empty() && !watchDue_)) {
      cv_.wait(lock);
      continue;
    }
    std::vector<pollfd> fds = watchSet_;
    std::optional<SteadyClock::time_point> due = watchDue_;
    uint64_t generation = generation_;
    watcherPolling_ = true;
    polledVersion_ = watchVersion_;
    lock.unlock();

    fds.push_back(pollfd{wakePipe_[0], POLLIN, 0});
    int timeout = -1;
    if (due) {
      auto ms = std::chrono::ceil<std::chrono::milliseconds>(*due - SteadyClock::now()).count();
      timeout = ms < 0 ? 0 : static_cast<int>(ms);
    }
    poll(fds.data(), fds.size(), timeout);
    if (fds.back().revents & POLLIN) {
      char buf[64];
      while (read(wakePipe_[0], buf, sizeof buf) > 0) {
      }
    }
    fds.pop_back();

    lock.lock();
    watcherPolling_ = false;
    if (stop_) break;
    if (generation != generation_ || awaitingDrive_) continue;
    std::vector<Ready> ready;
    for (const pollfd& p : fds) {
      if (p.revents) ready.push_back(Ready{p.fd, p.revents});
    }
    bool timerDue = due && SteadyClock::now() >= *due;
    if (ready.empty() && !timerDue) continue;
    awaitingDrive_ = true;
    ++posted_;
    activityCv_.notify_all();
    std::weak_ptr<Impl> weak = weak_from_this();
    lock.unlock();
    loop_.post([weak, ready = std::move(ready)] {
      if (auto self = weak.lock()) self->drive(ready);
    });
    lock.lock();
  }
}

void CurlHttp::Impl::usePump() {
  pumpMode_ = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    watcherIdle_ = true;
  }
  cv_.notify_all();
  char b = 1;
  [[maybe_unused]] ssize_t n = write(wakePipe_[1], &b, 1);
}

// The loop's wait: curl's sockets and the wake pipe, for at most maxWaitMs or until curl's timer.
void CurlHttp::Impl::pump(double maxWaitMs) {
  struct DrivingFlag {
    std::atomic<bool>& flag;
    ~DrivingFlag() { flag.store(false); }
  } driving{pumpDriving_};
  pumpDriving_.store(false);  // a pump started from a callback of this one waits for wakes too
  std::vector<pollfd> fds = wantedSockets();
  fds.push_back(pollfd{wakePipe_[0], POLLIN, 0});
  double wait = maxWaitMs;
  if (timerSet_) {
    double curl = std::chrono::duration<double, std::milli>(timerDue_ - SteadyClock::now()).count();
    wait = std::min(wait, std::max(0.0, curl));
  }
  int timeout = wait <= 0 ? 0 : static_cast<int>(std::ceil(wait));
  poll(fds.data(), fds.size(), timeout);
  pumpDriving_.store(true);
  if (fds.back().revents & POLLIN) {
    char buf[64];
    while (read(wakePipe_[0], buf, sizeof buf) > 0) {
    }
  }
  fds.pop_back();
  std::vector<Ready> ready;
  for (const pollfd& p : fds) {
    if (p.revents) ready.push_back(Ready{p.fd, p.revents});
  }
  if (!ready.empty() || (timerSet_ && SteadyClock::now() >= timerDue_) || !finished_.empty()) {
    drive(ready);
  }
}

void CurlHttp::Impl::wakePump() {
  if (pumpDriving_.load()) return;
  char b = 1;
  [[maybe_unused]] ssize_t n = write(wakePipe_[1], &b, 1);
}

bool CurlHttp::Impl::waitForActivity(double maxRealMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  bool got = activityCv_.wait_for(lock, std::chrono::duration<double, std::milli>(maxRealMs),
                                  [this] { return posted_ != postedSeen_; });
  postedSeen_ = posted_;
  return got;
}

CurlHttp::CurlHttp(Loop& loop) : impl_(std::make_shared<Impl>(loop)), loop_(loop) {
  impl_->startWatcher();
}

CurlHttp::~CurlHttp() {
  if (pumping_) loop_.setEventSource(inner_);
  impl_->stopWatcher();
}

void CurlHttp::pumpLoop(EventSource* inner) {
  inner_ = inner;
  if (inner) pollInner_ = [inner] { inner->pump(0); };
  pumping_ = true;
  impl_->usePump();
  loop_.setEventSource(this);
}

void CurlHttp::pumpLoop(PollFn pollInner) {
  pumpLoop(nullptr);
  pollInner_ = std::move(pollInner);
}

// The inner source is polled after the wait as well: what arrived during it (input, a window
// closing) is handled in this pass, before a frame that is due, rather than one pass later.
void CurlHttp::pump(double maxWaitMs) {
  if (pollInner_) pollInner_();
  impl_->pump(maxWaitMs);
  if (pollInner_ && maxWaitMs > 0) pollInner_();
}

void CurlHttp::wake() {
  impl_->wakePump();
  if (inner_) inner_->wake();
}

Http::RequestId CurlHttp::start(HttpRequest request, DoneFn done, ProgressFn progress) {
  return impl_->start(std::move(request), std::move(done), std::move(progress));
}

bool CurlHttp::cancel(RequestId id) { return impl_->cancel(id); }

size_t CurlHttp::active() const { return impl_->active(); }

bool CurlHttp::waitForActivity(double maxRealMs) { return impl_->waitForActivity(maxRealMs); }

}  // namespace plat
