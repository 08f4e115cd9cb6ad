/*
 * Turns a list of texts into clickable labels and shares a given width among them. Create builds
 * one label per item, with a handler bound to its position, and Scale places them through OneLine
 * or through PackedLines, Pack and LayOutLine. The constructor lays nothing out, so the owner has
 * to call Scale. A press reaches Clicked, which records the position in CurSel before OnSelect
 * receives that item's text. Items, Labels and Index describe the same positions and have to
 * change together.
 */
#include "cmp/itf/Button.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cmp/Kit.h"

namespace {

int32_t WidthOf(const Button::Line& line) {
  int32_t w = 0;
  for (const Button::LineEntry& e : line) w += e.W;
  return w;
}

void Join(Button::Line& into, Button::Line& from) {
  into.insert(into.end(), from.begin(), from.end());
  from.clear();
}

}  // namespace

Button::Button(Callback<const std::string&>::Plain onselect,
               std::optional<std::vector<std::string>> items, std::string theme)
    : Theme(std::move(theme)),
      Items(items ? std::move(*items) : std::vector<std::string>{""}),
      SepSch(std::make_shared<SeparatorScheme>("Dat")) {
  name = "Button";
  OnSelect.Set(std::move(onselect));
  SepSch->SetSeperators(true, false, false, false);
  addChild(SepSch);
  Create();
}

Button::~Button() {
  for (Label& l : Labels) l.Txt->SetCall(Callback<>::Plain());
}

void Button::Create() {
  RemoveLabels();
  Index.clear();
  const plat::NodeRef& cnt = SepSch->GetCnt();
  for (size_t i = 0; i < Items.size(); ++i) {
    Label l;
    l.Txt = std::make_shared<TextZone>(Theme, true);
    l.Txt->name = "txt" + std::to_string(i);
    l.Txt->SetValign(true);
    l.Txt->SetAlignment(1);
    l.Txt->SetBold(true);
    l.Txt->SetText(Items[i]);
    l.Txt->SetCall([this, i] { Clicked(static_cast<int>(i)); });
    l.Sep1 = std::make_shared<Separator>(Theme);
    l.Sep1->name = "sep1" + std::to_string(i);
    l.Sep2 = std::make_shared<Separator>(Theme);
    l.Sep2->name = "sep2" + std::to_string(i);
    cnt->addChild(l.Txt);
    cnt->addChild(l.Sep1);
    cnt->addChild(l.Sep2);
    Labels.push_back(std::move(l));
    Index[Items[i]] = static_cast<int>(i);  // of equal labels, the later one
  }
}

void Button::RemoveLabels() {
  for (Label& l : Labels) {
    l.Txt->SetCall(Callback<>::Plain());
    l.Txt->removeFromParent();
    l.Sep1->removeFromParent();
    l.Sep2->removeFromParent();
  }
  Labels.clear();
  Lines.clear();
}

void Button::Change(std::vector<std::string> items) {
  Items = std::move(items);
  Create();
  // The position survives, not the text: with position 3 current, a change to two labels resets it
  // to -1, while a change to five keeps it on the new fourth label.
  if (CurSel >= static_cast<int>(Labels.size())) CurSel = -1;
  Scale(CW);
  // Create made new text zones, so the mark has to be set again.
  if (EnableSelectStat && CurSel != -1) Select(CurSel);
}

void Button::ChangeText(size_t id, const std::string& text) {
  if (id >= Labels.size()) return;
  Items[id] = text;
  // Rebuilt whole because labels may repeat: when the later of two equal labels is renamed, the
  // old text has to lead to the earlier one again.
  Index.clear();
  for (size_t i = 0; i < Items.size(); ++i) Index[Items[i]] = static_cast<int>(i);
  Labels[id].Txt->SetText(text);
  Labels[id].Txt->Update();
}

// ---- selection ----

void Button::Clicked(int i) {
  if (EnableSelectStat) {
    Select(i);
  } else {
    CurSel = i;
  }
  OnSelect.Call(GetCode());  // last: the callback may drop the button
}

void Button::SelectByRef(const std::string& label) {
  auto it = Index.find(label);
  if (it != Index.end()) Select(it->second);
}

void Button::Select(int i) {
  if (i < -1 || i >= static_cast<int>(Labels.size())) return;
  if (EnableSelectStat) {
    // Every label is told, so -1 unselects them all.
    for (size_t j = 0; j < Labels.size(); ++j) Labels[j].Txt->Unselect(static_cast<int>(j) != i);
  }
  CurSel = i;
}

std::string Button::GetCode() const {
  return CurSel >= 0 && CurSel < static_cast<int>(Items.size()) ? Items[CurSel] : "";
}

int32_t Button::GetOptimalWidth() {
  const int32_t its = kit::ITS();
  int32_t w = 0;
  // Labels of 60 and 80 at ITS 40 give 140 + 160 = 300.
  for (Label& l : Labels) w += l.Txt->GetWidthFor(its) + 2 * its;
  return w;
}

std::shared_ptr<TextZone> Button::GetLabel(size_t i) const {
  return i < Labels.size() ? Labels[i].Txt : nullptr;
}
std::shared_ptr<Separator> Button::GetSep1(size_t i) const {
  return i < Labels.size() ? Labels[i].Sep1 : nullptr;
}
std::shared_ptr<Separator> Button::GetSep2(size_t i) const {
  return i < Labels.size() ? Labels[i].Sep2 : nullptr;
}

// ---- layout ----

int32_t Button::Scale(double w) {
  // The width is kept first because the layout reads CW; the height is known only once the labels
  // are placed.
  KeepSize(w, CH);
  const int32_t room = CW - SepSch->GetSepW();
  const int32_t labels = Multiline ? PackedLines(room) : OneLine(room);
  CH = labels + SepSch->GetSepH();
  SepSch->Scale(CW, CH);
  return CH;
}

int32_t Button::OneLine(int32_t w) {
  const int32_t its = kit::ITS(), sps = kit::SPS();
  const size_t n = Labels.size();
  std::vector<int32_t> widths;
  double total = 0;
  for (Label& l : Labels) {
    widths.push_back(l.Txt->GetWidthFor(its));
    total += widths.back();
  }
  Lines.assign(1, Line());
  int32_t x = 0;
  for (size_t i = 0; i < n; ++i) {
    const bool last = i + 1 == n;
    Lines[0].push_back({static_cast<int>(i), widths[i]});
    // Measured widths are never 0 (the margins count); equal shares should they all be.
    const double part = total > 0 ? widths[i] / total : 1.0 / n;
    // The last label takes what is left, so rounding leaves no gap at the end. Widths 50 and 150
    // over 300 give shares of 75 and 225; with SPS 1 the first zone is 74 wide and its separator
    // stands at 74.
    const int32_t share = last ? w - x : kit::Cut(part * w);
    Label& l = Labels[i];
    l.Txt->Move(x, 0);
    l.Txt->Scale(last ? share : share - sps, its);
    l.Sep1->Move(x + share - sps, 0);
    l.Sep1->Draw("V", its);
    l.Sep1->setVisible(!last);
    l.Sep2->setVisible(false);
    x += share;
  }
  return its;
}

int32_t Button::PackedLines(int32_t w) {
  const int32_t its = kit::ITS(), sps = kit::SPS();
  Lines.clear();
  if (Labels.empty()) return 0;
  double sum = 0;
  for (Label& l : Labels) sum += l.Txt->GetWidthFor(its);
  // Widths of 60, 80 and 100 count as 80 each, so Pack joins lines by their number of labels, not
  // by their texts.
  const int32_t nominal = kit::Cut(sum / Labels.size());
  for (size_t i = 0; i < Labels.size(); ++i) Lines.push_back({{static_cast<int>(i), nominal}});
  Pack(w);
  int32_t y = 0;
  for (size_t li = 0; li < Lines.size(); ++li) {
    y += LayOutLine(Lines[li], li + 1 == Lines.size(), y, w) + sps;
  }
  // Each line added an SPS for the separator below it, and the last line has none: two lines of 40
  // at SPS 1 make 81.
  return y - sps;
}

void Button::Pack(int32_t w) {
  // This ends because each join empties a line. With five labels of 50 over 100, the last two join
  // first, then the first two; the third finds no room on either side, hence 2 + 1 + 2.
  for (bool joined = true; joined;) {
    joined = false;
    if (Lines.size() >= 2) {
      Line& last = Lines.back();
      Line& before = Lines[Lines.size() - 2];
      if (WidthOf(last) + WidthOf(before) <= w) {
        Join(before, last);
        joined = true;
      }
    }
    // Positions as they stand in this pass: emptied lines keep theirs until the pass ends.
    for (size_t i = 1; i < Lines.size(); i += 2) {
      if (Lines[i].empty()) continue;
      if (WidthOf(Lines[i]) + WidthOf(Lines[i - 1]) <= w) {
        Join(Lines[i - 1], Lines[i]);
        joined = true;
      }
    }
    std::erase_if(Lines, [](const Line& l) { return l.empty(); });
  }
}

// Lays one packed line out at y over width w; answers its height.
int32_t Button::LayOutLine(const Line& line, bool lastLine, int32_t y, int32_t w) {
  const int32_t its = kit::ITS(), sps = kit::SPS();
  // Three labels of 30 over 100 get 3 extra each and the last takes the remainder: 33, 33 and 34.
  const auto count = static_cast<double>(line.size());
  // Negative when the line is wider than w: the entries then give room up evenly.
  const auto extra = static_cast<int32_t>(std::floor((w - WidthOf(line)) / count));
  int32_t height = its;
  // The height is settled before anything is placed, because the whole line shares that of its
  // tallest label.
  for (const LineEntry& e : line) {
    height = std::max(height, Labels[e.ID].Txt->GetHeightFor(std::max(0, e.W + extra - sps)));
  }
  int32_t x = 0;
  for (size_t j = 0; j < line.size(); ++j) {
    const bool last = j + 1 == line.size();
    const int32_t width = last ? w - x : line[j].W + extra;
    Label& l = Labels[line[j].ID];
    l.Txt->Move(x, y);
    l.Txt->Scale(last ? width : width - sps, height);
    l.Sep1->Move(x + width - sps, y);
    l.Sep1->Draw("V", height);
    l.Sep1->setVisible(!last);
    // Lies in the SPS gap that PackedLines leaves under the line; only the one held by the line's
    // last label is shown.
    l.Sep2->Move(0, y + height);
    l.Sep2->Draw("H", w);
    l.Sep2->setVisible(last && !lastLine);
    x += width;
  }
  return height;
}
