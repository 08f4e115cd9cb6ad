#pragma once
// Values shared by the record encoding tests: a small fixture holding every kind, and a seeded
// generator of random nested values.

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "plat/Bytes.h"
#include "plat/Value.h"

namespace recordtest {

inline std::string AsText(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

inline plat::Value BytesValue(std::vector<uint8_t> bytes) {
  return plat::Value(plat::Bytes::Make(std::move(bytes)));
}

// One of each kind, nested two levels; its last content item is not empty, so cutting the
// uncompressed form anywhere leaves it incomplete.
inline plat::Value SmallFixture() {
  plat::Value inner = plat::Value::NewRecord();
  inner.set("blk", BytesValue({0, 1, 2, 0xFF}));
  inner.set("none", nullptr);
  inner.set("e", BytesValue({}));
  plat::Value list = plat::Value::NewList();
  list.push(inner);
  list.push(-12.75);
  list.push(true);
  list.push("h\xC3\xA9llo");
  plat::Value top = plat::Value::NewRecord();
  top.set("command", "Game.StartRace");
  top.set("n", 1e21);
  top.set("L", list);
  top.set("z", "end");
  return top;
}

class RandomValues {
 public:
  explicit RandomValues(uint32_t seed) : rng_(seed) {}

  plat::Value make(int depth) {
    int kind = pick(depth >= 4 ? 6 : 8);
    switch (kind) {
      case 0:
        return plat::Value(nullptr);
      case 1:
        return plat::Value(number());
      case 2:
        return plat::Value(text());
      case 3:
        return BytesValue(bytes());
      case 4:
        return plat::Value(pick(2) == 1);
      case 5:
        return plat::Value(static_cast<double>(static_cast<int32_t>(rng_())));
      case 6: {
        plat::Value list = plat::Value::NewList();
        for (int i = pick(6); i > 0; --i) list.push(make(depth + 1));
        return list;
      }
      default: {
        plat::Value record = plat::Value::NewRecord();
        for (int i = pick(6); i > 0; --i) record.set(text(), make(depth + 1));
        return record;
      }
    }
  }

 private:
  int pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

  double number() {
    // Any finite bit pattern: exercises exponent form, subnormals and long digit strings.
    while (true) {
      uint64_t bits = (uint64_t{rng_()} << 32) | rng_();
      double d;
      static_assert(sizeof d == sizeof bits);
      __builtin_memcpy(&d, &bits, sizeof d);
      if (std::isfinite(d)) return d;
    }
  }

  std::string text() {
    static const char* pieces[] = {"a",  "Z", "0", " ", "\xC3\xA9",         "\xE2\x82\xAC",
                                   "{",  "}", "[", "!", "\xF0\x9F\x98\x80", "\n",
                                   "2V1"};
    std::string s;
    for (int i = pick(8); i > 0; --i) s += pieces[pick(13)];
    return s;
  }

  std::vector<uint8_t> bytes() {
    std::vector<uint8_t> b(static_cast<size_t>(pick(40)));
    for (auto& c : b) c = static_cast<uint8_t>(rng_());
    return b;
  }

  std::mt19937 rng_;
};

}  // namespace recordtest
