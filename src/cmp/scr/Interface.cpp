// The screen host's layers, its width and layout, the frame ring and what shows.
#include "cmp/scr/Interface.h"

#include <algorithm>

#include "KE.h"
#include "KH.h"
#include "cmp/Kit.h"
#include "cmp/cps/Form.h"
#include "cmp/itf/TextZone.h"
#include "cmp/scr/HostMenu.h"
#include "cmp/scr/LoaderBar.h"
#include "sys/IM.h"
#include "sys/SC.h"

namespace {

plat::NodeRef Layer(const char* name) {
  plat::NodeRef node = plat::Node::Create();
  node->name = name;
  return node;
}

}  // namespace

Interface::Interface()
    : Ring(Layer("Ring")),
      Scheme(Layer("Scheme")),
      BaseCnt(Layer("Cnt")),
      MenuLayer(Layer("Menus")),
      Modal(Layer("Modal")) {
  name = "Interface";
  const int32_t base = kBaseRows * kit::ITS();
  CurSize = {base, base};
  Scheme->addChild(BaseCnt);
  Scheme->addChild(MenuLayer);
  addChild(Ring);
  addChild(Scheme);
  addChild(Modal);
  ShowLayers();
}

Interface::~Interface() {
  // Requests still in flight keep a plain pointer to their host.
  if (KE::SVC) KE::SVC->ForgetHost(this);
}

std::weak_ptr<Interface> Interface::WeakSelf() {
  return std::static_pointer_cast<Interface>(shared_from_this());
}

void Interface::RequestOpenSound() const {
  if (KE::ITM) KE::ITM->DispatchOnMenuOpen();
}

void Interface::RequestCloseSound() const {
  if (KE::ITM) KE::ITM->DispatchOnMenuClose();
}

void Interface::Update() { dispatch(OnInterfaceChange); }

// ---- what shows ----

bool Interface::AnyBoxOpen() const { return Message || Loader || Acknowledge || Question; }

bool Interface::InterfaceIsVisible() const { return Menus.empty() && !AnyBoxOpen(); }

bool Interface::MenuIsVisible() const { return !AnyBoxOpen(); }

void Interface::ShowLayers() {
  for (size_t i = 0; i < Menus.size(); ++i) Menus[i].Mod->setVisible(i + 1 == Menus.size());
  BaseCnt->setVisible(Menus.empty());
  const bool boxes = AnyBoxOpen();
  Modal->setVisible(boxes);
  Scheme->setVisible(!boxes);
  Scheme->setPointerEnabled(!boxes);
  Scheme->setPointerChildren(!boxes);
  Ring->setVisible(!InterfaceIsVisible());
  // Only the box that decides the host's size shows, so that a larger one under it never
  // sticks out of the ring.
  const plat::Node* shown = nullptr;
  if (Acknowledge) shown = Acknowledge->Frm.get();
  if (Question) shown = Question->Frm.get();
  if (Loader) shown = Loader->Box.get();
  if (Message) shown = Message.get();
  for (const plat::NodeRef& box : Modal->children()) box->setVisible(box.get() == shown);
}

void Interface::UpdateMenuVisibilty() { ShowLayers(); }

void Interface::OpenModal() {
  ShowLayers();
  Update();
}

void Interface::CloseModal() {
  ShowLayers();
  Update();
}

// ---- width and layout ----

int32_t Interface::GetOptimalWidth() {
  int32_t w = kBaseRows * kit::ITS();
  if (!Menus.empty()) w = Menus.back().Mod->GetOptimalWidth();
  if (Acknowledge) w = GetAcknowledgeWid();
  if (Question) w = GetQuestionWid();
  if (Loader) w = GetLoaderWid();
  if (Message) w = GetMessageWid();
  return w;
}

int32_t Interface::Scale(double w, double h) {
  const int32_t width = std::max(0, kit::Cut(w));
  const int32_t room = std::max(0, kit::Cut(h));
  int32_t used = kBaseRows * kit::ITS();
  // A menu under a box is laid out too, so that it is ready when the box closes.
  if (!Menus.empty()) used = Menus.back().Mod->Scale(width, room);
  if (Acknowledge) used = ScaleAcknowledge(room);
  if (Question) used = ScaleQuestion(room);
  if (Loader) used = ScaleLoader();
  if (Message) used = ScaleMessage();
  UpdateRing(width, used);
  KeepSize(width, used);
  CurSize = {width, used};
  return used;
}

// ---- frame ring ----

void Interface::SetFrame(std::shared_ptr<const plat::Pixels> bmd) {
  FrameBmd = std::move(bmd);
  // A new picture is drawn at the next layout whatever the size.
  FraW = FraH = 0;
  Ring->pen().clear();
  if (CW > 0 && CH > 0) UpdateRing(CW, CH);
}

void Interface::UpdateRing(int32_t w, int32_t h) {
  if (!FrameBmd || FrameBmd->empty()) return;
  const double iof = kit::IOF();
  Ring->setPosition(-2 * iof, -2 * iof);
  // A hidden ring waits: showing it is always followed by a layout.
  if (!Ring->visible() || (w == FraW && h == FraH)) return;
  FraW = w;
  FraH = h;
  ++RingDraws;
  const double outerW = w + 4 * iof, outerH = h + 4 * iof;
  plat::Pen& pen = Ring->pen();
  pen.clear();
  // The bitmap fill only; the two outlines then make the ring under the even-odd rule.
  KH::DrawBitmapDataToSprite(*Ring, outerW, outerH, *FrameBmd, "Adapt", {}, false);
  pen.roundRect(0, 0, outerW, outerH, 2 * iof, 2 * iof);
  pen.roundRect(2 * iof, 2 * iof, w, h, iof, iof);
  pen.endFill();
}

// ---- the server client's loader progress ----

void Interface::SetLoaderProgress(double progress) {
  if (Loader) Loader->Bar->SetProgress(progress);
}
