// The screen host's modal boxes (message, loader, acknowledge, question and its confirmation)
// and its info box: what shows, sizes, callbacks, sounds and the stored choice.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "InterfaceFixture.h"
#include "cmp/cps/IconBar.h"
#include "cmp/scr/FormMenu.h"
#include "cmp/scr/LoaderBar.h"
#include "cmp/sub/Frame.h"

using kittest::HostProgram;

namespace {

// Checks the host in its two resting states, with and without a box over it. The `width` and
// `height` used in the tests come from the fixture's owner, which sets them at each change event,
// so they show the size given by the latest layout.
class BoxesTest : public HostProgram {
 protected:
  // The modal layer's boxes that show.
  int ShownBoxes() const {
    int n = 0;
    // A bool adds 0 or 1, so hidden boxes that stay in the layer are not counted.
    for (const plat::NodeRef& box : host->GetModalLayer()->children()) n += box->visible();
    return n;
  }
  // The state after the last box closes. MenuIsVisible is expected to be true even in tests that
  // add no menu, so it does not tell whether a menu exists.
  void ExpectBaseShows() {
    EXPECT_TRUE(host->InterfaceIsVisible());
    EXPECT_TRUE(host->MenuIsVisible());
    EXPECT_FALSE(host->GetModalLayer()->visible());
    EXPECT_TRUE(host->GetScheme()->visible());
  }
  // Exactly one box may show, even when several are open: the ones beneath stay in the layer,
  // hidden.
  void ExpectBoxShows() {
    EXPECT_FALSE(host->MenuIsVisible());
    EXPECT_FALSE(host->InterfaceIsVisible());
    EXPECT_TRUE(host->GetModalLayer()->visible());
    EXPECT_FALSE(host->GetScheme()->visible());
    EXPECT_FALSE(host->GetScheme()->pointerChildren()) << "nothing under a box takes a touch";
    EXPECT_EQ(ShownBoxes(), 1);
  }
  // The message box's size for a text, as the zone measures it.
  int32_t MessageWidth() const {
    // A short text takes its own width and a long one is held to six rows' worth, 240 pixels at an
    // interface size of 40.
    return std::min(6 * its(), host->GetMessage()->GetWidthFor(its()));
  }
};

TEST_F(BoxesTest, MessageOverAnAcknowledgeTakesTheHostAndGivesItBack) {
  int oks = 0;
  host->DisplayAcknowledge([&] { ++oks; }, "Your run was saved");
  ExpectBoxShows();
  // Copied now because the next change event overwrites both; they are compared again once the
  // message is gone.
  const int32_t ackW = width, ackH = height;
  EXPECT_EQ(ackW, host->GetAcknowledgeWid());
  EXPECT_GE(ackW, 5 * its());
  EXPECT_LE(ackW, 12 * its());
  EXPECT_EQ(ackH, host->GetAcknowledge()->GetHeight());

  host->DisplayMessage("Sending...");
  ExpectBoxShows();
  EXPECT_TRUE(host->GetMessage()->visible());
  EXPECT_FALSE(host->GetAcknowledge()->visible());
  EXPECT_EQ(width, MessageWidth());
  EXPECT_EQ(height, host->GetMessage()->GetHeightFor(width));

  // The covered acknowledge box must return with its size and its callback intact, which the press
  // on "Ok" then proves.
  host->RemoveMessage();
  ExpectBoxShows();
  EXPECT_EQ(host->GetMessage(), nullptr);
  EXPECT_EQ(width, ackW);
  EXPECT_EQ(height, ackH);
  Press(host->GetAcknowledge(), "Ok");
  EXPECT_EQ(oks, 1);
  EXPECT_EQ(host->GetAcknowledge(), nullptr);
  ExpectBaseShows();
}

TEST_F(BoxesTest, SecondMessageChangesTheTextInPlace) {
  host->DisplayMessage("Connecting");
  // Keeping the pointer lets the test tell a changed text from a new zone.
  std::shared_ptr<TextZone> zone = host->GetMessage();
  // TakeSounds also empties the record, so the later check for silence covers the second message
  // alone.
  EXPECT_EQ(TakeSounds(), std::vector<std::string>{"open"});
  const int before = changes;
  host->DisplayMessage("Loading the season and its races");
  EXPECT_EQ(host->GetMessage(), zone);
  EXPECT_EQ(zone->GetText(), "Loading the season and its races");
  EXPECT_EQ(host->GetModalLayer()->numChildren(), 1u);
  EXPECT_GT(changes, before) << "laid out again for the new text";
  EXPECT_EQ(width, 6 * its()) << "a long text wraps within six rows";
  EXPECT_EQ(height, zone->GetHeightFor(width));
  EXPECT_GT(height, its());
  EXPECT_TRUE(TakeSounds().empty());
  host->RemoveMessage();
  ExpectBaseShows();
  EXPECT_TRUE(TakeSounds().empty()) << "closing a box plays nothing";
  const int after = changes;
  // Differs from RemoveLoader, which sends no change event when there is nothing to remove.
  host->RemoveMessage();
  EXPECT_GT(changes, after) << "without a message it only lays out again";
}

TEST_F(BoxesTest, SecondAcknowledgeReplacesTheFirst) {
  std::vector<std::string> calls;
  host->DisplayAcknowledge([&] { calls.push_back("first"); }, "First");
  host->DisplayAcknowledge(
      [&](const plat::Value& data) { calls.push_back("second " + data.textOr("?")); }, "Second",
      plat::Value("data"));
  // The first box is taken out of the layer, not just hidden under the second.
  EXPECT_EQ(host->GetModalLayer()->numChildren(), 1u);
  EXPECT_EQ(host->GetAcknowledge()->GetTextZone("tzone")->GetText(), "Second");
  // The clock has not advanced between the two openings, so one "open" stands for both.
  EXPECT_EQ(TakeSounds(), std::vector<std::string>{"open"});
  Press(host->GetAcknowledge(), "Ok");
  EXPECT_EQ(calls, std::vector<std::string>{"second data"});
  ExpectBaseShows();
}

// A callback that opens another box of its kind: the new box keeps its own callback.
TEST_F(BoxesTest, CallbackThatOpensTheSameKindOfBoxKeepsTheNewCallback) {
  struct Case {
    const char* what;
    std::function<void(std::function<void()>)> open;  // opens the box with that callback
    std::vector<const char*> presses;                 // what opens the callback
  };
  // The risk covered here is order: a host that cleared its stored callback after running it would
  // wipe the one the callback has just set. The confirmation needs two presses to reach its
  // callback, so it goes through that path as well.
  const std::vector<Case> cases = {
      {"acknowledge",
       [&](std::function<void()> cb) { host->DisplayAcknowledge(cb, "Saved"); },
       {"Ok"}},
      {"question", [&](std::function<void()> cb) { host->DisplayQuestion(cb, "Retry?"); }, {"Yes"}},
      {"confirmation",
       [&](std::function<void()> cb) { host->DisplayQuestion(cb, "Delete the ghost?", true); },
       {"Yes", "Yes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> calls;
    // The inner `c.open` runs while the first box is still handling its press. `c` is captured by
    // reference and stays valid because `cases` outlives the presses.
    c.open([&] {
      calls.push_back("first");
      c.open([&] { calls.push_back("second"); });
    });
    // The last press of round one runs "first", which opens the second box; round two answers that
    // one.
    for (int round = 0; round < 2; ++round) {
      for (const char* label : c.presses) {
        // Looked up again for each press, since a callback may have put a new box in place of the
        // old. Only one of the two kinds is open in any case, so the order of the lookup does not
        // matter.
        std::shared_ptr<Form> box =
            host->GetAcknowledge() ? host->GetAcknowledge() : host->GetQuestion();
        Press(box, label);
      }
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    ExpectBaseShows();
  }
}

TEST_F(BoxesTest, WidthPrecedenceFromMessageDownToTheMenu) {
  // 13 rows must fit the owner's room of 600 pixels, or `width` would be cut below the optimal
  // width and the check on it would fail. At an interface size of 40 this is 520.
  host->AddFormMenu("Menu", nullptr, std::string("Ok"), 13);
  EXPECT_TRUE(host->MenuIsVisible());
  struct Step {
    const char* what;
    std::function<void()> act;
    // A function and not a number, because some widths are read from a box that exists only after
    // `act` has run.
    std::function<int32_t()> expected;
  };
  // The boxes open from the weakest to the strongest, so each new one takes over the width. They
  // then close from the strongest down, and each width must come back from the box or menu below.
  const std::vector<Step> steps = {
      {"menu", [] {}, [&] { return 13 * its(); }},
      {"acknowledge", [&] { host->DisplayAcknowledge(nullptr, "A message of several words here"); },
       [&] { return host->GetAcknowledgeWid(); }},
      {"question", [&] { host->DisplayQuestion(nullptr, "Quit?"); }, [&] { return 6 * its(); }},
      {"loader", [&] { host->DisplayLoader("Downloading", nullptr); }, [&] { return 8 * its(); }},
      {"message", [&] { host->DisplayMessage("Wait"); }, [&] { return MessageWidth(); }},
      {"message gone", [&] { host->RemoveMessage(); }, [&] { return 8 * its(); }},
      {"loader gone", [&] { host->RemoveLoader(); }, [&] { return 6 * its(); }},
      {"question gone", [&] { Press(host->GetQuestion(), "No"); },
       [&] { return host->GetAcknowledgeWid(); }},
      {"acknowledge gone", [&] { Press(host->GetAcknowledge(), "Ok"); },
       [&] { return 13 * its(); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(host->GetOptimalWidth(), s.expected());
    EXPECT_EQ(width, s.expected()) << "the owner laid it out";
  }
  // The menu stayed in place under four boxes and shows again without being added anew.
  EXPECT_TRUE(host->MenuIsVisible());
  EXPECT_TRUE(host->GetFormMenu()->visible());
  EXPECT_TRUE(host->GetScheme()->visible());
  EXPECT_FALSE(host->GetCnt()->visible());
}

TEST_F(BoxesTest, LoaderRowsAndCancel) {
  struct Case {
    const char* text;
    bool cancel;
    // The bar always has one row; a text and a Cancel button add one each, so "Uploading" with
    // cancel makes 3.
    int rows;
  } cases[] = {{"Uploading", true, 3}, {"", true, 2}, {"Uploading", false, 2}, {"", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text '") + c.text + "'" + (c.cancel ? " with cancel" : ""));
    std::vector<std::string> calls;
    if (c.cancel) {
      host->DisplayLoader(
          c.text, [&](const plat::Value& d) { calls.push_back(d.textOr("?")); },
          plat::Value("rid7"));
    } else {
      host->DisplayLoader(c.text, nullptr);
    }
    ExpectBoxShows();
    EXPECT_EQ(width, 8 * its());
    EXPECT_EQ(height, c.rows * its());
    std::shared_ptr<LoaderBar> bar = host->GetLoader();
    ASSERT_TRUE(bar);
    // The Cancel row exists only when a callback was given.
    EXPECT_EQ(host->GetLoaderCancel() != nullptr, c.cancel);
    // An empty text has '\0' as its first character, so `*c.text` is false and the bar moves up to
    // the top.
    EXPECT_EQ(bar->y(), *c.text ? its() : 0);
    EXPECT_EQ(bar->GetWidth(), 8 * its());
    EXPECT_EQ(bar->GetHeight(), its());
    if (c.cancel) {
      std::shared_ptr<Button> row = host->GetLoaderCancel();
      ASSERT_TRUE(row);
      EXPECT_EQ(row->y(), bar->y() + its());
      Press(*row, "Cancel");
      // Pressed twice to show that the callback and its value are not used up by the first press.
      // Closing is left to the caller, through RemoveLoader.
      Press(*row, "Cancel");
      EXPECT_EQ(calls, (std::vector<std::string>{"rid7", "rid7"}));
      EXPECT_EQ(host->GetLoader(), bar) << "Cancel leaves the box open";
    }
    host->RemoveLoader();
    EXPECT_EQ(host->GetLoader(), nullptr);
    ExpectBaseShows();
    // Counted after the loader has closed, so any further change event would come from the second
    // RemoveLoader.
    const int before = changes;
    host->RemoveLoader();
    EXPECT_EQ(changes, before) << "without a loader RemoveLoader does nothing";
  }
}

TEST_F(BoxesTest, LoaderProgressIsClamped) {
  host->DisplayLoader("Downloading", nullptr);
  std::shared_ptr<LoaderBar> bar = host->GetLoader();
  // The inset is cut to whole pixels. At an interface size of 40 it is 19, so the track is 320 -
  // 38 = 282 wide and the bar 40 - 38 = 2 high.
  const int32_t inset = static_cast<int32_t>(its() / 2.1);
  const int32_t track = 8 * its() - 2 * inset;
  struct Case {
    double progress;
    double kept;
    int32_t barW;
  } cases[] = {
      {0.5, 0.5, track / 2},
      {1.5, 1, track},
      {-1, 0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0, 0},
      {0.25, 0.25, static_cast<int32_t>(std::floor(track * 0.25 + 0.5))},
  };
  // All rows use the same bar, so each must replace the progress of the row before. NaN has to end
  // at 0, though it compares false with both ends of the range. At a track of 282 the last row
  // gives 70.5, rounded up to 71.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    host->SetLoaderProgress(c.progress);
    EXPECT_EQ(bar->GetProgress(), c.kept);
    EXPECT_EQ(bar->GetBar()->GetWidth(), c.barW);
    EXPECT_EQ(bar->GetBar()->GetHeight(), its() - 2 * inset);
    EXPECT_EQ(bar->GetBar()->x(), inset);
    // Only the bar follows the progress; the background keeps the full width.
    EXPECT_EQ(bar->GetBackground()->GetWidth(), 8 * its());
  }
  // The last row left the progress at 0.25, so a layout that reset it would change this width.
  host->Update();
  EXPECT_EQ(bar->GetBar()->GetWidth(), static_cast<int32_t>(std::floor(track * 0.25 + 0.5)))
      << "a layout keeps the progress";
}

TEST_F(BoxesTest, QuestionAnswersAndTheConfirmation) {
  struct Case {
    const char* what;
    bool confirm;
    // Labels in the order they are pressed; with `confirm` a first "Yes" leads to a second
    // question and the next label answers that.
    std::vector<const char*> presses;
    int calls;
  };
  const std::vector<Case> cases = {
      {"yes", false, {"Yes"}, 1},
      {"no", false, {"No"}, 0},
      {"yes, then sure", true, {"Yes", "Yes"}, 1},
      {"yes, then not sure", true, {"Yes", "No"}, 0},
      {"no before the confirmation", true, {"No"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> calls;
    host->DisplayQuestion([&](const plat::Value& d) { calls.push_back(d.textOr("?")); },
                          "Leave the race?", plat::Value("race 3"), c.confirm);
    EXPECT_EQ(host->GetQuestion()->GetButton("men")->GetItems(),
              (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"open"});
    for (size_t i = 0; i < c.presses.size(); ++i) {
      // The form is fetched anew for each press. Press finds the label by its text, which matters
      // because the confirmation lists "No" before "Yes".
      Press(host->GetQuestion(), c.presses[i]);
      // Holds only for the press that opens the confirmation: after a "No", or after the second
      // answer, no question is left to look at.
      if (c.confirm && i == 0 && std::string(c.presses[i]) == "Yes") {
        ASSERT_TRUE(host->QuestionIsConfirming());
        EXPECT_EQ(host->GetQuestion()->GetTextZone("msg")->GetText(), "Are You Sure ?");
        EXPECT_EQ(host->GetQuestion()->GetButton("men")->GetItems(),
                  (std::vector<std::string>{"No", "Yes"}));
        EXPECT_EQ(width, 6 * its()) << "sized like a question box";
        EXPECT_TRUE(TakeSounds().empty()) << "the confirmation plays no sound";
        ExpectBoxShows();
      }
    }
    EXPECT_EQ(calls.size(), static_cast<size_t>(c.calls));
    if (c.calls) {
      // The value given with the question must also survive the step through the confirmation.
      EXPECT_EQ(calls[0], "race 3");
    }
    EXPECT_EQ(host->GetQuestion(), nullptr);
    ExpectBaseShows();
  }
}

TEST_F(BoxesTest, InfoBoxRemembersTheTickedChecker) {
  // An item's ID joins a prefix for its kind with its place in this list: the text is "txt0" and
  // the icon "ico1". The kind "video" yields no item at all.
  const std::vector<Interface::InfoEntry> entries = {
      {"text", "Steer with the arrow keys"}, {"icon", "Volume"}, {"video", "ignored"}};
  ASSERT_TRUE(host->DisplayInfo("Keys", entries));
  std::shared_ptr<FormMenu> menu = host->GetFormMenu();
  std::shared_ptr<Form> form = menu->GetForm();
  EXPECT_EQ(menu->GetTitle()->GetText(), "Info");
  EXPECT_EQ(host->GetOptimalWidth(), 12 * its());
  EXPECT_FALSE(menu->GetBackIcon()->visible());
  EXPECT_EQ(form->GetTextZone("txt0")->GetText(), "Steer with the arrow keys");
  ASSERT_TRUE(form->GetIconBar("ico1"));
  EXPECT_EQ(form->GetIconBar("ico1")->GetNumIcons(), 1u);
  EXPECT_FALSE(form->HasItem("txt2"));
  EXPECT_FALSE(form->HasItem("ico2"));
  EXPECT_FALSE(form->GetCheckerStat("che"));
  EXPECT_EQ(form->GetItems().back().ID, "men");
  EXPECT_EQ(*host->GetInfoMenuId(), "Keys");
  // Refused because a box is open, not because of a stored choice: "Other" has none yet.
  EXPECT_FALSE(host->DisplayInfo("Other", entries)) << "one info box at a time";

  // The player ticks the checker.
  std::shared_ptr<Icon> check = form->GetItem("che")->Ico;
  ASSERT_TRUE(check);
  // The tick is made through the stage, so the checker's own tap handling is tested as well; the
  // steps further down call SetChecker instead.
  TapMiddle(*check, check->GetWidth(), check->GetHeight());
  ASSERT_TRUE(form->GetCheckerStat("che"));
  Press(form, "Ok");
  EXPECT_EQ(host->GetMenuInterface(), nullptr);
  EXPECT_FALSE(host->GetInfoMenuId());
  // The stored value is true while the box may show again, so a tick stores false. The default of
  // true makes a missing entry fail here.
  EXPECT_EQ(im().GetLocalData("InfoKeys").boolOr(true), false);

  struct Step {
    const char* id;
    bool opens;
    bool tick;  // on "Ok"
  } steps[] = {{"Keys", false, false},
               {"Pedals", true, false},
               {"Pedals", true, true},
               {"Pedals", false, false},
               {"Keys", false, false}};
  // The steps share the stored choices. "Keys" stays refused from the tick above, while "Pedals"
  // opens a second time because its first "Ok" came without a tick.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.id);
    EXPECT_EQ(host->DisplayInfo(s.id, entries), s.opens);
    if (!s.opens) {
      EXPECT_EQ(host->GetMenuInterface(), nullptr);
      // No form was opened, so there is no "Ok" to press.
      continue;
    }
    if (s.tick) host->GetFormMenu()->GetForm()->SetChecker("che", true);
    Press(host->GetFormMenu()->GetForm(), "Ok");
    // For an unticked box the default of false makes a missing entry fail: "Ok" must have stored
    // true.
    EXPECT_EQ(im().GetLocalData(std::string("Info") + s.id).boolOr(false), !s.tick);
  }
}

// An info box popped by other means no longer counts as open.
TEST_F(BoxesTest, InfoBoxTakenOffWithTheMenusLetsTheNextOneOpen) {
  ASSERT_TRUE(host->DisplayInfo("A", {{"text", "First"}}));
  // Takes the box away without its "Ok". If the host kept the ID, it would go on refusing info
  // boxes with none on screen.
  host->RemoveAllMenus();
  EXPECT_FALSE(host->GetInfoMenuId());
  EXPECT_TRUE(host->DisplayInfo("B", {{"text", "Second"}}));
}

TEST_F(BoxesTest, OpeningBoxesAsksForTheMenuSound) {
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> sounds;
  };
  // A loader opened again asks for the sound again, while a second message changes its text
  // silently. Closing a box is silent, but taking off a menu plays "close" even when a message
  // covers it.
  const std::vector<Step> steps = {
      {"message", [&] { host->DisplayMessage("Hello"); }, {"open"}},
      {"message closed", [&] { host->RemoveMessage(); }, {}},
      {"loader", [&] { host->DisplayLoader("", nullptr); }, {"open"}},
      {"loader again", [&] { host->DisplayLoader("Again", nullptr); }, {"open"}},
      {"loader closed", [&] { host->RemoveLoader(); }, {}},
      {"acknowledge", [&] { host->DisplayAcknowledge(nullptr, "Ok?"); }, {"open"}},
      {"acknowledge closed", [&] { Press(host->GetAcknowledge(), "Ok"); }, {}},
      {"menu and message at once",
       [&] {
         // Both calls fall within one wait of the collapsing timer, so the two openings give a
         // single "open".
         host->AddFormMenu("M");
         host->DisplayMessage("x");
       },
       {"open"}},
      {"pop under the message", [&] { host->RemoveMenu(); }, {"close"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    // TakeSounds moves the clock 40 ms, past the 33 ms timer, so sounds of one step cannot merge
    // with those of the next.
    EXPECT_EQ(TakeSounds(), s.sounds);
  }
}

}  // namespace
