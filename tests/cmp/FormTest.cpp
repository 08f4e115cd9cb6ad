// The form as its owners and players use it: ids, checkers, time inputs, sliders, search and
// filter inputs, what an input's change reports, the caret scroll 5 ms after typing, disabled
// items under their cover, and what still fires after the form is gone or off the stage.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FormFixture.h"
#include "cmp/Kit.h"
#include "plat/loop/Loop.h"

namespace {

using FormUse = kittest::FormProgram;
// The row height that the expected figures rest on. A row of this height takes kIts + 1 pixels in
// the form, the extra one being the line between two rows.
constexpr int kIts = 40;
constexpr int kEnter = 13, kBackspace = 8;

// Counts the dispatches of one of the form's events.
struct EventCount {
  // The listener captures a copy of this pointer, not the EventCount, so it can go on counting in
  // a form that outlives the counter.
  std::shared_ptr<int> n = std::make_shared<int>(0);
  EventCount(Form& form, const char* event) {
    form.addListener(event, [n = n](plat::Event&) { ++*n; });
  }
  int operator()() const { return *n; }
};

// The id lookup leads to the item added last, while the item list and the layout keep both. Hiding
// by id therefore acts on the second row.
TEST_F(FormUse, TwoItemsUnderOneIdBothShowAndTheGettersReachTheLaterOne) {
  auto form = MakeForm();
  auto first = form->AddTextZone("note", "first");
  auto later = form->AddTextZone("note", "later");
  EXPECT_EQ(form->GetTextZone("note"), later);
  EXPECT_EQ(form->GetItems().size(), 2u);
  form->ScaleToMinHeight(300);
  EXPECT_TRUE(first->visible() && first->parent()->visible());
  // The first row is 40 high and the line below it takes one pixel, so the second row starts at
  // 41.
  EXPECT_EQ(later->parent()->y(), kIts + 1) << "below the earlier one";
  form->HideItem("note", true);
  EXPECT_TRUE(first->parent()->visible()) << "the earlier one is out of reach of the ids";
  EXPECT_FALSE(later->parent()->visible());
}

TEST_F(FormUse, AnIdThatNamesNoItemChangesNothingAndGettersGiveNothing) {
  auto form = MakeForm();
  form->AddTextZone("tz", "text");
  form->AddChecker("c", "Check", true);
  form->ScaleToMinHeight(300);
  // Taken before the calls with the unknown id, as the yardstick: scaling again with the same
  // minimum must give this same height.
  const int h = form->GetHeight();
  form->HideItem("none", true);
  form->DisableItem("none", true);
  form->RemoveSeparator("none");
  form->SetLargeSeparatorr("none");
  form->SetChecker("none", true);
  form->SetTextTitle("none", "x");
  form->SetTime("none", {1, 2, "1:02"});
  EXPECT_EQ(form->ScaleToMinHeight(300), h);
  EXPECT_FALSE(form->HasItem("none"));
  EXPECT_TRUE(form->HasItem("tz"));
  EXPECT_EQ(form->GetItem("none"), nullptr);
  // False here does not mean "unticked": an unknown id, an item of another kind and an unticked
  // checker all give the same answer. A caller who must tell them apart has to ask HasItem or
  // GetItem as well.
  EXPECT_FALSE(form->GetCheckerStat("none"));
  EXPECT_FALSE(form->GetTime("none"));
  EXPECT_EQ(form->GetText("none"), nullptr);
  EXPECT_EQ(form->GetInput("none"), nullptr);
  EXPECT_EQ(form->GetSlider("none"), nullptr);
  EXPECT_EQ(form->GetButton("none"), nullptr);
  EXPECT_EQ(form->GetIconBar("none"), nullptr);
  EXPECT_EQ(form->GetContainer("none"), nullptr);
  EXPECT_EQ(form->GetModule("none"), nullptr);
  EXPECT_EQ(form->AddTextIconBar("none", nullptr), nullptr);
  // An item of another kind is not what a getter looks for.
  EXPECT_EQ(form->GetInput("tz"), nullptr);
  EXPECT_FALSE(form->GetCheckerStat("tz"));
  EXPECT_EQ(form->GetTextZone("c"), nullptr);
  // This id does name a text zone, yet with no bar to add the answer is null too.
  EXPECT_EQ(form->AddTextIconBar("tz", nullptr), nullptr);
}

TEST_F(FormUse, ACheckerTogglesFromItsLabelAndFromItsIcon) {
  // Picks which widget of the checker's row gets the taps. The loop builds a new form for each, so
  // both start from an unticked checker.
  const std::function<const Widget&(const Form::Item&)> parts[] = {
      [](const Form::Item& i) -> const Widget& { return *i.Label; },
      [](const Form::Item& i) -> const Widget& { return *i.Ico; },
  };
  for (const auto& part : parts) {
    auto form = MakeForm();
    // A bystander that is not tapped. It must still be unticked at the end, which shows that a tap
    // changes the checker it hits and not its neighbour.
    form->AddChecker("other", "Other", false);
    std::vector<std::string> changes;
    auto icon = form->AddChecker("keep", "Stay logged in", false,
                                 [&](const std::string& id) { changes.push_back(id); });
    EventCount events(*form, Form::CheckerEvent);
    form->ScaleToMinHeight(300);
    EXPECT_FALSE(icon->IsSelected());
    // Looked up after the layout, so the width and height that set the tap's position are those on
    // the stage.
    const Widget& target = part(*form->GetItem("keep"));
    TapMiddle(target, target.GetWidth(), target.GetHeight());
    EXPECT_TRUE(form->GetCheckerStat("keep"));
    EXPECT_TRUE(icon->IsSelected());
    EXPECT_EQ(changes, (std::vector<std::string>{"keep"}));
    EXPECT_EQ(form->GetSelectedChecker(), "keep");
    EXPECT_EQ(events(), 1);
    TapMiddle(target, target.GetWidth(), target.GetHeight());
    EXPECT_FALSE(form->GetCheckerStat("keep"));
    EXPECT_FALSE(icon->IsSelected());
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(events(), 2);

    // The second tap left the checker unticked, so this is a real change of state, and both counts
    // must still stay at 2.
    form->SetChecker("keep", true);
    EXPECT_TRUE(form->GetCheckerStat("keep"));
    EXPECT_TRUE(icon->IsSelected());
    EXPECT_EQ(changes.size(), 2u) << "set by the owner: no callback";
    EXPECT_EQ(events(), 2) << "and no event";
    EXPECT_FALSE(form->GetCheckerStat("other"));
    // The layer holds the form as well, so letting go of the local pointer would not take it off
    // the stage before the next pass adds another.
    layer()->removeChild(form);
  }
}

// The callback releases the layer's and the test's hold on the form while the tap is still being
// handled. Whatever runs after the callback must not touch a destroyed form, and nothing may keep
// the form alive once the tap is over.
TEST_F(FormUse, ACheckerWhoseCallbackDropsTheFormFinishesSafely) {
  auto form = MakeForm();
  std::weak_ptr<Form> gone = form;
  // The form is captured by reference on purpose: a copied pointer inside a callback that the form
  // holds would keep the form alive, and the final check would fail.
  auto icon = form->AddChecker("c", "Close", false, [&](const std::string&) {
    layer()->removeChild(form);
    form.reset();
  });
  form->ScaleToMinHeight(300);
  TapMiddle(*icon, kIts, kIts);
  EXPECT_TRUE(gone.expired());
}

TEST_F(FormUse, ADisabledItemLiesUnderItsCoverAndIgnoresTaps) {
  auto form = MakeForm();
  form->AddTextZone("top", "Options");
  auto icon = form->AddChecker("c", "Sound", false);
  form->ScaleToMinHeight(300);
  form->DisableItem("c", true);
  // Taken once and read again after the second DisableItem, so it shows the item's current state.
  // No item is added in between that could move it.
  const Form::Item& item = *form->GetItem("c");
  EXPECT_TRUE(item.FRA->visible());
  EXPECT_EQ(item.FRA->GetTheme(), "BasSup");
  EXPECT_DOUBLE_EQ(item.FRA->alpha(), 0.75);
  EXPECT_EQ(item.FRA->y(), item.S->y());
  EXPECT_EQ(item.FRA->GetWidth(), 300) << "over the whole row";
  EXPECT_EQ(item.FRA->GetHeight(), item.H);
  EXPECT_FALSE(item.S->pointerEnabled());
  // The hit test works in stage coordinates, so the icon's own middle, 20,20, is converted first.
  const plat::Point middle = icon->localToGlobal({kIts / 2.0, kIts / 2.0});
  EXPECT_EQ(stage->root()->pointerTarget(middle.x, middle.y), item.FRA) << "the cover is hit";
  TapMiddle(*icon, kIts, kIts);
  TapMiddle(*item.Label, item.Label->GetWidth(), item.Label->GetHeight());
  EXPECT_FALSE(form->GetCheckerStat("c"));

  form->DisableItem("c", false);
  EXPECT_FALSE(item.FRA->visible());
  // The same tap as before, now with the cover hidden. That it ticks the checker shows the earlier
  // taps failed because of the cover and not because of their position.
  TapMiddle(*icon, kIts, kIts);
  EXPECT_TRUE(form->GetCheckerStat("c"));
}

TEST_F(FormUse, TimeInputsShowWholeHoursAndTwoDigitMinutes) {
  auto form = MakeForm();
  form->AddTime("t", "Start", 7, 5);
  // Its job is to take the focus away from the minutes field, which ends the edit there.
  auto other = form->AddInput("other", "Elsewhere");
  form->ScaleToMinHeight(400);
  const Form::Item& item = *form->GetItem("t");
  TextZone& hours = *item.Zone;
  TextZone& minutes = *item.Minutes;
  EXPECT_EQ(hours.GetText(), "7");
  EXPECT_EQ(minutes.GetText(), "05");
  EXPECT_EQ(hours.GetRestrict(), "0-9");
  EXPECT_EQ(hours.GetMaxChars(), 2);

  // Text passes two stages. While typing, non-digits are refused and the limit of two applies:
  // 1x234 gives 12 and 4a5b6 gives 45. On losing the focus the number is brought into range, hours
  // to 0-23 and minutes to 0-59, and minutes are padded: 99 and 99 become 23 and 59, 7 minutes
  // becomes 07. An empty field counts as 0.
  struct Case {
    const char* what;
    const char* typedHours;
    const char* typedMinutes;
    const char* hours;
    const char* minutes;
    int h, m;
  } cases[] = {
      {"out of range", "99", "99", "23", "59", 23, 59},
      {"empty", "", "", "0", "00", 0, 0},
      {"in range", "9", "7", "9", "07", 9, 7},
      {"letters refused, at most two digits", "1x234", "4a5b6", "12", "45", 12, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto [zone, text] : {std::pair{&hours, c.typedHours}, {&minutes, c.typedMinutes}}) {
      zone->Focus();
      // The fields still hold the previous case's result, at most two digits, so two backspaces
      // empty them. In the first case the hours hold just "7" and the second backspace finds
      // nothing to delete.
      Key(kBackspace);
      Key(kBackspace);
      stage->injectText(text);
      loop.runFrames(1);  // the field that had the focus notices it lost it
    }
    // Going on to the minutes ends the edit of the hours, but nothing in the loop ends that of the
    // minutes. Without this step they would still hold the raw text, such as 7 instead of 07.
    other->Focus();
    loop.runFrames(1);
    EXPECT_EQ(hours.GetText(), c.hours);
    EXPECT_EQ(minutes.GetText(), c.minutes);
    const std::optional<Form::Time> t = form->GetTime("t");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->H, c.h);
    EXPECT_EQ(t->M, c.m);
    EXPECT_EQ(t->HM, std::string(c.hours) + ":" + c.minutes);
  }

  // SetTime applies the same ranges and builds HM from the corrected numbers, not from the string
  // passed in: 30 and 3 give 23:03.
  form->SetTime("t", {30, 3, ""});
  EXPECT_EQ(form->GetTime("t")->HM, "23:03");
  // Both ends of the range at once: -4 hours becomes 0 and 75 minutes becomes 59.
  form->SetTime("t", {-4, 75, ""});
  EXPECT_EQ(form->GetTime("t")->HM, "0:59");
}

TEST_F(FormUse, ASliderTellsTheFormWhichSliderMoved) {
  auto form = MakeForm();
  // Two sliders are needed for the selected id to mean something; the event itself is the same for
  // both.
  form->AddSlider("music", "Music", 50, 0, 100);
  auto effects = form->AddSlider("effects", "Effects", 80, 0, 100);
  EventCount events(*form, Form::SliderEvent);
  form->ScaleToMinHeight(500);
  EXPECT_EQ(effects->GetAmount(), 80);
  EXPECT_EQ(effects->GetMin(), 0);
  EXPECT_EQ(effects->GetMax(), 100);
  // Ten pixels from the track's left end lies far below 80 of 100. The exact amount depends on the
  // track's width, so the test checks just that it fell.
  Tap(*effects->GetTrack(), 10, kIts / 2.0);
  EXPECT_EQ(form->GetSelectedSlider(), "effects");
  EXPECT_EQ(events(), 1);
  EXPECT_LT(*effects->GetAmount(), 80);
}

TEST_F(FormUse, ASearchRunsOnEnterAndOnItsIconWhenTheTextHoldsMoreThanSpaces) {
  // An empty list means that no search may run. In the last case the input drops the signs as they
  // are typed, so a-b_c!9 reaches the callback as abc9.
  struct Case {
    const char* what;
    const char* typed;
    bool byIcon;
    std::vector<std::string> searches;
  } cases[] = {
      {"Enter", "city 7", false, {"city 7"}},
      {"the icon", "city 7", true, {"city 7"}},
      {"only spaces", "   ", false, {}},
      {"only spaces, the icon", "   ", true, {}},
      {"nothing typed", "", false, {}},
      {"letters, digits and spaces only", "a-b_c!9", false, {"abc9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto form = MakeForm();
    form->AddTextZone("top", "Tracks");
    std::vector<std::string> searches;
    form->AddSearch("s", [&](const std::string& t) { searches.push_back(t); });
    form->ScaleToMinHeight(300);
    const Form::Item& item = *form->GetItem("s");
    // Nothing here calls Focus, and injected text goes to the focused field, so the rest of the
    // case depends on this.
    EXPECT_TRUE(item.Zone->GetTextfield()->focused()) << "the input takes the focus at once";
    stage->injectText(c.typed);
    if (c.byIcon) {
      TapMiddle(*item.Ico, item.Ico->GetWidth(), item.Ico->GetHeight());
    } else {
      Key(kEnter);
    }
    EXPECT_EQ(searches, c.searches);
    layer()->removeChild(form);
  }
}

TEST_F(FormUse, ASearchBuiltOffTheStageTakesTheFocusWhenShown) {
  // Built directly, as MakeForm would put the form on the layer. Off the stage there is no focus
  // to take, so the search has to catch up when the form is added.
  auto form = std::make_shared<Form>();
  form->AddSearch("s", nullptr);
  const auto& field = form->GetItem("s")->Zone->GetTextfield();
  EXPECT_FALSE(field->focused());
  layer()->addChild(form);
  EXPECT_TRUE(field->focused());
}

TEST_F(FormUse, AFilterHearsEveryChangeOfItsText) {
  auto form = MakeForm();
  std::vector<std::string> filters;
  form->AddFilter("f", [&](const std::string& t) { filters.push_back(t); });
  form->ScaleToMinHeight(300);
  TextZone& input = *form->GetItem("f")->Zone;
  Type(input, "b");
  Type(input, "u");
  Key(kBackspace);
  // The callback gets the whole text each time, not the character typed, and a deletion counts as
  // a change.
  EXPECT_EQ(filters, (std::vector<std::string>{"b", "bu", "b"}));
}

TEST_F(FormUse, AnInputsChangeLaysTheFormOutBeforeTheOwnerHearsOfIt) {
  auto form = MakeForm();
  auto input = form->AddInput("note", "Note", "short");
  form->AddTextZone("below", "below");
  form->ScaleToMinHeight(300);
  EXPECT_EQ(form->GetItem("note")->H, kIts);
  std::vector<int> heights;
  // The height is read while the event is being dispatched. If the layout came after the event,
  // the old 40 would be recorded here.
  form->addListener(Form::HeightChangeEvent,
                    [&](plat::Event&) { heights.push_back(form->GetItem("note")->H); });
  // The 60 characters are injected in one go and count as one change, hence one height.
  Type(*input, std::string(60, 'w'));  // wider than 1.5 x the width: under its label
  ASSERT_EQ(heights.size(), 1u);
  // The label keeps its row of 40 and the input goes below it, so the item's height is the sum of
  // the two.
  EXPECT_EQ(heights[0], kIts + input->GetHeight());
  EXPECT_EQ(form->GetItem("below")->S->y(), heights[0] + 1);
  Type(*input, "x");
  EXPECT_EQ(heights.size(), 2u) << "once per change";
}

// A form in a box too short for its items, its input below the view: typing there scrolls the
// caret's line into view once the change has settled for 5 ms.
class CaretScroll : public kittest::FormProgram {
 protected:
  // Six rows of 40, each with a one pixel line, put the input at 6 x 41 = 246, well below a box
  // 150 high. The row after it matters too: it leaves content below the input, so that the least
  // scroll differs from a scroll to the end.
  std::shared_ptr<Form> TallForm(std::shared_ptr<TextZone>* input, double x = 10) {
    auto form = MakeForm(x);
    for (int i = 0; i < 6; ++i) form->AddTextZone("z" + std::to_string(i), "row");
    *input = form->AddInput("in", "Name");
    form->AddTextZone("after", "after");
    // A fixed height, unlike ScaleToMinHeight in the other tests, so the content has to scroll.
    form->Scale(280, 150);
    return form;
  }
  // Where the input's box lies in the content, against the view's top and bottom.
  static bool InputInView(const Form& form) {
    const Form::Item& item = *form.GetItem("in");
    const std::shared_ptr<Scroller>& s = form.GetScroller();
    const double top = item.S->y() + item.Zone->y();
    // The content's y turns negative as it scrolls up, so its negation is the first visible line.
    // With y at -140 and a view 150 high, 140 to 290 is visible, and a box from 246 to 286 lies
    // inside.
    const double view = -s->GetVCntY();
    return top >= view && top + item.Zone->GetHeight() <= view + s->GetCntH();
  }
};

TEST_F(CaretScroll, TypingNearTheBottomBringsTheCaretsLineIntoView5msLater) {
  std::shared_ptr<TextZone> input;
  auto form = TallForm(&input);
  const std::shared_ptr<Scroller>& s = form->GetScroller();
  ASSERT_TRUE(s->GetVActive());
  ASSERT_FALSE(InputInView(*form));
  Type(*input, "Ann");
  EXPECT_EQ(s->GetVCntY(), 0) << "not at once";
  loop.advance(4);
  // One millisecond short of the delay nothing may have moved; the next advance completes the 5
  // ms.
  EXPECT_EQ(s->GetVCntY(), 0);
  loop.advance(1);
  EXPECT_LT(s->GetVCntY(), 0);
  EXPECT_TRUE(InputInView(*form));
  EXPECT_GT(-s->GetVCntY(), 0);
  EXPECT_LT(-s->GetVCntY(), s->GetContentH() - s->GetCntH()) << "the least move, not the end";

  // Back to the top, so that the second change has something to scroll and a timer that works just
  // once would be noticed.
  s->SetVPosition(0);
  Type(*input, "a");
  loop.advance(5);
  EXPECT_TRUE(InputInView(*form)) << "after each change";
}

TEST_F(CaretScroll, AScrollDueAfterTheFormLeftTheStageMovesOnlyItsOwnScroller) {
  std::shared_ptr<TextZone> input, otherInput;
  auto form = TallForm(&input);
  // At x 320 it stands clear of the first form, which spans 10 to 290.
  auto other = TallForm(&otherInput, 320);
  EventCount heightChanges(*form, Form::HeightChangeEvent);
  Type(*input, "Ann");
  // The test's own pointer keeps the form alive off the stage, so its scroll stays due. It must
  // use the form's own scroller and not look for the focused input.
  layer()->removeChild(form);
  otherInput->Focus();  // another form's input has the keyboard when the scroll is due
  loop.advance(5);
  EXPECT_TRUE(InputInView(*form));
  EXPECT_EQ(other->GetScroller()->GetVCntY(), 0) << "the other form did not move";
  EXPECT_EQ(heightChanges(), 1) << "the scroll reports nothing";
}

TEST_F(CaretScroll, ThePendingScrollGoesWithTheForm) {
  std::shared_ptr<TextZone> input;
  auto form = TallForm(&input);
  // Counted after the form is built, so the checks see just the timer that typing adds.
  const size_t timers = loop.pendingTimers();
  Type(*input, "Ann");
  ASSERT_EQ(loop.pendingTimers(), timers + 1);
  std::weak_ptr<Form> gone = form;
  layer()->removeChild(form);
  form.reset();
  ASSERT_TRUE(gone.expired());
  EXPECT_EQ(loop.pendingTimers(), timers) << "cancelled";
  // Runs well past the 5 ms, so that a timer left behind would fire here on a destroyed form.
  loop.advance(20);
}

// The widgets a form hands out can outlive it; what they then do reaches nothing of the form.
TEST_F(FormUse, NothingReachesAFormThatIsGone) {
  struct Case {
    const char* what;
    // Adds the item, answers the widget the owner keeps and how a player then uses it.
    std::function<std::shared_ptr<Widget>(Form&, int& calls)> add;
    std::function<void(Widget&)> use;
  } cases[] = {
      {"a checker's icon tapped",
       [](Form& f, int& calls) -> std::shared_ptr<Widget> {
         return f.AddChecker("i", "Check", false, [&calls](const std::string&) { ++calls; });
       },
       [this](Widget& w) { TapMiddle(w, kIts, kIts); }},
      {"a checker's label tapped",
       [](Form& f, int& calls) -> std::shared_ptr<Widget> {
         f.AddChecker("i", "Check", false, [&calls](const std::string&) { ++calls; });
         // Returns a shared pointer of its own, so the label survives the item it came from.
         return f.GetItem("i")->Label;
       },
       [this](Widget& w) { TapMiddle(w, 100, kIts); }},
      {"a slider moved",
       [](Form& f, int&) -> std::shared_ptr<Widget> { return f.AddSlider("i", "S", 5, 0, 10); },
       [this](Widget& w) { Tap(*static_cast<Slider&>(w).GetTrack(), 20, 10); }},
      {"an input typed into",
       [](Form& f, int&) -> std::shared_ptr<Widget> { return f.AddInput("i", "Name"); },
       [this](Widget& w) { Type(static_cast<TextZone&>(w), "x"); }},
      {"a time input losing the focus",
       [](Form& f, int&) -> std::shared_ptr<Widget> {
         f.AddTime("i", "At", 1, 2);
         return f.GetItem("i")->Zone;
       },
       [this](Widget& w) {
         Type(static_cast<TextZone&>(w), "9");
         // Leaving the field is what normally corrects the time, so it must cope without the form.
         static_cast<TextZone&>(w).GetTextfield()->blur();
       }},
      {"a search's Enter",
       [](Form& f, int& calls) -> std::shared_ptr<Widget> {
         f.AddSearch("i", [&calls](const std::string&) { ++calls; });
         return f.GetItem("i")->Zone;
       },
       [this](Widget& w) {
         // The text must not be empty: even a living form runs no search on an empty input, and a
         // count of 0 would then prove nothing.
         Type(static_cast<TextZone&>(w), "abc");
         Key(kEnter);
       }},
      {"a search's icon",
       [](Form& f, int& calls) -> std::shared_ptr<Widget> {
         f.AddSearch("i", [&calls](const std::string&) { ++calls; });
         // Set while the form still exists, because just the icon is kept, and an empty text would
         // hold the search back anyway.
         f.GetItem("i")->Zone->SetText("abc");
         return f.GetItem("i")->Ico;
       },
       [this](Widget& w) { TapMiddle(w, kIts, kIts); }},
      {"a filter typed into",
       [](Form& f, int& calls) -> std::shared_ptr<Widget> {
         f.AddFilter("i", [&calls](const std::string&) { ++calls; });
         return f.GetItem("i")->Zone;
       },
       [this](Widget& w) { Type(static_cast<TextZone&>(w), "x"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the form and the kept widget, and so destroyed after them, since their
    // callbacks hold a reference to it.
    int calls = 0;
    auto form = MakeForm();
    std::shared_ptr<Widget> kept = c.add(*form, calls);
    form->ScaleToMinHeight(300);
    std::weak_ptr<Form> gone = form;
    layer()->removeChild(form);
    form.reset();
    // Also shows that the kept widget does not own its form; otherwise the case would run against
    // a living one.
    ASSERT_TRUE(gone.expired());
    const size_t timers = loop.pendingTimers();
    layer()->addChild(kept);  // the owner shows what it kept
    c.use(*kept);
    // Twice the caret scroll's delay, so a pending one would have run.
    loop.advance(10);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(loop.pendingTimers(), timers) << "no caret scroll for a form that is gone";
    layer()->removeChild(kept);
  }
}

}  // namespace
