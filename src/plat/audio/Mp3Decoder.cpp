#include "plat/audio/Mp3Decoder.h"

#include <mpg123.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plat/audio/AudioError.h"
#include "plat/audio/AudioFormat.h"

// Since API 46 the library sets itself up on first use; mpg123_init is not needed (nor safe
// to call from several threads at once in older versions).
static_assert(MPG123_API_VERSION >= 46, "libmpg123 1.27 or later is needed");

namespace plat {
namespace {

// The encoded bytes as the library's input: reads and seeks within the caller's buffer.
struct MemoryInput {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
};

mpg123_ssize_t ReadMemory(void* handle, void* out, size_t count) {
  auto* in = static_cast<MemoryInput*>(handle);
  const size_t n = std::min(count, in->size - in->pos);
  std::memcpy(out, in->data + in->pos, n);
  in->pos += n;
  return static_cast<mpg123_ssize_t>(n);
}

off_t SeekMemory(void* handle, off_t offset, int whence) {
  auto* in = static_cast<MemoryInput*>(handle);
  const long long base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<long long>(in->pos)
                         : whence == SEEK_END ? static_cast<long long>(in->size)
                                              : -1;
  if (base < 0) return -1;
  const long long target = base + static_cast<long long>(offset);
  if (target < 0 || target > static_cast<long long>(in->size)) return -1;
  in->pos = static_cast<size_t>(target);
  return static_cast<off_t>(target);
}

class Handle {
 public:
  Handle() {
    int err = MPG123_OK;
    mh_ = mpg123_new(nullptr, &err);
    if (!mh_) throw AudioError(std::string("MP3 decoder: ") + mpg123_plain_strerror(err));
  }
  ~Handle() { mpg123_delete(mh_); }  // closes the stream too
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  mpg123_handle* get() const { return mh_; }

  void check(int rc, const char* what) const {
    if (rc != MPG123_OK) throw AudioError(std::string("MP3 ") + what + ": " + mpg123_strerror(mh_));
  }

 private:
  mpg123_handle* mh_ = nullptr;
};

void Configure(const Handle& h) {
  mpg123_handle* mh = h.get();
  // No printing, tags skipped rather than parsed, and a stream that changes its format halfway
  // (two files glued together) ends there instead of switching under the mixer.
  const long flags = MPG123_GAPLESS | MPG123_QUIET | MPG123_SKIP_ID3V2 | MPG123_NO_FRANKENSTEIN |
                     MPG123_AUTO_RESAMPLE;
  h.check(mpg123_param(mh, MPG123_FLAGS, flags, 0), "decoder setup");
  h.check(mpg123_format_none(mh), "decoder setup");
  h.check(mpg123_format(mh, audio::kSampleRate, MPG123_STEREO, MPG123_ENC_FLOAT_32),
          "decoder setup");
}

void RequireOutputFormat(const Handle& h) {
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK)
    throw AudioError(std::string("not MP3 audio: ") + mpg123_strerror(h.get()));
  if (rate != audio::kSampleRate || channels != 2 || encoding != MPG123_ENC_FLOAT_32)
    throw AudioError("MP3 decoder could not give float stereo at 44100 Hz (got " +
                     std::to_string(rate) + " Hz, " + std::to_string(channels) + " channels)");
}

std::string Seconds(int64_t frames) { return std::to_string(frames / audio::kSampleRate) + " s"; }

}  // namespace

std::shared_ptr<const AudioClip> Mp3Decoder::Decode(const uint8_t* data, size_t size,
                                                    const Mp3Limits& limits) {
  if (!data || size == 0) throw AudioError("MP3 input is empty");
  if (size > limits.maxInputBytes)
    throw AudioError("MP3 input of " + std::to_string(size) + " bytes is over the limit of " +
                     std::to_string(limits.maxInputBytes));
  Handle h;
  Configure(h);
  MemoryInput input{data, size};
  h.check(mpg123_replace_reader_handle(h.get(), ReadMemory, SeekMemory, nullptr), "input setup");
  h.check(mpg123_open_handle(h.get(), &input), "open");
  RequireOutputFormat(h);

  const int64_t maxSamples = std::max<int64_t>(limits.maxFrames, 0) * 2;
  std::vector<float> samples;
  // The info frame's length, when there is one, saves the vector's regrowth; it is a hint only.
  const off_t expected = mpg123_length(h.get());
  if (expected > 0)
    samples.reserve(static_cast<size_t>(std::min<int64_t>(expected * 2, maxSamples)));

  std::vector<float> chunk(8192);
  // The library answers DONE at the end; a reader that stops giving anything ends it as well.
  int idleReads = 0;
  for (;;) {
    size_t done = 0;
    const int rc = mpg123_read(h.get(), chunk.data(), chunk.size() * sizeof(float), &done);
    const size_t got = done / sizeof(float);
    if (static_cast<int64_t>(samples.size() + got) > maxSamples)
      throw AudioError("MP3 audio is longer than the limit of " + Seconds(limits.maxFrames));
    samples.insert(samples.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(got));
    if (rc == MPG123_DONE) break;
    idleReads = got == 0 ? idleReads + 1 : 0;
    if (idleReads > 64) break;
    if (rc == MPG123_NEW_FORMAT) {
      RequireOutputFormat(h);
      continue;
    }
    if (rc != MPG123_OK) {
      // A damaged tail after good frames still gives the good part, as players do.
      if (!samples.empty()) break;
      throw AudioError(std::string("MP3 decoding failed: ") + mpg123_strerror(h.get()));
    }
  }
  if (samples.size() < 2) throw AudioError("MP3 input holds no audio frames");
  return AudioClip::FromSamples(std::move(samples));
}

}  // namespace plat
