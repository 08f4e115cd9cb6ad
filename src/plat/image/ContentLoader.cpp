/*
 * Takes bytes, or fetches them over HTTP, decodes them on a worker thread and posts the outcome to
 * the loop. Both entry points pass through start, which admits one load, and meet in decodeAsync.
 * The loader holds the only lasting reference to the shared cancel flag; queued work holds weak
 * ones and gives up when the flag is set or gone.
 */
#include "plat/image/ContentLoader.h"

#include <stdexcept>
#include <string_view>

#include "plat/net/Http.h"
#include "plat/loop/Loop.h"

namespace plat {

ContentLoader::ContentLoader(Loop& loop, Http* http, ImageLimits limits, bool libraries)
    : loop_(loop), http_(http), limits_(limits), libraries_(libraries) {}

// The join waits for a decode in progress, since destroying a joinable std::thread ends the
// program. An outcome already queued is dropped when the loop reaches it.
ContentLoader::~ContentLoader() {
  cancel();
  if (thread_.joinable()) thread_.join();
}

LoadedContent ContentLoader::Decode(const uint8_t* data, size_t size, const ImageLimits& limits,
                                    bool libraries) {
  LoadedContent c;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // Known image formats win over the SVG check. Everything else, empty input included, goes to
  // DecodeImage, which reports the failure by throwing.
  if (libraries && size > 0 && SniffImage(data, size) == ImageFormat::Unknown &&
      SymbolLibrary::LooksLikeSvg(text)) {
    c.library = SymbolLibrary::Parse(text);
  } else {
    c.image = std::make_shared<const Pixels>(DecodeImage(data, size, limits));
  }
  return c;
}

void ContentLoader::start(Callbacks cb) {
  if (started_) throw std::logic_error("ContentLoader serves one load only");
  started_ = true;
  cb_ = std::move(cb);
}

void ContentLoader::cancel() {
  // The flag is raised before the request is cancelled, so a reply callback running from then on
  // returns early.
  shared_->cancelled = true;
  if (request_ != 0 && http_) {
    http_->cancel(request_);
    request_ = 0;
  }
}

void ContentLoader::waitForDecode() {
  if (thread_.joinable()) thread_.join();
}

void ContentLoader::deliverFailure(const std::string& reason) {
  std::weak_ptr<Shared> weak = shared_;
  // The callback is copied so that the posted job needs nothing from the loader itself.
  auto failed = cb_.failed;
  loop_.post([weak, failed, reason] {
    auto s = weak.lock();
    if (s && !s->cancelled && failed) failed(reason);
  });
}

void ContentLoader::decodeAsync(BytesRef bytes) {
  std::weak_ptr<Shared> weak = shared_;
  Callbacks cb = cb_;
  Loop* loop = &loop_;
  ImageLimits limits = limits_;
  bool libraries = libraries_;
  // A private copy: the caller's block may change while the thread reads.
  auto data = std::make_shared<const std::vector<uint8_t>>(bytes->vector());
  // The thread holds only the bytes and copies of the callbacks; it touches the loader through
  // the weak handle on the loop's thread, after checking that the load still stands.
  thread_ = std::thread([weak, cb, loop, limits, libraries, data] {
    std::shared_ptr<const LoadedContent> content;
    std::string error;
    // An exception leaving the thread function would end the program, so it is turned into text;
    // content staying null marks the failure.
    try {
      content = std::make_shared<const LoadedContent>(
          Decode(data->data(), data->size(), limits, libraries));
    } catch (const std::exception& e) {
      error = e.what();
    }
    double total = static_cast<double>(data->size());
    loop->post([weak, cb, content, error, total] {
      auto s = weak.lock();
      if (!s || s->cancelled) return;
      if (!content) {
        if (cb.failed) cb.failed(error);
        return;
      }
      if (cb.progress) cb.progress(total, total);
      // The progress callback may have cancelled or destroyed the loader. The strong reference s
      // keeps the flag readable for this second check.
      if (s->cancelled) return;
      if (cb.complete) cb.complete(content);
    });
  });
}

void ContentLoader::loadBytes(BytesRef bytes, Callbacks cb) {
  start(std::move(cb));
  // Null bytes become an empty block, so the caller hears of the failure through the failed
  // callback, like any other decode error.
  if (!bytes) bytes = std::make_shared<Bytes>();
  decodeAsync(std::move(bytes));
}

void ContentLoader::loadUrl(const std::string& url, Callbacks cb) {
  start(std::move(cb));
  if (!http_) {
    deliverFailure("no HTTP client to load " + url);
    return;
  }
  HttpRequest req;
  req.method = HttpRequest::Method::Get;
  req.url = url;
  req.maxReplyBytes = size_t{64} << 20;
  std::weak_ptr<Shared> weak = shared_;
  auto progress = cb_.progress;
  request_ = http_->start(
      std::move(req),
      [this, weak](const HttpResponse& r) {
        // Until this lock succeeds the loader may be gone, so no member is touched before it.
        auto s = weak.lock();
        if (!s || s->cancelled) return;
        // The request is finished, so a later cancel has nothing left to stop at the client.
        request_ = 0;
        if (!r.success()) {
          std::string why = r.replied() ? "HTTP status " + std::to_string(r.status) : r.error;
          if (cb_.failed) cb_.failed("could not load the address: " + why);
          return;
        }
        decodeAsync(r.body ? r.body : std::make_shared<Bytes>());
      },
      [weak, progress](double loaded, double total) {
        auto s = weak.lock();
        // Progress is passed on only when the total is positive.
        if (s && !s->cancelled && progress && total > 0) progress(loaded, total);
      });
}

}  // namespace plat
