#include "cmp/cps/Container.h"

#include <algorithm>

#include "cmp/Kit.h"
#include "cmp/itf/TextZone.h"
#include "cmp/sub/Frame.h"

namespace {

constexpr int kCentre = 1;  // the text zone's alignment for centred text

// The background's key. An empty prefix would give the transparent "Sup"; the background is
// hidden then anyway, and keeps the data area's key so that it stays a real theme entry.
std::string BackgroundKey(const std::string& theme) {
  return (theme.empty() ? std::string("Dat") : theme) + "Sup";
}

}  // namespace

Container::Container(std::string theme)
    : Theme(std::move(theme)),
      Background(std::make_shared<Frame>(BackgroundKey(Theme))),
      Cnt(plat::Node::Create()) {
  name = "Container";
  Background->setVisible(!Theme.empty());
  addChild(Background);
  Cnt->name = "Cnt";
  addChild(Cnt);
}

plat::NodeRef Container::GetCnt(const std::string& id) const {
  auto it = Areas.find(id);
  return it == Areas.end() ? nullptr : it->second;
}

plat::NodeRef Container::AddCnt(const std::string& id) {
  plat::NodeRef area = plat::Node::Create();
  area->name = id;
  Cnt->addChild(area);
  Areas[id] = area;
  return area;
}

void Container::ShowCnt(const std::string& id) {
  for (const auto& [key, area] : Areas) area->setVisible(key == id);
}

void Container::Scale(double w, double h) {
  KeepSize(w, h);
  LaidOut = true;
  Background->Scale(std::max(0, CW), std::max(0, CH));
  if (Message) Message->setVisible(true);
  ScaleMessage();
}

void Container::DisplayMessage(const std::string& txt) {
  if (!Message) {
    Message = std::make_shared<TextZone>("Dat", false);
    Message->name = "Message";
    // On the still empty zone this sets the default format, which every later text takes.
    Message->SetAlignment(kCentre);
    // Until the owner's first layout the zone would show at its own default size in the
    // corner; it waits for that layout instead.
    Message->setVisible(LaidOut);
    addChild(Message);  // over the content node, so that hiding the content leaves it shown
  }
  Message->SetText(txt);
  Cnt->setVisible(false);
  if (LaidOut) Update();
}

void Container::RemoveMessage() {
  if (Message) {
    removeChild(Message);
    Message.reset();
  }
  Cnt->setVisible(true);
  if (LaidOut) Update();
}

void Container::ScaleMessage() {
  if (!Message) return;
  const int32_t its = kit::ITS();
  const int32_t width = std::max(0, std::min(kMessageRows * its, Message->GetWidthFor(its)));
  const int32_t height = std::max(0, Message->GetHeightFor(width));
  Message->Scale(width, height);
  const int32_t cw = std::max(0, CW), ch = std::max(0, CH);
  Message->Move(kit::Cut(cw / 2.0 - width / 2.0), kit::Cut(ch / 2.0 - height / 2.0));
}
