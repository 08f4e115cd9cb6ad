// The button: its labels (bold, centred text zones on the real font), packing into lines for a
// width (4, 5 and 6 labels of equal width, two to a line, among others), the single line with
// proportional shares, and presses through the stage with and without selection marking.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "cmp/Kit.h"
#include "cmp/itf/Button.h"
#include "plat/display/TextField.h"

using kittest::ControlsProgram;

namespace {

// Builds buttons on the headless stage, lays them out with Scale and compares label boxes,
// separators and line grouping with figures worked out from measured text widths. Make puts a
// button on the layer without a size, so a test has to call Scale before it reads the layout or
// taps a label. A tap runs from the fixture's pointer through the stage to the label and on to the
// button's callback, which appends the label's text to codes. Several press tests read codes to
// tell a press, which calls back, from a selection made by code, which does not.
class ButtonTest : public ControlsProgram {
 protected:
  std::shared_ptr<Button> Make(std::vector<std::string> items) {
    auto b = std::make_shared<Button>([this](const std::string& code) { codes.push_back(code); },
                                      std::move(items));
    layer()->addChild(b);
    b->Move(10, 20);
    return b;
  }
  // The labels' positions line by line.
  static std::vector<std::vector<int>> LinesOf(const Button& b) {
    // Opens an empty inner list per line before filling it, so a line that held no entries would
    // still show up in a comparison.
    std::vector<std::vector<int>> out;
    for (const Button::Line& line : b.GetLines()) {
      out.emplace_back();
      for (const Button::LineEntry& e : line) out.back().push_back(e.ID);
    }
    return out;
  }
  // One label's width at one row, as the button measures it.
  int32_t Measured(const std::string& text) {
    // The probe holds this one label, has no callback and is never put on the layer or scaled, so
    // the result is the text's own width, independent of the layout under test.
    auto probe = std::make_shared<Button>(nullptr, std::vector<std::string>{text});
    return probe->GetLabel(0)->GetWidthFor(kit::ITS());
  }
  std::vector<std::string> codes;
};

TEST_F(ButtonTest, LabelsAreBoldCentredFramedZonesOfTheTheme) {
  auto b = Make({"Done", "Cancel"});
  b->Scale(300);
  for (size_t i = 0; i < 2; ++i) {
    const auto& label = b->GetLabel(i);
    EXPECT_EQ(label->GetText(), b->GetItems()[i]);
    EXPECT_EQ(label->GetFrame()->GetTheme(), "IntSup");
    EXPECT_TRUE(label->GetFrame()->visible());
    // Reads the format at the first character, which shows what the text really carries, not what
    // the zone was asked for.
    const plat::CharFormat f = label->GetTextfield()->formatAt(0);
    EXPECT_TRUE(f.bold);
    EXPECT_EQ(f.align, plat::TextAlign::Center);
    EXPECT_EQ(label->name, "txt" + std::to_string(i));
  }
  // The scheme of "Dat" with its top line only.
  EXPECT_NE(b->GetSepSch()->GetTop(), nullptr);
  EXPECT_EQ(b->GetSepSch()->GetBottom(), nullptr);
  EXPECT_EQ(b->GetSepSch()->GetTop()->GetKey(), "DatSep");
  auto empty = std::make_shared<Button>(nullptr);
  EXPECT_EQ(empty->GetItems(), (std::vector<std::string>{""})) << "no items: one empty label";
}

// One packing case; lines holds the expected label positions, so {{0, 1}, {2}} means two labels on
// the first line and one on the second. With two to a line, the odd label of 3, 5 or 7 never ends
// up on the last line.
struct PackCase {
  int labels;
  int perLine;  // how many nominal widths the width holds
  std::vector<std::vector<int>> lines;
};

TEST_F(ButtonTest, EqualLabelsPackIntoAsFewLinesAsTheRulesAllow) {
  const PackCase cases[] = {
      {4, 2, {{0, 1}, {2, 3}}},
      {5, 2, {{0, 1}, {2}, {3, 4}}},
      {6, 2, {{0, 1}, {2, 3}, {4, 5}}},
      {3, 2, {{0}, {1, 2}}},
      {7, 2, {{0, 1}, {2, 3}, {4}, {5, 6}}},
      {6, 4, {{0, 1}, {2, 3, 4, 5}}},  // the second pass joins the last two lines only
      {5, 1, {{0}, {1}, {2}, {3}, {4}}},
      {5, 5, {{0, 1, 2, 3, 4}}},
  };
  const int32_t w = Measured("Yes");
  for (const PackCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.labels << " labels, " << c.perLine << " to a line");
    auto b = Make(std::vector<std::string>(c.labels, "Yes"));
    // The spare half label lets perLine labels fit but not one more: with w = 100 and two to a
    // line, the width is 250, short of the 300 that three would need.
    const int32_t width = c.perLine * w + w / 2;
    const int32_t h = b->Scale(width);
    EXPECT_EQ(LinesOf(*b), c.lines);
    const int n = int(c.lines.size());
    // Three lines give 3 * 40 + 2 + 1 = 123: three rows, two separators between them and the top
    // line.
    EXPECT_EQ(h, n * 40 + (n - 1) + 1) << "lines one row high, SPS apart, under the top line";
    EXPECT_EQ(b->GetHeight(), h);
    EXPECT_EQ(b->GetWidth(), width);
    layer()->removeChild(b);
  }
}

TEST_F(ButtonTest, FiveLabelsSpreadTheMiddleOneOverTheWholeWidth) {
  auto b = Make({"Yes", "Yes", "Yes", "Yes", "Yes"});
  const int32_t w = Measured("Yes");
  const int32_t width = 2 * w + w / 2;
  ASSERT_EQ(b->Scale(width), 123);
  // The room left over is split between the two labels of a full line and rounded down. With w =
  // 100 the width is 250 and extra is 25, so the first label is 124 wide, its separator sits at x
  // = 124, and the second label runs from 125 to the edge, taking whatever the rounding left.
  const int32_t extra = int32_t(std::floor((width - 2.0 * w) / 2));
  struct Expect {
    int x, y, w;
    // sep1 is the upright line after a label that has a neighbour to its right; sep2 is the line
    // below, carried by the last label of a line that has another line under it.
    bool sep1, sep2;
  } expect[] = {
      {0, 0, w + extra - 1, true, false},
      {w + extra, 0, width - (w + extra), false, true},
      {0, 41, width, false, true},  // alone on its line
      {0, 82, w + extra - 1, true, false},
      {w + extra, 82, width - (w + extra), false, false},  // the last line has no line under it
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const auto& label = b->GetLabel(i);
    EXPECT_EQ(label->x(), expect[i].x);
    EXPECT_EQ(label->y(), expect[i].y);
    EXPECT_EQ(label->GetWidth(), expect[i].w);
    EXPECT_EQ(label->GetHeight(), 40);
    EXPECT_EQ(b->GetSep1(i)->visible(), expect[i].sep1);
    EXPECT_EQ(b->GetSep2(i)->visible(), expect[i].sep2);
  }
  EXPECT_EQ(b->GetSep1(0)->x(), w + extra - 1);
  EXPECT_EQ(b->GetSep1(0)->GetHeight(), 40);
  // The separator lies directly under the 40 pixel row, and the next line of labels starts one
  // pixel further down, at 41.
  EXPECT_EQ(b->GetSep2(1)->y(), 40);
  EXPECT_EQ(b->GetSep2(1)->GetWidth(), width);
  EXPECT_EQ(b->GetSepSch()->GetCnt()->y(), 1) << "the labels start under the top line";
}

TEST_F(ButtonTest, EveryEntryStartsWithTheAverageWidthAndALongLabelGrowsItsLine) {
  auto b = Make({"Ok", "A label long enough to wrap on two lines at this width", "Go"});
  const int32_t a = Measured("Ok"), l = Measured(b->GetItems()[1]), g = Measured("Go");
  // The average is cut to a whole number, as the button's own entries are, so that the comparison
  // with e.W below can be exact.
  const int32_t nominal = int32_t((a + l + g) / 3.0);
  // Two average widths fit with 10 pixels to spare, and a third does not as long as the average is
  // above 10, which forces a second line.
  const int32_t width = 2 * nominal + 10;
  const int32_t h = b->Scale(width);
  EXPECT_EQ(LinesOf(*b), (std::vector<std::vector<int>>{{0}, {1, 2}}));
  for (const Button::Line& line : b->GetLines()) {
    for (const Button::LineEntry& e : line) EXPECT_EQ(e.W, nominal);
  }
  // The long label wraps in its share, and its line is as high as it needs.
  const auto& long_ = b->GetLabel(1);
  // The 10 spare pixels give 5 to each of the two labels on the line, and the first of them gives
  // up 1 pixel to the separator on its right.
  const int32_t share = nominal + 5 - 1;
  EXPECT_EQ(long_->GetWidth(), share);
  const int32_t needed = long_->GetHeightFor(share);
  // Guards the rest of the test: if the text fitted in one row, the checks on the taller line
  // would prove nothing.
  ASSERT_GT(needed, 40);
  EXPECT_EQ(long_->GetHeight(), needed);
  EXPECT_EQ(b->GetLabel(2)->GetHeight(), needed) << "one height for the whole line";
  // From the top: the top line, the short label's row, the separator between the lines, then the
  // grown line.
  EXPECT_EQ(h, 40 + 1 + needed + 1);
}

TEST_F(ButtonTest, OneLineSharesTheWidthInProportionToTheLabels) {
  const std::vector<std::string> items = {"Ok", "Cancel", "A longer label"};
  auto b = Make(items);
  b->SetMultiline(false);
  const int32_t width = 401;
  EXPECT_EQ(b->Scale(width), 41);
  double total = 0;
  std::vector<int32_t> widths;
  // emplace_back returns the new element, so the loop stores a width and adds it to the total in
  // one step.
  for (const std::string& t : items) total += widths.emplace_back(Measured(t));
  int32_t x = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    const bool last = i + 1 == items.size();
    // Shares are cut to whole pixels and the last label takes the remainder, so no pixel of the
    // width is lost. Widths of 50, 100 and 250 would give shares of 50, 100 and 251 out of 401.
    const int32_t share = last ? width - x : int32_t(widths[i] / total * width);
    const auto& label = b->GetLabel(i);
    EXPECT_EQ(label->x(), x);
    EXPECT_EQ(label->y(), 0);
    EXPECT_EQ(label->GetWidth(), last ? share : share - 1);
    EXPECT_EQ(label->GetHeight(), 40);
    EXPECT_EQ(b->GetSep1(i)->visible(), !last);
    if (!last) {
      EXPECT_EQ(b->GetSep1(i)->x(), x + share - 1);
    }
    EXPECT_FALSE(b->GetSep2(i)->visible());
    x += share;
  }
  EXPECT_LT(b->GetLabel(0)->GetWidth(), b->GetLabel(1)->GetWidth());
  // Adds two row heights of room per label to the plain text widths, here 3 * 2 * 40 = 240.
  EXPECT_EQ(b->GetOptimalWidth(), widths[0] + widths[1] + widths[2] + 3 * 2 * 40);
}

// ---- presses ----

TEST_F(ButtonTest, APressHandsTheLabelToTheCallbackAndMarksItOnlyWhenAsked) {
  auto b = Make({"Yes", "No", "Maybe"});
  b->Scale(400);
  EXPECT_EQ(b->GetSelected(), -1);
  EXPECT_EQ(b->GetCode(), "");
  // Joins the frame themes in label order, so one string comparison shows both which label is
  // marked and that the others are not.
  auto frames = [&] {
    std::string out;
    for (size_t i = 0; i < b->GetNumLabels(); ++i) {
      out += b->GetLabel(i)->GetFrame()->GetTheme() + " ";
    }
    return out;
  };
  const auto& no = b->GetLabel(1);
  TapMiddle(*no, no->GetWidth(), no->GetHeight());
  EXPECT_EQ(codes, (std::vector<std::string>{"No"}));
  EXPECT_EQ(b->GetCode(), "No");
  EXPECT_EQ(b->GetSelected(), 1);
  // The press did set the selection to 1; only the look stays plain until marking is switched on.
  EXPECT_EQ(frames(), "IntSup IntSup IntSup ") << "no marking unless enabled";

  b->EnableSelect();
  const auto& maybe = b->GetLabel(2);
  TapMiddle(*maybe, maybe->GetWidth(), maybe->GetHeight());
  EXPECT_EQ(codes.back(), "Maybe");
  EXPECT_EQ(frames(), "IntSup IntSup IntSupHig ");
  b->SelectByRef("Yes");
  EXPECT_EQ(frames(), "IntSupHig IntSup IntSup ");
  EXPECT_EQ(b->GetCode(), "Yes");
  EXPECT_EQ(codes.size(), 2u) << "selecting by code calls nothing";
  b->Select(7);
  EXPECT_EQ(b->GetSelected(), 0) << "a position outside the labels changes nothing";
  b->SelectByRef("Unknown");
  EXPECT_EQ(b->GetSelected(), 0);
}

TEST_F(ButtonTest, ChangeRebuildsTheLabelsAndKeepsTheMarkedPosition) {
  auto b = Make({"One", "Two", "Three"});
  b->EnableSelect();
  b->Scale(300);
  b->Select(1);
  // Holds a copy of the pointer, not a reference into the button, because Change replaces the
  // labels and the old one has to outlive that.
  std::shared_ptr<TextZone> old = b->GetLabel(1);
  b->Change({"Uno", "Dos", "Tres", "Dos"});
  EXPECT_EQ(b->GetNumLabels(), 4u);
  EXPECT_EQ(old->parent(), nullptr);
  EXPECT_EQ(b->GetWidth(), 300) << "laid out again at the last width";
  EXPECT_EQ(b->GetLabel(3)->GetWidth() > 0, true);
  // The position is kept, not the text: 1 was "Two" and is now "Dos", and GetCode follows the new
  // label.
  EXPECT_EQ(b->GetSelected(), 1);
  EXPECT_EQ(b->GetLabel(1)->GetFrame()->GetTheme(), "IntSupHig");
  EXPECT_EQ(b->GetCode(), "Dos");
  b->SelectByRef("Dos");
  EXPECT_EQ(b->GetSelected(), 3) << "of equal labels, the later one";

  // The old label, still held by an owner, no longer presses the button.
  layer()->addChild(old);
  // Moves it well clear of the button, which spans x 10 to 310, so the tap can reach nothing but
  // the old label.
  old->Move(500, 400);
  TapMiddle(*old, old->GetWidth(), old->GetHeight());
  EXPECT_TRUE(codes.empty());

  b->ChangeText(0, "First");
  EXPECT_EQ(b->GetLabel(0)->GetText(), "First");
  // The selection still stands at 3 here, so position 0 has to be selected before GetCode can show
  // the changed text.
  b->Select(0);
  EXPECT_EQ(b->GetCode(), "First");
  b->Change({"Only"});
  EXPECT_EQ(b->GetSelected(), 0);
  b->Select(0);
  b->Change({});
  EXPECT_EQ(b->GetSelected(), -1) << "the position is gone";
  EXPECT_EQ(b->Scale(300), 1) << "no labels: the top line alone";
}

TEST_F(ButtonTest, LabelsOfAButtonThatIsGoneCallNothing) {
  auto b = Make({"Ok"});
  b->Scale(200);
  std::shared_ptr<TextZone> label = b->GetLabel(0);
  layer()->removeChild(b);
  // The layer gave up its reference in the line above and this drops the test's own, so the button
  // is destroyed while the label lives on through its own pointer.
  b.reset();
  layer()->addChild(label);  // an owner that kept the label shows it alone
  TapMiddle(*label, label->GetWidth(), label->GetHeight());
  EXPECT_TRUE(codes.empty());
}

TEST_F(ButtonTest, TheCallbackMayDestroyTheButton) {
  std::shared_ptr<Button> b;
  int calls = 0;
  b = std::make_shared<Button>(
      [&](const std::string& code) {
        EXPECT_EQ(code, "Close");
        ++calls;
        // Drops the layer's reference and then the test's while the button is still in the middle
        // of reporting the press, so the press handling must not depend on the button surviving
        // the callback. The lambda captures b by reference because b is still empty when the
        // lambda is made.
        layer()->removeChild(b);
        b.reset();
      },
      std::vector<std::string>{"Close"});
  layer()->addChild(b);
  b->Scale(200);
  // The point is worked out once, up front, because the label may no longer be reachable through b
  // after the press.
  const plat::Point p = At(*b->GetLabel(0), 50, 20);
  Down(p);
  Up(p);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(b, nullptr);
}

}  // namespace
