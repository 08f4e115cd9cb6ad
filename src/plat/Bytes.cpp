/*
 * Moves numbers, text and raw bytes through a growable block at one cursor shared by reads and
 * writes. Numeric writers hand their bits to putOrdered and on to put, and numeric readers mirror
 * them through getOrdered. Byte order is made by shifts, so the block's flag decides it, not the
 * host.
 */
#include "plat/Bytes.h"

#include <bit>
#include <cstring>

namespace plat {

void Bytes::resize(size_t n) {
  data_.resize(n, 0);
  if (pos_ > n) pos_ = n;
}

void Bytes::clear() {
  data_.clear();
  data_.shrink_to_fit();
  pos_ = 0;
}

void Bytes::setPosition(size_t p) { pos_ = p; }

void Bytes::need(size_t n) const {
  // Compares by subtraction so that a huge n cannot wrap a sum. With size 10 and position 8, n = 4
  // throws because 2 bytes remain.
  if (pos_ > data_.size() || data_.size() - pos_ < n) {
    throw BytesError("read of " + std::to_string(n) + " bytes at " + std::to_string(pos_) +
                     " past the end of a block of " + std::to_string(data_.size()));
  }
}

void Bytes::put(const uint8_t* p, size_t n) {
  if (n == 0) return;
  // Grows by the excess alone: 2 bytes at position 6 of a 4-byte block make it 8 long, with bytes
  // 4 and 5 zero.
  if (pos_ + n > data_.size()) data_.resize(pos_ + n, 0);
  std::memcpy(data_.data() + pos_, p, n);
  pos_ += n;
}

void Bytes::putOrdered(uint64_t v, size_t n) {
  uint8_t buf[8];
  for (size_t i = 0; i < n; ++i) {
    // For 0x1234 and n = 2, big-endian shifts by 8 then 0 and gives 12 34; little-endian gives 34
    // 12. buf limits n to 8.
    size_t shift = little_ ? i : n - 1 - i;
    buf[i] = static_cast<uint8_t>(v >> (8 * shift));
  }
  put(buf, n);
}

uint64_t Bytes::getOrdered(size_t n) {
  need(n);
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) {
    size_t shift = little_ ? i : n - 1 - i;
    v |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * shift);
  }
  pos_ += n;
  return v;
}

// High bits are dropped: 300 is stored as 44.
void Bytes::writeInt8(int32_t v) { putOrdered(static_cast<uint32_t>(v) & 0xFF, 1); }
void Bytes::writeInt16(int32_t v) { putOrdered(static_cast<uint32_t>(v) & 0xFFFF, 2); }
void Bytes::writeInt32(int32_t v) { putOrdered(static_cast<uint32_t>(v), 4); }
void Bytes::writeUInt32(uint32_t v) { putOrdered(v, 4); }
void Bytes::writeFloat32(double v) {
  putOrdered(std::bit_cast<uint32_t>(static_cast<float>(v)), 4);
}
void Bytes::writeFloat64(double v) { putOrdered(std::bit_cast<uint64_t>(v), 8); }
void Bytes::writeText(std::string_view utf8) {
  put(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
}
void Bytes::writeBytes(const uint8_t* p, size_t n) { put(p, n); }

// The narrowing cast restores the sign: 0xFF gives -1 here and 255 in readUInt8.
int32_t Bytes::readInt8() { return static_cast<int8_t>(getOrdered(1)); }
uint32_t Bytes::readUInt8() { return static_cast<uint32_t>(getOrdered(1)); }
int32_t Bytes::readInt16() { return static_cast<int16_t>(getOrdered(2)); }
uint32_t Bytes::readUInt16() { return static_cast<uint32_t>(getOrdered(2)); }
int32_t Bytes::readInt32() { return static_cast<int32_t>(static_cast<uint32_t>(getOrdered(4))); }
uint32_t Bytes::readUInt32() { return static_cast<uint32_t>(getOrdered(4)); }
double Bytes::readFloat32() {
  return std::bit_cast<float>(static_cast<uint32_t>(getOrdered(4)));
}
double Bytes::readFloat64() { return std::bit_cast<double>(getOrdered(8)); }

std::string Bytes::readText(size_t n) {
  need(n);
  std::string s(reinterpret_cast<const char*>(data_.data() + pos_), n);
  pos_ += n;
  return s;
}

std::vector<uint8_t> Bytes::readBytes(size_t n) {
  need(n);
  std::vector<uint8_t> out(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                           data_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
  pos_ += n;
  return out;
}

}  // namespace plat
