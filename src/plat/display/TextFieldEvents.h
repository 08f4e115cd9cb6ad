#pragma once
// The events a text field dispatches about itself beyond plain notices: an "event:" link that
// the user activated, and the notice that the soft keyboard is about to rise for the field.

#include <string>

#include "plat/display/Event.h"

namespace plat {

class TextFieldLinkEvent : public Event {
 public:
  using Event::Event;
  std::string url;      // the whole link
  std::string payload;  // what follows "event:"
  std::string target;   // the link's target from its format
};

// Dispatched before the field takes the focus for typing on a touch holder. A listener that
// edits the text elsewhere (an overlay of its own) calls preventDefault(): the field then takes
// neither the focus nor the keyboard.
class SoftKeyboardEvent : public Event {
 public:
  using Event::Event;
  void preventDefault() { prevented_ = true; }
  bool defaultPrevented() const { return prevented_; }
  void reset() { prevented_ = false; }

 private:
  bool prevented_ = false;
};

}  // namespace plat
