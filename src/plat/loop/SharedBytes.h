#pragma once
// A growable byte block that two threads use at once (the main thread and a worker). Both see the
// same bytes and the same length. Each call locks, so one call is one consistent picture; a
// reader that needs several fields from one moment copies the whole block (copyTo) or works
// inside access(). Numbers are big-endian, as in every block the worker link carries. There is
// no shared position: each side says where it reads and writes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "plat/Bytes.h"

namespace plat {

class SharedBytes {
 public:
  static std::shared_ptr<SharedBytes> Make() { return std::make_shared<SharedBytes>(); }

  size_t size() const;
  bool empty() const { return size() == 0; }
  void resize(size_t n);  // grows with zeros
  void clear();

  // Whole-block copies: out becomes the block's content with its position at 0.
  void copyTo(Bytes& out) const;
  std::vector<uint8_t> copy() const;
  void assign(const uint8_t* data, size_t n);
  void assign(const Bytes& in) { assign(in.data(), in.size()); }

  // One field at a byte offset. Reads past the end throw BytesError; writes grow the block.
  uint32_t readUInt8(size_t at) const;
  int32_t readInt16(size_t at) const;
  int32_t readInt32(size_t at) const;
  uint32_t readUInt32(size_t at) const;
  double readFloat32(size_t at) const;
  double readFloat64(size_t at) const;
  void writeInt8(size_t at, int32_t v);
  void writeInt16(size_t at, int32_t v);
  void writeInt32(size_t at, int32_t v);
  void writeUInt32(size_t at, uint32_t v);
  void writeFloat32(size_t at, double v);
  void writeFloat64(size_t at, double v);
  void writeBytes(size_t at, const uint8_t* data, size_t n);

  // Several reads or writes under one lock. fn gets the block with its position at 0 and
  // big-endian order; it must not call back into this object.
  void access(const std::function<void(Bytes&)>& fn);

 private:
  template <typename Fn>
  auto locked(size_t at, Fn fn) const {
    std::lock_guard<std::mutex> lock(mutex_);
    bytes_.setLittleEndian(false);
    bytes_.setPosition(at);
    return fn(bytes_);
  }

  mutable std::mutex mutex_;
  mutable Bytes bytes_;  // position and order are set afresh under the lock by every call
};

}  // namespace plat
