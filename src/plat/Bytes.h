#pragma once
// A growable byte block with a read/write position, big-endian unless told otherwise. Reading past
// the end throws BytesError and leaves the position where it was.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class BytesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Bytes {
 public:
  Bytes() = default;
  explicit Bytes(std::vector<uint8_t> data) : data_(std::move(data)) {}
  Bytes(const uint8_t* data, size_t size) : data_(data, data + size) {}
  static std::shared_ptr<Bytes> Make() { return std::make_shared<Bytes>(); }
  static std::shared_ptr<Bytes> Make(std::vector<uint8_t> data) {
    return std::make_shared<Bytes>(std::move(data));
  }
  static std::shared_ptr<Bytes> FromText(std::string_view text) {
    return Make(std::vector<uint8_t>(text.begin(), text.end()));
  }

  size_t size() const { return data_.size(); }
  bool empty() const { return data_.empty(); }
  // Growing fills with zeros; shrinking below the position moves the position to the end.
  void resize(size_t n);
  void clear();
  size_t position() const { return pos_; }
  void setPosition(size_t p);  // may point past the end, as a write there grows the block
  size_t bytesLeft() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }

  bool littleEndian() const { return little_; }
  void setLittleEndian(bool little) { little_ = little; }

  uint8_t* data() { return data_.data(); }
  const uint8_t* data() const { return data_.data(); }
  const std::vector<uint8_t>& vector() const { return data_; }
  std::vector<uint8_t>& vector() { return data_; }
  uint8_t operator[](size_t i) const { return data_.at(i); }
  std::string_view view() const {
    return {reinterpret_cast<const char*>(data_.data()), data_.size()};
  }

  void writeInt8(int32_t v);
  void writeInt16(int32_t v);
  void writeInt32(int32_t v);
  void writeUInt32(uint32_t v);
  void writeFloat32(double v);
  void writeFloat64(double v);
  void writeText(std::string_view utf8);  // raw UTF-8 bytes, no length prefix
  void writeBytes(const uint8_t* p, size_t n);
  void writeBytes(const Bytes& other) { writeBytes(other.data(), other.size()); }

  int32_t readInt8();
  uint32_t readUInt8();
  int32_t readInt16();
  uint32_t readUInt16();
  int32_t readInt32();
  uint32_t readUInt32();
  double readFloat32();
  double readFloat64();
  std::string readText(size_t n);
  std::vector<uint8_t> readBytes(size_t n);

 private:
  void need(size_t n) const;
  void put(const uint8_t* p, size_t n);
  void putOrdered(uint64_t v, size_t n);
  uint64_t getOrdered(size_t n);

  std::vector<uint8_t> data_;
  size_t pos_ = 0;
  bool little_ = false;
};

}  // namespace plat
