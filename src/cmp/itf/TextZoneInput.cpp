// TextZone: the field's notices, input settings, keys, focus, callbacks, the full-screen editor,
// the caret probe and the spell check.
#include <algorithm>

#include "KE.h"
#include "cmp/itf/TextZone.h"
#include "cmp/itf/TextZoneHost.h"
#include "plat/loop/Loop.h"
#include "plat/text/RichLayout.h"
#include "plat/text/Utf16Map.h"

namespace {

// Arrow keys are tested as a range, so kLeft to kDown must span 37, 38, 39 and 40 without a gap.
constexpr int kEnter = 13, kLeft = 37, kDown = 40, kY = 89, kZ = 90;
constexpr double kGlobalInputDelayMs = 10;
constexpr int kSpellReach = 20;  // an edit of a few characters is checked this far around the caret
constexpr int kTapPriority = 10;
// Must stay a single UTF-16 unit, because GetCaretPosition adds exactly one unit of format for it.
constexpr const char16_t* kProbe = u"A";

}  // namespace

// Connects the field's events to the zone's handlers. The lambdas hold a bare `this`, so the
// registrations gathered in FieldListeners must not outlive the zone. Most handlers compare the
// event's target with the field, so that an event raised by some other object does not count as
// the field's own.
void TextZone::Listen() {
  using plat::TextField;
  FieldListeners.push_back(Field->addListener(TextField::Changed, [this](plat::Event& e) {
    if (e.target() == Field.get()) OnFieldEdited();
  }));
  FieldListeners.push_back(Field->addListener(TextField::FocusIn, [this](plat::Event& e) {
    if (e.target() == Field.get()) DispatchOnFocusIn();
  }));
  FieldListeners.push_back(Field->addListener(TextField::FocusOut, [this](plat::Event& e) {
    if (e.target() == Field.get()) DispatchOnFocusOut();
  }));
  // The field never scrolls its own content: an enclosing scroller does.
  FieldListeners.push_back(Field->addListener(TextField::Scrolled, [this](plat::Event& e) {
    if (e.target() == Field.get()) Field->setScrollLine(0);
  }));
  FieldListeners.push_back(Field->addListener(plat::Event::KeyDown, [this](plat::Event& e) {
    OnKeyDown(static_cast<plat::KeyEvent&>(e));
  }));
  FieldListeners.push_back(
      Field->addListener(TextField::SoftKeyboardActivating, [this](plat::Event& e) {
        // Before SetInput has run, the request passes through and the host is not asked.
        if (InputHooked) KeyboardActivate(static_cast<plat::SoftKeyboardEvent&>(e));
      }));
}

// ---- input ----

bool TextZone::IsInput() const { return Field->kind() == plat::TextField::Kind::Input; }

// Turns the zone into an editable input with undo history. It may be called again: the full spell
// check runs only on the call that first switches spell checking on.
void TextZone::SetInput(bool spellcheck) {
  Field->setKind(plat::TextField::Kind::Input);
  Field->setSelectable(true);
  HistoryIsActive = true;
  InputHooked = true;
  if (spellcheck && !SpellCheckOn) {
    SpellCheckOn = true;
    SpellCheckAll();
  }
}

// Changes the kind and nothing else. InputHooked and HistoryIsActive stay set, which is why
// OnKeyDown tests IsInput as well.
void TextZone::DisableInput() { Field->setKind(plat::TextField::Kind::Display); }

void TextZone::OnKeyDown(plat::KeyEvent& e) {
  if (!InputHooked || !IsInput()) return;
  // A callback below may drop the last outside reference to this zone; the local one keeps it
  // alive until the method returns. weak_from_this().lock() gives null instead of throwing when no
  // shared_ptr owns the zone.
  auto keep = weak_from_this().lock();
  if (e.keyCode == kEnter) OnEnter.Call();
  if (e.keyCode >= kLeft && e.keyCode <= kDown) dispatchEvent(OnArrowScroll);
  // Alt must be up, so Ctrl+Alt+Z is left alone and does not undo.
  if (e.control && !e.alt && e.keyCode == kZ) Undo();
  if (e.control && !e.alt && e.keyCode == kY) Redo();
}

void TextZone::KeyboardActivate(plat::SoftKeyboardEvent& e) {
  // The default is prevented only when the host took the zone. Without a host, or when it
  // declines, the field goes on as usual and the text is edited in place.
  if (Host && Host->DisplayGlobalInput(*this)) e.preventDefault();
}

// Opens the full-screen editor from a timer instead of inside the focus event. A second call
// within the delay replaces the pending timer, so the editor is asked for once.
void TextZone::OnGlobalInputFocusIn() {
  if (!KE::LOOP) return;
  // A timer id means something only to the loop that issued it, so a timer is cancelled only if
  // that loop is still the current one. An id of 0 stands for no pending timer.
  if (GlobalInputTimer && TimerLoop == KE::LOOP) TimerLoop->cancel(GlobalInputTimer);
  TimerLoop = KE::LOOP;
  GlobalInputTimer = TimerLoop->setTimeout(kGlobalInputDelayMs, [this] {
    // Cleared before the editor opens, so that a focus event raised while it opens does not try to
    // cancel a timer that has already fired.
    GlobalInputTimer = 0;
    OpenGlobalInput();
  });
}

void TextZone::OpenGlobalInput() {
  auto keep = weak_from_this().lock();
  if (Host) Host->DisplayGlobalInput(*this);
}

void TextZone::SetOnEnter(Callback<>::Plain callback) { OnEnter.Set(std::move(callback)); }
void TextZone::SetOnEnter(Callback<>::WithMeta callback, plat::Value meta) {
  OnEnter.Set(std::move(callback), std::move(meta));
}

// ---- input settings ----

void TextZone::SetPassword() { Field->setPassword(true); }
void TextZone::Restrict(const std::string& chars) { Field->setRestrict(chars); }
void TextZone::SetMultiline(bool stat) { Field->setMultiline(stat); }
void TextZone::SetMaxChar(int max) { Field->setMaxChars(max); }
void TextZone::SetSelectable() { Field->setSelectable(true); }
void TextZone::DisplaySoftwareKeyboard() { Field->requestSoftKeyboard(); }
int TextZone::GetCaretIndex() const { return Field->caretIndex(); }
void TextZone::SetCaretIndex(int pos) { Field->setCaretIndex(pos); }
std::optional<plat::Rect> TextZone::GetCharBounds(int pos) const { return Field->charBounds(pos); }
// The zone keeps no copy of these settings: the getters read back what the setters stored in the
// field.
const std::string& TextZone::GetRestrict() const { return Field->restriction(); }
bool TextZone::IsPassword() const { return Field->password(); }
bool TextZone::IsMultiline() const { return Field->multiline(); }
int TextZone::GetMaxChars() const { return Field->maxChars(); }

// The caret goes to the end of the text before the focus is taken, so focus-in handlers already
// see it there.
void TextZone::Focus() {
  Field->setCaretIndex(Field->length());
  Field->focus();
}

// The caret's line is where a character typed at the caret would stand: the probe is laid out in
// a layout of its own, so the field's text, history and picture never see it.
double TextZone::GetCaretPosition() const {
  const plat::EditableText& model = Field->model();
  const int caret = model.caret();
  // The display text is used, not the stored text, so the probe is measured among the characters
  // that are drawn.
  std::u16string shown = model.displayText();
  shown.insert(static_cast<size_t>(caret), kProbe);
  plat::FormatRuns formats = model.formats();
  // The probe takes the format of the character before the caret, or the one at index 0 when the
  // caret is at the start. The runs must grow by the same one unit as the text, or the formats
  // after the caret would be shifted against their characters.
  formats.insert(caret, 1, model.formatAt(caret > 0 ? caret - 1 : 0));
  if (!Probe) Probe = std::make_unique<plat::RichLayout>();
  // The gutter on both sides is taken off to match the wrapping width of the field; a box narrower
  // than its gutters gives 0, not a negative width.
  const double width = std::max(0.0, Field->boxWidth() - 2 * plat::TextField::kGutter);
  Probe->update(shown, formats, model.defaultFormat(), width, Field->wordWrap());
  std::optional<plat::Rect> r = Probe->charRect(caret);
  // The layout knows nothing of the gutter, so it is added back to give a position within the
  // field.
  return r ? r->y + plat::TextField::kGutter : 0;
}

// The first character that starts right of the field or below it; lines that lie wholly inside
// are passed over whole.
int TextZone::GetLastVisibleChar() const {
  const double fw = Field->boxWidth(), fh = Field->boxHeight();
  const int lines = Field->numLines();
  for (int n = 0; n < lines; ++n) {
    const plat::TextLine line = Field->lineMetrics(n);
    if (line.top <= fh && line.x + line.width <= fw) continue;
    for (int i = line.start; i < line.end; ++i) {
      std::optional<plat::Rect> r = Field->charBounds(i);
      // Strict comparisons: a character that starts exactly on the edge, say at x 200 in a field
      // 200 wide, still counts as inside.
      if (r && (r->x > fw || r->y > fh)) return i;
    }
  }
  // No character starts outside the field.
  return -1;
}

// Makes this zone a working copy of another, settings first and text last. The host and the spell
// check flag must be in place before SetTextData, because that call runs the spell check. A host
// already given to this zone is kept, and spell checking is never switched off here.
void TextZone::SetSettingsFrom(TextZone& zone) {
  Restrict(zone.GetRestrict());
  Field->setPassword(zone.IsPassword());
  SetMultiline(zone.IsMultiline());
  SetMaxChar(zone.GetMaxChars());
  if (!Host) Host = zone.Host;
  if (zone.SpellCheckOn) SpellCheckOn = true;
  if (zone.HasDecimalInput()) SetDecimalInput();
  SetTextData(zone.GetTextData());
}

// ---- callbacks ----

void TextZone::SetOnTextSet(Callback<>::Plain callback) { OnTextSet.Set(std::move(callback)); }
void TextZone::SetOnTextSet(Callback<>::WithMeta callback, plat::Value meta) {
  OnTextSet.Set(std::move(callback), std::move(meta));
}
void TextZone::SetOnChange(Callback<const std::string&>::Plain callback) {
  OnChange.Set(std::move(callback));
}
void TextZone::SetOnChange(Callback<const std::string&>::WithMeta callback, plat::Value meta) {
  OnChange.Set(std::move(callback), std::move(meta));
}
void TextZone::SetOnFocusOut(Callback<const std::string&>::Plain callback) {
  OnFocusOut.Set(std::move(callback));
}
void TextZone::SetOnFocusOut(Callback<const std::string&>::WithMeta callback, plat::Value meta) {
  OnFocusOut.Set(std::move(callback), std::move(meta));
}
void TextZone::DispatchOnFocusOut() { OnFocusOut.Call(GetText()); }
void TextZone::SetOnFocusIn(Callback<const std::string&>::Plain callback) {
  OnFocusIn.Set(std::move(callback));
}
void TextZone::SetOnFocusIn(Callback<const std::string&>::WithMeta callback, plat::Value meta) {
  OnFocusIn.Set(std::move(callback), std::move(meta));
}
void TextZone::DispatchOnFocusIn() { OnFocusIn.Call(GetText()); }

void TextZone::SetCall(Callback<>::Plain onclick) {
  OnClick.Set(std::move(onclick));
  // One tap listener serves every later callback, since it calls whatever OnClick holds at the
  // time of the tap. Adding it again would call the callback twice for one tap.
  if (ClickHooked) return;
  ClickHooked = true;
  addListener(plat::Event::PointerTap, [this](plat::Event&) { OnClick.Call(); }, kTapPriority);
}

void TextZone::SetCall(Callback<>::WithMeta onclick, plat::Value meta) {
  // The empty callback is there only to get the listener hooked; the real one replaces it on the
  // next line.
  SetCall(Callback<>::Plain());
  OnClick.Set(std::move(onclick), std::move(meta));
}

// ---- spell check ----

bool TextZone::SpellActive() const {
  // The language is asked at every check, so a change of the host's setting counts from the next
  // check on. Host is tested first, which also lets the word callbacks below use it without a
  // test.
  return SpellCheckOn && Host && Host->GetSpellCheckerLanguage() != "None";
}

void TextZone::SpellCheckAll() {
  if (!SpellActive()) return;
  Spell.Check(Field->model().text(), 0, Field->length(), [this](std::u16string_view word) {
    return Host->CheckWord(plat::Utf16Map::Encode(word));
  });
  DrawSpellMarks();
}

void TextZone::SpellCheckAround(int caret) {
  if (!SpellActive()) return;
  // With the caret at 50, the range asked for is 30 to 70.
  Spell.Check(Field->model().text(), caret - kSpellReach, caret + kSpellReach,
              [this](std::u16string_view word) {
                return Host->CheckWord(plat::Utf16Map::Encode(word));
              });
  DrawSpellMarks();
}
