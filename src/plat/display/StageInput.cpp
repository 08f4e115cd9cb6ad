// Input of the stage: SDL events and injected ones take the same paths into the display tree.

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "plat/display/Stage.h"

namespace plat {
namespace {

// Turns queued SDL events into key, text, pointer and window changes for the display tree.
// pumpEvents drains the queue into handleSdlEvent, which translates each event and mostly hands it
// to an inject method; those that track a press or release update the held state before they
// dispatch. Key and text events start at the focused node, pointer events at the node under the
// point, and both fall back to the root. The held keys, held points and finger ids live from one
// event to the next, so that a release or a focus loss can be matched to its press.
struct KeyPair {
  SDL_Keycode sdl;
  int code;
};

// Keys with a code of their own besides letters, digits and F keys.
constexpr KeyPair kKeys[] = {
    {SDLK_RETURN, 13},     {SDLK_KP_ENTER, 13},    {SDLK_BACKSPACE, 8},  {SDLK_TAB, 9},
    {SDLK_ESCAPE, 27},     {SDLK_SPACE, 32},       {SDLK_PAGEUP, 33},    {SDLK_PAGEDOWN, 34},
    {SDLK_END, 35},        {SDLK_HOME, 36},        {SDLK_LEFT, 37},      {SDLK_UP, 38},
    {SDLK_RIGHT, 39},      {SDLK_DOWN, 40},        {SDLK_INSERT, 45},    {SDLK_DELETE, 46},
    {SDLK_LSHIFT, 16},     {SDLK_RSHIFT, 16},      {SDLK_LCTRL, 17},     {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},       {SDLK_RALT, 18},        {SDLK_CAPSLOCK, 20},  {SDLK_SEMICOLON, 186},
    {SDLK_EQUALS, 187},    {SDLK_COMMA, 188},      {SDLK_MINUS, 189},    {SDLK_PERIOD, 190},
    {SDLK_SLASH, 191},     {SDLK_BACKQUOTE, 192},  {SDLK_LEFTBRACKET, 219},
    {SDLK_BACKSLASH, 220}, {SDLK_RIGHTBRACKET, 221}, {SDLK_QUOTE, 222},
    {SDLK_KP_0, 96},       {SDLK_KP_1, 97},        {SDLK_KP_2, 98},      {SDLK_KP_3, 99},
    {SDLK_KP_4, 100},      {SDLK_KP_5, 101},       {SDLK_KP_6, 102},     {SDLK_KP_7, 103},
    {SDLK_KP_8, 104},      {SDLK_KP_9, 105},       {SDLK_KP_MULTIPLY, 106},
    {SDLK_KP_PLUS, 107},   {SDLK_KP_MINUS, 109},   {SDLK_KP_PERIOD, 110},
    {SDLK_KP_DIVIDE, 111},
};

// The deepest node on both paths, or null.
NodeRef CommonAncestor(const NodeRef& a, const NodeRef& b) {
  // The pressed node is held only weakly and may be gone by the release, and the release may hit
  // no node.
  if (!a || !b) return nullptr;
  for (Node* n = a.get(); n; n = n->parent()) {
    if (n->contains(b.get())) return n->weak_from_this().lock();
  }
  return nullptr;
}

}  // namespace

int Stage::KeyCodeFromSdl(int sdlKey) {
  // The SDL ranges are contiguous, so an offset is enough: SDLK_c lies 2 past SDLK_a and gives 67.
  if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return 65 + (sdlKey - SDLK_a);
  if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return 48 + (sdlKey - SDLK_0);
  if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return 112 + (sdlKey - SDLK_F1);
  for (const KeyPair& k : kKeys) {
    if (k.sdl == sdlKey) return k.code;
  }
  // handleSdlEvent drops presses and releases that give 0, so such keys never enter heldKeys_.
  return 0;
}

void Stage::pumpEvents(double maxWaitMs) {
  SDL_Event ev;
  bool got = false;
  // A zero, negative or non-finite wait only polls. Rounding up keeps a wait of 0.4 ms at 1 ms
  // instead of cutting it to 0.
  if (maxWaitMs > 0 && std::isfinite(maxWaitMs)) {
    got = SDL_WaitEventTimeout(&ev, static_cast<int>(std::ceil(maxWaitMs))) == 1;
  } else {
    got = SDL_PollEvent(&ev) == 1;
  }
  // Only the first event may be waited for; the rest are taken until the queue is empty.
  while (got) {
    handleSdlEvent(&ev);
    got = SDL_PollEvent(&ev) == 1;
  }
}

void Stage::handleSdlEvent(const void* raw) {
  const SDL_Event& ev = *static_cast<const SDL_Event*>(raw);
  SDL_Window* win = static_cast<SDL_Window*>(window_);
  switch (ev.type) {
    case SDL_QUIT: exit(); break;
    case SDL_WINDOWEVENT:
      if (ev.window.windowID != SDL_GetWindowID(win)) break;
      if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        int w = ev.window.data1, h = ev.window.data2;
        // The event gives window units, but the framebuffer is sized in pixels, so a real window
        // is asked for its drawable size.
        if (!options_.headless) SDL_GL_GetDrawableSize(win, &w, &h);
        onResize(w, h);
      } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        injectFocusLoss();
      } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
        // Makes draw() compose and present even when the tree is unchanged. fullRaster_ stays as
        // it is, so the overlay's pixels are reused.
        sizeChanged_ = true;
      }
      break;
    case SDL_KEYDOWN: {
      int code = KeyCodeFromSdl(ev.key.keysym.sym);
      if (code == 0) break;
      SDL_Keymod m = static_cast<SDL_Keymod>(ev.key.keysym.mod);
      injectKeyDown(code, m & KMOD_SHIFT, m & KMOD_CTRL, m & KMOD_ALT);
      break;
    }
    case SDL_KEYUP: {
      int code = KeyCodeFromSdl(ev.key.keysym.sym);
      if (code != 0) injectKeyUp(code);
      break;
    }
    case SDL_TEXTINPUT: injectText(ev.text.text); break;
    // The composition is dispatched as it comes; no event object is kept for it, as it is rare.
    case SDL_TEXTEDITING: {
      TextEditEvent e(Event::TextEditing, true);
      e.cursor = ev.edit.start;
      e.length = ev.edit.length;
      const char* text = ev.edit.text;
      // The search stops at the array's end, so a text that fills it without a terminator is not
      // read past.
      dispatchKey(e, 0, false, false, false,
                  std::string(text, std::find(text, text + sizeof ev.edit.text, '\0')));
      break;
    }
    case SDL_TEXTEDITING_EXT: {
      // A composition too long for the plain event; SDL leaves its text for us to free.
      TextEditEvent e(Event::TextEditing, true);
      e.cursor = ev.editExt.start;
      e.length = ev.editExt.length;
      // Copied before SDL's buffer is freed, because the dispatch still needs it; null becomes an
      // empty composition.
      std::string text = ev.editExt.text ? ev.editExt.text : "";
      SDL_free(ev.editExt.text);
      dispatchKey(e, 0, false, false, false, text);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      // Mouse events that SDL makes from touches are skipped, as the finger events already report
      // them.
      if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT) {
        injectPointerDown(0, ev.button.x, ev.button.y);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT) {
        injectPointerUp(0, ev.button.x, ev.button.y);
      }
      break;
    case SDL_MOUSEMOTION:
      if (ev.motion.which != SDL_TOUCH_MOUSEID) injectPointerMove(0, ev.motion.x, ev.motion.y);
      break;
    case SDL_MOUSEWHEEL: {
      if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
      double d = ev.wheel.preciseY;
      // A flipped wheel reports its values negated: -1 becomes 1 here, so the sign means the same
      // for both directions.
      if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) d = -d;
      injectWheel(mouseX_, mouseY_, d);
      break;
    }
    case SDL_FINGERDOWN: {
      int id = fingerId(ev.tfinger.fingerId, true);
      // SDL gives finger positions as fractions of the window: 0.5 across a width of 1024 is 512.
      injectPointerDown(id, ev.tfinger.x * width_, ev.tfinger.y * height_, true);
      break;
    }
    case SDL_FINGERMOTION: {
      int id = fingerId(ev.tfinger.fingerId, false);
      // An unknown finger gives 0, which is the mouse's id and must not be passed on.
      if (id > 0) injectPointerMove(id, ev.tfinger.x * width_, ev.tfinger.y * height_, true);
      break;
    }
    case SDL_FINGERUP: {
      int id = fingerId(ev.tfinger.fingerId, false);
      if (id > 0) injectPointerUp(id, ev.tfinger.x * width_, ev.tfinger.y * height_, true);
      fingers_.erase(ev.tfinger.fingerId);
      break;
    }
    default: break;  // the loop's wake-up event and everything else
  }
}

int Stage::fingerId(int64_t sdlFinger, bool create) {
  auto it = fingers_.find(sdlFinger);
  if (it != fingers_.end()) return it->second;
  if (!create) return 0;
  // Takes the smallest id that no held point uses: with 1 and 3 held, the new finger gets 2.
  int id = 1;
  while (heldPoints_.count(id) != 0) ++id;
  fingers_[sdlFinger] = id;
  return id;
}

// --- dispatch ---

void Stage::dispatchAtRoot(Event& e) {
  // The local reference keeps the root node alive until the dispatch returns.
  NodeRef keep = root_;
  keep->dispatch(e);
}

void Stage::dispatchKey(KeyEvent& e, int keyCode, bool shift, bool control, bool alt,
                        const std::string& text) {
  // The event objects are reused, so every field is written or the last dispatch would show
  // through.
  e.keyCode = keyCode;
  e.shift = shift;
  e.control = control;
  e.alt = alt;
  e.text = text;
  NodeRef target = focus_.lock();
  // A focused node that is off this stage is passed over but stays in focus_, so it gets keys
  // again if it returns.
  if (!target || target->stage() != this) target = root_;
  target->dispatchEvent(e);
}

void Stage::injectKeyDown(int keyCode, bool shift, bool control, bool alt) {
  // A repeated press leaves the set unchanged but is dispatched again. The set is updated first,
  // so keyHeld() is already true for listeners.
  heldKeys_.insert(keyCode);
  dispatchKey(keyDown_, keyCode, shift, control, alt, {});
}

void Stage::injectKeyUp(int keyCode) {
  heldKeys_.erase(keyCode);
  dispatchKey(keyUp_, keyCode, false, false, false, {});
}

void Stage::injectText(const std::string& utf8) { dispatchKey(textInput_, 0, false, false, false, utf8); }

void Stage::pointer(PointerEvent& e, int id, double x, double y, bool touch) {
  e.pointId = id;
  e.touch = touch;
  e.stageX = x;
  e.stageY = y;
  e.wheelDelta = 0;
  e.primary = id == 0 || id == primaryId_;
  // The target is looked up for each event, so moves and releases go to the node under the point
  // now, not to the one pressed.
  NodeRef target = root_->pointerTarget(x, y);
  if (!target) target = root_;
  target->dispatchEvent(e);
}

void Stage::injectPointerDown(int id, double x, double y, bool touch) {
  if (id == 0) mouseX_ = x, mouseY_ = y;
  // The first point down stays primary until no point is held; a second finger does not take over.
  if (heldPoints_.empty()) primaryId_ = id;
  NodeRef target = root_->pointerTarget(x, y);
  heldPoints_[id] = Held{x, y, touch, target ? target : root_};
  pointer(pointerDown_, id, x, y, touch);
}

void Stage::injectPointerMove(int id, double x, double y, bool touch) {
  if (id == 0) mouseX_ = x, mouseY_ = y;
  auto it = heldPoints_.find(id);
  if (it != heldPoints_.end()) {
    // Keeps the last position, which injectFocusLoss uses for the release.
    it->second.x = x;
    it->second.y = y;
  } else if (id != 0) {
    return;  // a finger moves only while it is down; the mouse also hovers
  }
  pointer(pointerMove_, id, x, y, touch);
}

void Stage::injectPointerUp(int id, double x, double y, bool touch) {
  if (id == 0) mouseX_ = x, mouseY_ = y;
  auto it = heldPoints_.find(id);
  if (it == heldPoints_.end()) return;  // no press to end
  NodeRef down = it->second.downTarget.lock();
  // Removed before the dispatch, so a listener that triggers another release of this point finds
  // nothing to end.
  heldPoints_.erase(it);
  pointer(pointerUp_, id, x, y, touch);
  // Looked up after the release was dispatched, since its listeners may have changed the tree.
  NodeRef up = root_->pointerTarget(x, y);
  NodeRef tap = CommonAncestor(down, up);
  // A press on one child of a button and a release on another tap the button. Branches that meet
  // only at the root give no tap.
  if (tap && tap != root_ && tap->stage() == this) {
    pointerTap_.pointId = id;
    pointerTap_.touch = touch;
    pointerTap_.stageX = x;
    pointerTap_.stageY = y;
    pointerTap_.wheelDelta = 0;
    pointerTap_.primary = id == 0 || id == primaryId_;
    tap->dispatchEvent(pointerTap_);
  }
  // Cleared last, so the release and the tap still count as primary.
  if (heldPoints_.empty()) primaryId_ = -1;
}

void Stage::injectWheel(double x, double y, double delta) {
  wheel_.pointId = 0;
  wheel_.touch = false;
  wheel_.stageX = x;
  wheel_.stageY = y;
  wheel_.wheelDelta = delta;
  wheel_.primary = true;
  NodeRef target = root_->pointerTarget(x, y);
  if (!target) target = root_;
  target->dispatchEvent(wheel_);
}

void Stage::injectResize(int width, int height) {
  if (options_.headless) {
    // A size event that follows with the same size ends early in onResize.
    SDL_SetWindowSize(static_cast<SDL_Window*>(window_), width, height);
  }
  onResize(width, height);
}

void Stage::injectFocusLoss() {
  // Everything held is let go first, so listeners never wait for a release that cannot come.
  std::set<int> keys = heldKeys_;
  // Walks a copy, because injectKeyUp erases from heldKeys_ and would invalidate the iterator.
  for (int k : keys) injectKeyUp(k);
  std::map<int, Held> points = heldPoints_;
  for (const auto& [id, h] : points) injectPointerUp(id, h.x, h.y, h.touch);
  // Fingers still touching become unknown, so their moves and releases are ignored until a new
  // press.
  fingers_.clear();
  dispatchAtRoot(focusLossEvent_);
}

}  // namespace plat
