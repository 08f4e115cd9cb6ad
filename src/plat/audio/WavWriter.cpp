/*
 * Builds the complete WAV image in memory, then writes it to disk in one go. The byte writer's
 * position only moves forward, so the order of calls in Encode() is the file layout. Sizes are
 * worked out before anything is written, since the header states them ahead of the samples.
 */
#include "plat/audio/WavWriter.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "plat/audio/AudioError.h"
#include "plat/audio/AudioFormat.h"

namespace plat {
namespace {

// Fills a buffer sized in advance, little-endian.
class LittleEndianOut {
 public:
  // Nothing here grows the buffer or checks its end: the caller must size it for everything it
  // writes.
  explicit LittleEndianOut(std::vector<uint8_t>& out) : out_(out) {}
  void u16(uint32_t v) {
    out_[at_++] = static_cast<uint8_t>(v);
    out_[at_++] = static_cast<uint8_t>(v >> 8);
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void tag(const char (&t)[5]) {
    for (int i = 0; i < 4; ++i) out_[at_++] = static_cast<uint8_t>(t[i]);
  }

 private:
  std::vector<uint8_t>& out_;
  size_t at_ = 0;
};

int16_t ToPcm16(float s) {
  // NaN fails both comparisons below and would reach lrint, whose result for it is unspecified.
  if (std::isnan(s)) return 0;
  const float clipped = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
  // Scaling by 32767 keeps both ends symmetric: -1 gives -32767, and -32768 is never produced.
  return static_cast<int16_t>(std::lrint(clipped * 32767.0f));
}

}  // namespace

std::vector<uint8_t> WavWriter::Encode(const float* samples, size_t frames) {
  constexpr uint32_t kBytesPerFrame = 4;
  // The RIFF size field holds 36 header bytes plus the data, and that sum must fit 32 bits.
  constexpr size_t kMaxFrames = (std::numeric_limits<uint32_t>::max() - 36) / kBytesPerFrame;
  if (frames > kMaxFrames) throw AudioError("too many frames for one WAV file");
  const auto dataBytes = static_cast<uint32_t>(frames * kBytesPerFrame);
  std::vector<uint8_t> bytes(44 + size_t{dataBytes});
  LittleEndianOut out(bytes);
  out.tag("RIFF");
  out.u32(36 + dataBytes);
  out.tag("WAVE");
  out.tag("fmt ");
  out.u32(16);
  out.u16(1);  // integer PCM
  out.u16(audio::kChannels);
  out.u32(audio::kSampleRate);
  out.u32(audio::kSampleRate * kBytesPerFrame);
  out.u16(kBytesPerFrame);
  out.u16(16);
  out.tag("data");
  out.u32(dataBytes);
  for (size_t i = 0; i < frames * 2; ++i) out.u16(static_cast<uint16_t>(ToPcm16(samples[i])));
  return bytes;
}

void WavWriter::WriteFile(const std::string& path, const float* samples, size_t frames) {
  // Encoding comes first, so input that is too long throws before an existing file is truncated.
  const std::vector<uint8_t> bytes = Encode(samples, frames);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!f) throw AudioError("cannot write " + path + ": " + std::strerror(errno));
  if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
    throw AudioError("cannot write " + path + ": " + std::strerror(errno));
  // Closing flushes buffered bytes and can fail, so its result is checked; release() keeps the
  // deleter from closing twice.
  if (std::fclose(f.release()) != 0)
    throw AudioError("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace plat
