// Form: the item layout, one rule per kind, and each kind's share of the optimal width.
#include <algorithm>
#include <cmath>
#include <map>

#include "cmp/Kit.h"
#include "cmp/cps/Form.h"

namespace {

// Widgets are never laid out narrower than nothing, however small the form.
int32_t Room(double w) { return std::max(0, kit::Cut(w)); }

}  // namespace

const Form::KindRules* Form::RulesOf(const std::string& kind) {
  // Built at the first call and never changed afterwards, so the pointers handed out stay valid. A
  // kind without an entry gets null, which LayOutItems turns into a height of 0.
  static const std::map<std::string, KindRules> rules = {
      {"title", {&Form::LayOutTitle, nullptr}},
      {"text", {&Form::LayOutText, &Form::ShareOfText}},
      {"textzone", {&Form::LayOutTextZone, &Form::ShareOfTextZone}},
      {"input", {&Form::LayOutInput, &Form::ShareOfInput}},
      {"checker", {&Form::LayOutChecker, nullptr}},
      {"slider", {&Form::LayOutSlider, nullptr}},
      {"time", {&Form::LayOutTime, nullptr}},
      {"module", {&Form::LayOutModule, nullptr}},
      {"button", {&Form::LayOutButton, nullptr}},
      {"iconbar", {&Form::LayOutIconBar, nullptr}},
      {"container", {&Form::LayOutContainer, nullptr}},
      {"filter", {&Form::LayOutFilter, nullptr}},
      {"search", {&Form::LayOutSearch, nullptr}},
  };
  auto it = rules.find(kind);
  return it == rules.end() ? nullptr : &it->second;
}

int32_t Form::LayOutItems(int32_t w) {
  w = std::max(0, w);
  // Stored before any item is laid out, because LayOutTitle and Place read CntW rather than a
  // parameter.
  CntW = w;
  int32_t y = 0;
  for (size_t i = 0; i < Items.size(); ++i) {
    Item& item = Items[i];
    const KindRules* rules = RulesOf(item.TY);
    // Place sizes the cover by H and moves y on by it, so the height has to be known first. The
    // layout rule runs for a hidden item as well, which keeps its widgets at the current width.
    item.H = rules ? (this->*rules->Layout)(item, w) : 0;  // hidden items too
    // FirstVisible must be up to date here: the item at that index is the one that goes without a
    // line above it. It is -1 when there is none, which matches no index.
    Place(item, y, static_cast<int>(i) == FirstVisible);
  }
  return y;
}

// A disabled item's whole subtree is out of reach of the pointer, under its cover. A hidden
// item keeps its place in the order but takes no room, and neither does its cover.
void Form::Place(Item& item, int32_t& y, bool first) {
  item.S->setPointerEnabled(!item.DIS);
  item.S->setPointerChildren(!item.DIS);
  item.FRA->setVisible(item.DIS && !item.HID);
  item.S->setVisible(!item.HID);
  const bool separated = !item.HID && !first && item.SEP;
  if (item.SEP) item.SEP->setVisible(separated);
  if (item.HID) return;
  if (separated) {
    item.SEP->Move(0, y);
    y += item.SEP->Draw("H", CntW);
  }
  item.S->setPosition(0, y);
  item.FRA->Move(0, y);
  item.FRA->Scale(CntW, item.H);
  y += item.H;
}

// ---- kinds ----

int32_t Form::LayOutTitle(Item& item, int32_t) {
  const int32_t h = item.Zone->GetHeightFor(CntW);
  item.Zone->Move(0, 0);
  item.Zone->Scale(CntW, h);
  return h;
}

int32_t Form::LayOutText(Item& item, int32_t w) {
  const int32_t its = kit::ITS(), c = AlignmentSize;
  const int32_t b = item.Bar ? item.Bar->GetWidth() : 0;
  TextZone& label = *item.Label;
  TextZone& data = *item.Zone;
  // With a column of 100, a label up to 150 wide stays in the column and may wrap there; one of
  // 160 gets its own rows over the full width, with the data below.
  if (label.GetWidthFor(its) > 1.5 * c) {
    const int32_t lh = label.GetHeightFor(w);
    const int32_t dw = Room(w - b);
    const int32_t dh = data.GetHeightFor(dw);
    label.Move(0, 0);
    label.Scale(w, lh);
    data.Move(0, lh);
    data.Scale(dw, dh);
    if (item.Bar) {
      item.Bar->Move(w - b, lh);
      // This vertical bar is scaled by height, here the data's, and its width was taken off the
      // row beforehand. The horizontal bar of an "iconbar" item is scaled by width instead and
      // answers its height.
      item.Bar->Scale(dh);
    }
    return lh + dh;
  }
  const int32_t dw = Room(w - c - b);
  // Both zones get the larger of the two heights, so whichever side wraps further sets the height
  // of the row.
  const int32_t h = std::max(label.GetHeightFor(c), data.GetHeightFor(dw));
  label.Move(0, 0);
  label.Scale(c, h);
  data.Move(c, 0);
  data.Scale(dw, h);
  if (item.Bar) {
    item.Bar->Move(w - b, 0);
    item.Bar->Scale(h);
  }
  return h;
}

int32_t Form::LayOutTextZone(Item& item, int32_t w) {
  const int32_t h = item.Zone->GetHeightFor(w);
  item.Zone->Move(0, 0);
  item.Zone->Scale(w, h);
  return h;
}

int32_t Form::LayOutInput(Item& item, int32_t w) {
  const int32_t its = kit::ITS(), c = AlignmentSize;
  TextZone& label = *item.Label;
  TextZone& input = *item.Zone;
  // The input goes below its label when the column would take more than half the width, or when
  // the text is wider than one and a half full rows. At w = 300 that means a column above 150, or
  // a text above 450.
  if (w - c < w / 2.0 || input.GetTextSize().W > 1.5 * w) {
    const int32_t ih = input.GetHeightFor(w);
    label.Move(0, 0);
    label.Scale(w, its);
    input.Move(0, its);
    input.Scale(w, ih);
    return its + ih;
  }
  const int32_t iw = Room(w - c);
  const int32_t h = std::max(label.GetHeightFor(c, its), input.GetHeightFor(iw, its));
  label.Move(0, 0);
  label.Scale(c, h);
  input.Move(c, 0);
  input.Scale(iw, h);
  return h;
}

int32_t Form::LayOutChecker(Item& item, int32_t w) {
  const int32_t its = kit::ITS();
  const int32_t lw = Room(w - its);
  const int32_t h = item.Label->GetHeightFor(lw);
  item.Label->Move(0, 0);
  item.Label->Scale(lw, h);
  // The icon is one row wide at the right edge and as tall as the label, even when the label
  // wraps.
  item.Ico->Move(w - its, 0);
  item.Ico->Scale(its, h);
  return h;
}

// The value range counts as pixels: a slider gets at least two pixels a step beside its label.
int32_t Form::LayOutSlider(Item& item, int32_t w) {
  const int32_t its = kit::ITS(), c = AlignmentSize;
  // With a range of 100, w = 280 and c = 100 leave 180, less than the 200 needed, so the slider
  // moves below its label and the item becomes two rows high.
  if (w - c < 2 * item.Slide->GetAmp()) {
    item.Label->Move(0, 0);
    item.Label->Scale(w, its);
    item.Slide->Move(0, its);
    item.Slide->Scale(w);
    return 2 * its;
  }
  item.Label->Move(0, 0);
  item.Label->Scale(c, its);
  item.Slide->Move(c, 0);
  item.Slide->Scale(Room(w - c));
  return its;
}

int32_t Form::LayOutTime(Item& item, int32_t w) {
  const int32_t its = kit::ITS(), c = AlignmentSize;
  const int32_t colon = item.Colon->GetWidth();
  // The two fields share what the label and the colon leave: w = 300, c = 100 and a colon of 10
  // give 95 each, with hours at 100 and minutes at 205.
  const int32_t iw = Room((w - c - colon) / 2.0);
  item.Label->Move(0, 0);
  item.Label->Scale(c, its);
  item.Zone->Move(c, 0);
  item.Zone->Scale(iw, its);
  item.Colon->Move(c + iw, 0);
  item.Colon->Scale(colon, its);
  item.Minutes->Move(c + iw + colon, 0);
  item.Minutes->Scale(iw, its);
  return its;
}

int32_t Form::LayOutModule(Item& item, int32_t w) {
  // The module also receives the form's label column, and its height is read only after it has
  // been scaled to the new width.
  item.Module->Scale(w, AlignmentSize);
  return item.Module->GetHeight();
}

int32_t Form::LayOutButton(Item& item, int32_t w) { return item.Btn->Scale(w); }

int32_t Form::LayOutIconBar(Item& item, int32_t w) { return item.Bar->Scale(w); }

int32_t Form::LayOutContainer(Item& item, int32_t w) { return item.OnScale ? item.OnScale(w) : 0; }

int32_t Form::LayOutFilter(Item& item, int32_t w) {
  const int32_t its = kit::ITS();
  item.Ico->Move(0, 0);
  item.Ico->Scale(its, its);
  item.Zone->Move(its, 0);
  item.Zone->Scale(Room(w - its), its);
  return its;
}

int32_t Form::LayOutSearch(Item& item, int32_t w) {
  const int32_t its = kit::ITS();
  item.Zone->Move(0, 0);
  item.Zone->Scale(Room(w - 2 * its), its);
  item.Ico->Move(w - 2 * its, 0);
  item.Ico->Scale(2 * its, its);
  return its;
}

// ---- optimal width ----

// Long texts ask for less than their length: the share grows with the root of the text's rows.
int32_t Form::ShareOfInput(const Item& item) const {
  const int32_t its = kit::ITS();
  // Guards the division by the row height below.
  if (its <= 0) return 0;
  const double text = item.Zone->GetTextSize().W;
  // With a row of 20, a label of 60 and a text of 320, the root of 16 is 4, so the share is 60 +
  // 20 + 120 = 200. A text four times as long only doubles the last part, to 240.
  return kit::Cut(item.Label->GetWidthFor(its) + its + std::sqrt(text / its) * its * 1.5);
}

int32_t Form::ShareOfTextZone(const Item& item) const {
  return item.Zone->GetWidthFor(kit::ITS());
}

int32_t Form::ShareOfText(const Item& item) const {
  const int32_t its = kit::ITS();
  // Label and data count with their full one-row widths, without the damping that ShareOfInput
  // applies to long texts.
  return item.Label->GetWidthFor(its) + item.Zone->GetWidthFor(its);
}
