#pragma once
// A callback slot of a widget: one plain function, set together with an optional meta value.
// Setting a new one replaces the old. When a meta value was given (not null) the function takes
// it as its last argument (the only one of a tap callback); without one it is called with the
// slot's own arguments alone. Args are the arguments the widget passes (none for a tap, the text
// for a text change, the icon's reference for an icon-bar selection).
//
//   Callback<> onTap;
//   onTap.Set([] { ... });                                       // called as f()
//   onTap.Set([](const plat::Value& meta) { ... }, "row 3");     // called as f("row 3")

#include <functional>
#include <utility>

#include "plat/Value.h"

template <typename... Args>
class Callback {
 public:
  using Plain = std::function<void(Args...)>;
  using WithMeta = std::function<void(Args..., const plat::Value& meta)>;

  void Set(Plain f) {
    PlainFunc = std::move(f);
    MetaFunc = nullptr;
    MetaValue = plat::Value();
  }
  // A function that takes a meta value gets an absent one when `meta` is null.
  void Set(WithMeta f, plat::Value meta) {
    PlainFunc = nullptr;
    MetaFunc = std::move(f);
    MetaValue = std::move(meta);
  }
  void Clear() { Set(Plain()); }
  bool IsSet() const { return PlainFunc || MetaFunc; }
  const plat::Value& Meta() const { return MetaValue; }

  // The function runs from a copy: it may replace or clear this slot, or destroy the widget that
  // holds it, while it runs.
  void Call(Args... args) const {
    if (PlainFunc) {
      Plain f = PlainFunc;
      f(args...);
    } else if (MetaFunc) {
      WithMeta f = MetaFunc;
      const plat::Value meta = MetaValue.isNone() ? plat::Value() : MetaValue;
      f(args..., meta);
    }
  }

 private:
  Plain PlainFunc;
  WithMeta MetaFunc;
  plat::Value MetaValue;
};
