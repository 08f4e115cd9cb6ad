#pragma once
// Loads one picture (PNG, JPEG, GIF) or one symbol library (SVG) from bytes or from an address.
// Decoding runs on a thread of its own; the outcome is posted to the loop, so no callback ever runs
// inside the call that started the load. Destroying the loader (or cancel()) drops the outcome:
// no callback runs afterwards.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "plat/Bytes.h"
#include "plat/image/ImageDecode.h"
#include "plat/Pixels.h"
#include "plat/image/SymbolLibrary.h"
#include "plat/Value.h"

namespace plat {

class Http;
class Loop;

// What a load produced: a picture or a symbol library (exactly one is set).
struct LoadedContent {
  std::shared_ptr<const Pixels> image;
  std::shared_ptr<const SymbolLibrary> library;
  int width() const { return image ? image->width() : 0; }
  int height() const { return image ? image->height() : 0; }
};

class ContentLoader {
 public:
  struct Callbacks {
    std::function<void(double loaded, double total)> progress;
    std::function<void(std::shared_ptr<const LoadedContent>)> complete;
    std::function<void(const std::string& reason)> failed;
  };

  // `http` serves loadUrl and may be null (loadUrl then fails). Neither is owned. Without
  // `libraries` only pictures are taken: a symbol library fails like any other non-picture.
  ContentLoader(Loop& loop, Http* http = nullptr, ImageLimits limits = {}, bool libraries = true);
  ~ContentLoader();
  ContentLoader(const ContentLoader&) = delete;
  ContentLoader& operator=(const ContentLoader&) = delete;

  // One load per loader; a second call throws std::logic_error.
  void loadBytes(BytesRef bytes, Callbacks cb);
  void loadUrl(const std::string& url, Callbacks cb);
  // Drops the outcome of the load; no callback runs after this.
  void cancel();
  // Blocks until the decode thread has finished (its outcome is then queued on the loop). For
  // tests on a virtual clock, which then run the loop's pending work.
  void waitForDecode();

  // Decodes on the calling thread: a picture, or a symbol library when the bytes are SVG.
  // Throws ImageError or SymbolError.
  static LoadedContent Decode(const uint8_t* data, size_t size, const ImageLimits& limits,
                              bool libraries = true);

 private:
  struct Shared {
    std::atomic<bool> cancelled{false};
  };
  void start(Callbacks cb);
  void decodeAsync(BytesRef bytes);
  void deliverFailure(const std::string& reason);

  Loop& loop_;
  Http* http_;
  ImageLimits limits_;
  bool libraries_;
  Callbacks cb_;
  bool started_ = false;
  uint64_t request_ = 0;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::thread thread_;
};

}  // namespace plat
