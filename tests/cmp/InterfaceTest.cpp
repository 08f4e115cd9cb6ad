// The screen host's layers, its menu stack, form and custom menus, widths and layouts, the
// frame ring, and what fires after a menu or the host is gone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "InterfaceFixture.h"
#include "cmp/cps/IconBar.h"
#include "cmp/scr/CustomMenu.h"
#include "cmp/scr/FormMenu.h"
#include "cmp/scr/MenuModule.h"
#include "cmp/sub/Separator.h"

using kittest::HostProgram;

namespace {

// A custom menu's panel that logs what the host asks of it.
class ProbeModule : public MenuModule {
 public:
  // The module keeps a reference to the log, so the vector must outlive every module that writes
  // to it.
  explicit ProbeModule(std::vector<std::string>& log) : Log(log) {}

  std::string GetTitle() override {
    Log.push_back("GetTitle");
    return "Probe";
  }
  // A null host gets its own log entry, so a detach can be told from an attach. The base call must
  // stay, since HostGiven reads the Host member that it sets.
  void SetInterfaceContext(Interface* host) override {
    Log.push_back(host ? "SetInterfaceContext" : "SetInterfaceContext null");
    MenuModule::SetInterfaceContext(host);
  }
  void Init() override {
    Log.push_back("Init");
    if (OnInit) OnInit(*this);
  }
  // Takes the wanted height or the room, whichever is smaller: with Wanted at 120, a room of 300
  // gives 120 and a room of 90 gives 90.
  int32_t Scale(int32_t w, int32_t h) override {
    Log.push_back("Scale " + std::to_string(w) + " " + std::to_string(h));
    return std::min(h, Wanted);
  }
  // These three stay empty unless a test fills them, and empty means that the module states no
  // preference.
  std::optional<double> GetDefaultWidth() override { return Default; }
  std::optional<double> GetOptimalWidth() override { return Optimal; }
  std::optional<double> GetMinimumWidth() override { return Minimum; }
  Interface* HostGiven() const { return Host; }

  std::vector<std::string>& Log;
  std::function<void(ProbeModule&)> OnInit;
  int32_t Wanted = 120;
  std::optional<double> Default, Optimal, Minimum;
};

class HostTest : public HostProgram {
 protected:
  std::shared_ptr<ProbeModule> Probe() { return std::make_shared<ProbeModule>(log); }
  // The titles of the stacked menus, bottom first, and which of them show.
  std::string Stack() const {
    std::string out;
    for (const Interface::MenuEntry& e : host->GetMenus()) {
      out +=
          (out.empty() ? "" : " ") + e.Mod->GetTitle()->GetText() + (e.Mod->visible() ? "*" : "");
    }
    return out;
  }
  // The icon is fetched from the menu and not through the host, so this also works on a menu whose
  // host is gone. The local shared pointer keeps the icon alive while its own tap takes the menu
  // down.
  void TapBack(const HostMenu& menu) {
    std::shared_ptr<Icon> back = menu.GetBackIcon()->GetIcon("Back");
    ASSERT_TRUE(back);
    TapMiddle(*back, back->GetWidth(), back->GetHeight());
  }
  std::vector<std::string> log;
};

// Without a menu the host is a square of 15 rows: 375 pixels at ITS 25 and 600 at ITS 40. A room
// of 20 rows does not make it higher.
TEST_F(HostTest, NewHostShowsOnlyItsBaseLayerAtFifteenRows) {
  for (int size : {25, 40}) {
    SCOPED_TRACE("ITS " + std::to_string(size));
    UseAllMetrics(size);
    // The host is made again after the metrics change, so that it is built with the size under
    // test.
    MakeHost();
    host->SetFrame(kittest::Solid(30, 30, 0xFF3366CC));
    EXPECT_EQ(host->GetSize().W, 15 * size);
    EXPECT_EQ(host->GetSize().H, 15 * size);
    EXPECT_EQ(host->GetOptimalWidth(), 15 * size);
    EXPECT_EQ(host->Scale(20 * size, 20 * size), 15 * size);
    EXPECT_TRUE(host->InterfaceIsVisible());
    // True although the stack is empty, whereas a busy message makes it false. To learn whether a
    // menu is open, ask GetMenuInterface, which is null here.
    EXPECT_TRUE(host->MenuIsVisible());
    EXPECT_TRUE(host->GetCnt()->visible());
    EXPECT_FALSE(host->GetRing()->visible());
    EXPECT_FALSE(host->GetModalLayer()->visible());
    EXPECT_EQ(host->GetMenuInterface(), nullptr);
    EXPECT_EQ(host->GetFormMenu(), nullptr);
    EXPECT_EQ(host->GetCustomMenu(), nullptr);
    EXPECT_EQ(host->GetCustomMenuModule(), nullptr);
  }
}

TEST_F(HostTest, PushesAndPopsShowTheTopMenuWithTheirSounds) {
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* stack;  // the top menu marked with *
    bool base;
    const char* sound;
  };
  // The steps run in order on one host, each starting from the stack the one before it left, so
  // moving or dropping a step changes what the later ones must expect.
  const std::vector<Step> steps = {
      {"push first", [&] { host->AddFormMenu("First"); }, "First*", false, "open"},
      {"push second", [&] { host->AddCustomMenu(Probe()); }, "First Probe*", false, "open"},
      {"pop second", [&] { host->RemoveMenu(); }, "First*", false, "close"},
      {"pop first", [&] { host->RemoveMenu(); }, "", true, "close"},
      {"pop empty", [&] { host->RemoveMenu(); }, "", true, nullptr},
      {"back on empty", [&] { host->OnMenuBack(); }, "", true, nullptr},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const int before = changes;
    s.act();
    EXPECT_EQ(Stack(), s.stack);
    EXPECT_EQ(host->GetCnt()->visible(), s.base);
    EXPECT_EQ(host->InterfaceIsVisible(), s.base);
    // A null sound marks a step that must do nothing: no change notice and no sound. Popping or
    // going back on an empty stack is such a step.
    EXPECT_EQ(changes > before, s.sound != nullptr) << "OnInterfaceChange";
    // TakeSounds also empties the record, so each step is compared with its own sounds only.
    EXPECT_EQ(TakeSounds(),
              s.sound ? std::vector<std::string>{s.sound} : std::vector<std::string>{});
  }
}

TEST_F(HostTest, RemoveAllMenusPopsEveryMenuWithoutBackFunctions) {
  int backs = 0;
  for (const char* title : {"A", "B", "C"})
    host->AddFormMenu(title, nullptr, std::nullopt, 10, [&] { ++backs; });
  const int before = changes;
  host->RemoveAllMenus();
  EXPECT_EQ(Stack(), "");
  EXPECT_EQ(backs, 0);
  // The owner is told once for each menu popped, not once for the whole call.
  EXPECT_EQ(changes - before, 3);
  EXPECT_TRUE(host->GetCnt()->visible());
}

// Form widths are given in rows of ITS pixels, so 13 rows at ITS 40 make 520 pixels. SetWidth lays
// the host out at once, without an Update, and a menu added without a width gets 10 rows.
TEST_F(HostTest, FormMenuWidthIsItsRows) {
  host->AddFormMenu("Wide", nullptr, std::string("Ok"), 13);
  EXPECT_EQ(host->GetOptimalWidth(), 13 * its());
  EXPECT_EQ(width, 13 * its()) << "the owner gave what the host asked for";
  host->GetFormMenu()->SetWidth(11);
  EXPECT_EQ(width, 11 * its());
  host->AddFormMenu("Default");
  EXPECT_EQ(host->GetOptimalWidth(), 10 * its());
}

TEST_F(HostTest, FormTallerThanTheRoomIsCutToItAndScrolls) {
  // Six rows of room for twenty lines of text: the header takes one row and its separator, and the
  // form must make do with the rest.
  roomH = 6 * its();
  std::shared_ptr<Form> form = host->AddFormMenu("Long", nullptr, std::string("Ok"), 10);
  for (int i = 0; i < 20; ++i)
    form->AddTextZone("z" + std::to_string(i), "Line " + std::to_string(i));
  // Zones added to the form after the menu was opened are taken into the layout by this call.
  host->Update();
  const HostMenu& menu = *host->GetMenuInterface();
  const int32_t header = its() + menu.GetTitleSeparator()->GetSize();
  EXPECT_EQ(height, roomH);
  EXPECT_EQ(menu.GetHeaderHeight(), header);
  EXPECT_EQ(form->y(), header);
  EXPECT_EQ(form->GetHeight(), roomH - header);
  EXPECT_TRUE(form->GetScroller()->GetVActive()) << "the form scrolls";
  // The row with ID "men" existed before the twenty zones were added, so the form has to insert
  // new items ahead of it.
  EXPECT_EQ(form->GetItems().back().ID, "men") << "the button row stays the last item";

  // With room to spare the menu is as high as the header and the form's natural height.
  roomH = 40 * its();
  // Changing roomH alone does nothing; the host takes up the new room when it is laid out again.
  host->Update();
  EXPECT_LT(height, roomH);
  EXPECT_EQ(height, header + form->GetHeight());
  EXPECT_FALSE(form->GetScroller()->GetVActive());
}

// The header row stays as long as either the title or the back icon is on. Only with both off does
// its height drop to 0 and the form move up to the top edge.
TEST_F(HostTest, HeaderRowFollowsTitleAndBackIcon) {
  struct Case {
    bool title, back;
    bool header;
  } cases[] = {
      {true, true, true},
      {false, true, true},
      {true, false, true},
      {false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("title ") + (c.title ? "on" : "off") + ", back " +
                 (c.back ? "on" : "off"));
    host->RemoveAllMenus();
    std::shared_ptr<Form> form = host->AddFormMenu("Header", nullptr, std::string("Ok"));
    form->AddTextZone("z", "Body");
    std::shared_ptr<FormMenu> menu = host->GetFormMenu();
    if (!c.title) menu->DisableTitle();
    if (!c.back) menu->DisableBack();
    host->Update();
    const int32_t header = c.header ? its() + menu->GetTitleSeparator()->GetSize() : 0;
    EXPECT_EQ(menu->GetHeaderHeight(), header);
    EXPECT_EQ(form->y(), header);
    EXPECT_EQ(menu->GetTitle()->visible(), c.title);
    EXPECT_EQ(menu->GetBackIcon()->visible(), c.back);
    EXPECT_EQ(menu->GetTitleSeparator()->visible(), c.header) << "the separator is drawn";
    EXPECT_EQ(height, header + form->GetHeight());
    // The title takes the row beside the back icon, or the whole row.
    if (c.title) {
      // The back icon reserves two rows of width: at ITS 40 and a width of 400 the title starts at
      // 80 and is 320 wide.
      EXPECT_EQ(menu->GetTitle()->x(), c.back ? 2 * its() : 0);
      EXPECT_EQ(menu->GetTitle()->GetWidth(), c.back ? width - 2 * its() : width);
    }
  }
}

// The optimal width is in pixels and comes first, then the default width in rows, then 10 rows.
// With 14 and 333 the result is 333, not 560; an optimal width of 250.5 is cut to 250.
TEST_F(HostTest, CustomMenuWidthFromTheModule) {
  struct Case {
    const char* what;
    std::optional<double> def, opt;
    int32_t rowsTimes40;  // the expected width at ITS 40
  } cases[] = {
      {"no preference", std::nullopt, std::nullopt, 10 * 40},
      {"default width 14", 14, std::nullopt, 14 * 40},
      {"optimal width wins", 14, 333, 333},
      {"optimal width alone", std::nullopt, 250.5, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto module = Probe();
    module->Default = c.def;
    module->Optimal = c.opt;
    host->AddCustomMenu(module);
    EXPECT_EQ(host->GetOptimalWidth(), c.rowsTimes40);
    // Popped so that the next case's module is measured on a fresh menu.
    host->RemoveMenu();
  }
}

TEST_F(HostTest, CustomMenuCallsItsModuleInOrder) {
  auto module = Probe();
  Interface* seen = nullptr;
  module->OnInit = [&](ProbeModule& m) {
    // The wrapper is on the stack already: the module can switch the back icon off, and that
    // lays the host out at once.
    seen = m.HostGiven();
    host->GetCustomMenu()->DisableBack();
    log.push_back(host->GetCustomMenu()->GetBackIcon()->visible() ? "back shows" : "back hidden");
  };
  EXPECT_EQ(host->AddCustomMenu(module), module);
  EXPECT_EQ(seen, host.get());
  EXPECT_EQ(host->GetCustomMenuModule(), module);
  EXPECT_EQ(host->GetFormMenu(), nullptr) << "the top is a custom menu";
  // Guards the iterator range below, which would run past the end of a shorter log.
  ASSERT_GE(log.size(), 5u);
  const int32_t header = its() + host->GetCustomMenu()->GetTitleSeparator()->GetSize();
  // The module is offered the full 10 rows of width, but only the height left under the header.
  const std::string scale =
      "Scale " + std::to_string(10 * its()) + " " + std::to_string(roomH - header);
  // Only the first five entries are compared, because layouts after Init may add further Scale
  // entries. "Scale" comes before "back hidden" because DisableBack lays the host out before it
  // returns.
  EXPECT_EQ(
      std::vector<std::string>(log.begin(), log.begin() + 5),
      (std::vector<std::string>{"GetTitle", "SetInterfaceContext", "Init", scale, "back hidden"}));
  EXPECT_EQ(host->GetCustomMenu()->GetTitle()->GetText(), "Probe");
  EXPECT_EQ(module->y(), header);
  // The menu ends where the module does: the header plus the 120 pixels the probe asks for, not
  // the whole room.
  EXPECT_EQ(height, header + 120);
}

// The minimum is in rows and must be exceeded, not just reached: with 8 rows at ITS 40, a width of
// 320 shows the message and 321 shows the module.
TEST_F(HostTest, ModuleShowsOnlyWhenTheHostIsWiderThanItsMinimum) {
  auto module = Probe();
  module->Minimum = 8;
  // The back icon is switched off here so that the test can see it come back while the module does
  // not fit, and go again once it does.
  module->OnInit = [&](ProbeModule&) { host->GetCustomMenu()->DisableBack(); };
  host->AddCustomMenu(module);
  std::shared_ptr<CustomMenu> menu = host->GetCustomMenu();
  struct Case {
    int32_t width;
    bool fits;
  } cases[] = {{8 * its(), false}, {8 * its() + 1, true}, {7 * its(), false}, {10 * its(), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.width));
    // Clears what opening the menu or the previous case logged, so that the count below covers
    // this one layout.
    log.clear();
    const int32_t used = host->Scale(c.width, roomH);
    EXPECT_EQ(menu->ModuleFits(), c.fits);
    EXPECT_EQ(module->visible(), c.fits);
    EXPECT_EQ(menu->GetTooNarrowMessage()->visible(), !c.fits);
    EXPECT_EQ(menu->GetBackIcon()->visible(), !c.fits) << "the user can always leave";
    // The single entry is the module's Scale. While the message shows, the module is not called at
    // all.
    EXPECT_EQ(log.size(), c.fits ? 1u : 0u) << "the module is laid out only when it fits";
    const int32_t header = menu->GetHeaderHeight();
    if (c.fits) {
      EXPECT_EQ(used, header + 120);
    } else {
      EXPECT_EQ(menu->GetTooNarrowMessage()->GetText(), CustomMenu::TooNarrowText);
      EXPECT_EQ(menu->GetTooNarrowMessage()->y(), header);
      EXPECT_EQ(menu->GetTooNarrowMessage()->GetWidth(), c.width);
      EXPECT_GE(menu->GetTooNarrowMessage()->GetHeight(), its());
      // The menu's height then follows the message instead of the module.
      EXPECT_EQ(used, header + menu->GetTooNarrowMessage()->GetHeight());
    }
  }
}

TEST_F(HostTest, BackIconRunsTheBackFunctionThenPops) {
  std::vector<std::string> backs;
  host->AddFormMenu("A", nullptr, std::nullopt, 10, [&] { backs.push_back("A"); });
  host->AddFormMenu("B", nullptr, std::nullopt, 10, [&] { backs.push_back("B"); });
  // Throws away the "open" sounds of the two pushes, so that the check after the tap sees only the
  // pop.
  TakeSounds();
  TapBack(*host->GetMenuInterface());
  // Only the tapped menu's function runs; A is uncovered by the pop, but its own function stays
  // silent.
  EXPECT_EQ(backs, std::vector<std::string>{"B"});
  EXPECT_EQ(Stack(), "A*");
  EXPECT_EQ(TakeSounds(), std::vector<std::string>{"close"});
  host->AddFormMenu("C");  // no back function
  TapBack(*host->GetMenuInterface());
  // A menu without a back function is still popped by its back icon.
  EXPECT_EQ(Stack(), "A*");
}

// A back function that changes the stack itself: the menu whose back ran is the one taken off
// (when it still is on the stack), never another.
TEST_F(HostTest, BackFunctionThatChangesTheStackIsSafe) {
  struct Case {
    const char* what;
    std::function<void()> back;  // runs as the back function of the top menu "Top"
    const char* stack;
  };
  const std::vector<Case> cases = {
      {"pushes another menu", [&] { host->AddFormMenu("Next"); }, "Under Next*"},
      {"pops its own menu", [&] { host->RemoveMenu(); }, "Under*"},
      {"replaces every menu",
       [&] {
         host->RemoveAllMenus();
         // After the whole stack was replaced, the menu whose back ran is no longer on it. Popping
         // whatever is on top would take this one off.
         host->AddFormMenu("Fresh");
       },
       "Fresh*"},
      {"does nothing", [] {}, "Under*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host->RemoveAllMenus();
    host->AddFormMenu("Under");
    // "Under" is there to catch one pop too many: if "Top" pops itself and the host then popped
    // again, the stack would be empty instead of "Under*".
    host->AddFormMenu("Top", nullptr, std::nullopt, 10, c.back);
    TapBack(*host->GetMenuInterface());
    EXPECT_EQ(Stack(), c.stack);
  }
}

// The confirm button pops the menu before its callback runs, so the callback sees 0 stacked menus
// and may open the next one. The form is passed as a shared pointer and its texts can still be
// read. Extra labels only report themselves and leave the menu open.
TEST_F(HostTest, ConfirmPopsThenHandsOverTheForm) {
  std::vector<std::string> calls;
  std::shared_ptr<Form> form = host->AddFormMenu(
      "Login",
      [&](const std::shared_ptr<Form>& f) {
        calls.push_back("confirm " + f->GetTextZone("z")->GetText() + " stacked " +
                        std::to_string(host->GetMenus().size()));
      },
      std::string("Done"), 10, nullptr, {"Help", "More"},
      [&](const std::string& label) { calls.push_back("select " + label); });
  form->AddTextZone("z", "kept");
  host->Update();
  // The confirm label comes first in the row, followed by the extra labels in the order given.
  EXPECT_EQ(form->GetButton("men")->GetItems(), (std::vector<std::string>{"Done", "Help", "More"}));
  Press(form, "Help");
  Press(form, "Done");
  EXPECT_EQ(calls, (std::vector<std::string>{"select Help", "confirm kept stacked 0"}));

  // Kept open on confirm; without an extra-label callback the extra labels do nothing.
  calls.clear();
  // The final false keeps the menu open on confirm, and the nullptr before it leaves "Other"
  // without a callback.
  form = host->AddFormMenu(
      "Stay", [&](const std::shared_ptr<Form>&) { calls.push_back("confirm"); },
      std::string("Apply"), 10, nullptr, {"Other"}, nullptr, false);
  host->Update();
  Press(form, "Other");
  Press(form, "Apply");
  EXPECT_EQ(calls, std::vector<std::string>{"confirm"});
  EXPECT_EQ(Stack(), "Stay*");

  host->AddFormMenu("No labels");
  // With neither a confirm label nor extra labels the form has no button row, so the lookup gives
  // null.
  EXPECT_EQ(host->GetFormMenu()->GetForm()->GetButton("men"), nullptr);
}

// A form or a menu kept by a caller, pressed after its menu was popped or its host is gone.
TEST_F(HostTest, PressesAfterTheMenuOrTheHostIsGoneTouchNothing) {
  int confirms = 0, backs = 0;
  std::shared_ptr<Form> kept = host->AddFormMenu(
      "Kept", [&](const std::shared_ptr<Form>&) { ++confirms; }, std::string("Ok"));
  host->Update();
  host->RemoveMenu();
  // A second menu is open while the old form is pressed, so a press that popped the top menu would
  // be noticed.
  host->AddFormMenu("Other");
  // The caller shows the kept form itself and presses its row.
  layer()->addChild(kept);
  kept->Move(0, 0);
  // The form has left the host's layout, so the test must size it before pressing.
  kept->ScaleToMinHeight(10 * its());
  Press(kept, "Ok");
  EXPECT_EQ(confirms, 0);
  EXPECT_EQ(Stack(), "Other*") << "the other menu was not popped";

  host->AddFormMenu("Last", nullptr, std::nullopt, 10, [&] { ++backs; });
  // This pointer keeps the menu alive beyond its host, as a caller might.
  std::shared_ptr<HostMenu> menu = host->GetMenuInterface();
  host->removeFromParent();
  host.reset();
  layer()->addChild(menu);
  // Gives the orphaned menu a size, so that its back icon can be tapped.
  menu->Scale(10 * its(), 5 * its());
  TapBack(*menu);
  EXPECT_EQ(backs, 0);
  // The menu must not keep a dangling host: it finds null here, and so the tap ran no back
  // function.
  EXPECT_EQ(menu->GetHost(), nullptr);
}

TEST_F(HostTest, RingIsDrawnAgainOnlyWhenTheSizeChanged) {
  host->SetFrame(kittest::Solid(64, 48, 0xFF2266AA));
  // Setting a picture draws nothing as long as no menu is open.
  EXPECT_EQ(host->GetRingDraws(), 0);
  host->AddFormMenu("Ring", nullptr, std::string("Ok"));
  EXPECT_TRUE(host->GetRing()->visible());
  const double iof = kit::IOF();
  // The ring starts two IOF outside the box: with an IOF of 10 it lies at -20, -20 from the host's
  // corner.
  EXPECT_EQ(host->GetRing()->x(), -2 * iof);
  EXPECT_EQ(host->GetRing()->y(), -2 * iof);
  struct Step {
    const char* what;
    std::function<void()> act;
    int draws;
  };
  // The draws are running totals, and the steps build on each other. The first already stands at 1
  // because opening the menu laid the host out. From there a changed width, a changed height or a
  // new picture each add one.
  const std::vector<Step> steps = {
      {"first layout", [] {}, 1},
      {"same size again", [&] { host->Update(); }, 1},
      {"same size, once more", [&] { host->Scale(width, roomH); }, 1},
      {"narrower", [&] { host->Scale(width - 7, roomH); }, 2},
      {"taller content",
       [&] {
         host->GetFormMenu()->GetForm()->AddTextZone("z", "More");
         host->Update();
       },
       3},
      {"a new picture", [&] { host->SetFrame(kittest::Solid(10, 10, 0xFF000000)); }, 4},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(host->GetRingDraws(), s.draws);
  }
  host->RemoveMenu();
  EXPECT_FALSE(host->GetRing()->visible()) << "no ring around the base layer";
  // The size does change here, but with no menu open the total stays at 4.
  host->Scale(3 * its(), roomH);
  EXPECT_EQ(host->GetRingDraws(), 4) << "nor drawn for it";
}

// The ring as a player sees it: the picture in a band 2 x IOF wide around the box, and the
// box itself not covered.
TEST_F(HostTest, RingSurroundsTheBox) {
  // Larger than the ring: a small picture blown up fades out over its outer pixels.
  host->SetFrame(kittest::Solid(800, 600, 0xFFFF00FF));
  host->AddFormMenu("Ring", nullptr, std::string("Ok"));
  const plat::Pixels shot = Shot();
  const int iof = static_cast<int>(kit::IOF());
  const int x0 = static_cast<int>(placeX), y0 = static_cast<int>(placeY);
  const int midY = y0 + height / 2, midX = x0 + width / 2;
  // Each point lies one IOF outside an edge, in the middle of the band that is two IOF wide, so
  // rounding at the band's borders cannot affect it.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{x0 - iof, midY},
                                                             {x0 + width + iof, midY},
                                                             {midX, y0 - iof},
                                                             {midX, y0 + height + iof}}) {
    EXPECT_EQ(Rgb(shot, x, y), 0xFF00FFu) << x << "," << y;
  }
  EXPECT_NE(Rgb(shot, midX, midY), 0xFF00FFu);
  // Three IOF out is one IOF past the ring's outer edge.
  EXPECT_NE(Rgb(shot, x0 - 3 * iof, midY), 0xFF00FFu) << "nothing beyond the ring";
}

}  // namespace
