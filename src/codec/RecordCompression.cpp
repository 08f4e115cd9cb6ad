// The two compressions of the record encoding: zlib streams (RFC 1950) and LZMA in the legacy
// .lzma container (properties byte, 32-bit dictionary size, 64-bit uncompressed size or all ones
// for "unknown, ended by a marker"). Decompression is bounded by the
// caller's limit on the decoded size.

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "codec/RecordCodec.h"

namespace {

// Enough for the dictionary of any stream we write (preset 6 uses 8 MiB), far below what a
// hostile header could ask for.
constexpr uint64_t kLzmaMemLimit = uint64_t{128} << 20;
constexpr size_t kFirstOutput = size_t{4} << 10;

[[noreturn]] void Fail(const std::string& why) { throw RecordCodec::DecodeError(why); }

class ZlibInflater {
 public:
  ZlibInflater() {
    if (inflateInit(&s_) != Z_OK) Fail("zlib: cannot start the decompressor");
  }
  ~ZlibInflater() { inflateEnd(&s_); }
  ZlibInflater(const ZlibInflater&) = delete;
  ZlibInflater& operator=(const ZlibInflater&) = delete;
  z_stream& stream() { return s_; }

 private:
  z_stream s_{};
};

// Most records are requests of a few hundred bytes: a window sized to the input keeps deflate's
// state small (the full window costs 256 KiB, allocated and faulted in on every call).
int WindowBitsFor(size_t inputSize) {
  int bits = 9;
  while (bits < 15 && (size_t{1} << bits) < inputSize + 262) ++bits;
  return bits;
}

class ZlibDeflater {
 public:
  explicit ZlibDeflater(int bits) {
    int memLevel = std::clamp(bits - 7, 1, 8);
    if (deflateInit2(&s_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, bits, memLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::runtime_error("zlib: cannot start the compressor");
    }
  }
  ~ZlibDeflater() { deflateEnd(&s_); }
  ZlibDeflater(const ZlibDeflater&) = delete;
  ZlibDeflater& operator=(const ZlibDeflater&) = delete;
  z_stream& stream() { return s_; }

 private:
  z_stream s_{};
};

// Setting a stream up allocates and clears its state and window, again for every message of the
// request path; so each thread keeps one inflater (its full window accepts every smaller one) and
// a deflater per small window size. A reset before each use gives exactly the state, and so the
// bytes, of a new stream, also after a use that was cut short by an error. Large inputs get their
// own stream: their set-up is small beside their work, and keeping their 256 KiB windows would
// cost every thread that much.
constexpr int kMinWindowBits = 9;
constexpr int kMaxKeptWindowBits = 12;  // the four kept deflaters take about 85 KiB in all

class KeptStreams {
 public:
  z_stream& inflater() {
    if (!inflater_) {
      inflater_ = std::make_unique<ZlibInflater>();
    } else if (inflateReset(&inflater_->stream()) != Z_OK) {
      Fail("zlib: cannot start the decompressor");
    }
    return inflater_->stream();
  }

  z_stream& deflater(int bits) {
    auto& kept = deflaters_.at(static_cast<size_t>(bits - kMinWindowBits));
    if (!kept) {
      kept = std::make_unique<ZlibDeflater>(bits);
    } else if (deflateReset(&kept->stream()) != Z_OK) {
      throw std::runtime_error("zlib: cannot start the compressor");
    }
    return kept->stream();
  }

  static KeptStreams& ThisThread() {
    thread_local KeptStreams streams;
    return streams;
  }

 private:
  std::unique_ptr<ZlibInflater> inflater_;
  std::array<std::unique_ptr<ZlibDeflater>, kMaxKeptWindowBits - kMinWindowBits + 1> deflaters_;
};

struct LzmaStream {
  lzma_stream s = LZMA_STREAM_INIT;
  LzmaStream() = default;
  ~LzmaStream() { lzma_end(&s); }
  LzmaStream(const LzmaStream&) = delete;
  LzmaStream& operator=(const LzmaStream&) = delete;
};

using Plain = std::pair<std::unique_ptr<uint8_t[]>, size_t>;

// Output grows by doubling up to one byte past the cap; reaching that byte means a bomb. The
// storage is left uninitialised: the first guess is generous, and pages that are never written
// are never touched.
class OutputBuffer {
 public:
  OutputBuffer(size_t inputSize, size_t maxSize)
      : max_(maxSize),
        limit_(maxSize + 1),
        size_(std::min(limit_, std::max(kFirstOutput, inputSize * 16))),
        buf_(new uint8_t[size_]) {}
  uint8_t* free() { return buf_.get() + used_; }
  size_t freeSize() const { return size_ - used_; }
  void produced(size_t n) { used_ += n; }
  void makeRoom() {
    if (used_ < size_) return;
    if (size_ >= limit_) Refuse();
    size_t bigger = std::min(limit_, size_ * 2);
    std::unique_ptr<uint8_t[]> grown(new uint8_t[bigger]);
    std::memcpy(grown.get(), buf_.get(), used_);
    buf_ = std::move(grown);
    size_ = bigger;
  }
  Plain finish() {
    if (used_ > max_) Refuse();
    return {std::move(buf_), used_};
  }

 private:
  [[noreturn]] void Refuse() const {
    Fail("decompressed data exceeds " + std::to_string(max_) + " bytes");
  }
  size_t max_;
  size_t limit_;  // one byte past the cap: reaching it means the stream is too large
  size_t size_;
  std::unique_ptr<uint8_t[]> buf_;
  size_t used_ = 0;
};

Plain Inflate(const plat::Bytes& data, size_t maxSize) {
  if (data.size() > UINT_MAX) Fail("zlib: compressed data too large");
  z_stream& s = KeptStreams::ThisThread().inflater();
  OutputBuffer out(data.size(), maxSize);
  s.next_in = const_cast<Bytef*>(data.data());  // zlib's API is not const; it only reads
  s.avail_in = static_cast<uInt>(data.size());
  while (true) {
    out.makeRoom();
    size_t room = std::min<size_t>(out.freeSize(), UINT_MAX);
    s.next_out = out.free();
    s.avail_out = static_cast<uInt>(room);
    int rc = inflate(&s, Z_NO_FLUSH);
    out.produced(room - s.avail_out);
    if (rc == Z_STREAM_END) {
      if (s.avail_in != 0) Fail("zlib: trailing bytes after the compressed stream");
      return out.finish();
    }
    if (rc == Z_OK) continue;
    if (rc == Z_BUF_ERROR && s.avail_in == 0) Fail("zlib: compressed data is truncated");
    if (rc == Z_BUF_ERROR) continue;  // no room: makeRoom grows or refuses
    if (rc == Z_NEED_DICT) Fail("zlib: stream needs a preset dictionary");
    Fail(std::string("zlib: corrupt compressed data") +
         (s.msg ? std::string(" (") + s.msg + ")" : ""));
  }
}

Plain UnLzma(const plat::Bytes& data, size_t maxSize) {
  LzmaStream z;
  if (lzma_alone_decoder(&z.s, kLzmaMemLimit) != LZMA_OK) Fail("lzma: cannot start the decoder");
  OutputBuffer out(data.size(), maxSize);
  z.s.next_in = data.data();
  z.s.avail_in = data.size();
  while (true) {
    out.makeRoom();
    size_t room = out.freeSize();
    z.s.next_out = out.free();
    z.s.avail_out = room;
    lzma_ret rc = lzma_code(&z.s, LZMA_FINISH);
    out.produced(room - z.s.avail_out);
    switch (rc) {
      case LZMA_OK:
        continue;
      case LZMA_STREAM_END:
        if (z.s.avail_in != 0) Fail("lzma: trailing bytes after the compressed stream");
        return out.finish();
      case LZMA_BUF_ERROR:
        if (z.s.avail_in == 0) Fail("lzma: compressed data is truncated");
        continue;
      case LZMA_MEMLIMIT_ERROR:
        Fail("lzma: dictionary larger than allowed");
      case LZMA_FORMAT_ERROR:
        Fail("lzma: not an .lzma stream");
      case LZMA_OPTIONS_ERROR:
        Fail("lzma: unsupported stream properties");
      case LZMA_DATA_ERROR:
        Fail("lzma: corrupt compressed data");
      default:
        Fail("lzma: decoder error " + std::to_string(static_cast<int>(rc)));
    }
  }
}

// Short records (requests, most replies) go out as one block of deflate's fixed codes (RFC 1951,
// 3.2.6), written here after a greedy search for repeats. zlib's own path spends most of such a
// message's time building Huffman codes fitted to it and describing them in the block, and a
// reader of fixed codes builds no decoding tables either. Fitted codes spend two or three bits
// less on a literal, which only outweighs their description (40 to 80 bytes) in a block with
// many literals: past kMaxFixedCodeLiterals a message goes through zlib, which keeps the fixed
// block of the game's records within some fifty bytes of zlib's. Deterministic: the same input
// always gives the same bytes.
constexpr size_t kMaxFixedCodeInput = size_t{4} << 10;
constexpr size_t kMaxFixedCodeLiterals = 192;
constexpr int kMaxHashBits = 12;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 258;
// A match of three bytes further back than this takes more bits than its three literals.
constexpr size_t kMaxShortMatchDistance = 4096;

// A code as it goes out. Deflate sends a Huffman code from its most significant bit into a
// stream that is filled from the least significant bit of each byte, so codes are kept reversed.
struct Code {
  uint16_t bits;
  uint8_t length;
};

constexpr uint32_t Reversed(uint32_t code, int length) {
  uint32_t r = 0;
  for (int i = 0; i < length; ++i, code >>= 1) r = (r << 1) | (code & 1);
  return r;
}

constexpr std::array<Code, 288> FixedLiteralLengthCodes() {
  std::array<Code, 288> codes{};
  for (uint32_t sym = 0; sym < codes.size(); ++sym) {
    uint32_t code = 0;
    int length = 0;
    if (sym < 144) {
      code = 0x30 + sym, length = 8;
    } else if (sym < 256) {
      code = 0x190 + (sym - 144), length = 9;
    } else if (sym < 280) {
      code = sym - 256, length = 7;
    } else {
      code = 0xC0 + (sym - 280), length = 8;
    }
    codes[sym] = Code{static_cast<uint16_t>(Reversed(code, length)), static_cast<uint8_t>(length)};
  }
  return codes;
}
constexpr std::array<Code, 288> kFixedLiteralLength = FixedLiteralLengthCodes();
constexpr uint32_t kEndOfBlock = 256;

// A length or distance symbol and the extra bits that follow its code.
struct Symbol {
  uint32_t code;
  int extraBits;
  uint32_t extra;
};

// Lengths 3 to 10 have a symbol each (257 to 264); then every four symbols take one more extra
// bit, up to 227 to 257 (284); 258 has a symbol of its own (285).
Symbol LengthSymbol(size_t length) {
  const auto x = static_cast<uint32_t>(length - kMinMatch);
  if (length == kMaxMatch) return {285, 0, 0};
  if (x < 8) return {257 + x, 0, 0};
  const int extraBits = std::bit_width(x) - 3;
  return {265 + 4 * static_cast<uint32_t>(extraBits - 1) + ((x >> extraBits) & 3), extraBits,
          x & ((1u << extraBits) - 1)};
}

// Distances 1 to 4 have a symbol each (0 to 3); then every two symbols take one more extra bit,
// up to 24577 to 32768 (29). The fixed code of a distance symbol is the symbol in five bits.
Symbol DistanceSymbol(size_t distance) {
  const auto x = static_cast<uint32_t>(distance - 1);
  if (x < 4) return {x, 0, 0};
  const int extraBits = std::bit_width(x) - 2;
  return {2 * static_cast<uint32_t>(extraBits) + 2 + ((x >> extraBits) & 1), extraBits,
          x & ((1u << extraBits) - 1)};
}

// Bits go out least significant first. The caller gives room for every byte it has bits for.
class BitWriter {
 public:
  explicit BitWriter(uint8_t* out) : start_(out), out_(out) {}
  // At most 32 bits at a time.
  void put(uint32_t bits, int count) {
    pending_ |= uint64_t{bits} << pendingCount_;
    pendingCount_ += count;
    if (pendingCount_ >= 32) {
      for (int i = 0; i < 4; ++i) *out_++ = static_cast<uint8_t>(pending_ >> (8 * i));
      pending_ >>= 32;
      pendingCount_ -= 32;
    }
  }
  void put(const Code& code) { put(code.bits, code.length); }
  void putExtra(const Symbol& sym) { put(sym.extra, sym.extraBits); }
  // Writes what is pending, the last byte padded with zero bits; answers the bytes written.
  size_t finish() {
    for (; pendingCount_ > 0; pendingCount_ -= 8, pending_ >>= 8) {
      *out_++ = static_cast<uint8_t>(pending_);
    }
    pendingCount_ = 0;
    return static_cast<size_t>(out_ - start_);
  }

 private:
  uint8_t* start_;
  uint8_t* out_;
  uint64_t pending_ = 0;
  int pendingCount_ = 0;
};

size_t CommonLength(const uint8_t* a, const uint8_t* b, size_t limit) {
  size_t n = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; n + 8 <= limit; n += 8) {
      uint64_t x = 0, y = 0;
      std::memcpy(&x, a + n, 8);
      std::memcpy(&y, b + n, 8);
      if (x != y) return n + static_cast<size_t>(std::countr_zero(x ^ y)) / 8;
    }
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

uint32_t HashOfThree(const uint8_t* p, int bits) {
  const uint32_t v = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
  return (v * 2654435761u) >> (32 - bits);
}

// The deflate data of one final block of fixed codes: its size, or no value once it would need
// more than kMaxFixedCodeLiterals literals. `out` has room for size + size / 8 + 8 bytes (no
// symbol takes more than nine bits per byte it stands for).
std::optional<size_t> FixedCodeBlock(const uint8_t* in, size_t size, uint8_t* out) {
  const int hashBits = std::clamp(static_cast<int>(std::bit_width(size)), 8, kMaxHashBits);
  std::array<uint16_t, size_t{1} << kMaxHashBits> last;  // a position + 1 per hash, 0 for none
  std::fill_n(last.begin(), size_t{1} << hashBits, uint16_t{0});
  BitWriter bits(out);
  bits.put(0b011, 3);  // the final block, fixed codes
  size_t literals = 0;
  size_t at = 0;
  while (at < size) {
    size_t length = 0, distance = 0;
    if (size - at >= kMinMatch) {
      uint16_t& slot = last[HashOfThree(in + at, hashBits)];
      if (slot != 0) {
        distance = at - (slot - 1u);
        length = CommonLength(in + slot - 1, in + at, std::min(kMaxMatch, size - at));
      }
      slot = static_cast<uint16_t>(at + 1);
    }
    if (length < kMinMatch || (length == kMinMatch && distance > kMaxShortMatchDistance)) {
      if (++literals > kMaxFixedCodeLiterals) return std::nullopt;
      bits.put(kFixedLiteralLength[in[at++]]);
      continue;
    }
    const Symbol len = LengthSymbol(length);
    const Symbol dist = DistanceSymbol(distance);
    bits.put(kFixedLiteralLength[len.code]);
    bits.putExtra(len);
    bits.put(Reversed(dist.code, 5), 5);
    bits.putExtra(dist);
    // The repeated bytes are remembered too, so a later repeat is found from anywhere in them.
    for (size_t end = at + length, p = at + 1; p < end && size - p >= kMinMatch; ++p) {
      last[HashOfThree(in + p, hashBits)] = static_cast<uint16_t>(p + 1);
    }
    at += length;
  }
  bits.put(kFixedLiteralLength[kEndOfBlock]);
  return bits.finish();
}

// A zlib stream (RFC 1950) of one fixed-code block: the header, the block and the Adler-32 of
// the data, most significant byte first. No value when the data takes too many literals.
std::optional<std::vector<uint8_t>> FixedCodeStream(const std::vector<std::string_view>& parts,
                                                    size_t total) {
  static_assert(kMaxFixedCodeInput < 0xFFFF, "positions are kept in 16 bits");
  std::array<uint8_t, kMaxFixedCodeInput> joined;
  size_t size = 0;
  for (auto p : parts) {
    if (p.empty()) continue;  // an empty part may have no data at all
    std::memcpy(joined.data() + size, p.data(), p.size());
    size += p.size();
  }
  std::vector<uint8_t> out(2 + total + total / 8 + 8 + 4);
  std::optional<size_t> block = FixedCodeBlock(joined.data(), size, out.data() + 2);
  if (!block) return std::nullopt;
  // The window the header names covers every distance in the block; level bits 0: fastest.
  const uint32_t cmf = static_cast<uint32_t>(WindowBitsFor(total) - 8) << 4 | Z_DEFLATED;
  out[0] = static_cast<uint8_t>(cmf);
  out[1] = static_cast<uint8_t>(31 - (cmf << 8) % 31);
  size_t used = 2 + *block;
  const uLong adler = adler32(adler32(0L, Z_NULL, 0), joined.data(), static_cast<uInt>(size));
  for (int shift = 24; shift >= 0; shift -= 8) out[used++] = static_cast<uint8_t>(adler >> shift);
  out.resize(used);
  return out;
}

std::vector<uint8_t> Deflate(const std::vector<std::string_view>& parts) {
  size_t total = 0;
  for (auto p : parts) total += p.size();
  if (total <= kMaxFixedCodeInput) {
    if (auto fixed = FixedCodeStream(parts, total)) return std::move(*fixed);
  }
  if (total > UINT_MAX) throw std::invalid_argument("record too large to compress");
  const int bits = WindowBitsFor(total);
  std::optional<ZlibDeflater> own;
  z_stream& s = bits <= kMaxKeptWindowBits ? KeptStreams::ThisThread().deflater(bits)
                                           : own.emplace(bits).stream();
  std::vector<uint8_t> out(deflateBound(&s, static_cast<uLong>(total)));
  size_t used = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(parts[i].data()));
    s.avail_in = static_cast<uInt>(parts[i].size());
    bool last = i + 1 == parts.size();
    while (true) {
      if (used == out.size()) out.resize(out.size() * 2);
      s.next_out = out.data() + used;
      s.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - used, UINT_MAX));
      uInt room = s.avail_out;
      int rc = deflate(&s, last ? Z_FINISH : Z_NO_FLUSH);
      used += room - s.avail_out;
      if (rc == Z_STREAM_END) break;
      if (rc != Z_OK && rc != Z_BUF_ERROR) throw std::runtime_error("zlib: compression failed");
      if (!last && s.avail_in == 0) break;
    }
  }
  out.resize(used);
  return out;
}

std::vector<uint8_t> Lzma(const std::vector<std::string_view>& parts) {
  size_t total = 0;
  for (auto p : parts) total += p.size();
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, 6)) throw std::runtime_error("lzma: no preset 6");
  // A dictionary larger than the data gains nothing and costs memory on both ends.
  uint32_t dict = LZMA_DICT_SIZE_MIN;
  while (dict < total && dict < options.dict_size) dict *= 2;
  options.dict_size = std::min(dict, options.dict_size);
  LzmaStream z;
  if (lzma_alone_encoder(&z.s, &options) != LZMA_OK) {
    throw std::runtime_error("lzma: cannot start the encoder");
  }
  std::vector<uint8_t> out(total / 2 + 1024);
  size_t used = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    z.s.next_in = reinterpret_cast<const uint8_t*>(parts[i].data());
    z.s.avail_in = parts[i].size();
    bool last = i + 1 == parts.size();
    while (true) {
      if (used == out.size()) out.resize(out.size() * 2);
      z.s.next_out = out.data() + used;
      z.s.avail_out = out.size() - used;
      lzma_ret rc = lzma_code(&z.s, last ? LZMA_FINISH : LZMA_RUN);
      used = out.size() - z.s.avail_out;
      if (rc == LZMA_STREAM_END) break;
      if (rc != LZMA_OK) throw std::runtime_error("lzma: compression failed");
      if (!last && z.s.avail_in == 0) break;
    }
  }
  out.resize(used);
  return out;
}

}  // namespace

std::vector<uint8_t> RecordCodec::Compress(std::string_view comptype, const std::string& header,
                                           const std::string& structure,
                                           const std::vector<uint8_t>& content) {
  std::vector<std::string_view> parts = {
      header, structure,
      std::string_view(reinterpret_cast<const char*>(content.data()), content.size())};
  if (comptype == "zlib") return Deflate(parts);
  if (comptype == "lzma") return Lzma(parts);
  throw std::invalid_argument("unknown compression \"" + std::string(comptype) + "\"");
}

size_t RecordCodec::Decompress(std::string_view comptype, const plat::Bytes& data,
                               size_t maxSize, std::unique_ptr<uint8_t[]>& out) {
  Plain plain;
  if (comptype == "zlib")
    plain = Inflate(data, maxSize);
  else if (comptype == "lzma")
    plain = UnLzma(data, maxSize);
  else
    throw DecodeError("unknown compression \"" + std::string(comptype) + "\"");
  out = std::move(plain.first);
  return plain.second;
}

std::vector<uint8_t> RecordCodec::CompressBytes(const plat::Bytes& data,
                                                std::string_view comptype) {
  return Compress(comptype, std::string(), std::string(),
                  std::vector<uint8_t>(data.data(), data.data() + data.size()));
}

std::vector<uint8_t> RecordCodec::DecompressBytes(const plat::Bytes& data,
                                                  std::string_view comptype,
                                                  size_t maxDecodedSize) {
  std::unique_ptr<uint8_t[]> out;
  const size_t n = Decompress(comptype, data, maxDecodedSize, out);
  return std::vector<uint8_t>(out.get(), out.get() + n);
}
