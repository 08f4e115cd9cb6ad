// TextField: keys, typed and composed text, pointers, the clipboard, links and the focus.
#include <SDL.h>

#include <cmath>
#include <vector>

#include "plat/display/Stage.h"
#include "plat/display/TextField.h"
#include "plat/text/Utf16Map.h"

namespace plat {
namespace {

constexpr int kEnter = 13, kBackspace = 8, kDelete = 46, kEnd = 35, kHome = 36;
constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr int kA = 65, kC = 67, kV = 86, kX = 88, kY = 89, kZ = 90;
constexpr int kWheelLines = 3;
constexpr const char* kEventScheme = "event:";

}  // namespace

// Listeners on the stage's root: while focused, whatever takes the focus from the field; while
// a press that started in the field is held, the pointer's moves and its release.
struct TextField::RootHooks {
  // Weak, so that the field does not keep the root alive. If the root is gone, its listeners are
  // gone too and drop() only forgets the ids.
  std::weak_ptr<Node> root;
  std::vector<ListenerId> focus, drag;
  void drop(std::vector<ListenerId>& ids) {
    if (NodeRef r = root.lock()) {
      for (ListenerId id : ids) r->removeListener(id);
    }
    ids.clear();
  }
  // Without this, listeners would stay on a root that outlives the field.
  ~RootHooks() {
    drop(focus);
    drop(drag);
  }
};

TextField::TextField() : opener_(std::make_shared<BrowserLinkOpener>()) { listen(); }

TextField::~TextField() {
  // Only SDL's text input is stopped here; no FocusOut is dispatched from a field being destroyed.
  // The root's listeners go when hooks_ is destroyed.
  if (focused_ && kind_ == Kind::Input) SDL_StopTextInput();
}

void TextField::listen() {
  hooks_ = std::make_unique<RootHooks>();
  // These listeners sit on the field itself and capture this; the ones put on the stage's root
  // hold a weak pointer, since the root can outlive the field.
  addListener(Event::KeyDown, [this](Event& e) { onKeyDown(static_cast<KeyEvent&>(e)); });
  addListener(Event::TextInput, [this](Event& e) { onTextInput(static_cast<KeyEvent&>(e)); });
  addListener(Event::TextEditing, [this](Event& e) { onTextEditing(static_cast<KeyEvent&>(e)); });
  addListener(Event::PointerDown, [this](Event& e) { onPointerDown(static_cast<PointerEvent&>(e)); });
  addListener(Event::PointerTap, [this](Event& e) { onPointerTap(static_cast<PointerEvent&>(e)); });
  addListener(Event::Wheel, [this](Event& e) { onWheel(static_cast<PointerEvent&>(e)); });
  addListener(Event::RemovedFromStage, [this](Event& e) {
    // Only the field's own removal counts, not an event that reached it from another target.
    if (e.target() == this) loseFocus();
  });
}

// --- focus ---

void TextField::focus() {
  Stage* s = stage();
  if (!s) return;
  // The stage must name this field before gainFocus() hooks the frame check, which drops the focus
  // as soon as the stage names another node. shared_from_this() requires the field to be owned by
  // a shared_ptr, as Create() arranges.
  s->setFocus(shared_from_this());
  gainFocus();
}

void TextField::blur() {
  Stage* s = stage();
  // Clears the stage's focus only when this field holds it, so that a late blur() does not take it
  // from another node.
  if (s && s->focus().get() == this) s->setFocus(nullptr);
  loseFocus();
}

void TextField::gainFocus() {
  // Pressing an already focused field comes through here again; returning keeps the root's
  // listeners from being added twice and FocusIn from repeating.
  if (focused_) return;
  Stage* s = stage();
  if (!s) return;
  focused_ = true;
  hooks_->root = s->root();
  std::weak_ptr<Node> self = weak_from_this();
  // Another node took the focus, or the field left the stage: checked once a frame.
  hooks_->focus.push_back(s->root()->addListener(Event::Frame, [self](Event&) {
    auto f = std::static_pointer_cast<TextField>(self.lock());
    if (f && (!f->stage() || f->stage()->focus().get() != f.get())) f->loseFocus();
  }));
  // A press anywhere else takes the focus away before that node sees it.
  hooks_->focus.push_back(s->root()->addListener(
      Event::PointerDown,
      [self](Event& e) {
        auto f = std::static_pointer_cast<TextField>(self.lock());
        // A target that is not a Node becomes null and counts as a press outside.
        auto* target = dynamic_cast<Node*>(e.target());
        if (f && !(target && f->contains(target))) f->blur();
      },
      0, true));
  // A selectable display field takes the focus for selecting and copying, but never starts text
  // input.
  if (kind_ == Kind::Input) SDL_StartTextInput();
  updateInputRect();
  changed();
  dispatchEvent(focusInEvent_);
}

void TextField::loseFocus() {
  if (!focused_) return;
  // Cleared before anything else, so a nested call, for instance from a FocusOut listener, returns
  // at once and one loss gives one FocusOut.
  focused_ = false;
  hooks_->drop(hooks_->focus);
  hooks_->drop(hooks_->drag);
  if (kind_ == Kind::Input) SDL_StopTextInput();
  // Unfinished composed text is discarded, not typed into the model.
  composition_.clear();
  changed();
  dispatchEvent(focusOutEvent_);
}

bool TextField::requestSoftKeyboard() {
  if (kind_ != Kind::Input || !stage()) return false;
  // The event object is reused, so without the reset one preventDefault() would refuse every later
  // request too.
  softKeyboardEvent_.reset();
  dispatchEvent(softKeyboardEvent_);
  if (softKeyboardEvent_.defaultPrevented()) return false;
  focus();
  // Not simply true: a listener may have taken the field off the stage, in which case focus() did
  // nothing.
  return focused_;
}

// Where the input method shows its candidates: at the caret, in window pixels.
void TextField::updateInputRect() const {
  if (!focused_ || kind_ != Kind::Input) return;
  Rect c = caretBounds();
  Point p = localToGlobal({c.x, c.y});
  // Limited before the casts, because converting a double outside int's range is undefined. The
  // height is at least 1.
  SDL_Rect r{static_cast<int>(std::clamp(p.x, -1e6, 1e6)), static_cast<int>(std::clamp(p.y, -1e6, 1e6)),
             1, static_cast<int>(std::clamp(c.h, 1.0, 1e4))};
  SDL_SetTextInputRect(&r);
}

// --- keys ---

bool TextField::moveCaret(int keyCode, bool shift, bool control) {
  const int caret = model_.caret();
  int to = caret;
  // Left or Right without Shift leaves a selection at its edge instead of taking a step: with 3 to
  // 7 selected, Left goes to 3 and Right to 7. Control makes no difference here.
  if (!shift && model_.hasSelection() && (keyCode == kLeft || keyCode == kRight)) {
    to = keyCode == kLeft ? model_.selectionStart() : model_.selectionEnd();
  } else if (keyCode == kLeft) {
    to = control ? model_.previousWordStart(caret) : model_.previousCursor(caret);
  } else if (keyCode == kRight) {
    to = control ? model_.nextWordEnd(caret) : model_.nextCursor(caret);
  } else if (keyCode == kUp || keyCode == kDown) {
    ensureLayout();
    // Up from the first line goes to the start of the text and Down from the last to its end.
    // Otherwise the caret's current x is looked up in the neighbouring line, so no earlier column
    // is remembered after crossing a short line.
    int n = layout_.lineAt(caret) + (keyCode == kUp ? -1 : 1);
    if (n < 0) {
      to = 0;
    } else if (n >= layout_.lineCount()) {
      to = model_.length();
    } else {
      const TextLine& l = layout_.line(n);
      to = layout_.indexAt(layout_.caretRect(caret).x, l.top + 1);
    }
  } else if (keyCode == kHome || keyCode == kEnd) {
    ensureLayout();
    const TextLine& l = layout_.line(layout_.lineAt(caret));
    if (control) {
      to = keyCode == kHome ? 0 : model_.length();
    } else if (keyCode == kHome) {
      to = l.start;
    } else {
      // A line's end includes its line break, and the position after the break belongs to the next
      // line. For "ab\n" from 0 to 3, End therefore goes to 2.
      bool breakEnds = l.end > l.start && model_.text()[static_cast<size_t>(l.end - 1)] == u'\n';
      to = breakEnds ? l.end - 1 : l.end;
    }
  } else {
    return false;
  }
  // With Shift the anchor stays and the selection grows or shrinks; otherwise both ends meet at
  // the new caret. The key counts as handled even if the caret could not move.
  model_.select(shift ? model_.anchor() : to, to);
  caretMoved();
  return true;
}

void TextField::onKeyDown(KeyEvent& e) {
  if (!focused_) return;
  const bool input = kind_ == Kind::Input;
  // Control with Alt is left out because some keyboard layouts report AltGr that way. Control keys
  // not listed in the switch, such as Control with an arrow, fall through to moveCaret().
  if (e.control && !e.alt) {
    switch (e.keyCode) {
      case kA: model_.selectAll(); caretMoved(); return;
      case kC: copyToClipboard(false); return;
      case kX: if (input) copyToClipboard(true); return;
      case kV: if (input) pasteFromClipboard(); return;
      case kZ:
        // The field's own undo() and redo() already call userEdited(), so nothing more is needed
        // here.
        if (input && undoKeys_) e.shift ? redo() : undo();
        return;
      case kY:
        if (input && undoKeys_) redo();
        return;
      default: break;
    }
  }
  if (!input && !selectable_) return;
  if (moveCaret(e.keyCode, e.shift, e.control)) return;
  if (!input) return;
  // Printable characters do not pass here but arrive through onTextInput(). The model reports
  // whether it changed, so Backspace with nothing to delete raises no Changed event.
  bool edited = false;
  if (e.keyCode == kBackspace) {
    edited = model_.backspace();
  } else if (e.keyCode == kDelete) {
    edited = model_.deleteForward();
  } else if (e.keyCode == kEnter && model_.multiline()) {
    edited = model_.type(std::u16string_view(u"\n"));
  }
  if (edited) userEdited();
}

void TextField::onTextInput(KeyEvent& e) {
  if (!focused_ || kind_ != Kind::Input) return;
  // Committed text replaces the composition, so it goes whether or not the model accepts the text.
  composition_.clear();
  if (model_.type(std::string_view(e.text))) {
    userEdited();
  } else {
    changed();  // the composition went away
  }
}

void TextField::onTextEditing(KeyEvent& e) {
  if (!focused_ || kind_ != Kind::Input) return;
  constexpr size_t kMaxComposition = 256;  // input methods compose words, not books
  std::u16string text = Utf16Map::Decode(e.text);
  if (text.size() > kMaxComposition) text.resize(static_cast<size_t>(Utf16Map::Snap(text, kMaxComposition)));
  for (char16_t& c : text) {
    // Control characters become spaces, so a line break or tab cannot disturb the composition,
    // which is painted over the caret's line only.
    if (c < 0x20 || c == 0x7F) c = u' ';
  }
  if (text == composition_) return;
  composition_ = std::move(text);
  changed();
}

// --- clipboard ---

void TextField::copyToClipboard(bool cut) {
  std::optional<std::string> text = model_.copy();
  // Returning here leaves the clipboard's former content alone.
  if (!text) return;  // nothing selected, or a password
  SDL_SetClipboardText(text->c_str());
  // The text is on the clipboard before it is removed from the model.
  if (cut && model_.cut()) userEdited();
}

void TextField::pasteFromClipboard() {
  if (!SDL_HasClipboardText()) return;
  char* text = SDL_GetClipboardText();
  // Copied into a string first, since SDL's buffer must be given back with SDL_free().
  std::string pasted = text ? text : "";
  SDL_free(text);
  // The same model call as for typed text, so pasting follows the same rules as typing.
  if (model_.type(std::string_view(pasted))) userEdited();
}

// --- pointers ---

void TextField::onPointerDown(PointerEvent& e) {
  const bool input = kind_ == Kind::Input;
  if (!input && !selectable_) return;
  // By touch, an unfocused input must first ask for the soft keyboard. If that is refused, the
  // press does nothing more and the caret stays put.
  if (input && (touchMode_ || e.touch) && !focused_) {
    if (!requestSoftKeyboard()) return;
  } else {
    focus();
  }
  // The focus can still be missing, for example when a FocusIn listener gave it up again.
  if (!focused_) return;
  Point p = globalToLocal({e.stageX, e.stageY});
  int at = caretIndexAt(p.x, p.y);
  bool extend = stage() && (stage()->keyHeld(16));
  // Extending keeps the old anchor; otherwise anchor and caret both land at the press, ready for a
  // drag.
  model_.select(extend ? model_.anchor() : at, at);
  caretMoved();
  // Dragging selects: the moves and the release are followed wherever the pointer goes.
  hooks_->drop(hooks_->drag);
  NodeRef root = stage()->root();
  // Set only after the old drag listeners are dropped, as drop() removes them from the root stored
  // here.
  hooks_->root = root;
  std::weak_ptr<Node> self = weak_from_this();
  // Moves and releases of other pointers are ignored, so a second finger neither extends nor ends
  // this drag.
  const int point = e.pointId;
  hooks_->drag.push_back(root->addListener(
      Event::PointerMove,
      [self, point](Event& ev) {
        auto& pe = static_cast<PointerEvent&>(ev);
        auto f = std::static_pointer_cast<TextField>(self.lock());
        if (f && pe.pointId == point) f->dragTo(pe.stageX, pe.stageY);
      },
      0, true));
  hooks_->drag.push_back(root->addListener(
      Event::PointerUp,
      [self, point](Event& ev) {
        auto& pe = static_cast<PointerEvent&>(ev);
        auto f = std::static_pointer_cast<TextField>(self.lock());
        if (f && pe.pointId == point) f->hooks_->drop(f->hooks_->drag);
      },
      0, true));
}

void TextField::dragTo(double stageX, double stageY) {
  if (!focused_) return;
  Point p = globalToLocal({stageX, stageY});
  int at = caretIndexAt(p.x, p.y);
  // Moves within the same caret position cause no repaint.
  if (at == model_.caret()) return;
  model_.select(model_.anchor(), at);
  caretMoved();
}

void TextField::onPointerTap(PointerEvent& e) {
  if (kind_ != Kind::Display) return;
  Point p = globalToLocal({e.stageX, e.stageY});
  // The nearest caret position may lie after the character hit: a tap on the right half of
  // character 4 gives 5, so 4 has to be tried as well.
  int at = caretIndexAt(p.x, p.y);
  // The character under the point: the one starting at the caret position, or the one before.
  for (int i : {at, at - 1}) {
    std::optional<Rect> r = charBounds(i);
    if (r && r->contains(p.x, p.y)) {
      activateLink(i);
      return;
    }
  }
}

void TextField::activateLink(int index) {
  const CharFormat& f = model_.formatAt(index);
  if (f.url.empty() || index < 0 || index >= model_.length()) return;
  // Searching backwards from position 0 tests for a prefix only: "event:buy" matches with payload
  // "buy", "my event:buy" does not. A link that is neither this nor a web address does nothing.
  if (f.url.rfind(kEventScheme, 0) == 0) {
    linkEvent_.url = f.url;
    linkEvent_.payload = f.url.substr(std::char_traits<char>::length(kEventScheme));
    linkEvent_.target = f.target;
    dispatchEvent(linkEvent_);
  } else if (opener_ && LinkOpener::IsWebAddress(f.url)) {
    opener_->open(f.url);
  }
}

void TextField::onWheel(PointerEvent& e) {
  if (!wheelScrolls_ || !std::isfinite(e.wheelDelta)) return;
  double lines = std::clamp(e.wheelDelta * kWheelLines, -1e6, 1e6);
  setScrollLine(scrollLine_ - static_cast<int>(std::lround(lines)));
}

}  // namespace plat
