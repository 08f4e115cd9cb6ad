#pragma once
// What can cross between the main thread and a worker: a plain value (copied deeply on the way,
// so neither side ever touches the other's lists and records), or one of the objects that both
// threads use at once: a shared byte block, a step word or a message channel.

#include <memory>
#include <variant>

#include "plat/Value.h"

namespace plat {

class SharedBytes;
class StepWord;
class Channel;

class Shared {
 public:
  Shared() = default;  // none
  Shared(Value v);      // deep copy
  Shared(std::shared_ptr<SharedBytes> b) : v_(std::move(b)) {}
  Shared(std::shared_ptr<StepWord> w) : v_(std::move(w)) {}
  Shared(std::shared_ptr<Channel> c) : v_(std::move(c)) {}

  bool isNone() const;
  bool isValue() const { return std::holds_alternative<Value>(v_); }
  // A plain value, or absent for anything else.
  Value value() const;
  std::shared_ptr<SharedBytes> bytes() const;
  std::shared_ptr<StepWord> stepWord() const;
  std::shared_ptr<Channel> channel() const;

  // Copies lists, records and byte blocks all the way down.
  static Value DeepCopy(const Value& v);

 private:
  std::variant<std::monostate, Value, std::shared_ptr<SharedBytes>, std::shared_ptr<StepWord>,
               std::shared_ptr<Channel>>
      v_;
};

}  // namespace plat
