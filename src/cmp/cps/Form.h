#pragma once
// The kit's form builder: items added under the caller's ids, laid out one below the other with
// a separator line between neighbours, inside a scroller so that a form taller than its box
// scrolls. Items that carry a label beside their widget ("text", "input", "slider", "time")
// share a label column: the mean of their labels' one-row widths plus two rows. One button row
// can be anchored at the bottom: it stays the last item whatever is added after it.
//
// Owners fill a form once (items are never removed), then lay it out either with Scale to a
// box (taller content scrolls) or with ScaleToMinHeight for a width, which answers the natural
// height. Hiding, disabling and typing in an input lay it out again at the kept size.
//
// An id that names no item: getters give null (GetCheckerStat false) and the operations that
// change an item do nothing. An id used twice names the later item; the earlier one stays.
//
// Events, made once and dispatched at the form: "OnHeightChange" (an input's text changed; the
// form has laid itself out again), "OnCheckerEvent" (the user toggled a checker;
// GetSelectedChecker names it), "OnRGBEvent", "OnSliderEvent" (GetSelectedSlider).
//
// Whatever fires after the form is gone (the caret-scroll timer, callbacks of its widgets)
// touches nothing.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cmp/Callback.h"
#include "cmp/Widget.h"
#include "cmp/cps/FormModule.h"
#include "cmp/cps/IconBar.h"
#include "cmp/cps/SeparatorScheme.h"
#include "cmp/itf/Button.h"
#include "cmp/itf/Icon.h"
#include "cmp/itf/Scroller.h"
#include "cmp/itf/Slider.h"
#include "cmp/itf/TextZone.h"
#include "cmp/sub/Frame.h"
#include "cmp/sub/Separator.h"
#include "plat/display/Event.h"

class Interface;
namespace plat {
class Loop;
}  // namespace plat

class Form : public Widget {
 public:
  static constexpr const char* HeightChangeEvent = "OnHeightChange";
  static constexpr const char* CheckerEvent = "OnCheckerEvent";
  static constexpr const char* RGBEvent = "OnRGBEvent";
  static constexpr const char* SliderEvent = "OnSliderEvent";

  // The result of GetTime: hours, minutes and "h:mm" as the inputs show them.
  struct Time {
    int H = 0;
    int M = 0;
    std::string HM;
  };

  // One item. The kind members that a kind does not use stay null.
  struct Item {
    std::string ID;
    std::string TY;  // "title", "text", "textzone", "input", "checker", "slider", "time",
                     // "module", "button", "iconbar", "container", "filter", "search"
    plat::NodeRef S;  // the item's own node: its widgets stand inside it
    int32_t H = 0;
    std::shared_ptr<Separator> SEP;  // null once removed for good
    std::shared_ptr<Frame> FRA;      // the disabled cover
    bool HID = false;
    bool DIS = false;
    int NUM = 0;
    bool ATB = false;

    std::shared_ptr<TextZone> Label;  // "text", "input", "checker", "slider", "time"
    std::shared_ptr<TextZone> Zone;   // the data, input, text zone or title zone; time: hours
    std::shared_ptr<TextZone> Colon;  // "time"
    std::shared_ptr<TextZone> Minutes;  // "time"
    std::shared_ptr<Icon> Ico;          // "checker", "filter", "search"
    std::shared_ptr<IconBar> Bar;       // "iconbar"; "text" with AddTextIconBar
    std::shared_ptr<Slider> Slide;      // "slider"
    std::shared_ptr<Button> Btn;        // "button"
    std::shared_ptr<FormModule> Module;  // "module"
    std::function<int32_t(int32_t)> OnScale;  // "container"
    bool STA = false;                         // "checker"
    std::function<void(const std::string& id)> OnCheckerChange;  // "checker"
  };

  explicit Form(Interface* intctx = nullptr);
  ~Form() override;

  const std::shared_ptr<SeparatorScheme>& GetSepSch() const { return SepSch; }
  const std::shared_ptr<Scroller>& GetScroller() const { return Scroll; }
  Interface* GetIntCtx() const { return IntCtx; }

  // ---- layout ----
  void Update() { Scale(CW, CH); }
  void Scale(double w, double h);
  void ScaleContent(double w, double h);
  // Lays the items out for width `wid` without scrolling and answers the natural height.
  int32_t ScaleToMinHeight(double wid);
  int32_t ComputeOptimalWidth();
  void SetAlignment(double size);
  int32_t GetAlignment() const { return AlignmentSize; }
  int32_t GetCntW() const { return CntW; }

  // ---- items in general ----
  bool HasItem(const std::string& id) const;
  void HideItem(const std::string& id, bool stat);
  void UpdateVisiblePos();
  void DisableItem(const std::string& id, bool stat);
  void RemoveSeparator(const std::string& id);
  void SetLargeSeparatorr(const std::string& id);
  // The optimal-width share of the "input" item at position i (0 for any other).
  int32_t GetInputVolume(size_t i);
  // The record of an item, or null.
  const Item* GetItem(const std::string& id) const;
  const std::vector<Item>& GetItems() const { return Items; }
  int GetFirstVisible() const { return FirstVisible; }
  int GetLastVisible() const { return LastVisible; }

  // ---- kinds ----
  std::shared_ptr<TextZone> AddTitle(const std::string& id, const std::string& txt,
                                     bool bold = true);
  std::shared_ptr<TextZone> AddText(const std::string& id, const std::string& title,
                                    const std::string& txt, bool selectable = false);
  std::shared_ptr<IconBar> AddTextIconBar(const std::string& id, IconBar::SelectPlain onselect);
  std::shared_ptr<TextZone> GetText(const std::string& id) const;
  void SetTextTitle(const std::string& id, const std::string& txt);
  std::shared_ptr<IconBar> GetTextIconBar(const std::string& id) const;

  std::shared_ptr<TextZone> AddTextZone(const std::string& id,
                                        const std::optional<std::string>& txt = std::nullopt);
  std::shared_ptr<TextZone> GetTextZone(const std::string& id) const;

  std::shared_ptr<TextZone> AddInput(const std::string& id, const std::string& title,
                                     const std::optional<std::string>& txt = std::nullopt,
                                     bool spellcheck = false);
  std::shared_ptr<TextZone> GetInput(const std::string& id) const;

  std::shared_ptr<Icon> AddChecker(const std::string& id, const std::string& txt, bool stat,
                                   std::function<void(const std::string& id)> onchange = nullptr);
  // Sets the state and the icon without callback or event.
  void SetChecker(const std::string& id, bool stat);
  bool GetCheckerStat(const std::string& id) const;
  const std::string& GetSelectedChecker() const { return SelectedChecker; }

  std::shared_ptr<Slider> AddSlider(const std::string& id, const std::string& txt, double def,
                                    double min, double max);
  std::shared_ptr<Slider> GetSlider(const std::string& id) const;
  const std::string& GetSelectedSlider() const { return SelectedSlider; }
  const std::string& GetSelectedRGBMixer() const { return SelectedRGB; }

  void AddTime(const std::string& id, const std::string& title, int h = 0, int m = 0);
  std::optional<Time> GetTime(const std::string& id) const;
  void SetTime(const std::string& id, const Time& time);

  void AddModule(const std::string& id, std::shared_ptr<FormModule> module);
  std::shared_ptr<FormModule> GetModule(const std::string& id) const;

  std::shared_ptr<Button> AddButton(const std::string& id,
                                    Callback<const std::string&>::Plain onselect,
                                    std::vector<std::string> items, bool anchorTB,
                                    const std::string& theme = "Int");
  std::shared_ptr<Button> GetButton(const std::string& id) const;

  std::shared_ptr<IconBar> AddIconBar(const std::string& id, IconBar::SelectPlain onselect,
                                      const std::string& theme);
  std::shared_ptr<IconBar> GetIconBar(const std::string& id) const;

  // `onscale(width)` lays the caller's content out and answers its height.
  plat::NodeRef AddContainer(const std::string& id, std::function<int32_t(int32_t)> onscale);
  plat::NodeRef GetContainer(const std::string& id) const;

  void AddFilter(const std::string& id, std::function<void(const std::string&)> onfilter);
  // Called with the text when it holds anything besides spaces.
  void AddSearch(const std::string& id, std::function<void(const std::string&)> onsearch);

 private:
  // What a kind does at a layout (answers the item's height for the content width) and what it
  // gives to the optimal width. A kind of a later widget adds one entry to the table.
  using KindLayout = int32_t (Form::*)(Item&, int32_t);
  using KindShare = int32_t (Form::*)(const Item&) const;
  struct KindRules {
    KindLayout Layout = nullptr;
    KindShare Share = nullptr;  // null: the kind gives 0
  };
  static const KindRules* RulesOf(const std::string& kind);

  // A handler for a widget's callback. The widgets can outlive the form (their owners hold
  // what the adding operations hand out): once the form is gone the handler does nothing, and
  // while it runs the form stays alive.
  template <typename... Args, typename F>
  std::function<void(Args...)> Guard(F f) {
    return [alive = std::weak_ptr<Form*>(Alive), f = std::move(f)](Args... args) {
      const std::shared_ptr<Form*> token = alive.lock();
      if (!token || !*token) return;
      Form& form = **token;
      const auto keep = form.weak_from_this().lock();
      f(form, args...);
    };
  }

  // ---- items (Form.cpp) ----
  // A record with its node, already in the content node; the kind fills in its widgets.
  Item NewItem(const std::string& id, const std::string& kind);
  // Adds the separator and the cover, appends the record and renumbers.
  void Register(Item item);
  Item* Find(const std::string& id);
  const Item* Find(const std::string& id, const std::string& kind) const;
  Item* FindByNode(const plat::Node* node);
  // Makes a text zone inside the item's node; frames on as every zone of an item.
  static std::shared_ptr<TextZone> Zone(const Item& item, const std::string& theme);
  // The label joins the label column.
  void AddAlign(TextZone& label);
  // Update, once an owner has laid the form out: before that there is no size to keep.
  void Relayout();

  // ---- layout (FormLayout.cpp) ----
  // Lays every item out for content width w; answers the content height.
  int32_t LayOutItems(int32_t w);
  void Place(Item& item, int32_t& y, bool first);
  int32_t LayOutTitle(Item& item, int32_t w);
  int32_t LayOutText(Item& item, int32_t w);
  int32_t LayOutTextZone(Item& item, int32_t w);
  int32_t LayOutInput(Item& item, int32_t w);
  int32_t LayOutChecker(Item& item, int32_t w);
  int32_t LayOutSlider(Item& item, int32_t w);
  int32_t LayOutTime(Item& item, int32_t w);
  int32_t LayOutModule(Item& item, int32_t w);
  int32_t LayOutButton(Item& item, int32_t w);
  int32_t LayOutIconBar(Item& item, int32_t w);
  int32_t LayOutContainer(Item& item, int32_t w);
  int32_t LayOutFilter(Item& item, int32_t w);
  int32_t LayOutSearch(Item& item, int32_t w);
  int32_t ShareOfInput(const Item& item) const;
  int32_t ShareOfTextZone(const Item& item) const;
  int32_t ShareOfText(const Item& item) const;

  // ---- behaviour of the kinds (FormItems.cpp) ----
  void InputChanged(const plat::Node* node);
  void ScrollToCaret(const plat::Node* node);
  void ToggleChecker(const plat::Node* node);
  static void NormaliseTime(Item& item);

  Interface* IntCtx;
  std::shared_ptr<SeparatorScheme> SepSch;
  std::shared_ptr<Scroller> Scroll;
  int32_t CntW = 0;
  bool LaidOut = false;
  std::vector<Item> Items;
  std::map<std::string, size_t> ItemsIndex;
  int FirstVisible = -1;
  int LastVisible = -1;
  double AlignTotSize = 0;
  int AlignCount = 0;
  int32_t AlignmentSize = 0;
  std::string SelectedChecker, SelectedRGB, SelectedSlider;

  // Cleared by the destructor: what the widgets' handlers and the timer reach the form by.
  std::shared_ptr<Form*> Alive;
  // The caret scroll after an input's change: one pending at a time, on the loop it was set on.
  plat::Loop* TimerLoop = nullptr;
  uint64_t CaretTimer = 0;

  plat::Event OnHeightChange{HeightChangeEvent};
  plat::Event OnCheckerEvent{CheckerEvent};
  plat::Event OnRGBEvent{RGBEvent};
  plat::Event OnSliderEvent{SliderEvent};
};
