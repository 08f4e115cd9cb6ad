// The icon bar: its arrangement over a length (the worked example of 5 icons at ITS 40, SPS 1
// over 100 pixels among others), its separators, hidden and removed icons, lengths without
// room, and selections through the stage with the entries' meta values.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "cmp/cps/IconBar.h"

using kittest::ControlsProgram;

namespace {

// Bars take their icons from the front of this list, so a bar may have at most seven. The tests
// rely on the order: "Copy" is at index 2 and "Plus" at 3.
const char* const kIcons[] = {"Back", "Check", "Copy", "Plus", "Search", "Play", "Pause"};

struct Place {
  int x, y, w, h;
  // Lets whole vectors of places be compared in one EXPECT_EQ.
  bool operator==(const Place&) const = default;
};

// Used by gtest to print places when a comparison fails. It has to stay in the namespace of Place
// to be found there.
std::ostream& operator<<(std::ostream& os, const Place& p) {
  return os << "(" << p.x << ", " << p.y << ") " << p.w << " x " << p.h;
}

class IconBarTest : public ControlsProgram {
 protected:
  std::shared_ptr<IconBar> Bar(int icons, IconBar::Layout layout = IconBar::Layout::H,
                               bool isbutton = true) {
    auto bar = std::make_shared<IconBar>("Men", layout, nullptr, isbutton);
    layer()->addChild(bar);
    // Off the origin on purpose-free ground: the places below are relative to the bar's content,
    // so 20 and 30 must not show up in them.
    bar->Move(20, 30);
    for (int i = 0; i < icons; ++i) bar->AddIcon(std::string(kIcons[i]));
    return bar;
  }
  // Places come in entry order with hidden icons left out, so later icons move up: once "Copy" is
  // hidden, index 2 is "Plus".
  static std::vector<Place> Icons(const IconBar& bar) {
    std::vector<Place> out;
    for (const IconBar::Entry& e : bar.GetEntries()) {
      if (e.H) continue;
      out.push_back({int(e.I->x()), int(e.I->y()), e.I->GetWidth(), e.I->GetHeight()});
    }
    return out;
  }
  // Separators shown, as "S1 at (x, y)" / "S2 at (x, y)" with the length drawn.
  static std::vector<std::string> Seps(const IconBar& bar) {
    std::vector<std::string> out;
    for (const IconBar::Entry& e : bar.GetEntries()) {
      // S1 is listed before S2 within an entry, and entries follow one another in bar order; the
      // expected lists depend on this order.
      for (const auto& [s, label] : {std::pair{e.S1, "S1"}, std::pair{e.S2, "S2"}}) {
        if (!s->visible()) continue;
        out.push_back(std::string(label) + " at (" + std::to_string(int(s->x())) + ", " +
                      std::to_string(int(s->y())) + ") " + std::to_string(s->GetWidth()) +
                      " x " + std::to_string(s->GetHeight()));
      }
    }
    return out;
  }
};

TEST_F(IconBarTest, FiveButtonIconsOverAHundredPixelsWrapIntoThreeLines) {
  // Five icons of 40 and four lines of 1 make 204. ceil(204 / 100) gives 3 lines, ceil(5 / 3)
  // gives 2 icons a line and 100 / 2 a step of 50. An icon gives up one pixel of its step to the
  // separator, hence 49, and three lines of 40 with two separators make the height of 122.
  auto bar = Bar(5);
  EXPECT_EQ(bar->Scale(100), 122);
  EXPECT_EQ(bar->GetWidth(), 100);
  EXPECT_EQ(bar->GetHeight(), 122);
  // Total 204: 3 lines, 2 a line, a step of 50; the last column takes the rest of the length.
  EXPECT_EQ(Icons(*bar), (std::vector<Place>{{0, 0, 49, 40},
                                             {50, 0, 50, 40},
                                             {0, 41, 49, 40},
                                             {50, 41, 50, 40},
                                             {0, 82, 49, 40}}));
  EXPECT_EQ(Seps(*bar), (std::vector<std::string>{
                            "S1 at (49, 0) 1 x 40", "S2 at (0, 40) 100 x 1",
                            "S1 at (49, 41) 1 x 40", "S2 at (0, 81) 100 x 1",
                            "S1 at (49, 82) 1 x 40",  // the fifth, alone, keeps its upright line
                        }));
  // Each icon's cell sits in the middle of its box.
  EXPECT_EQ(bar->GetEntries()[1].I->GetIcoAsset()->x(), 5);
}

struct ArrangeCase {
  const char* what;
  int icons;
  IconBar::Layout layout;
  bool isbutton;
  // Runs along the layout: the bar's width for H, its height for V.
  double length;
  int w, h;  // the bar's size afterwards
  std::vector<Place> places;
};

TEST_F(IconBarTest, ArrangementTable) {
  using L = IconBar::Layout;
  // Lines are the total over the length, rounded up; icons a line are the icons over the lines,
  // rounded up; the step is the length over the icons a line, rounded up. Two icons need 81, so 80
  // already takes two lines. Seven need 286: over 130 that is 3 lines of up to 3 with a step of
  // 44, and the last column keeps 130 - 88 = 42.
  const ArrangeCase cases[] = {
      {"one line: a step of ceil(200 / 3)", 3, L::H, true, 200, 200, 40,
       {{0, 0, 66, 40}, {67, 0, 66, 40}, {134, 0, 66, 40}}},
      {"no button: cells of ITS, no lines", 4, L::H, false, 90, 90, 80,
       {{0, 0, 45, 40}, {45, 0, 45, 40}, {0, 40, 45, 40}, {45, 40, 45, 40}}},
      {"exactly one row", 1, L::H, true, 40, 40, 40, {{0, 0, 40, 40}}},
      {"just too short for two", 2, L::H, true, 80, 80, 81, {{0, 0, 80, 40}, {0, 41, 80, 40}}},
      {"three lines of two, two and one, upright", 5, L::V, true, 100, 122, 100,
       {{0, 0, 40, 49}, {0, 50, 40, 50}, {41, 0, 40, 49}, {41, 50, 40, 50}, {82, 0, 40, 49}}},
      {"seven over 130: lines 3, three a line, step 44", 7, L::H, true, 130, 130, 122,
       {{0, 0, 43, 40},
        {44, 0, 43, 40},
        {88, 0, 42, 40},
        {0, 41, 43, 40},
        {44, 41, 43, 40},
        {88, 41, 42, 40},
        {0, 82, 43, 40}}},
  };
  for (const ArrangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto bar = Bar(c.icons, c.layout, c.isbutton);
    bar->Scale(c.length);
    EXPECT_EQ(bar->GetWidth(), c.w);
    EXPECT_EQ(bar->GetHeight(), c.h);
    EXPECT_EQ(Icons(*bar), c.places);
    // Takes the bar off the stage so that the next case starts without it.
    layer()->removeChild(bar);
  }
}

TEST_F(IconBarTest, UprightBarsDrawTheirLinesAcross) {
  auto bar = Bar(3, IconBar::Layout::V);
  bar->Scale(60);  // total 122: 3 lines of one
  EXPECT_EQ(bar->GetWidth(), 122);
  EXPECT_EQ(bar->GetHeight(), 60);
  // Three columns of 40 with a line after the first and second; the last column has none after it.
  EXPECT_EQ(Seps(*bar), (std::vector<std::string>{"S2 at (40, 0) 1 x 60", "S2 at (81, 0) 1 x 60"}));
  bar->Scale(200);  // one line of three, a step of 67
  // The same bar is scaled again, so the lines of the three-column arrangement must be gone. The
  // step is ceil(200 / 3) = 67, and each line sits on the last pixel of its step, at 66 and 133.
  EXPECT_EQ(Seps(*bar), (std::vector<std::string>{"S1 at (0, 66) 40 x 1", "S1 at (0, 133) 40 x 1"}));
}

TEST_F(IconBarTest, TheSchemesSeparatorsTakeTheirRoomAroundTheIcons) {
  auto bar = Bar(5);
  bar->GetSepSch()->SetSeperators(true, true, true, true);
  // Five icons with four lines between them, 204, plus one pixel for each of the two outer lines
  // at the ends.
  EXPECT_EQ(bar->GetMinSize(), 5 * 41 - 1 + 2);
  EXPECT_EQ(bar->Scale(102), 124) << "arranged over 100, then the top and bottom lines";
  EXPECT_EQ(bar->GetWidth(), 102);
  EXPECT_EQ(bar->GetSepSch()->GetCnt()->x(), 1);
  EXPECT_EQ(bar->GetSepSch()->GetCnt()->y(), 1);
  // Counted from the content's corner, so the place is the same as in a bar of length 100 without
  // outer lines.
  EXPECT_EQ(Icons(*bar)[3], (Place{50, 41, 50, 40}));
  EXPECT_EQ(bar->GetSepSch()->GetWidth(), 102);
  EXPECT_EQ(bar->GetSepSch()->GetHeight(), 124);

  bar->ChangeLayout(IconBar::Layout::V);
  // Scale returns the height in both layouts. For an upright bar that is the length just passed
  // in, so the extent across has to be read from GetWidth.
  EXPECT_EQ(bar->Scale(102), 102);
  EXPECT_EQ(bar->GetWidth(), 124);
}

TEST_F(IconBarTest, AddingLaysTheBarOutInOneLineAndMinSizeCountsVisibleIcons) {
  auto bar = Bar(0);
  EXPECT_EQ(bar->GetMinSize(), 0) << "an empty bar needs only its separators";
  EXPECT_EQ(bar->Scale(100), 40) << "with no icon visible the bar is one row";
  // Adding arranges the bar anew at its minimum size, which replaces the length of 100 set just
  // before.
  auto first = bar->AddIcon(std::string("Back"));
  EXPECT_EQ(bar->GetWidth(), 40);
  bar->AddIcon(std::string("Check"));
  bar->AddIcon(std::string("Copy"));
  EXPECT_EQ(bar->GetWidth(), 3 * 41 - 1);
  EXPECT_EQ(bar->GetHeight(), 40);
  EXPECT_EQ(Icons(*bar), (std::vector<Place>{{0, 0, 40, 40}, {41, 0, 40, 40}, {82, 0, 40, 40}}));

  auto plain = std::make_shared<IconBar>("Dat", IconBar::Layout::H, nullptr, false);
  for (const char* name : {"Back", "Check", "Copy"}) plain->AddIcon(std::string(name));
  EXPECT_EQ(plain->GetMinSize(), 120) << "no gaps without button lines";
}

TEST_F(IconBarTest, ALengthWithoutRoomPutsEachIconOnALineOfItsOwn) {
  for (IconBar::Layout layout : {IconBar::Layout::H, IconBar::Layout::V}) {
    SCOPED_TRACE(layout == IconBar::Layout::H ? "H" : "V");
    auto bar = Bar(3, layout);
    // Zero and a negative length give no usable number of lines, and 0.4 would give 122 / 0.4 =
    // 305 for three icons. The number of lines has to stop at the number of icons, here 3, which
    // makes 122 across.
    for (double length : {0.0, -15.0, 0.4}) {
      SCOPED_TRACE(length);
      const int32_t across = bar->Scale(length);
      const bool h = layout == IconBar::Layout::H;
      EXPECT_EQ(h ? across : bar->GetWidth(), 3 * 41 - 1);
      for (const IconBar::Entry& e : bar->GetEntries()) {
        EXPECT_EQ(h ? e.I->GetWidth() : e.I->GetHeight(), 0);
        EXPECT_EQ(h ? e.I->x() : e.I->y(), 0);
      }
    }
    layer()->removeChild(bar);
  }
}

TEST_F(IconBarTest, HiddenIconsLeaveTheArrangementUntilShownAgain) {
  auto bar = Bar(5);
  // HideIcon arranges the icons again over the length given here, so the bar must have been scaled
  // first.
  bar->Scale(100);
  bar->HideIcon("Copy", true);
  EXPECT_FALSE(bar->GetIcon("Copy")->visible());
  EXPECT_EQ(bar->GetIcon("Copy")->x(), 0);
  EXPECT_EQ(bar->GetNumIcons(), 5u) << "hidden entries still count";
  EXPECT_EQ(bar->GetMinSize(), 4 * 41 - 1);
  // Four over the last length: 2 lines of two.
  EXPECT_EQ(Icons(*bar), (std::vector<Place>{{0, 0, 49, 40},
                                             {50, 0, 50, 40},
                                             {0, 41, 49, 40},
                                             {50, 41, 50, 40}}));
  // One upright line in each of the two rows and one line between the rows.
  EXPECT_EQ(Seps(*bar).size(), 3u);
  EXPECT_EQ(bar->GetHeight(), 122) << "the size changes only at the next Scale";
  EXPECT_EQ(bar->Scale(100), 81);
  bar->HideIcon("Copy", false);
  EXPECT_TRUE(bar->GetIcon("Copy")->visible());
  // The icon returns to its old index, as hiding keeps its entry in the bar.
  EXPECT_EQ(Icons(*bar)[2], (Place{0, 41, 49, 40}));
  EXPECT_EQ(bar->Scale(100), 122);
  bar->HideIcon("Unknown", true);
  EXPECT_EQ(Icons(*bar).size(), 5u);
}

TEST_F(IconBarTest, RemovedIconsLeaveWithTheirSeparators) {
  auto bar = Bar(4);
  const plat::NodeRef& cnt = bar->GetSepSch()->GetCnt();
  // Every entry puts three nodes into the content: its icon and two separators, shown or not. Four
  // entries make 12, and removing one takes away all three.
  EXPECT_EQ(cnt->numChildren(), 12u);
  // Held here so that the icon outlives its entry and its parent can still be checked.
  auto copy = bar->GetIcon("Copy");
  bar->RemoveIcon("Copy");
  EXPECT_EQ(bar->GetNumIcons(), 3u);
  EXPECT_EQ(cnt->numChildren(), 9u);
  EXPECT_EQ(copy->parent(), nullptr);
  EXPECT_EQ(bar->GetIcon("Copy"), nullptr);
  EXPECT_EQ(bar->GetIconRef(2), "Plus");
  EXPECT_EQ(bar->GetIconById(2), bar->GetIcon("Plus"));
  // Past the end the lookups answer with a null icon and an empty reference.
  EXPECT_EQ(bar->GetIconById(3), nullptr);
  EXPECT_EQ(bar->GetIconRef(3), "");
  bar->RemoveAll();
  EXPECT_EQ(bar->GetNumIcons(), 0u);
  EXPECT_EQ(cnt->numChildren(), 0u);
  EXPECT_EQ(bar->Scale(100), 40);
}

// ---- selection ----

struct Heard {
  // One string for each call, in order: the reference, then the meta text if there was any.
  std::vector<std::string> calls;
};

TEST_F(IconBarTest, ATapHandsTheReferenceAndTheEntrysMetaToTheCallback) {
  Heard heard;
  auto bar = std::make_shared<IconBar>(
      "Men", IconBar::Layout::H, [&](const std::string& ref, const plat::Value& meta) {
        heard.calls.push_back(ref + (meta.isAbsent() ? "" : " " + meta.textOr("#")));
      });
  layer()->addChild(bar);
  bar->Move(10, 10);
  bar->AddIcon(std::string("Back"));
  bar->AddIcon(std::string("Check"), false, plat::Value("row 2"));
  // Here the last argument replaces the icon's name as the reference, and the 90 before it is the
  // rotation.
  bar->AddIcon(std::string("Copy"), false, plat::Value(), 90, std::string("copy-ref"));
  // Null is not the same as absent. If it were handed on, the callback would add its fallback text
  // and record "Plus #".
  bar->AddIcon(std::string("Plus"), false, plat::Value::Null_());
  EXPECT_EQ(bar->GetIconRef(2), "copy-ref");
  EXPECT_EQ(bar->GetIcon("copy-ref")->GetIcoAsset()->GetRotation(), 90);
  for (size_t i = 0; i < 4; ++i) TapMiddle(*bar->GetIconById(i), 40, 40);
  EXPECT_EQ(heard.calls,
            (std::vector<std::string>{"Back", "Check row 2", "copy-ref", "Plus"}))
      << "a null meta value is not passed";

  heard.calls.clear();
  bar->SetMeta("Back", plat::Value("first"));
  TapMiddle(*bar->GetIcon("Back"), 40, 40);
  bar->GetIcon("Check")->Disable(true);
  TapMiddle(*bar->GetIcon("Check"), 40, 40);
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"Back first"}));

  heard.calls.clear();
  // Takes the place of the first callback. It accepts only the reference, so the meta value still
  // stored for "Back" is not heard.
  bar->SetCallback([&](const std::string& ref) { heard.calls.push_back("plain " + ref); });
  TapMiddle(*bar->GetIcon("Back"), 40, 40);
  bar->DisableAll();
  TapMiddle(*bar->GetIcon("Back"), 40, 40);
  bar->DisableAll(false);
  TapMiddle(*bar->GetIcon("Plus"), 40, 40);
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"plain Back", "plain Plus"}));
}

TEST_F(IconBarTest, IconsOutsideTheBarNoLongerCallIt) {
  int calls = 0;
  auto bar = std::make_shared<IconBar>("Men", IconBar::Layout::H,
                                       [&](const std::string&) { ++calls; });
  layer()->addChild(bar);
  // These two pointers keep the icons alive after the entry, and later the bar itself, are gone.
  std::shared_ptr<Icon> removed = bar->AddIcon(std::string("Back"));
  std::shared_ptr<Icon> kept = bar->AddIcon(std::string("Check"));
  bar->RemoveIcon("Back");
  // An owner that still holds the icons puts them on the stage itself.
  for (const auto& icon : {removed, kept}) {
    layer()->addChild(icon);
    icon->Move(icon == removed ? 300 : 400, 300);
    icon->Scale(40, 40);
  }
  TapMiddle(*removed, 40, 40);
  EXPECT_EQ(calls, 0) << "a removed icon";
  TapMiddle(*kept, 40, 40);
  EXPECT_EQ(calls, 1) << "an entry of the bar, wherever its owner put it";
  layer()->removeChild(bar);
  // With the bar off the stage this drops its last owner. The icon is still on the stage and can
  // be tapped, so its tap must not reach the destroyed bar.
  bar.reset();
  TapMiddle(*kept, 40, 40);
  EXPECT_EQ(calls, 1) << "an icon of a bar that is gone";
}

TEST_F(IconBarTest, TheCallbackMayDestroyTheBar) {
  std::shared_ptr<IconBar> bar;
  int calls = 0;
  // The lambda takes `bar` by reference, as the pointer is still empty at this point. A copy would
  // hold nothing, and the calls inside could not release the bar.
  bar = std::make_shared<IconBar>("Men", IconBar::Layout::H, [&](const std::string&) {
    ++calls;
    layer()->removeChild(bar);
    bar.reset();
  });
  layer()->addChild(bar);
  auto icon = bar->AddIcon(std::string("Back"));
  // Gives up the test's own hold on the icon, so that it goes down together with the bar in the
  // middle of its tap.
  icon.reset();
  // The point is worked out before the tap, because neither bar nor icon can be asked once the
  // callback has run.
  const plat::Point p = At(*bar->GetIconById(0), 20, 20);
  Down(p);
  Up(p);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(bar, nullptr);
}

}  // namespace
