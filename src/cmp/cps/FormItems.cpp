// Form: the adding operations of every kind, their getters, and what the kinds do on their own
// (the inputs' change and caret scroll, checker toggles, time normalisation, filter, search).
#include <algorithm>
#include <string>
#include <utility>

#include "KE.h"
#include "cmp/Kit.h"
#include "cmp/cps/Form.h"
#include "plat/loop/Loop.h"

namespace {

constexpr int kCentre = 1;
constexpr double kCaretScrollDelayMs = 5;
// Two characters still let 24 to 99 be typed; NormaliseTime caps such values once a field loses
// the focus.
constexpr int kTimeDigits = 2;
constexpr int kLastHour = 23;
constexpr int kLastMinute = 59;
constexpr const char* kDigits = "0-9";
constexpr const char* kSearchChars = "a-z A-Z 0-9";

// The text's leading decimal digits (after spaces) as a whole number, 0 without any. Long
// runs of digits stop growing the number: every time field caps it far below.
int ReadWhole(const std::string& text) {
  // For an empty or all-space text this is npos, which is not below size(), so the loop never runs
  // and the result is 0.
  size_t i = text.find_first_not_of(' ');
  int value = 0;
  // Stops at the first character that is no digit: "7x9" gives 7, "x7" gives 0.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // The cap keeps value at 1000000 or less, so the next value * 10 + 9 is at most 10000009 and
    // cannot overflow an int.
    value = std::min(value * 10 + (text[i] - '0'), 1000000);
  }
  return value;
}

// Only the space character counts as blank: an empty text gives false, a lone tab gives true.
bool HoldsMoreThanSpaces(const std::string& text) {
  return text.find_first_not_of(' ') != std::string::npos;
}

// A zone that already shows the text is left untouched, so normalising a correct field writes
// nothing to it.
void SetIfChanged(TextZone& zone, const std::string& text) {
  if (zone.GetText() != text) zone.SetText(text);
}

}  // namespace

// ---- title, text, text zone ----

std::shared_ptr<TextZone> Form::AddTitle(const std::string& id, const std::string& txt,
                                         bool bold) {
  Item item = NewItem(id, "title");
  item.Zone = Zone(item, "Tit");
  item.Zone->SetAlignment(kCentre);  // formats before the text: the text takes them
  if (bold) item.Zone->SetBold(true);
  item.Zone->SetText(txt);
  // A starting height only: LayOutItems overwrites H for every item at each layout.
  item.H = kit::ITS();
  // Copied out before the move, because the record must not be read once Register has taken it.
  // The other adding operations keep their return value the same way.
  std::shared_ptr<TextZone> zone = item.Zone;
  Register(std::move(item));
  return zone;
}

std::shared_ptr<TextZone> Form::AddText(const std::string& id, const std::string& title,
                                        const std::string& txt, bool selectable) {
  Item item = NewItem(id, "text");
  item.Label = Zone(item, "Tag");
  item.Label->SetValign(true);
  item.Label->SetAlignment(kCentre);
  item.Label->SetText(title);
  // The label column follows the labels' widths, so a label gets its text before it joins.
  AddAlign(*item.Label);
  item.Zone = Zone(item, "Dat");
  item.Zone->SetAlignment(kCentre);
  item.Zone->SetText(txt);
  if (selectable) item.Zone->SetSelectable();
  item.H = item.Zone->GetHeight();
  std::shared_ptr<TextZone> zone = item.Zone;
  Register(std::move(item));
  return zone;
}

// Works on a "text" item that already exists and gives null for any other id. No layout runs here:
// LayOutText takes the bar's width off the data zone the next time the form is laid out.
std::shared_ptr<IconBar> Form::AddTextIconBar(const std::string& id, IconBar::SelectPlain onselect) {
  Item* item = Find(id);
  if (!item || item->TY != "text") return nullptr;
  // The record holds one bar. A former one has to leave the node here, or it would stay a child of
  // the item with nothing left to place it.
  if (item->Bar) item->Bar->removeFromParent();
  item->Bar = std::make_shared<IconBar>("DatInt", IconBar::Layout::V, std::move(onselect));
  item->S->addChild(item->Bar);
  return item->Bar;
}

std::shared_ptr<TextZone> Form::GetText(const std::string& id) const {
  // The lookup takes the kind as well as the id, so a getter hands out widgets of its own kind
  // only and gives null otherwise.
  const Item* item = Find(id, "text");
  return item ? item->Zone : nullptr;
}

void Form::SetTextTitle(const std::string& id, const std::string& txt) {
  Item* item = Find(id);
  // Changes the text alone. Neither AddAlign nor Relayout is called, so the new title is measured
  // against the label column at the next layout.
  if (item && item->TY == "text") item->Label->SetText(txt);
}

std::shared_ptr<IconBar> Form::GetTextIconBar(const std::string& id) const {
  const Item* item = Find(id, "text");
  return item ? item->Bar : nullptr;
}

std::shared_ptr<TextZone> Form::AddTextZone(const std::string& id,
                                            const std::optional<std::string>& txt) {
  Item item = NewItem(id, "textzone");
  item.Zone = Zone(item, "Dat");
  // Without txt the zone stays as it was made, whereas an empty string is set like any other text.
  if (txt) item.Zone->SetText(*txt);
  std::shared_ptr<TextZone> zone = item.Zone;
  Register(std::move(item));
  return zone;
}

std::shared_ptr<TextZone> Form::GetTextZone(const std::string& id) const {
  const Item* item = Find(id, "textzone");
  return item ? item->Zone : nullptr;
}

// ---- input ----

std::shared_ptr<TextZone> Form::AddInput(const std::string& id, const std::string& title,
                                         const std::optional<std::string>& txt,
                                         bool spellcheck) {
  Item item = NewItem(id, "input");
  item.Label = Zone(item, "Tag");
  item.Label->SetValign(true);
  item.Label->SetAlignment(kCentre);
  item.Label->SetText(title);
  AddAlign(*item.Label);
  item.Zone = Zone(item, "Inp");
  item.Zone->SetInput(spellcheck);
  item.Zone->SetMultiline(false);
  if (txt) item.Zone->SetText(*txt);
  // Handlers carry the node's address as a key instead of an Item pointer: Items is a vector, and
  // adding an item may move its records while the nodes stay where they are. Unlike the id, the
  // node also tells apart two items added under the same id.
  const plat::Node* node = item.S.get();
  item.Zone->SetOnChange(
      Guard<const std::string&>([node](Form& f, const std::string&) { f.InputChanged(node); }));
  item.H = item.Zone->GetHeight();
  std::shared_ptr<TextZone> zone = item.Zone;
  Register(std::move(item));
  return zone;
}

std::shared_ptr<TextZone> Form::GetInput(const std::string& id) const {
  const Item* item = Find(id, "input");
  return item ? item->Zone : nullptr;
}

// The text may have grown a line: the owner hears of the new height at once, and the caret's
// line is brought into view once the change has settled (a later change starts the wait anew).
void Form::InputChanged(const plat::Node* node) {
  // Comes first, so that the listeners of OnHeightChange and the delayed scroll both find the
  // positions and heights that belong to the new text.
  Relayout();
  // Without a loop no caret scroll is planned, but the height event below still goes out.
  if (KE::LOOP) {
    // A timer id has a meaning only on the loop that gave it, so the pending one is cancelled only
    // while that loop is still the current one.
    if (CaretTimer && TimerLoop == KE::LOOP) TimerLoop->cancel(CaretTimer);
    TimerLoop = KE::LOOP;
    CaretTimer = TimerLoop->setTimeout(kCaretScrollDelayMs, Guard<>([node](Form& f) {
                                         // Zeroed before the scroll, so that the next change does
                                         // not try to cancel a timer that has already fired.
                                         f.CaretTimer = 0;
                                         f.ScrollToCaret(node);
                                       }));
  }
  dispatchEvent(OnHeightChange);  // last: a listener may drop the form
}

// Reads only the form's own records and moves only its own scroller, on the stage or off it.
void Form::ScrollToCaret(const plat::Node* node) {
  const Item* item = FindByNode(node);
  if (!item || !item->Zone) return;
  const TextZone& zone = *item->Zone;
  // The caret's offset inside the zone: the text field's own position plus the caret's position in
  // it.
  const double caret = zone.GetTextfield()->y() + zone.GetCaretPosition();
  const double line = zone.GetLineHeight();
  // The offsets add up along the nesting: item in the content, zone in the item, caret in the
  // zone. With the item at 200, the zone at 30, the caret at 40 and a line height of 20, the
  // scroller is asked for the middle of the line, 280, and an extent of 40.
  Scroll->MoveToVisible(item->S->y() + zone.y() + caret + line / 2, 2 * line);
}

// ---- checker ----

std::shared_ptr<Icon> Form::AddChecker(const std::string& id, const std::string& txt, bool stat,
                                       std::function<void(const std::string& id)> onchange) {
  Item item = NewItem(id, "checker");
  const plat::Node* node = item.S.get();
  // This label does not join the label column: LayOutChecker gives it the whole row up to the
  // icon.
  item.Label = Zone(item, "Tag");
  item.Label->SetAlignment(kCentre);
  item.Label->SetText(txt);
  // Label and icon share one action, so a click anywhere along the row toggles the item.
  item.Label->SetCall(Guard<>([node](Form& f) { f.ToggleChecker(node); }));
  item.Ico = std::make_shared<Icon>("Dat", std::string("Check"));
  item.S->addChild(item.Ico);
  item.Ico->Select(stat);
  item.Ico->SetCall(Guard<>([node](Form& f) { f.ToggleChecker(node); }));
  // STA and the icon's selection hold the same state twice; whoever changes one has to change the
  // other, as ToggleChecker and SetChecker do.
  item.STA = stat;
  item.OnCheckerChange = std::move(onchange);
  item.H = kit::ITS();
  std::shared_ptr<Icon> icon = item.Ico;
  Register(std::move(item));
  return icon;
}

void Form::ToggleChecker(const plat::Node* node) {
  Item* item = FindByNode(node);
  if (!item) return;
  // The state and the icon change before the callback runs, so a callback that asks GetCheckerStat
  // gets the new value.
  item->STA = !item->STA;
  item->Ico->Select(item->STA);
  const std::string id = item->ID;
  if (item->OnCheckerChange) {
    // Copies: the callback may add items, or drop the form.
    const auto onchange = item->OnCheckerChange;
    // The member Alive goes away with the form, so a local copy of the token is kept. The
    // destructor clears the pointer inside it, which the copy then shows.
    const std::shared_ptr<Form*> alive = Alive;
    onchange(id);
    // Once the form is gone no member may be touched, so neither the selection is stored nor the
    // event sent. From the callback on, item must not be used either, since added items may have
    // moved the records.
    if (!*alive) return;
  }
  // Set before the event because its listeners read GetSelectedChecker. During the item's own
  // callback the getter still names the checker toggled before, which is why the callback receives
  // the id.
  SelectedChecker = id;
  dispatchEvent(OnCheckerEvent);
}

void Form::SetChecker(const std::string& id, bool stat) {
  Item* item = Find(id);
  if (!item || item->TY != "checker") return;
  item->STA = stat;
  item->Ico->Select(stat);
}

bool Form::GetCheckerStat(const std::string& id) const {
  const Item* item = Find(id, "checker");
  return item && item->STA;
}

// ---- slider ----

std::shared_ptr<Slider> Form::AddSlider(const std::string& id, const std::string& txt, double def,
                                        double min, double max) {
  Item item = NewItem(id, "slider");
  item.Label = Zone(item, "Tag");
  item.Label->SetAlignment(kCentre);
  item.Label->SetText(txt);
  AddAlign(*item.Label);
  item.Slide = std::make_shared<Slider>("Dat");
  item.Slide->name = id;
  item.S->addChild(item.Slide);
  item.Slide->SetMax(max);
  item.Slide->SetMin(min);
  // The amount comes after both ends of the range, so that it is set with the final range in
  // place.
  item.Slide->SetAmount(def);
  item.Slide->DisableTitle();
  // Joined after the starting amount is set, so building the slider sends no OnSliderEvent. The
  // handler needs only the id, which it stores before the event goes out so that listeners can ask
  // which slider moved.
  item.Slide->addListener(Slider::ChangeEvent, Guard<plat::Event&>([id](Form& f, plat::Event&) {
                            f.SelectedSlider = id;
                            f.dispatchEvent(f.OnSliderEvent);
                          }));
  item.H = kit::ITS();
  std::shared_ptr<Slider> slider = item.Slide;
  Register(std::move(item));
  return slider;
}

std::shared_ptr<Slider> Form::GetSlider(const std::string& id) const {
  const Item* item = Find(id, "slider");
  return item ? item->Slide : nullptr;
}

// ---- time ----

void Form::AddTime(const std::string& id, const std::string& title, int h, int m) {
  Item item = NewItem(id, "time");
  const plat::Node* node = item.S.get();
  const int32_t its = kit::ITS();
  item.Label = Zone(item, "Tag");
  item.Label->SetAlignment(kCentre);
  item.Label->SetText(title);
  AddAlign(*item.Label);
  // Both fields share this handler, so leaving either one normalises hours and minutes together.
  // NormaliseTime sets texts only, so no layout is needed afterwards.
  const auto normalise = Guard<const std::string&>([node](Form& f, const std::string&) {
    if (Item* it = f.FindByNode(node)) NormaliseTime(*it);
  });
  const auto makeInput = [&](int value) {
    std::shared_ptr<TextZone> input = Zone(item, "Inp");
    input->SetAlignment(kCentre);
    input->SetMaxChar(kTimeDigits);
    input->SetInput(false);
    input->Restrict(kDigits);
    input->SetText(std::to_string(value));
    input->SetOnFocusOut(normalise);
    return input;
  };
  item.Zone = makeInput(h);
  item.Colon = Zone(item, "Tag");
  item.Colon->SetAlignment(kCentre);
  item.Colon->SetText(":");
  // The colon is sized once here, and LayOutTime reads this width back to split the remaining room
  // between the two fields.
  item.Colon->Scale(item.Colon->GetWidthFor(its), its);
  item.Minutes = makeInput(m);
  // The fields start with the plain numbers and are brought into range and form here: 25 and 7
  // become "23" and "07".
  NormaliseTime(item);
  item.H = its;
  Register(std::move(item));
}

void Form::NormaliseTime(Item& item) {
  // Hours are capped but not padded, minutes are capped and padded to two digits: "7" and "5"
  // become "7" and "05", "30" and "75" become "23" and "59". An empty field reads as 0, so the
  // pair shows "0" and "00".
  const int h = std::min(ReadWhole(item.Zone->GetText()), kLastHour);
  const int m = std::min(ReadWhole(item.Minutes->GetText()), kLastMinute);
  SetIfChanged(*item.Zone, std::to_string(h));
  SetIfChanged(*item.Minutes, (m < 10 ? "0" : "") + std::to_string(m));
}

std::optional<Form::Time> Form::GetTime(const std::string& id) const {
  const Item* item = Find(id, "time");
  if (!item) return std::nullopt;
  // Reads the fields as they stand, without normalising. While "5" is still being typed as minutes
  // beside "7", M is 5 and HM is "7:5"; after the focus has left the field HM is "7:05".
  const std::string hours = item->Zone->GetText(), minutes = item->Minutes->GetText();
  return Time{ReadWhole(hours), ReadWhole(minutes), hours + ":" + minutes};
}

void Form::SetTime(const std::string& id, const Time& time) {
  Item* item = Find(id);
  if (!item || item->TY != "time") return;
  // Only H and M are taken; HM is ignored. NormaliseTime then caps and pads as for typed text, so
  // 24 and 5 show as "23" and "05".
  item->Zone->SetText(std::to_string(time.H));
  item->Minutes->SetText(std::to_string(time.M));
  NormaliseTime(*item);
}

// ---- module, button row, icon bar, container ----

void Form::AddModule(const std::string& id, std::shared_ptr<FormModule> module) {
  Item item = NewItem(id, "module");
  item.Module = std::move(module);
  if (item.Module) item.S->addChild(item.Module);
  Register(std::move(item));
}

std::shared_ptr<FormModule> Form::GetModule(const std::string& id) const {
  const Item* item = Find(id, "module");
  return item ? item->Module : nullptr;
}

std::shared_ptr<Button> Form::AddButton(const std::string& id,
                                        Callback<const std::string&>::Plain onselect,
                                        std::vector<std::string> items, bool anchorTB,
                                        const std::string& theme) {
  Item item = NewItem(id, "button");
  item.Btn = std::make_shared<Button>(std::move(onselect), std::move(items), theme);
  // The row's own four separators go off, since Place already draws the form's line between
  // neighbours.
  item.Btn->GetSepSch()->SetSeperators(false, false, false, false);
  item.S->addChild(item.Btn);
  item.ATB = anchorTB;
  std::shared_ptr<Button> button = item.Btn;
  Register(std::move(item));
  return button;
}

std::shared_ptr<Button> Form::GetButton(const std::string& id) const {
  const Item* item = Find(id, "button");
  return item ? item->Btn : nullptr;
}

std::shared_ptr<IconBar> Form::AddIconBar(const std::string& id, IconBar::SelectPlain onselect,
                                          const std::string& theme) {
  Item item = NewItem(id, "iconbar");
  item.Bar = std::make_shared<IconBar>(theme, IconBar::Layout::H, std::move(onselect));
  item.S->addChild(item.Bar);
  std::shared_ptr<IconBar> bar = item.Bar;
  Register(std::move(item));
  return bar;
}

std::shared_ptr<IconBar> Form::GetIconBar(const std::string& id) const {
  const Item* item = Find(id, "iconbar");
  return item ? item->Bar : nullptr;
}

plat::NodeRef Form::AddContainer(const std::string& id, std::function<int32_t(int32_t)> onscale) {
  Item item = NewItem(id, "container");
  item.OnScale = std::move(onscale);
  // The caller gets the item's own node. Place sets its position and visibility at every layout,
  // so content belongs inside it and the node itself should not be moved by the caller.
  plat::NodeRef node = item.S;
  Register(std::move(item));
  return node;
}

plat::NodeRef Form::GetContainer(const std::string& id) const {
  const Item* item = Find(id, "container");
  return item ? item->S : nullptr;
}

// ---- filter and search ----

void Form::AddFilter(const std::string& id, std::function<void(const std::string&)> onfilter) {
  Item item = NewItem(id, "filter");
  item.Ico = std::make_shared<Icon>("Dat", std::string("Filter"));
  item.S->addChild(item.Ico);
  item.Zone = Zone(item, "Inp");
  item.Zone->SetInput(false);
  item.Zone->SetMultiline(false);
  // Unlike the search, every change is passed on, an empty text included, so the owner also hears
  // when the filter is cleared. The change does not go through InputChanged: the field keeps its
  // single row, so there is no new height to announce.
  item.Zone->SetOnChange(Guard<const std::string&>(
      [onfilter = std::move(onfilter)](Form&, const std::string& text) {
        if (onfilter) onfilter(text);
      }));
  item.H = kit::ITS();
  Register(std::move(item));
}

void Form::AddSearch(const std::string& id, std::function<void(const std::string&)> onsearch) {
  Item item = NewItem(id, "search");
  item.Ico = std::make_shared<Icon>("DatInt", std::string("Search"));
  item.Zone = Zone(item, "Inp");
  item.S->addChild(item.Ico);
  item.Zone->SetInput(false);
  item.Zone->SetMultiline(false);
  item.Zone->SetAlignment(kCentre);
  item.Zone->Restrict(kSearchChars);
  // The zone stores the search handler itself, so a strong pointer in the handler would keep the
  // zone alive for ever.
  const std::weak_ptr<TextZone> input = item.Zone;
  // One handler serves both the icon and the Enter key, so both follow the same rule for blank
  // texts.
  const auto search = Guard<>([input, onsearch = std::move(onsearch)](Form&) {
    const std::shared_ptr<TextZone> zone = input.lock();
    if (!zone || !onsearch) return;
    const std::string text = zone->GetText();
    // The text is handed on untrimmed: " ab" arrives with its space, while "  " is not sent at
    // all.
    if (HoldsMoreThanSpaces(text)) onsearch(text);
  });
  item.Ico->SetCall(search);
  item.Zone->SetOnEnter(search);
  item.H = kit::ITS();
  std::shared_ptr<TextZone> zone = item.Zone;
  Register(std::move(item));
  // A form built before it is shown takes the focus when it joins the stage.
  if (zone->stage()) {
    zone->Focus();
    return;
  }
  // The listener has to know its own id to remove itself, but the id exists only once addListener
  // has returned. Both sides therefore share this box, which is filled right after the call.
  auto pending = std::make_shared<plat::ListenerId>(0);
  *pending = zone->addListener(plat::Event::AddedToStage, [input, pending](plat::Event&) {
    const std::shared_ptr<TextZone> z = input.lock();
    if (!z) return;
    // Removed at the first showing, so that taking the form off the stage and putting it back does
    // not pull the focus again.
    z->removeListener(*pending);
    z->Focus();
  });
}
