#pragma once
// Listener tables and dispatch. A dispatch walks a path of targets: the capture phase from the
// outermost target down to the target's parent, the target itself (its capture listeners first,
// then the others), then (for bubbling events) back up. So a capture listener on the stage's root
// sees every pointer event first, wherever it lands, and can stop it there. At each target listeners run by priority (higher first), then in the order they were
// added. A listener removed during a dispatch does not run afterwards, and one added during a
// dispatch runs from the next dispatch on.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plat/display/Event.h"

namespace plat {

using ListenerId = uint64_t;
using Listener = std::function<void(Event&)>;

class EventTarget {
 public:
  EventTarget();
  virtual ~EventTarget();
  EventTarget(const EventTarget&) = delete;
  EventTarget& operator=(const EventTarget&) = delete;

  // `capture`: runs in the capture phase (the event is for a descendant) instead of the target
  // and bubbling phases. Returns an id for removeListener (never 0).
  ListenerId addListener(const std::string& type, Listener fn, int priority = 0,
                         bool capture = false);
  void removeListener(ListenerId id);
  void removeAllListeners();
  bool hasListener(const std::string& type) const;

  // Dispatches at this target alone (no tree). Returns false when propagation was stopped.
  bool dispatch(Event& e);

  // Dispatches along `path`, outermost first, whose last element is the target.
  static bool DispatchAlong(Event& e, const std::vector<EventTarget*>& path);

 private:
  struct Table;
  enum class Which { Capture, Normal };
  void runListeners(Event& e, Which which);
  std::shared_ptr<Table> table_;
};

}  // namespace plat
