/*
 * Lets two threads work on one block of bytes by taking mutex_ in each call. Field reads and
 * writes go through locked(), which sets the byte order and offset first, so none depends on where
 * the last call left the position. Between two calls the other thread may change the block;
 * access() keeps several steps under one lock.
 */
#include "plat/loop/SharedBytes.h"

namespace plat {

size_t SharedBytes::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_.size();
}

void SharedBytes::resize(size_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  bytes_.resize(n);
}

void SharedBytes::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  bytes_.clear();
}

void SharedBytes::copyTo(Bytes& out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  out.vector() = bytes_.vector();
  // A position left in out from earlier use could lie past the end of a shorter copy. Its byte
  // order is not set here.
  out.setPosition(0);
}

std::vector<uint8_t> SharedBytes::copy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_.vector();
}

void SharedBytes::assign(const uint8_t* data, size_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  // data must not point into this block, because vector::assign() needs a source outside the
  // vector.
  bytes_.vector().assign(data, data + n);
  bytes_.setPosition(0);
}

uint32_t SharedBytes::readUInt8(size_t at) const {
  return locked(at, [](Bytes& b) { return b.readUInt8(); });
}
int32_t SharedBytes::readInt16(size_t at) const {
  return locked(at, [](Bytes& b) { return b.readInt16(); });
}
int32_t SharedBytes::readInt32(size_t at) const {
  return locked(at, [](Bytes& b) { return b.readInt32(); });
}
uint32_t SharedBytes::readUInt32(size_t at) const {
  return locked(at, [](Bytes& b) { return b.readUInt32(); });
}
double SharedBytes::readFloat32(size_t at) const {
  return locked(at, [](Bytes& b) { return b.readFloat32(); });
}
double SharedBytes::readFloat64(size_t at) const {
  return locked(at, [](Bytes& b) { return b.readFloat64(); });
}

void SharedBytes::writeInt8(size_t at, int32_t v) {
  locked(at, [v](Bytes& b) { b.writeInt8(v); });
}
void SharedBytes::writeInt16(size_t at, int32_t v) {
  locked(at, [v](Bytes& b) { b.writeInt16(v); });
}
void SharedBytes::writeInt32(size_t at, int32_t v) {
  locked(at, [v](Bytes& b) { b.writeInt32(v); });
}
void SharedBytes::writeUInt32(size_t at, uint32_t v) {
  locked(at, [v](Bytes& b) { b.writeUInt32(v); });
}
void SharedBytes::writeFloat32(size_t at, double v) {
  locked(at, [v](Bytes& b) { b.writeFloat32(v); });
}
void SharedBytes::writeFloat64(size_t at, double v) {
  locked(at, [v](Bytes& b) { b.writeFloat64(v); });
}
void SharedBytes::writeBytes(size_t at, const uint8_t* data, size_t n) {
  locked(at, [data, n](Bytes& b) { b.writeBytes(data, n); });
}

void SharedBytes::access(const std::function<void(Bytes&)>& fn) {
  // fn must not keep the reference after it returns, since later use would bypass the lock.
  locked(0, [&fn](Bytes& b) { fn(b); });
}

}  // namespace plat
