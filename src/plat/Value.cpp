/*
 * Gives the dynamic value its checked access and comparisons, and the record its keyed storage.
 * Typed accessors throw on the wrong kind, while get() and at() answer absent. Record lookups all
 * go through find(), which scans the entries in order until a hash index exists; from then on
 * set() and remove() must keep the index positions in step with the entries.
 */
#include "plat/Value.h"

#include <tuple>

#include "plat/Bytes.h"

namespace plat {

// A null pointer becomes Null here and in the next two constructors, so a value built from one
// never claims a kind whose object is missing. get(), at() and deepEquals() dereference without a
// null test.
Value::Value(BytesRef b) {
  if (b) v_ = std::move(b); else v_ = Null{};
}
Value::Value(ListRef l) {
  if (l) v_ = std::move(l); else v_ = Null{};
}
Value::Value(RecordRef r) {
  if (r) v_ = std::move(r); else v_ = Null{};
}

Value Value::NewList() { return Value(std::make_shared<List>()); }
Value Value::NewRecord() { return Value(std::make_shared<Record>()); }
Value Value::NewBytes() { return Value(std::make_shared<Bytes>()); }

const char* Value::KindName(Kind k) {
  switch (k) {
    case Kind::Absent: return "absent";
    case Kind::Null: return "null";
    case Kind::Number: return "number";
    case Kind::Text: return "text";
    case Kind::Bytes: return "bytes";
    case Kind::Bool: return "boolean";
    case Kind::List: return "list";
    case Kind::Record: return "record";
  }
  return "?";
}

namespace {
[[noreturn]] void WrongKind(Value::Kind want, Value::Kind have) {
  throw ValueError(std::string("expected ") + Value::KindName(want) + ", got " +
                   Value::KindName(have));
}
}  // namespace

// The kind is tested before std::get so that a mismatch throws ValueError with both kind names
// instead of std::bad_variant_access. The other typed accessors work the same way.
double Value::number() const {
  if (!isNumber()) WrongKind(Kind::Number, kind());
  return std::get<double>(v_);
}
const std::string& Value::text() const {
  if (!isText()) WrongKind(Kind::Text, kind());
  return std::get<std::string>(v_);
}
bool Value::boolean() const {
  if (!isBool()) WrongKind(Kind::Bool, kind());
  return std::get<bool>(v_);
}
const BytesRef& Value::bytes() const {
  if (!isBytes()) WrongKind(Kind::Bytes, kind());
  return std::get<BytesRef>(v_);
}
const ListRef& Value::list() const {
  if (!isList()) WrongKind(Kind::List, kind());
  return std::get<ListRef>(v_);
}
const RecordRef& Value::record() const {
  if (!isRecord()) WrongKind(Kind::Record, kind());
  return std::get<RecordRef>(v_);
}

// A wrong kind and a missing key both give absent, so nested lookups can be chained without a
// check at each step.
Value Value::get(std::string_view key) const {
  if (!isRecord()) return Value();
  return std::get<RecordRef>(v_)->get(key);
}
Value Value::at(size_t index) const {
  if (!isList()) return Value();
  const auto& items = std::get<ListRef>(v_)->items;
  return index < items.size() ? items[index] : Value();
}
// Const because the write goes to the shared record, not to this Value; the other holders of that
// record see it too.
void Value::set(std::string_view key, Value value) const { record()->set(key, std::move(value)); }
void Value::push(Value value) const { list()->push(std::move(value)); }

// Two separately made lists differ here even when both are empty, since only the pointers are
// compared. A NaN is not the same as itself.
bool Value::sameAs(const Value& other) const {
  if (kind() != other.kind()) return false;
  switch (kind()) {
    case Kind::Absent:
    case Kind::Null: return true;
    case Kind::Number: return std::get<double>(v_) == std::get<double>(other.v_);
    case Kind::Text: return std::get<std::string>(v_) == std::get<std::string>(other.v_);
    case Kind::Bool: return std::get<bool>(v_) == std::get<bool>(other.v_);
    case Kind::Bytes: return std::get<BytesRef>(v_) == std::get<BytesRef>(other.v_);
    case Kind::List: return std::get<ListRef>(v_) == std::get<ListRef>(other.v_);
    case Kind::Record: return std::get<RecordRef>(v_) == std::get<RecordRef>(other.v_);
  }
  return false;
}

bool Value::deepEquals(const Value& other) const {
  if (kind() != other.kind()) return false;
  switch (kind()) {
    case Kind::Bytes: return bytes()->vector() == other.bytes()->vector();
    case Kind::List: {
      const auto& a = list()->items;
      const auto& b = other.list()->items;
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i) {
        if (!a[i].deepEquals(b[i])) return false;
      }
      return true;
    }
    case Kind::Record: {
      const auto& a = *record();
      const auto& b = *other.record();
      if (a.size() != b.size()) return false;
      // With equal sizes and unique keys, finding each key of `a` in `b` is enough, and the order
      // of entries does not matter. has() is needed because get() answers absent both for a
      // missing key and for a stored absent value.
      for (const auto& [key, value] : a.entries()) {
        if (!b.has(key) || !value.deepEquals(b.get(key))) return false;
      }
      return true;
    }
    case Kind::Number: {
      double x = number(), y = other.number();
      // x != x holds only for NaN, so two NaNs count as equal here, unlike in sameAs().
      return x == y || (x != x && y != y);
    }
    default: return sameAs(other);
  }
}

// The entry count doubles as the "not found" answer, so callers must compare the result with it
// before indexing.
size_t Record::find(std::string_view key) const {
  if (index_) {
    auto it = index_->find(std::string(key));
    return it == index_->end() ? entries_.size() : it->second;
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].first == key) return i;
  }
  return entries_.size();
}

void Record::buildIndex() {
  index_ = std::make_unique<Index>();
  // Reserving twice the current count leaves room to grow before the table has to rehash.
  index_->reserve(entries_.size() * 2);
  for (size_t i = 0; i < entries_.size(); ++i) index_->emplace(entries_[i].first, i);
}

Value Record::get(std::string_view key) const {
  size_t at = find(key);
  return at < entries_.size() ? entries_[at].second : Value();
}

bool Record::has(std::string_view key) const { return find(key) < entries_.size(); }

void Record::set(std::string_view key, Value value) {
  size_t at = find(key);
  if (at < entries_.size()) {
    entries_[at].second = std::move(value);
    return;
  }
  entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                        std::forward_as_tuple(std::move(value)));
  // `at` was the old entry count, which is now the position of the appended entry. Without an
  // index yet, the twelfth entry triggers building one over all of them.
  if (index_) {
    index_->emplace(entries_[at].first, at);
  } else if (entries_.size() >= kIndexFrom) {
    buildIndex();
  }
}

bool Record::remove(std::string_view key) {
  size_t at = find(key);
  if (at == entries_.size()) return false;
  entries_.erase(at);
  if (index_) {
    index_->erase(std::string(key));
    // Erasing moved each later entry down one place, so their positions must follow: removing
    // position 2 of 0 to 4 turns 3 and 4 into 2 and 3. This makes removal linear even with an
    // index.
    for (auto& [k, i] : *index_) {
      if (i > at) --i;
    }
    // The index goes only once the record is empty; one that merely shrinks below kIndexFrom keeps
    // using it.
    if (index_->empty()) index_.reset();
  }
  return true;
}

}  // namespace plat
