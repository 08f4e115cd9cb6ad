#pragma once
// An event object. Emitters make each of their event objects once and dispatch the same object
// again on every occurrence; listeners receive it by reference and must not keep it.
// Subclasses carry the data of pointer and key events; systems derive their own.

#include <string>

namespace plat {

class EventTarget;

class Event {
 public:
  enum class Phase { None, Capturing, AtTarget, Bubbling };

  // Names of the events that the stage and the display tree dispatch.
  static constexpr const char* PointerDown = "pointerDown";  // PointerEvent, bubbles
  static constexpr const char* PointerMove = "pointerMove";  // PointerEvent, bubbles
  static constexpr const char* PointerUp = "pointerUp";      // PointerEvent, bubbles
  // Press and release on the same node (dispatched at the deepest node both were over).
  static constexpr const char* PointerTap = "pointerTap";    // PointerEvent, bubbles
  static constexpr const char* Wheel = "wheel";              // PointerEvent, bubbles
  static constexpr const char* KeyDown = "keyDown";          // KeyEvent, bubbles
  static constexpr const char* KeyUp = "keyUp";              // KeyEvent, bubbles
  static constexpr const char* TextInput = "textInput";      // KeyEvent (text), bubbles
  // The input method's unfinished text (composition) changed; empty text ends it.
  static constexpr const char* TextEditing = "textEditing";  // TextEditEvent, bubbles
  // At the stage's root only:
  static constexpr const char* Frame = "frame";          // every frame tick, before drawing
  static constexpr const char* Resize = "resize";        // the stage changed size
  static constexpr const char* FocusLoss = "focusLoss";  // the window lost the input focus
  // At a node when it joins or leaves a tree that hangs under a stage's root:
  static constexpr const char* AddedToStage = "addedToStage";
  static constexpr const char* RemovedFromStage = "removedFromStage";

  explicit Event(std::string type, bool bubbles = false)
      : type_(std::move(type)), bubbles_(bubbles) {}
  virtual ~Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  const std::string& type() const { return type_; }
  bool bubbles() const { return bubbles_; }
  Phase phase() const { return phase_; }
  // The target where the dispatch started and the one whose listeners run now (valid only
  // while the event is being dispatched).
  EventTarget* target() const { return target_; }
  EventTarget* currentTarget() const { return current_; }

  // No further targets after the current one.
  void stopPropagation() { stopped_ = true; }
  // No further listeners at all, not even on the current target.
  void stopImmediatePropagation() {
    stopped_ = true;
    stoppedNow_ = true;
  }
  bool propagationStopped() const { return stopped_; }

 private:
  friend class EventTarget;
  std::string type_;
  bool bubbles_;
  Phase phase_ = Phase::None;
  EventTarget* target_ = nullptr;
  EventTarget* current_ = nullptr;
  bool stopped_ = false;
  bool stoppedNow_ = false;
};

// A pointer (mouse or touch point). Coordinates are in stage pixels; local() converts them.
class PointerEvent : public Event {
 public:
  using Event::Event;
  int pointId = 0;        // 0 is the mouse; touch points count from 1 while they are held
  bool touch = false;     // true for a finger
  double stageX = 0;
  double stageY = 0;
  double wheelDelta = 0;  // Wheel: positive away from the user, in notches
  bool primary = true;    // the first point held (the mouse is always primary)
};

// A key. `keyCode` uses the game's codes: 13 Enter, 8 Backspace, 9 Tab, 27 Escape, 32 Space,
// 37-40 arrows (left, up, right, down), 48-57 digits, 65-90 letters, 112-123 F1-F12, 46 Delete,
// 36 Home, 35 End, 16 Shift, 17 Control, 18 Alt; 0 for keys the game has no code for.
class KeyEvent : public Event {
 public:
  using Event::Event;
  int keyCode = 0;
  bool shift = false;
  bool control = false;
  bool alt = false;
  std::string text;  // TextInput: the typed characters, UTF-8
};

// The input method's composition: `text` (UTF-8, from the input method: may be broken) is not
// typed yet; `cursor` and `length` mark the part being converted, in characters of `text`.
class TextEditEvent : public KeyEvent {
 public:
  using KeyEvent::KeyEvent;
  int cursor = 0;
  int length = 0;
};

}  // namespace plat
