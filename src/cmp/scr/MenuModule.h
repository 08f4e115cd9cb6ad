#pragma once
// The panel of a custom menu of the screen host. Every game screen that is not a plain form is
// one. The host's wrapper adds the module as its child, shows or hides it and sets its y; the
// module never moves itself.
//
// Order of calls: GetTitle (once, when wrapped), SetInterfaceContext (once, right after), Init
// (once, when its menu is pushed and already on the stack), then Scale at every layout of the
// host while its menu is on top and it fits. A module that changed its content asks the host for
// a layout (Interface::Update). It gets no notice when its menu is popped.
//
// The preferred and minimum widths are optional: a module that has no preference answers none.

#include <cstdint>
#include <optional>
#include <string>

#include "cmp/Widget.h"

class Interface;

class MenuModule : public Widget {
 public:
  virtual std::string GetTitle() = 0;
  // The host that shows the module; it outlives the module's time on its stack.
  virtual void SetInterfaceContext(Interface* host) { Host = host; }
  virtual void Init() = 0;
  // Lays the module out at the host's width `w` in the room `h` below the header row and
  // answers the height it uses (at most h).
  virtual int32_t Scale(int32_t w, int32_t h) = 0;

  // Preferred width in rows (ITS).
  virtual std::optional<double> GetDefaultWidth() { return std::nullopt; }
  // Preferred width in pixels; wins over GetDefaultWidth.
  virtual std::optional<double> GetOptimalWidth() { return std::nullopt; }
  // In rows: the module shows only while the host is wider than this.
  virtual std::optional<double> GetMinimumWidth() { return std::nullopt; }

 protected:
  Interface* Host = nullptr;
};
