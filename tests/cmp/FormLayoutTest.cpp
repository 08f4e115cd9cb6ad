// The form's layout: the label column, where each kind puts its widgets and when it stacks
// them, separators and the first shown item, the anchored button row, hidden items, the two
// ways owners lay a form out (a box that scrolls, the natural height), and the optimal width.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FormFixture.h"
#include "cmp/Kit.h"

namespace {

using FormLayout = kittest::FormProgram;
// Several expectations below are literal pixels worked out for this size, such as 180 for 4.5 rows
// or 260 for 300 less one row, so another size means reworking them too.
constexpr int kIts = 40;  // the fixture's interface size
constexpr int kSps = 1;   // its separator thickness

// Whole pixels, so two boxes compare exactly. In the EXPECT_EQ calls a Box literal needs
// parentheses around it, because the preprocessor would take the commas inside its braces as
// separators between macro arguments.
struct Box {
  int x, y, w, h;
  bool operator==(const Box&) const = default;
};
// GoogleTest prints a failed comparison through this operator; without it a mismatch would show as
// raw bytes.
std::ostream& operator<<(std::ostream& o, const Box& b) {
  return o << b.x << "," << b.y << " " << b.w << "x" << b.h;
}
// A widget's place in its item and its laid-out size.
Box BoxOf(const Widget& w) {
  // The casts drop any fraction of the position, so a widget at 150.7 would compare equal to one
  // at 150.
  return {int(w.x()), int(w.y()), w.GetWidth(), w.GetHeight()};
}

// Ids in the order the form stores its items. Visibility is not looked at, so a hidden item would
// still be listed.
std::vector<std::string> Order(const Form& form) {
  std::vector<std::string> ids;
  for (const Form::Item& item : form.GetItems()) ids.push_back(item.ID);
  return ids;
}

// Builds a form from labels of known width for each case and reads the column straight after
// adding, without laying the form out. With rows of 40 px, labels of 2 and 3 rows give a mean of
// 2.5, plus 2 is 4.5 rows, or 180 px.
TEST_F(FormLayout, TheLabelColumnIsTheMeanLabelWidthPlusTwoRows) {
  // Each labelled kind joins the column; the others leave it alone.
  const std::function<void(Form&, const std::string&, const std::string&)> kinds[] = {
      [](Form& f, const std::string& id, const std::string& l) { f.AddText(id, l, "data"); },
      [](Form& f, const std::string& id, const std::string& l) { f.AddInput(id, l, "x"); },
      [](Form& f, const std::string& id, const std::string& l) { f.AddSlider(id, l, 5, 0, 10); },
      [](Form& f, const std::string& id, const std::string& l) { f.AddTime(id, l, 1, 2); },
  };
  struct Case {
    const char* what;
    std::vector<int> rows;  // the labels' one-row widths, in rows
    int column;             // pixels
  } cases[] = {
      {"2, 3 and 4 rows: the mean 3 plus 2", {2, 3, 4}, 5 * kIts},
      {"2 and 3 rows: 4.5 rows", {2, 3}, 180},
      {"one label of 4 rows", {4}, 6 * kIts},
      {"four labels, one of each kind", {2, 2, 3, 5}, 5 * kIts},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto form = MakeForm();
    size_t n = 0;
    for (int rows : c.rows) {
      const std::string label = LabelOfWidth(rows * kIts);
      // LabelOfWidth returns an empty text when the font cannot make the width. Stopping here
      // keeps that apart from a wrong column.
      ASSERT_FALSE(label.empty()) << "no label of " << rows << " rows on this font";
      // The kinds are taken in turn, so the first label is a text, the second an input, the third
      // a slider and the fourth a time. Only the case with four labels reaches the time.
      kinds[n % 4](*form, "l" + std::to_string(n), label);
      ++n;
    }
    // Added before the column is read: if either of these texts were counted, the mean would move
    // away from the expected value.
    form->AddChecker("c", "A checker's label is long but not part of the column", false);
    form->AddTitle("t", "Neither is a title's");
    EXPECT_EQ(form->GetAlignment(), c.column);
    layer()->removeChild(form);
  }
}

TEST_F(FormLayout, SetAlignmentHoldsUntilTheNextLabelComputesTheColumnAgain) {
  auto form = MakeForm();
  form->AddText("a", LabelOfWidth(2 * kIts), "x");
  form->AddText("b", LabelOfWidth(3 * kIts), "x");
  // The fraction is cut, not rounded: 150.7 becomes 150.
  form->SetAlignment(150.7);
  EXPECT_EQ(form->GetAlignment(), 150);
  form->ScaleToMinHeight(400);
  // The labels are 80 and 120 px wide, well under 1.5 times the column of 150, so the data stays
  // beside its label and its x shows the column in use.
  EXPECT_EQ(form->GetText("a")->x(), 150) << "the data stands right of the set column";
  // Adding a labelled item replaces the column set by hand: (2 + 3 + 4) / 3 + 2 = 5 rows, with
  // nothing left of the 150.
  form->AddInput("c", LabelOfWidth(4 * kIts));
  EXPECT_EQ(form->GetAlignment(), 5 * kIts) << "from the sums of all three labels";
}

// Each kind's widgets inside its item for a content width W and a label column C.
TEST_F(FormLayout, EachKindPlacesItsWidgetsAndStacksThemWhenTheRoomIsShort) {
  // One item in a form of its own: add creates it under the id "i", w and c are the width and
  // column to lay it out with, and expect checks the result. The cases come in pairs around a
  // limit where a kind changes from beside its label to under it.
  struct Case {
    const char* what;
    int w, c;
    std::function<void(Form&)> add;  // adds item "i"
    std::function<void(const Form::Item&)> expect;
  } cases[] = {
      {"input beside its label when W - C is half of W", 300, 150,
       [](Form& f) { f.AddInput("i", "Name", "Ann"); },
       [](const Form::Item& i) {
         // The limit itself still counts as enough room: 300 - 150 = 150 is exactly half of 300.
         EXPECT_EQ(BoxOf(*i.Label), (Box{0, 0, 150, kIts}));
         EXPECT_EQ(BoxOf(*i.Zone), (Box{150, 0, 150, kIts}));
         EXPECT_EQ(i.H, kIts);
       }},
      {"input under its label at full width when W - C is less than half of W", 300, 151,
       [](Form& f) { f.AddInput("i", "Name", "Ann"); },
       [](const Form::Item& i) {
         // One pixel more for the column leaves 149, less than half of 300, so label and input
         // each get the whole width.
         EXPECT_EQ(BoxOf(*i.Label), (Box{0, 0, 300, kIts}));
         EXPECT_EQ(BoxOf(*i.Zone), (Box{0, kIts, 300, kIts}));
         EXPECT_EQ(i.H, 2 * kIts) << "one row plus the input's height";
       }},
      {"input under its label when its text is wider than 1.5 W", 300, 100,
       [](Form& f) { f.AddInput("i", "Note", std::string(60, 'w')); },
       [](const Form::Item& i) {
         EXPECT_EQ(BoxOf(*i.Label), (Box{0, 0, 300, kIts}));
         EXPECT_EQ(i.Zone->y(), kIts);
         EXPECT_EQ(i.Zone->GetWidth(), 300);
         // How many lines the long text wraps into depends on the font, so the height is taken
         // from the input and not written as a number.
         EXPECT_EQ(i.H, kIts + i.Zone->GetHeight());
       }},
      {"slider 0..100 beside its label with 200 px beside the column", 300, 100,
       [](Form& f) { f.AddSlider("i", "Volume", 30, 0, 100); },
       [](const Form::Item& i) {
         // The slider cases agree with two pixels for each unit of the range: 0..100 needs 200 px
         // beside the column, and -20..30 needs 100, which 179 - 80 = 99 just misses.
         EXPECT_EQ(BoxOf(*i.Label), (Box{0, 0, 100, kIts}));
         EXPECT_EQ(BoxOf(*i.Slide), (Box{100, 0, 200, kIts}));
         EXPECT_EQ(i.H, kIts);
         EXPECT_FALSE(i.Slide->GetTitle()->visible()) << "the label is the title";
       }},
      {"slider 0..100 under its label with 199 px beside the column", 299, 100,
       [](Form& f) { f.AddSlider("i", "Volume", 30, 0, 100); },
       [](const Form::Item& i) {
         EXPECT_EQ(BoxOf(*i.Label), (Box{0, 0, 299, kIts}));
         EXPECT_EQ(BoxOf(*i.Slide), (Box{0, kIts, 299, kIts}));
         EXPECT_EQ(i.H, 2 * kIts);
       }},
      {"slider -20..30 stacks below 100 px", 179, 80,
       [](Form& f) { f.AddSlider("i", "Trim", 0, -20, 30); },
       [](const Form::Item& i) { EXPECT_EQ(i.H, 2 * kIts); }},
      {"text beside its label when the label is no wider than 1.5 C", 400, 3 * kIts,
       [](Form& f) { f.AddText("i", LabelOfWidth(3 * kIts), "data"); },
       [](const Form::Item& i) {
         EXPECT_EQ(BoxOf(*i.Label), (Box{0, 0, 3 * kIts, kIts}));
         EXPECT_EQ(BoxOf(*i.Zone), (Box{3 * kIts, 0, 400 - 3 * kIts, kIts}));
         EXPECT_EQ(i.H, kIts);
       }},
      {"text beside its label, both as high as the label wrapped in the column", 400, 80,
       [](Form& f) { f.AddText("i", LabelOfWidth(3 * kIts), "data"); },
       [](const Form::Item& i) {
         // The label of 120 px is exactly 1.5 times the column of 80, so it still stays beside the
         // data. It wraps into two rows there, and the data zone is made equally high.
         EXPECT_EQ(BoxOf(*i.Label), (Box{0, 0, 80, 2 * kIts}));
         EXPECT_EQ(BoxOf(*i.Zone), (Box{80, 0, 320, 2 * kIts}));
         EXPECT_EQ(i.H, 2 * kIts);
       }},
      {"text under its label when the label is wider than 1.5 C", 400, 79,
       [](Form& f) { f.AddText("i", LabelOfWidth(3 * kIts), "data"); },
       [](const Form::Item& i) {
         // With a column of 79 the limit is 118.5 px, which the label of 120 px exceeds. Under
         // each other, both get the full 400 px and need one row each.
         EXPECT_EQ(BoxOf(*i.Label), (Box{0, 0, 400, kIts}));
         EXPECT_EQ(BoxOf(*i.Zone), (Box{0, kIts, 400, kIts}));
         EXPECT_EQ(i.H, 2 * kIts);
       }},
      {"text with an icon bar: the data leaves the bar its width", 400, 100,
       [](Form& f) {
         f.AddText("i", "Code", "ABC-123");
         // The bar joins the text item with the same id, so the text has to be added first.
         f.AddTextIconBar("i", nullptr)->AddIcon(std::string("Copy"));
       },
       [](const Form::Item& i) {
         const int b = i.Bar->GetWidth();
         EXPECT_EQ(b, kIts);
         // The bar's 40 px come off the data and not off the label: 400 - 100 - 40 = 260, which
         // puts the bar at 360, flush with the right edge.
         EXPECT_EQ(BoxOf(*i.Zone), (Box{100, 0, 400 - 100 - b, kIts}));
         EXPECT_EQ(BoxOf(*i.Bar), (Box{400 - b, 0, b, kIts}));
       }},
      {"time: two equal inputs around the colon, right of the column", 301, 100,
       [](Form& f) { f.AddTime("i", "Start", 7, 5); },
       [](const Form::Item& i) {
         const int colon = i.Colon->GetWidth();
         // Integer division keeps both inputs equal. When the room left beside the colon is odd,
         // one pixel stays free at the right: a colon of 10 px would leave 191, so 95 for each
         // input.
         const int half = (301 - 100 - colon) / 2;
         EXPECT_EQ(BoxOf(*i.Label), (Box{0, 0, 100, kIts}));
         EXPECT_EQ(BoxOf(*i.Zone), (Box{100, 0, half, kIts}));
         EXPECT_EQ(BoxOf(*i.Colon), (Box{100 + half, 0, colon, kIts}));
         EXPECT_EQ(BoxOf(*i.Minutes), (Box{100 + half + colon, 0, half, kIts}));
         EXPECT_EQ(i.H, kIts);
       }},
      {"checker: the label then the icon, one row square", 300, 100,
       [](Form& f) { f.AddChecker("i", "Remember me", true); },
       [](const Form::Item& i) {
         // The column of 100 plays no part here: the label takes whatever the icon leaves, 300 -
         // 40 = 260.
         EXPECT_EQ(BoxOf(*i.Label), (Box{0, 0, 260, kIts}));
         EXPECT_EQ(BoxOf(*i.Ico), (Box{260, 0, kIts, kIts}));
       }},
      {"title: the whole width, as high as its text", 300, 100,
       [](Form& f) { f.AddTitle("i", "Settings"); },
       [](const Form::Item& i) { EXPECT_EQ(BoxOf(*i.Zone), (Box{0, 0, 300, kIts})); }},
      {"filter: the icon first, the input after it", 300, 100,
       [](Form& f) { f.AddFilter("i", nullptr); },
       [](const Form::Item& i) {
         EXPECT_EQ(BoxOf(*i.Ico), (Box{0, 0, kIts, kIts}));
         EXPECT_EQ(BoxOf(*i.Zone), (Box{kIts, 0, 260, kIts}));
       }},
      {"search: the input first, the icon two rows wide after it", 300, 100,
       [](Form& f) { f.AddSearch("i", nullptr); },
       [](const Form::Item& i) {
         // The icon's two rows take 80 px of the 300, and the column is ignored as it is for the
         // filter.
         EXPECT_EQ(BoxOf(*i.Zone), (Box{0, 0, 220, kIts}));
         EXPECT_EQ(BoxOf(*i.Ico), (Box{220, 0, 2 * kIts, kIts}));
       }},
      {"container: as high as its owner answers for the width", 300, 100,
       [](Form& f) { f.AddContainer("i", [](int32_t w) { return w / 3; }); },
       [](const Form::Item& i) { EXPECT_EQ(i.H, 100); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto form = MakeForm();
    c.add(*form);
    // This has to follow the add: a labelled item computes the column again and would overwrite
    // the case's value.
    form->SetAlignment(c.c);
    form->ScaleToMinHeight(c.w);
    // Fatal, because the next lines dereference the item.
    ASSERT_NE(form->GetItem("i"), nullptr);
    c.expect(*form->GetItem("i"));
    // The item's height is the whole form's height, since neither a separator nor a scheme line
    // adds to it.
    EXPECT_EQ(form->GetHeight(), form->GetItem("i")->H) << "a single item: no separator";
    layer()->removeChild(form);
  }
}

// Follows one form through a chain of changes, so each step relies on the state the earlier ones
// left. Three one-row zones with two separators of 1 px make 3 * 40 + 2 = 122.
TEST_F(FormLayout, TheFirstShownItemHasNoSeparatorAndAHiddenOnePassesTheRoleOn) {
  auto form = MakeForm();
  for (const char* id : {"a", "b", "c"}) form->AddTextZone(id, id);
  const auto y = [&](const char* id) { return int(form->GetItem(id)->S->y()); };
  const auto sep = [&](const char* id) { return form->GetItem(id)->SEP; };
  EXPECT_EQ(form->ScaleToMinHeight(300), 3 * kIts + 2 * kSps);
  EXPECT_FALSE(sep("a")->visible());
  EXPECT_TRUE(sep("b")->visible());
  // The separator lies directly under the first item, at 40, and the second item starts after it,
  // at 41.
  EXPECT_EQ(sep("b")->y(), kIts);
  EXPECT_EQ(sep("b")->GetWidth(), 300);
  EXPECT_EQ(y("b"), kIts + kSps);
  EXPECT_EQ(y("c"), 2 * kIts + 2 * kSps);

  form->HideItem("a", true);
  // An index into the stored items, where the hidden one keeps its place, so "b" is still number
  // 1.
  EXPECT_EQ(form->GetFirstVisible(), 1);
  EXPECT_FALSE(form->GetItem("a")->S->visible());
  EXPECT_FALSE(sep("a")->visible());
  EXPECT_FALSE(sep("b")->visible()) << "b is the first shown item now";
  // Read before the form is scaled again, so HideItem has to move the remaining items itself.
  EXPECT_EQ(y("b"), 0);
  EXPECT_EQ(y("c"), kIts + kSps);
  EXPECT_EQ(form->ScaleToMinHeight(300), 2 * kIts + kSps);

  form->HideItem("a", false);
  EXPECT_EQ(y("a"), 0) << "back where it was";
  EXPECT_TRUE(sep("b")->visible());

  form->RemoveSeparator("b");
  form->SetLargeSeparatorr("c");
  EXPECT_EQ(sep("b"), nullptr);
  // The same 122 as at the start, made up differently: "b" now adds no line, while the one above
  // "c" is 2 px thick.
  EXPECT_EQ(form->ScaleToMinHeight(300), 3 * kIts + 2 * kSps);
  EXPECT_EQ(y("b"), kIts);
  EXPECT_EQ(sep("c")->GetSize(), 2 * kSps);
  EXPECT_EQ(y("c"), 2 * kIts + 2 * kSps);
  form->HideItem("a", true);
  EXPECT_EQ(y("b"), 0) << "never a separator again";

  // With "a" already hidden, nothing is shown after these two calls. Both indexes then answer -1,
  // and the height is 0 with no separator left over.
  form->HideItem("b", true);
  form->HideItem("c", true);
  EXPECT_EQ(form->GetFirstVisible(), -1);
  EXPECT_EQ(form->GetLastVisible(), -1);
  EXPECT_EQ(form->ScaleToMinHeight(300), 0);
}

// Adds rows in different orders and checks that the anchored one ends up behind items added later,
// while a plain button row stays where it was put.
TEST_F(FormLayout, AnAnchoredButtonRowStaysTheLastItem) {
  struct Case {
    const char* what;
    std::vector<std::string> adds;  // "B" is the anchored row, "b" a row that is not
    std::vector<std::string> order;
  } cases[] = {
      {"anchored first, then three more", {"B", "x", "y", "z"}, {"x", "y", "z", "B"}},
      {"anchored in the middle", {"x", "B", "y"}, {"x", "y", "B"}},
      {"a plain row keeps its place", {"b", "B", "x", "y"}, {"b", "x", "y", "B"}},
      {"anchored last", {"x", "y", "B"}, {"x", "y", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto form = MakeForm();
    for (const std::string& id : c.adds) {
      if (id == "B" || id == "b") {
        form->AddButton(id, nullptr, {"Ok", "Cancel"}, id == "B");
      } else {
        form->AddTextZone(id, id);
      }
    }
    EXPECT_EQ(Order(*form), c.order);
    for (size_t i = 0; i < form->GetItems().size(); ++i) {
      // NUM has to match the item's position even after the anchored row has been moved back by
      // later additions.
      EXPECT_EQ(form->GetItems()[i].NUM, int(i));
    }
    const int h = form->ScaleToMinHeight(300);
    const Form::Item& last = form->GetItems().back();
    EXPECT_EQ(last.S->y() + last.H, h) << "at the bottom";
    EXPECT_FALSE(form->GetButton(last.ID)->GetSepSch()->GetTop()) << "the row's own line is off";
    layer()->removeChild(form);
  }
}

// Lines at the top and bottom add to the height, 1 px each. Lines at the sides do not, and the
// width stays the 300 asked for whichever lines are on.
TEST_F(FormLayout, AFormWithoutItemsIsAsHighAsItsSchemeLines) {
  struct Case {
    const char* what;
    bool t, b, l, r;
    int height;
  } cases[] = {
      {"no lines", false, false, false, false, 0},
      {"top and bottom lines", true, true, false, false, 2 * kSps},
      {"side lines only", false, false, true, true, 0},
      {"every line", true, true, true, true, 2 * kSps},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto form = MakeForm();
    form->GetSepSch()->SetSeperators(c.t, c.b, c.l, c.r);
    EXPECT_EQ(form->ScaleToMinHeight(300), c.height);
    EXPECT_EQ(form->GetHeight(), c.height);
    EXPECT_EQ(form->GetWidth(), 300);
    // No items means nothing to take a mean of; the answer is 0.
    EXPECT_EQ(form->ComputeOptimalWidth(), 0);
    layer()->removeChild(form);
  }
}

TEST_F(FormLayout, TheNaturalHeightHoldsEveryItemWithoutABar) {
  auto form = MakeForm();
  form->GetSepSch()->SetSeperators(true, true, true, true);
  form->AddTitle("t", "Account");
  form->AddInput("mail", "E-mail", "ann@example.org");
  form->AddChecker("keep", "Stay logged in", true);
  form->AddButton("ok", nullptr, {"Log in"}, true);
  const int h = form->ScaleToMinHeight(400);
  const Form::Item& last = form->GetItems().back();
  // Item positions count from inside the scheme's frame, so the top and bottom lines are added to
  // the last item's lower edge.
  EXPECT_EQ(h, last.S->y() + last.H + 2 * kSps) << "the items and the scheme's two lines";
  EXPECT_EQ(form->GetCntW(), 400 - 2 * kSps);
  // A title keeps its text in Zone as a text zone does, yet this lookup does not return it. The
  // next check therefore goes through GetItem.
  EXPECT_EQ(form->GetTextZone("t"), nullptr);
  EXPECT_EQ(form->GetItem("t")->Zone->GetWidth(), 400 - 2 * kSps);
  EXPECT_FALSE(form->GetScroller()->GetVActive());
  EXPECT_EQ(form->GetScroller()->GetCntH(), h - 2 * kSps);

  // The owner's second step: the box it gives is smaller than that height, so the form scrolls.
  form->Scale(400, h / 2);
  // Half the natural height cannot hold the items. The form keeps the height it was given and
  // shows the bar, where ScaleToMinHeight would have grown.
  EXPECT_TRUE(form->GetScroller()->GetVActive());
  EXPECT_EQ(form->GetHeight(), h / 2);
}

// The bar takes one row of the width, 300 - 40 = 260. Long wrapping texts are used because their
// height depends on the width, so a layout left over from the full 300 px can be told from one
// made for 260.
TEST_F(FormLayout, AFormTallerThanItsBoxLaysItsItemsOutBesideTheBar) {
  auto form = MakeForm();
  const std::string longText =
      "A text zone that wraps onto more lines the narrower it is laid out, so that its height "
      "tells the width it was measured for.";
  form->AddTextZone("z0", "short");
  for (int i = 1; i < 8; ++i) form->AddTextZone("z" + std::to_string(i), longText);
  form->Scale(300, 150);
  const std::shared_ptr<Scroller>& s = form->GetScroller();
  ASSERT_TRUE(s->GetVActive());
  EXPECT_EQ(s->GetCntW(), 300 - kIts);
  EXPECT_EQ(form->GetCntW(), 300 - kIts) << "laid out again for the width beside the bar";
  const std::shared_ptr<TextZone> z = form->GetTextZone("z7");
  EXPECT_EQ(z->GetWidth(), 300 - kIts);
  // Setting the narrower width alone is not enough: the height must also be the one measured for
  // 260 px.
  EXPECT_EQ(z->GetHeight(), z->GetHeightFor(300 - kIts));
  const Form::Item& last = form->GetItems().back();
  EXPECT_EQ(s->GetContentH(), last.S->y() + last.H) << "the content height of that layout";

  // And back: once the items fit, the bar goes and they take the whole width again.
  for (int i = 1; i < 8; ++i) form->HideItem("z" + std::to_string(i), true);
  // Only "z0" is left, one row of 40 px in a box of 150. No Scale is called, so hiding the items
  // has to lay the form out again in the box it already has.
  EXPECT_FALSE(s->GetVActive());
  EXPECT_EQ(form->GetCntW(), 300);
  EXPECT_EQ(form->GetTextZone("z0")->GetWidth(), 300);
}

TEST_F(FormLayout, HiddenItemsKeepTheirStateAndTakeNoRoom) {
  auto form = MakeForm();
  form->AddTextZone("a", "a");
  form->AddChecker("c", "Check", true);
  form->AddTextZone("b", "b");
  const int full = form->ScaleToMinHeight(300);
  form->DisableItem("c", true);
  form->HideItem("c", true);
  // Hiding takes away the item's row and one separator: 122 - 41 = 81.
  EXPECT_EQ(form->ScaleToMinHeight(300), full - kIts - kSps);
  EXPECT_FALSE(form->GetItem("c")->FRA->visible()) << "no cover for an item that is not shown";
  // Neither disabling nor hiding the checker changes its value.
  EXPECT_TRUE(form->GetCheckerStat("c"));
  form->HideItem("c", false);
  EXPECT_EQ(form->ScaleToMinHeight(300), full);
  // The item was never enabled again, so its cover has to return together with it.
  EXPECT_TRUE(form->GetItem("c")->FRA->visible());
  EXPECT_EQ(Order(*form), (std::vector<std::string>{"a", "c", "b"}));
}

// The sum of the shown items' widths divided by their number, in whole pixels. Each step changes
// one item, so a wrong share shows up at once.
TEST_F(FormLayout, TheOptimalWidthIsTheMeanShareOfTheShownItems) {
  auto form = MakeForm();
  form->AddTextZone("tz", LabelOfWidth(5 * kIts));
  EXPECT_EQ(form->ComputeOptimalWidth(), 5 * kIts) << "a text zone: its one-row width";
  form->AddText("tx", LabelOfWidth(2 * kIts), LabelOfWidth(4 * kIts));
  EXPECT_EQ(form->ComputeOptimalWidth(), (5 * kIts + 6 * kIts) / 2) << "a text: both widths";
  form->AddButton("ok", nullptr, {"A long button label"}, false);
  // The row adds nothing to the sum but still counts in the divisor: (200 + 240 + 0) / 3 = 146,
  // cut from 146.67.
  EXPECT_EQ(form->ComputeOptimalWidth(), 11 * kIts / 3) << "a button row shares nothing";
  form->HideItem("tx", true);
  // The text leaves both the sum and the divisor, while the button row still counts: 200 / 2 =
  // 100.
  EXPECT_EQ(form->ComputeOptimalWidth(), 5 * kIts / 2) << "hidden items do not count";
  for (const char* id : {"tz", "ok"}) form->HideItem(id, true);
  EXPECT_EQ(form->ComputeOptimalWidth(), 0) << "every item hidden";
}

// An input asks for its label, a row, and the root of its text's length in rows: a text four
// times as long asks for twice the room.
TEST_F(FormLayout, AnInputsShareGrowsWithTheRootOfItsText) {
  auto form = MakeForm();
  form->AddTextZone("tz", "first");
  form->AddInput("in", LabelOfWidth(2 * kIts), std::string(10, 'n'));
  // Items are addressed by index here, not by id. A text zone and an index past the end both
  // answer 0.
  EXPECT_EQ(form->GetInputVolume(0), 0) << "not an input";
  EXPECT_EQ(form->GetInputVolume(9), 0) << "no item there";
  // Takes off the fixed part, two rows of label and one extra row, 120 px in all, so that only the
  // share of the text remains.
  const int shorter = form->GetInputVolume(1) - 3 * kIts;
  form->GetInput("in")->SetText(std::string(40, 'n'));
  const int longer = form->GetInputVolume(1) - 3 * kIts;
  // Without this, two shares of 0 would pass the comparison below.
  EXPECT_GT(shorter, 0);
  // Four times the text gives twice the root. The tolerance allows for cutting to whole pixels, an
  // error that doubling the shorter share doubles too.
  EXPECT_NEAR(longer, 2 * shorter, 3);
  // The root is below the length itself once the text is longer than one row, so a long text asks
  // for less than its full width.
  EXPECT_LT(longer, form->GetInput("in")->GetTextSize().W);
}

}  // namespace
