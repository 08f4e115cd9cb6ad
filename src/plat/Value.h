#pragma once
// The dynamic value that moves between classes: null, number, text, byte block, boolean, list or
// record. Lists, records and byte blocks are held by reference: copying a Value shares them, so a
// record written by one class is seen by every other holder. KH::CopyObject makes the deep copy.
// "Absent" is a value that was never written; it is distinct from null where a store needs it.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "plat/InlineVector.h"

namespace plat {

class Bytes;
class List;
class Record;
class Value;

using BytesRef = std::shared_ptr<Bytes>;
using ListRef = std::shared_ptr<List>;
using RecordRef = std::shared_ptr<Record>;

class Value {
 public:
  enum class Kind { Absent, Null, Number, Text, Bytes, Bool, List, Record };

  Value() = default;  // absent
  Value(std::nullptr_t) : v_(Null{}) {}
  Value(double n) : v_(n) {}
  Value(int n) : v_(static_cast<double>(n)) {}
  Value(unsigned n) : v_(static_cast<double>(n)) {}
  Value(long n) : v_(static_cast<double>(n)) {}
  Value(long long n) : v_(static_cast<double>(n)) {}
  Value(bool b) : v_(b) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(BytesRef b);
  Value(ListRef l);
  Value(RecordRef r);

  static Value Null_() { return Value(nullptr); }
  static Value NewList();
  static Value NewRecord();
  static Value NewBytes();

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isAbsent() const { return kind() == Kind::Absent; }
  bool isNull() const { return kind() == Kind::Null; }
  // Null or absent: what the system treats as "no value".
  bool isNone() const { return isAbsent() || isNull(); }
  bool isNumber() const { return kind() == Kind::Number; }
  bool isText() const { return kind() == Kind::Text; }
  bool isBytes() const { return kind() == Kind::Bytes; }
  bool isBool() const { return kind() == Kind::Bool; }
  bool isList() const { return kind() == Kind::List; }
  bool isRecord() const { return kind() == Kind::Record; }

  // Typed access; each throws ValueError when the value is of another kind.
  double number() const;
  const std::string& text() const;
  bool boolean() const;
  const BytesRef& bytes() const;
  const ListRef& list() const;
  const RecordRef& record() const;

  // Lenient access for reading records whose shape is checked elsewhere.
  double numberOr(double fallback) const { return isNumber() ? std::get<double>(v_) : fallback; }
  std::string textOr(std::string fallback) const {
    return isText() ? std::get<std::string>(v_) : std::move(fallback);
  }
  bool boolOr(bool fallback) const { return isBool() ? std::get<bool>(v_) : fallback; }

  // Record and list shortcuts; on a value of another kind get() answers absent.
  Value get(std::string_view key) const;
  Value at(size_t index) const;
  void set(std::string_view key, Value value) const;  // throws ValueError unless a record
  void push(Value value) const;                       // throws ValueError unless a list

  // Same value: numbers, texts and booleans by content, shared objects by identity.
  bool sameAs(const Value& other) const;
  // Deep structural equality (lists, records and byte blocks by content).
  bool deepEquals(const Value& other) const;

  static const char* KindName(Kind k);

 private:
  struct Absent {};
  struct Null {};
  std::variant<Absent, Null, double, std::string, BytesRef, bool, ListRef, RecordRef> v_;
};

class ValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class List {
 public:
  std::vector<Value> items;

  size_t size() const { return items.size(); }
  const Value& operator[](size_t i) const { return items[i]; }
  void push(Value v) { items.push_back(std::move(v)); }
};

// A record keeps insertion order so that encodings are reproducible; writing an existing key keeps
// its place.
class Record {
 public:
  using Entry = std::pair<std::string, Value>;

  Value get(std::string_view key) const;  // absent when missing
  bool has(std::string_view key) const;
  void set(std::string_view key, Value value);
  bool remove(std::string_view key);
  size_t size() const { return entries_.size(); }
  std::span<const Entry> entries() const { return entries_.span(); }

 private:
  // Most records hold a handful of entries: up to kInline of them cost no allocation besides the
  // record's own (a decoded world holds thousands of records of one or two, a reply's records have
  // three). They are searched in order, and only a record that grows past kIndexFrom entries gets
  // a hash index.
  static constexpr size_t kInline = 3;
  static constexpr size_t kIndexFrom = 12;
  using Index = std::unordered_map<std::string, size_t>;

  size_t find(std::string_view key) const;  // position, or size() when missing
  void buildIndex();

  InlineVector<Entry, kInline> entries_;
  std::unique_ptr<Index> index_;  // none until the record grows past kIndexFrom
};

}  // namespace plat
