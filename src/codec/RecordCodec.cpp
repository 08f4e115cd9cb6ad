// The record encoding: a header, a structure stream of tags and decimal lengths, and a content
// stream of raw bytes, compressed as one stream.

#include <charconv>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

#include "codec/NodeAllocator.h"
#include "codec/RecordCodec.h"
#include "plat/Ecma.h"

using plat::Value;

namespace {

// The header's version text; readers accept any.
constexpr std::string_view kVersion = "V1";
// One digit of length count, so a single length must stay below 10^9.
constexpr size_t kMaxLength = 999999999;

class RecordWriter {
 public:
  std::string structure;
  std::vector<uint8_t> content;

  void write(const Value& v, int depth) {
    switch (v.kind()) {
      case Value::Kind::Absent:
      case Value::Kind::Null:
        structure.push_back('!');
        return;
      case Value::Kind::Number:
        writeNumber(v.number());
        return;
      case Value::Kind::Text:
        writeItem('2', v.text());
        return;
      case Value::Kind::Bytes:
        writeItem('3', v.bytes()->view());
        return;
      case Value::Kind::Bool:
        writeItem('4', v.boolean() ? "1" : "0");
        return;
      case Value::Kind::List:
        writeList(*v.list(), depth + 1);
        return;
      case Value::Kind::Record:
        writeRecord(*v.record(), depth + 1);
        return;
    }
  }

  void writeLength(size_t n) {
    if (n > kMaxLength) {
      throw std::invalid_argument("record item of " + std::to_string(n) +
                                  " bytes is too long to encode");
    }
    char digits[16];
    auto res = std::to_chars(digits, digits + sizeof digits, n);
    structure.push_back(static_cast<char>('0' + (res.ptr - digits)));
    structure.append(digits, res.ptr);
  }

 private:
  static void checkDepth(int depth) {
    if (depth > RecordCodec::kMaxDepth) {
      throw std::invalid_argument("value is nested deeper than " + std::to_string(RecordCodec::kMaxDepth) +
                                  " levels or contains itself");
    }
  }

  void writeNumber(double n) {
    if (std::isnan(n)) {
      structure.push_back('!');
      return;
    }
    writeItem(RecordCodec::IsDecimal(n) ? '0' : '1', plat::Ecma::NumberToString(n));
  }

  void writeItem(char tag, std::string_view bytes) {
    content.insert(content.end(), bytes.begin(), bytes.end());
    structure.push_back(tag);
    writeLength(bytes.size());
  }

  void writeList(const plat::List& list, int depth) {
    checkDepth(depth);
    structure.push_back('[');
    for (const Value& item : list.items) write(item, depth);
    structure.push_back(']');
  }

  void writeRecord(const plat::Record& record, int depth) {
    checkDepth(depth);
    structure.push_back('{');
    for (const auto& [key, value] : record.entries()) {
      content.insert(content.end(), key.begin(), key.end());
      writeLength(key.size());
      write(value, depth);
    }
    structure.push_back('}');
  }
};

std::string Header(const RecordWriter& streams) {
  RecordWriter length;
  length.writeLength(streams.structure.size());
  std::string header;
  header.push_back(static_cast<char>('0' + kVersion.size()));
  header.append(kVersion);
  header.append(length.structure);
  return header;
}

// Reads the two streams front to back. Every read checks what is left first, so no length taken
// from the data is trusted before it is known to fit.
class RecordReader {
 public:
  RecordReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

  Value read() {
    readHeader();
    return readValue(0);
  }

 private:
  [[noreturn]] static void Fail(const std::string& why) {
    throw RecordCodec::DecodeError("record encoding: " + why);
  }

  void readHeader() {
    if (p_ == end_) Fail("empty data");
    size_t versionLength = digit(*p_++, "version length");
    if (static_cast<size_t>(end_ - p_) < versionLength) Fail("header ends inside the version");
    p_ += versionLength;
    size_t structureLength = readLengthAt(p_, end_, "structure length");
    if (static_cast<size_t>(end_ - p_) < structureLength) {
      Fail("structure length " + std::to_string(structureLength) + " is past the end");
    }
    s_ = p_;
    sEnd_ = p_ + structureLength;
    c_ = sEnd_;
  }

  static size_t digit(uint8_t c, const char* what) {
    if (c < '0' || c > '9') Fail(std::string("bad digit in ") + what);
    return c - '0';
  }

  // One digit D, then D digits: used for the header (over the whole data) and for the structure.
  // Every item of the structure has one, so the failures stay out of line and this stays small
  // enough to inline.
  static size_t readLengthAt(const uint8_t*& p, const uint8_t* end, const char* what) {
    if (p == end) FailLength("ends before ", what);
    const unsigned count = static_cast<unsigned>(*p) - '0';
    if (count > 9) FailLength("bad digit in ", what);
    ++p;
    if (static_cast<size_t>(end - p) < count) FailLength("ends inside ", what);
    size_t n = 0;
    for (const uint8_t* last = p + count; p != last; ++p) {
      const unsigned d = static_cast<unsigned>(*p) - '0';
      if (d > 9) FailLength("bad digit in ", what);
      n = n * 10 + d;
    }
    return n;
  }

  [[noreturn, gnu::cold, gnu::noinline]] static void FailLength(const char* why, const char* what) {
    Fail(std::string(why) + what);
  }

  uint8_t next() {
    if (s_ == sEnd_) Fail("structure ends before the value is complete");
    return *s_++;
  }

  std::string_view take(size_t n) {
    if (static_cast<size_t>(end_ - c_) < n) {
      Fail("item of " + std::to_string(n) + " bytes runs past the end of the content");
    }
    std::string_view bytes(reinterpret_cast<const char*>(c_), n);
    c_ += n;
    return bytes;
  }

  std::string_view takeItem() { return take(readLengthAt(s_, sEnd_, "a length")); }

  Value readValue(int depth) {
    switch (next()) {
      case '!':
        return Value(nullptr);
      case '0':
      case '1':
        return Value(ToNumber(takeItem()));
      case '2':
        return Value(std::string(takeItem()));
      case '3': {
        std::string_view bytes = takeItem();
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
        return Pooled<plat::Bytes>(p, bytes.size());
      }
      case '4':
        return Value(takeItem() == "1");
      case '[':
        return readList(depth + 1);
      case '{':
        return readRecord(depth + 1);
      default:
        // An unknown tag stands for no value and nothing more is read for it: its one character
        // is consumed, so inside a list or record the reading goes on with the next element, and
        // the element or entry holds an absent value (encoded again as null).
        return Value();
    }
  }

  // The records, lists and byte blocks of one decoding share the pool's blocks.
  template <class T, class... Args>
  Value Pooled(Args&&... args) {
    return Value(std::allocate_shared<T>(NodeAllocator<T>(pool_), std::forward<Args>(args)...));
  }

  static void checkDepth(int depth) {
    if (depth > RecordCodec::kMaxDepth) Fail("nested deeper than " + std::to_string(RecordCodec::kMaxDepth));
  }

  Value readList(int depth) {
    checkDepth(depth);
    Value list = Pooled<plat::List>();
    auto& items = list.list()->items;
    while (true) {
      if (s_ == sEnd_) Fail("structure ends inside a list");
      if (*s_ == ']') {
        ++s_;
        return list;
      }
      items.push_back(readValue(depth));
    }
  }

  Value readRecord(int depth) {
    checkDepth(depth);
    Value record = Pooled<plat::Record>();
    plat::Record& entries = *record.record();
    while (true) {
      if (s_ == sEnd_) Fail("structure ends inside a record");
      if (*s_ == '}') {
        ++s_;
        return record;
      }
      std::string_view key = takeItem();
      // A key that occurs twice: the later entry wins.
      entries.set(key, readValue(depth));
    }
  }

  // Our own writer emits plain decimal literals, which from_chars reads exactly as the language's
  // conversion does; anything else (hex, "Infinity", white space, out of range) takes the full
  // conversion.
  static double ToNumber(std::string_view text) {
    if (double v; SmallWholeNumber(text, v)) return v;
    if (!text.empty() &&
        (IsDigit(text[0]) || (text.size() > 1 && text[0] == '-' && IsDigit(text[1])))) {
      double v = 0;
      auto res = std::from_chars(text.data(), text.data() + text.size(), v);
      if (res.ec == std::errc() && res.ptr == text.data() + text.size()) return v;
    }
    return plat::Ecma::StringToNumber(text);
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // Most numbers are whole and short: up to 15 digits they are exact in a double, so summing the
  // digits gives what from_chars would, at a fraction of its cost.
  static bool SmallWholeNumber(std::string_view text, double& out) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view digits = text.substr(negative ? 1 : 0);
    if (digits.empty() || digits.size() > 15) return false;
    int64_t n = 0;
    for (char c : digits) {
      if (!IsDigit(c)) return false;
      n = n * 10 + (c - '0');
    }
    out = negative ? -static_cast<double>(n) : static_cast<double>(n);
    return true;
  }

  const uint8_t* p_;
  const uint8_t* end_;
  const uint8_t* s_ = nullptr;     // structure stream position
  const uint8_t* sEnd_ = nullptr;  // end of the structure stream
  const uint8_t* c_ = nullptr;     // content stream position (runs to end_)
  NodePool pool_;                  // where the decoded value's objects live
};

Value Copy(const Value& v, int depth) {
  switch (v.kind()) {
    case Value::Kind::Bytes:
      return Value(plat::Bytes::Make(v.bytes()->vector()));
    case Value::Kind::List: {
      if (depth >= RecordCodec::kMaxDepth) break;
      Value out = Value::NewList();
      auto& items = out.list()->items;
      items.reserve(v.list()->size());
      for (const Value& item : v.list()->items) items.push_back(Copy(item, depth + 1));
      return out;
    }
    case Value::Kind::Record: {
      if (depth >= RecordCodec::kMaxDepth) break;
      Value out = Value::NewRecord();
      for (const auto& [key, value] : v.record()->entries()) {
        out.record()->set(key, Copy(value, depth + 1));
      }
      return out;
    }
    default:
      return v;
  }
  throw std::invalid_argument("value is nested deeper than " + std::to_string(RecordCodec::kMaxDepth) +
                              " levels or contains itself");
}

}  // namespace

bool RecordCodec::IsDecimal(double num) { return plat::Ecma::RoundHalfUp(num) != num; }

plat::Value RecordCodec::Copy(const plat::Value& data) { return ::Copy(data, 0); }

// The value is not copied first: nothing can change it while it is written, and a deep copy of a
// large world record would double the work.
std::vector<uint8_t> RecordCodec::EncodeUncompressed(const plat::Value& inputdata) {
  RecordWriter streams;
  streams.write(inputdata, 0);
  std::string header = Header(streams);
  std::vector<uint8_t> out;
  out.reserve(header.size() + streams.structure.size() + streams.content.size());
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), streams.structure.begin(), streams.structure.end());
  out.insert(out.end(), streams.content.begin(), streams.content.end());
  return out;
}

plat::BytesRef RecordCodec::Encode(const plat::Value& inputdata, std::string_view comptype) {
  RecordWriter streams;
  streams.write(inputdata, 0);
  // The three sections go to the compressor one after the other, so they are never joined.
  return plat::Bytes::Make(Compress(comptype, Header(streams), streams.structure, streams.content));
}

plat::Value RecordCodec::DecodeUncompressed(const uint8_t* data, size_t size) {
  return RecordReader(data, size).read();
}

plat::Value RecordCodec::Decode(const plat::Bytes& encdata, std::string_view comptype,
                                size_t maxDecodedSize) {
  std::unique_ptr<uint8_t[]> plain;
  size_t size = Decompress(comptype, encdata, maxDecodedSize, plain);
  return DecodeUncompressed(plain.get(), size);
}
