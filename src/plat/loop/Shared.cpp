/*
 * Holds one item that may cross threads and tells which kind it is. A plain Value is deep copied
 * on the way in, while byte blocks, step words and channels stay shared through their pointers. An
 * accessor asked for another kind answers an empty Value or a null pointer instead of throwing.
 */
#include "plat/loop/Shared.h"

#include "plat/Bytes.h"

namespace plat {

Shared::Shared(Value v) : v_(DeepCopy(v)) {}

bool Shared::isNone() const {
  if (std::holds_alternative<std::monostate>(v_)) return true;
  if (auto* v = std::get_if<Value>(&v_)) return v->isNone();
  // A null pointer counts as none, although the variant does hold that alternative.
  if (auto* b = std::get_if<std::shared_ptr<SharedBytes>>(&v_)) return !*b;
  if (auto* w = std::get_if<std::shared_ptr<StepWord>>(&v_)) return !*w;
  return !std::get<std::shared_ptr<Channel>>(v_);
}

Value Shared::value() const {
  if (auto* v = std::get_if<Value>(&v_)) return *v;
  return Value();
}

std::shared_ptr<SharedBytes> Shared::bytes() const {
  if (auto* b = std::get_if<std::shared_ptr<SharedBytes>>(&v_)) return *b;
  return nullptr;
}

std::shared_ptr<StepWord> Shared::stepWord() const {
  if (auto* w = std::get_if<std::shared_ptr<StepWord>>(&v_)) return *w;
  return nullptr;
}

std::shared_ptr<Channel> Shared::channel() const {
  if (auto* c = std::get_if<std::shared_ptr<Channel>>(&v_)) return *c;
  return nullptr;
}

Value Shared::DeepCopy(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Bytes: {
      const BytesRef& src = v.bytes();
      if (!src) return v;
      auto copy = Bytes::Make(src->vector());
      // Byte order and position go along, so the copy reads on just as its source would.
      copy->setLittleEndian(src->littleEndian());
      copy->setPosition(src->position());
      return Value(copy);
    }
    case Value::Kind::List: {
      Value out = Value::NewList();
      // A null list still comes out as an empty list, unlike null bytes above.
      if (v.list())
        for (const Value& item : v.list()->items) out.push(DeepCopy(item));
      return out;
    }
    case Value::Kind::Record: {
      Value out = Value::NewRecord();
      if (v.record())
        for (const auto& [key, item] : v.record()->entries()) out.set(key, DeepCopy(item));
      return out;
    }
    default:
      return v;
  }
}

}  // namespace plat
