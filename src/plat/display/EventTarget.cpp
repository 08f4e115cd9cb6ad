#include "plat/display/EventTarget.h"

#include <algorithm>

namespace plat {

struct EventTarget::Table {
  struct Slot {
    Listener fn;
    bool alive = true;
  };
  struct Entry {
    ListenerId id;
    std::string type;
    int priority;
    bool capture;
    std::shared_ptr<Slot> slot;
  };
  std::vector<Entry> entries;  // by priority (highest first), then by order of adding
  ListenerId nextId = 1;
};

EventTarget::EventTarget() : table_(std::make_shared<Table>()) {}

EventTarget::~EventTarget() { removeAllListeners(); }

ListenerId EventTarget::addListener(const std::string& type, Listener fn, int priority,
                                    bool capture) {
  ListenerId id = table_->nextId++;
  auto slot = std::make_shared<Table::Slot>();
  slot->fn = std::move(fn);
  auto& entries = table_->entries;
  auto pos = std::find_if(entries.begin(), entries.end(),
                          [priority](const Table::Entry& e) { return e.priority < priority; });
  entries.insert(pos, Table::Entry{id, type, priority, capture, std::move(slot)});
  return id;
}

void EventTarget::removeListener(ListenerId id) {
  auto& entries = table_->entries;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->id == id) {
      it->slot->alive = false;
      entries.erase(it);
      return;
    }
  }
}

void EventTarget::removeAllListeners() {
  for (auto& e : table_->entries) e.slot->alive = false;
  table_->entries.clear();
}

bool EventTarget::hasListener(const std::string& type) const {
  for (const auto& e : table_->entries) {
    if (e.type == type) return true;
  }
  return false;
}

void EventTarget::runListeners(Event& e, Which which) {
  // A snapshot: listeners added now wait for the next dispatch; removed ones are skipped. The
  // table is held so that a listener deleting this target does not pull it away underneath.
  std::shared_ptr<Table> table = table_;
  std::vector<std::shared_ptr<Table::Slot>> run;
  for (const auto& entry : table->entries) {
    if (entry.type == e.type() && entry.capture == (which == Which::Capture)) {
      run.push_back(entry.slot);
    }
  }
  for (const auto& slot : run) {
    if (e.stoppedNow_) return;
    if (!slot->alive) continue;
    // The function object is kept alive even if the listener removes itself while it runs.
    std::shared_ptr<Table::Slot> keep = slot;
    keep->fn(e);
  }
}

bool EventTarget::dispatch(Event& e) { return DispatchAlong(e, {this}); }

bool EventTarget::DispatchAlong(Event& e, const std::vector<EventTarget*>& path) {
  if (path.empty()) return true;
  // The same event object may be dispatched again from inside a listener; the outer dispatch
  // carries on with its own state afterwards.
  Event::Phase savedPhase = e.phase_;
  EventTarget* savedTarget = e.target_;
  EventTarget* savedCurrent = e.current_;
  bool savedStopped = e.stopped_, savedNow = e.stoppedNow_;

  e.target_ = path.back();
  e.stopped_ = e.stoppedNow_ = false;
  size_t last = path.size() - 1;
  for (size_t i = 0; i < last && !e.stopped_; ++i) {
    e.phase_ = Event::Phase::Capturing;
    e.current_ = path[i];
    path[i]->runListeners(e, Which::Capture);
  }
  if (!e.stopped_) {
    e.phase_ = Event::Phase::AtTarget;
    e.current_ = path[last];
    path[last]->runListeners(e, Which::Capture);
    if (!e.stoppedNow_) path[last]->runListeners(e, Which::Normal);
  }
  if (e.bubbles()) {
    for (size_t i = last; i-- > 0 && !e.stopped_;) {
      e.phase_ = Event::Phase::Bubbling;
      e.current_ = path[i];
      path[i]->runListeners(e, Which::Normal);
    }
  }
  bool completed = !e.stopped_;
  e.phase_ = savedPhase;
  e.target_ = savedTarget;
  e.current_ = savedCurrent;
  e.stopped_ = savedStopped;
  e.stoppedNow_ = savedNow;
  return completed;
}

}  // namespace plat
