// IM: keyboard state, touch points and touch buttons, sound volume factors and the debounced
// menu sound events.
#include <cmath>
#include <limits>

#include "KE.h"
#include "plat/loop/Loop.h"
#include "plat/display/Stage.h"
#include "sys/IM.h"

namespace {

constexpr double kMenuSoundDelayMs = 33;

}  // namespace

// ---- keyboard ----

void IM::ActivateKeyboard() {
  if (KeyboardOn || !Stage) return;
  KeyboardOn = true;
  const plat::NodeRef& root = Stage->root();
  InputListeners.root = root;
  InputListeners.ids.push_back(
      root->addListener(plat::Event::KeyDown, [this](plat::Event& e) { OnKeyChange(e, true); }));
  InputListeners.ids.push_back(
      root->addListener(plat::Event::KeyUp, [this](plat::Event& e) { OnKeyChange(e, false); }));
  if (!TouchOn) {
    InputListeners.ids.push_back(
        root->addListener(plat::Event::FocusLoss, [this](plat::Event&) { ReleaseAllInput(); }));
  }
}

void IM::OnKeyChange(plat::Event& e, bool down) {
  auto* key = dynamic_cast<plat::KeyEvent*>(&e);
  if (!key || key->keyCode == 0) return;
  std::string code = std::to_string(key->keyCode);
  bool held = KeyStat.record()->has(code);
  if (down == held) return;  // the repeats of a held key, or a release never pressed here
  if (down) {
    KeyStat.set(code, true);
  } else {
    KeyStat.record()->remove(code);
  }
  InputEvents.dispatch(KeyboardChangeEvent);
}

bool IM::GetKeyStat(int key) const { return KeyStat.record()->has(std::to_string(key)); }

// Nothing stays held while the window is away: otherwise a key released elsewhere would steer on.
void IM::ReleaseAllInput() {
  if (KeyStat.record()->size() > 0) {
    KeyStat = plat::Value::NewRecord();
    InputEvents.dispatch(KeyboardChangeEvent);
  }
  if (TouchPoints.record()->size() > 0) {
    TouchPoints = plat::Value::NewRecord();
    EvaluateTouchButtons();
  }
}

// ---- touch ----

void IM::ActivateTouch() {
  if (TouchOn || !Stage) return;
  TouchOn = true;
  const plat::NodeRef& root = Stage->root();
  InputListeners.root = root;
  InputListeners.ids.push_back(root->addListener(
      plat::Event::PointerDown, [this](plat::Event& e) { OnPointer(e, true); }));
  InputListeners.ids.push_back(root->addListener(
      plat::Event::PointerUp, [this](plat::Event& e) { OnPointer(e, false); }));
  if (!KeyboardOn) {
    InputListeners.ids.push_back(
        root->addListener(plat::Event::FocusLoss, [this](plat::Event&) { ReleaseAllInput(); }));
  }
}

// A point keeps its touch-down position until it ends (moves are not followed); an ended point
// is dropped, so the table never grows with every tap.
void IM::OnPointer(plat::Event& e, bool down) {
  auto* p = dynamic_cast<plat::PointerEvent*>(&e);
  if (!p) return;
  std::string id = std::to_string(p->pointId);
  if (down) {
    plat::Value point = plat::Value::NewRecord();
    point.set("A", true);
    point.set("SX", p->stageX);
    point.set("SY", p->stageY);
    point.set("CX", p->stageX);
    point.set("CY", p->stageY);
    point.set("CP", 1);  // the stage reports no pressure
    point.set("DX", 0);
    point.set("DY", 0);
    TouchPoints.set(id, point);
  } else {
    if (!TouchPoints.record()->remove(id)) return;
  }
  EvaluateTouchButtons();
}

void IM::EvaluateTouchButtons() {
  for (const auto& [id, button] : TouchButtons.record()->entries()) {
    plat::Value z = button.get("Z");
    double x = z.get("x").numberOr(0), y = z.get("y").numberOr(0);
    double w = z.get("width").numberOr(0), h = z.get("height").numberOr(0);
    bool pressed = false;
    for (const auto& [pid, point] : TouchPoints.record()->entries()) {
      if (!point.get("A").boolOr(false)) continue;
      double cx = point.get("CX").numberOr(0), cy = point.get("CY").numberOr(0);
      if (x <= cx && cx < x + w && y <= cy && cy < y + h) {
        pressed = true;
        break;
      }
    }
    button.set("S", pressed);
  }
  InputEvents.dispatch(TouchChangeEvent);
}

void IM::SetTouchButton(const std::string& id, double x, double y, double wid, double hei) {
  plat::Value button = TouchButtons.get(id);
  if (!button.isRecord()) {
    button = plat::Value::NewRecord();
    button.set("S", false);
    TouchButtons.set(id, button);
  }
  plat::Value z = plat::Value::NewRecord();
  z.set("x", x);
  z.set("y", y);
  z.set("width", wid);
  z.set("height", hei);
  button.set("Z", z);
}

void IM::RemoveTouchButton(const std::string& id) { TouchButtons.record()->remove(id); }

bool IM::GetTouchButtonStat(const std::string& id) const {
  return TouchButtons.get(id).get("S").boolOr(false);
}

// ---- sound volumes ----

void IM::SetSoundVolume(const std::string& type, double vol) {
  SoundVolumes.set(type, vol);
  InputEvents.dispatch(GlobalVolumeChangeEvent);
}

double IM::GetSoundVolume(const std::string& type) const {
  return SoundVolumes.get(type).numberOr(std::numeric_limits<double>::quiet_NaN());
}

void IM::SetGlobalVolume(double vol) {
  GlobalVolume = vol;
  InputEvents.dispatch(GlobalVolumeChangeEvent);
}

// ---- menu sound events ----

void IM::DispatchOnMenuOpen() { StartMenuTimer(MenuOpenEvent); }

void IM::DispatchOnMenuClose() { StartMenuTimer(MenuCloseEvent); }

// Open and close share one timer, so a burst of menu changes gives one sound, of the last kind.
void IM::StartMenuTimer(plat::Event& type) {
  if (!KE::LOOP) return;
  if (SoundTimer) KE::LOOP->cancel(SoundTimer);
  std::weak_ptr<bool> alive = Alive;
  plat::Event* event = &type;
  SoundTimer = KE::LOOP->setTimeout(kMenuSoundDelayMs, [this, alive, event] {
    if (auto a = alive.lock(); !a || !*a) return;
    SoundTimer = 0;
    DispatchSound(*event);
  });
}

void IM::DispatchSound(plat::Event& type) { InputEvents.dispatch(type); }
