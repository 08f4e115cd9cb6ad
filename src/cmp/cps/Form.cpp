// Form: construction, the records and their registration, the form-level operations and the
// two ways owners lay a form out.
#include "cmp/cps/Form.h"

#include <algorithm>

#include "KE.h"
#include "cmp/Kit.h"
#include "plat/loop/Loop.h"

namespace {

constexpr double kCoverAlpha = 0.75;
constexpr const char* kCoverKey = "BasSup";
constexpr double kLargeSeparator = 2;

}  // namespace

Form::Form(Interface* intctx)
    : IntCtx(intctx),
      SepSch(std::make_shared<SeparatorScheme>("Dat")),
      Scroll(std::make_shared<Scroller>()),
      Alive(std::make_shared<Form*>(this)) {
  name = "Form";
  addChild(SepSch);
  SepSch->GetCnt()->addChild(Scroll);
}

Form::~Form() {
  *Alive = nullptr;
  // The timer is cancelled only while KE::LOOP is still the loop remembered in TimerLoop;
  // otherwise TimerLoop is not dereferenced.
  if (CaretTimer && TimerLoop && KE::LOOP == TimerLoop) TimerLoop->cancel(CaretTimer);
}

// ---- records ----

Form::Item Form::NewItem(const std::string& id, const std::string& kind) {
  // The item's node joins the scrolled content at once, but the record is unknown to Find and the
  // layout until it is passed to Register.
  Item item;
  item.ID = id;
  item.TY = kind;
  item.S = plat::Node::Create();
  item.S->name = id;
  Scroll->GetCnt()->addChild(item.S);
  return item;
}

void Form::Register(Item item) {
  const plat::NodeRef& cnt = Scroll->GetCnt();
  item.SEP = std::make_shared<Separator>("Dat", 0, 1, false);
  item.FRA = std::make_shared<Frame>(kCoverKey);
  item.FRA->setAlpha(kCoverAlpha);
  item.FRA->setVisible(false);
  cnt->addChild(item.SEP);
  // Added after the item's node and its separator, so the cover lies over both once it is made
  // visible.
  cnt->addChild(item.FRA);
  item.HID = false;
  item.DIS = false;
  Items.push_back(std::move(item));
  // One move per addition keeps a single anchored row last whatever comes after it.
  auto anchored = std::find_if(Items.begin(), Items.end(), [](const Item& i) { return i.ATB; });
  // With rows a, b (anchored) and a new c, the rotation gives a, c, b. An anchored row that is
  // already last stays put.
  if (anchored != Items.end()) std::rotate(anchored, anchored + 1, Items.end());
  // The push and the rotation shift positions, so NUM and the index are rebuilt from scratch.
  ItemsIndex.clear();
  for (size_t i = 0; i < Items.size(); ++i) {
    Items[i].NUM = static_cast<int>(i);
    ItemsIndex[Items[i].ID] = i;  // of two equal ids, the later one
  }
  UpdateVisiblePos();
}

// The pointer goes into the Items vector: a later Register may reallocate or reorder it, so don't
// keep it across one.
Form::Item* Form::Find(const std::string& id) {
  auto it = ItemsIndex.find(id);
  return it == ItemsIndex.end() ? nullptr : &Items[it->second];
}

const Form::Item* Form::Find(const std::string& id, const std::string& kind) const {
  const Item* item = GetItem(id);
  return item && item->TY == kind ? item : nullptr;
}

const Form::Item* Form::GetItem(const std::string& id) const {
  auto it = ItemsIndex.find(id);
  return it == ItemsIndex.end() ? nullptr : &Items[it->second];
}

// Compares nodes rather than ids, so it also finds an item whose id a later one has taken over in
// ItemsIndex.
Form::Item* Form::FindByNode(const plat::Node* node) {
  for (Item& item : Items) {
    if (item.S.get() == node) return &item;
  }
  return nullptr;
}

std::shared_ptr<TextZone> Form::Zone(const Item& item, const std::string& theme) {
  return TextZone::Create(item.S, theme, true);
}

void Form::AddAlign(TextZone& label) {
  const int32_t its = kit::ITS();
  // Keeps a running average of label widths, each with two ITS added. With an ITS of 40, labels of
  // 100 and 160 count as 180 and 240, which makes the alignment 210.
  AlignTotSize += label.GetWidthFor(its) + 2 * its;
  ++AlignCount;
  AlignmentSize = kit::Cut(AlignTotSize / AlignCount);
}

// The running total and count stay as they are, so a later AddAlign replaces this size with the
// average again.
void Form::SetAlignment(double size) { AlignmentSize = kit::Cut(size); }

// ---- items in general ----

bool Form::HasItem(const std::string& id) const { return ItemsIndex.count(id) != 0; }

void Form::HideItem(const std::string& id, bool stat) {
  Item* item = Find(id);
  if (!item) return;
  item->HID = stat;
  // Comes before the relayout, which would otherwise run with the old first and last positions.
  UpdateVisiblePos();
  Relayout();
}

void Form::UpdateVisiblePos() {
  // Both stay -1 when there are no items or all are hidden. For hidden, shown, shown, hidden they
  // become 1 and 2.
  FirstVisible = LastVisible = -1;
  for (size_t i = 0; i < Items.size(); ++i) {
    if (Items[i].HID) continue;
    if (FirstVisible == -1) FirstVisible = static_cast<int>(i);
    LastVisible = static_cast<int>(i);
  }
}

void Form::DisableItem(const std::string& id, bool stat) {
  Item* item = Find(id);
  if (!item) return;
  item->DIS = stat;
  Relayout();
}

void Form::RemoveSeparator(const std::string& id) {
  Item* item = Find(id);
  if (!item || !item->SEP) return;
  item->SEP->removeFromParent();
  // SEP is null from here on, so code that uses an item's separator has to test it first.
  item->SEP.reset();
}

void Form::SetLargeSeparatorr(const std::string& id) {
  Item* item = Find(id);
  if (item && item->SEP) item->SEP->SetLineWid(kLargeSeparator);
}

// ---- layout ----

void Form::Relayout() {
  // Before the first layout there is no kept size to use; changes rest in the records until the
  // owner lays the form out.
  if (LaidOut) Update();
}

void Form::Scale(double w, double h) {
  LaidOut = true;
  KeepSize(w, h);
  SepSch->Scale(CW, CH);
  ScaleContent(SepSch->GetCntW(), SepSch->GetCntH());
}

// The bar's room is known only once the content height is: a bar that comes or goes changes
// the width, and the items are laid out once more for the new one (never a third time).
void Form::ScaleContent(double w, double h) {
  Scroll->Scale(w, h);
  const int32_t width = Scroll->GetCntW();
  Scroll->SetContentH(LayOutItems(width));
  // If a bar narrows the room from 300 to 290, the rows are laid out at 290 and that height
  // replaces the first.
  if (Scroll->GetCntW() != width) Scroll->SetContentH(LayOutItems(Scroll->GetCntW()));
}

int32_t Form::ScaleToMinHeight(double wid) {
  LaidOut = true;
  const int32_t outer = kit::Cut(wid);
  // Works from the inside out: for a width of 300 and a scheme that takes 4 across and 6 down, the
  // items get 296, and a content height of 200 makes the form 206 high.
  const int32_t width = outer - SepSch->GetSepW();
  const int32_t h = LayOutItems(width);
  Scroll->SetContentH(h);
  Scroll->Scale(width, h);  // exactly the content's height: no bar
  KeepSize(outer, h + SepSch->GetSepH());
  SepSch->Scale(CW, CH);
  return CH;
}

int32_t Form::ComputeOptimalWidth() {
  double sum = 0;
  int shown = 0;
  for (const Item& item : Items) {
    if (item.HID) continue;
    ++shown;
    const KindRules* rules = RulesOf(item.TY);
    // A shown item whose kind has no Share rule adds nothing but still counts in the divisor:
    // shares of 100 and 200 plus one such item average 100.
    if (rules && rules->Share) sum += (this->*rules->Share)(item);
  }
  return shown == 0 ? 0 : kit::Cut(sum / shown);
}

int32_t Form::GetInputVolume(size_t i) {
  // Gives 0 for an index past the end and for any kind but "input".
  return i < Items.size() && Items[i].TY == "input" ? ShareOfInput(Items[i]) : 0;
}
