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

uint32_t ReadBig32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// True when an info frame ("Xing" or "Info") near the start claims more MPEG frames than the
// input could hold. No real frame is shorter than 24 bytes. The library's gapless set-up walks
// the claimed frame count (seconds for a few hundred bytes that claim four thousand million
// frames), so such a tag is not believed: the stream is decoded as plain frames.
bool InfoFrameLiesIn(const uint8_t* data, size_t size, size_t from) {
  const size_t end = std::min(size, from + (size_t{64} << 10));
  const uint64_t mostFrames = size / 24 + 1;
  for (size_t i = from; i + 12 <= end; ++i) {
    const bool tag = std::memcmp(data + i, "Xing", 4) == 0 || std::memcmp(data + i, "Info", 4) == 0;
    if (!tag) continue;
    const bool hasFrames = (ReadBig32(data + i + 4) & 1u) != 0;
    if (hasFrames && ReadBig32(data + i + 8) > mostFrames) return true;
  }
  return false;
}

// The first frame follows an ID3v2 tag when there is a well-formed one; a malformed header is
// not a tag to the library, which then looks for the first frame from the start.
bool InfoFrameLies(const uint8_t* data, size_t size) {
  if (InfoFrameLiesIn(data, size, 0)) return true;
  const bool id3 = size >= 10 && std::memcmp(data, "ID3", 3) == 0 && data[3] != 0xff &&
                   data[4] != 0xff && ((data[6] | data[7] | data[8] | data[9]) & 0x80) == 0;
  if (!id3) return false;
  const size_t tag = size_t{data[6]} << 21 | size_t{data[7]} << 14 | size_t{data[8]} << 7 |
                     size_t{data[9]};
  const size_t after = 10 + tag + ((data[5] & 0x10) ? 10 : 0);
  return after < size && InfoFrameLiesIn(data, size, after);
}

void Configure(const Handle& h, bool trustInfoFrame) {
  mpg123_handle* mh = h.get();
  // No printing, tags skipped rather than parsed, and a stream that changes its format halfway
  // (two files glued together) ends there instead of switching under the mixer.
  long flags = MPG123_GAPLESS | MPG123_QUIET | MPG123_SKIP_ID3V2 | MPG123_NO_FRANKENSTEIN |
               MPG123_AUTO_RESAMPLE;
  if (!trustInfoFrame) flags = (flags & ~MPG123_GAPLESS) | MPG123_IGNORE_INFOFRAME;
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
  Configure(h, !InfoFrameLies(data, size));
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
