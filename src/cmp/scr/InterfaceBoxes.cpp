// The screen host's modal boxes: message, loader, acknowledge and question.
#include <algorithm>

#include "cmp/Kit.h"
#include "cmp/cps/Form.h"
#include "cmp/itf/Button.h"
#include "cmp/itf/TextZone.h"
#include "cmp/scr/Interface.h"
#include "cmp/scr/LoaderBar.h"

namespace {

constexpr int kCentre = 1;
// Width limits in rows of ITS, applied by BoxWidth. With an ITS of 20, an acknowledge box is 100
// to 240 pixels wide and a question box 120 to 240.
constexpr int kAcknowledgeMinRows = 5;
constexpr int kQuestionMinRows = 6;
constexpr int kBoxMaxRows = 12;
constexpr const char* kButtonRow = "men";
// These ids do more than name a zone: BoxWidth finds the message by them, and MakeBoxForm picks
// the form's name by comparing with this one. The confirmation reuses the question's id, so
// GetQuestionWid works for both forms.
constexpr const char* kAcknowledgeText = "tzone";
constexpr const char* kQuestionText = "msg";
constexpr const char* kConfirmText = "Are You Sure ?";

// With WithData below, turns both kinds of callback into one type, so each box needs a single Open
// method whichever overload was called.
Callback<> Plain(Interface::PlainCallback f) {
  Callback<> c;
  c.Set(std::move(f));
  return c;
}

Callback<> WithData(Interface::DataCallback f, plat::Value data) {
  Callback<> c;
  c.Set(std::move(f), std::move(data));
  return c;
}

}  // namespace

// ---- message ----

void Interface::DisplayMessage(const std::string& txt) {
  // An open message is changed in place, without a new sound or a change of layers. The owner must
  // still hear of it, since the new text can need another width and height.
  if (Message) {
    Message->SetText(txt);
    Update();
    return;
  }
  RequestOpenSound();
  Message = std::make_shared<TextZone>("Dat", true);
  Message->name = "Message";
  Message->SetAlignment(kCentre);
  Message->SetText(txt);
  Modal->addChild(Message);
  OpenModal();
}

void Interface::RemoveMessage() {
  if (!Message) {
    // The owner is asked for a layout even when there was no message to remove; RemoveLoader does
    // nothing in that case.
    Update();
    return;
  }
  Modal->removeChild(Message);
  Message.reset();
  CloseModal();
}

int32_t Interface::GetMessageWid() const {
  if (!Message) return 0;
  const int32_t its = kit::ITS();
  // The text's one-row width, capped at six rows. With an ITS of 20, a text 90 wide gives 90 and
  // one 300 wide gives 120; ScaleMessage then asks the zone for the height it needs at that width.
  return std::min(kMessageRows * its, Message->GetWidthFor(its));
}

int32_t Interface::ScaleMessage() {
  if (!Message) return 0;
  const int32_t width = std::max(0, GetMessageWid());
  const int32_t height = Message->GetHeightFor(width);
  Message->Move(0, 0);
  Message->Scale(width, height);
  return height;
}

// ---- loader ----

void Interface::DisplayLoader(const std::string& txt, PlainCallback oncancel) {
  OpenLoader(txt, Plain(std::move(oncancel)));
}

void Interface::DisplayLoader(const std::string& txt, DataCallback oncancel, plat::Value data) {
  OpenLoader(txt, WithData(std::move(oncancel), std::move(data)));
}

void Interface::OpenLoader(const std::string& txt, Callback<> oncancel) {
  RequestOpenSound();
  // The replaced box goes without its cancel callback being called. TakeOffLoader is used rather
  // than RemoveLoader so that the owner gets one change event, from OpenModal below, and not two.
  if (Loader) TakeOffLoader();
  LoaderBox box;
  box.Box = plat::Node::Create();
  box.Box->name = "Loader";
  if (!txt.empty()) {
    box.Text = std::make_shared<TextZone>("Tag", true);
    box.Text->name = "Text";
    box.Text->SetAlignment(kCentre);
    box.Text->SetText(txt);
    box.Box->addChild(box.Text);
  }
  box.Bar = std::make_shared<LoaderBar>();
  box.Box->addChild(box.Bar);
  if (oncancel.IsSet()) {
    box.OnCancel = std::move(oncancel);
    // Only compared, never dereferenced: it tells which loader box the button belongs to, so a
    // late press on a replaced box's button does not run the new box's callback.
    const LoaderBar* which = box.Bar.get();
    box.Cancel = std::make_shared<Button>(
        [weak = WeakSelf(), which](const std::string& code) {
          auto self = weak.lock();
          if (self && self->Loader && self->Loader->Bar.get() == which) {
            self->OnLoaderMenSelect(code);
          }
        },
        std::vector<std::string>{"Cancel"});
    box.Cancel->name = "Cancel";
    // One row of ITS, like the others: no line above the label.
    box.Cancel->GetSepSch()->SetSeperators(false, false, false, false);
    box.Box->addChild(box.Cancel);
  }
  Modal->addChild(box.Box);
  // Must come before OpenModal: ShowLayers reads Loader to decide which child of the modal layer
  // is visible, and would hide the new box if it were not stored yet.
  Loader = std::move(box);
  OpenModal();
}

void Interface::OnLoaderMenSelect(const std::string& /*code: the row has one label*/) {
  if (!Loader) return;
  // Copied, not moved out as in the acknowledge and question boxes, because this box stays open
  // and "Cancel" can be pressed again.
  Callback<> cancel = Loader->OnCancel;  // the callback may close the box
  cancel.Call();
}

// Leaves the layers and the change event to the caller, which must follow with OpenModal or
// CloseModal.
void Interface::TakeOffLoader() {
  if (!Loader) return;
  Modal->removeChild(Loader->Box);
  Loader.reset();
}

void Interface::RemoveLoader() {
  if (!Loader) return;
  TakeOffLoader();
  CloseModal();
}

std::shared_ptr<LoaderBar> Interface::GetLoader() const { return Loader ? Loader->Bar : nullptr; }

std::shared_ptr<Button> Interface::GetLoaderCancel() const {
  return Loader ? Loader->Cancel : nullptr;
}

int32_t Interface::GetLoaderWid() const { return kLoaderRows * kit::ITS(); }

// Stacks the rows that exist, each one ITS high. With an ITS of 20, the box is 160 wide and 60
// high with text and "Cancel", or 20 high with the bar alone.
int32_t Interface::ScaleLoader() {
  if (!Loader) return 0;
  const int32_t its = kit::ITS();
  const int32_t width = GetLoaderWid();
  int32_t y = 0;
  if (Loader->Text) {
    Loader->Text->Move(0, y);
    Loader->Text->Scale(width, its);
    y += its;
  }
  Loader->Bar->Move(0, y);
  Loader->Bar->Scale(width);
  y += its;
  if (Loader->Cancel) {
    Loader->Cancel->Move(0, y);
    Loader->Cancel->Scale(width);
    y += its;
  }
  return y;
}

// ---- box forms ----

std::shared_ptr<Form> Interface::MakeBoxForm(const std::string& zoneid, const std::string& message,
                                             std::vector<std::string> labels, BoxSelect onselect) {
  auto form = std::make_shared<Form>(nullptr);
  form->name = zoneid == kAcknowledgeText ? "Acknowledge" : "Question";
  std::shared_ptr<TextZone> zone = form->AddTextZone(zoneid);
  zone->SetAlignment(kCentre);
  zone->SetText(message);
  // The handler gets its own form as a plain pointer, since a shared one would make the form keep
  // itself alive. The select methods compare that pointer with the open box's form and ignore a
  // press from any other. The caller adds the form to the modal layer and stores it.
  form->AddButton(
      kButtonRow,
      [weak = WeakSelf(), which = form.get(), onselect](const std::string& label) {
        if (auto self = weak.lock()) ((*self).*onselect)(which, label);
      },
      std::move(labels), true, "Int");
  return form;
}

// For an acknowledge box at an ITS of 20, a text 60 wide gives 100, one of 180 stays 180 and one
// of 500 gives 240. A form without the zone counts as width 0 and so gets the minimum.
int32_t Interface::BoxWidth(const Form& form, const std::string& zoneid, int minRows, int maxRows) {
  const int32_t its = kit::ITS();
  std::shared_ptr<TextZone> zone = form.GetTextZone(zoneid);
  const int32_t text = zone ? zone->GetWidthFor(its) : 0;
  return std::clamp(text, minRows * its, maxRows * its);
}

// The form is laid out at its natural height first, and a second time only when that exceeds the
// room: a natural 300 in a room of 200 ends at 200. A room of 0 sets no limit.
int32_t Interface::ScaleBox(Form& form, int32_t width, int32_t room) {
  int32_t height = form.ScaleToMinHeight(width);
  if (room > 0 && height > room) {
    form.Scale(width, room);
    height = room;
  }
  form.Move(0, 0);
  return height;
}

// ---- acknowledge ----

void Interface::DisplayAcknowledge(PlainCallback callback, const std::string& message) {
  OpenAcknowledge(Plain(std::move(callback)), message);
}

void Interface::DisplayAcknowledge(DataCallback callback, const std::string& message,
                                   plat::Value data) {
  OpenAcknowledge(WithData(std::move(callback), std::move(data)), message);
}

void Interface::OpenAcknowledge(Callback<> callback, const std::string& message) {
  RequestOpenSound();
  TakeOffAcknowledge();  // an open one goes with its callback
  AcknowledgeBox box;
  box.OnAcknowledge = std::move(callback);
  box.Frm = MakeBoxForm(kAcknowledgeText, message, {"Ok"}, &Interface::OnAcknowledgeSelect);
  Modal->addChild(box.Frm);
  Acknowledge = std::move(box);
  OpenModal();
}

void Interface::TakeOffAcknowledge() {
  if (!Acknowledge) return;
  Modal->removeChild(Acknowledge->Frm);
  Acknowledge.reset();
}

void Interface::OnAcknowledgeSelect(const Form* form, const std::string& /*label: "Ok"*/) {
  if (!Acknowledge || Acknowledge->Frm.get() != form) return;
  // Holds the host until this method returns, even if the callback drops the owner's last
  // reference to it.
  auto keep = shared_from_this();
  // Out of the box before it runs: a callback that opens another acknowledge box leaves that
  // box its own callback.
  Callback<> callback = std::move(Acknowledge->OnAcknowledge);
  // Closing comes before the call. The other way round, a new acknowledge box opened by the
  // callback would be the one taken off here.
  TakeOffAcknowledge();
  CloseModal();
  callback.Call();
}

int32_t Interface::GetAcknowledgeWid() const {
  return Acknowledge
             ? BoxWidth(*Acknowledge->Frm, kAcknowledgeText, kAcknowledgeMinRows, kBoxMaxRows)
             : 0;
}

int32_t Interface::ScaleAcknowledge(int32_t room) {
  return Acknowledge ? ScaleBox(*Acknowledge->Frm, GetAcknowledgeWid(), room) : 0;
}

std::shared_ptr<Form> Interface::GetAcknowledge() const {
  return Acknowledge ? Acknowledge->Frm : nullptr;
}

// ---- question ----

void Interface::DisplayQuestion(PlainCallback callback, const std::string& message,
                                bool hasconfirm) {
  OpenQuestion(Plain(std::move(callback)), message, hasconfirm);
}

void Interface::DisplayQuestion(DataCallback callback, const std::string& message, plat::Value data,
                                bool hasconfirm) {
  OpenQuestion(WithData(std::move(callback), std::move(data)), message, hasconfirm);
}

void Interface::OpenQuestion(Callback<> callback, const std::string& message, bool hasconfirm) {
  RequestOpenSound();
  TakeOffQuestion();
  QuestionBox box;
  box.OnQuestion = std::move(callback);
  box.HasConfirm = hasconfirm;
  box.Frm = MakeBoxForm(kQuestionText, message, {"Yes", "No"}, &Interface::OnQuestionSelect);
  Modal->addChild(box.Frm);
  Question = std::move(box);
  OpenModal();
}

void Interface::TakeOffQuestion() {
  if (!Question) return;
  Modal->removeChild(Question->Frm);
  Question.reset();
}

void Interface::OnQuestionSelect(const Form* form, const std::string& label) {
  if (!Question || Question->Frm.get() != form) return;
  auto keep = shared_from_this();
  // With a confirmation, the first "Yes" only swaps the form, and the second, with Confirming set,
  // goes on to the callback. A "No" at either stage skips this branch and closes the box.
  if (label == "Yes" && Question->HasConfirm && !Question->Confirming) {
    // The confirmation takes the question's place, without a sound of its own.
    Modal->removeChild(Question->Frm);
    // Only the form is replaced, so OnQuestion stays in the box for the second answer. The labels
    // are in the opposite order to the question's, which changes nothing here because answers are
    // told apart by their text.
    Question->Frm =
        MakeBoxForm(kQuestionText, kConfirmText, {"No", "Yes"}, &Interface::OnQuestionSelect);
    // Set before OpenModal dispatches the change, so that a listener asking QuestionIsConfirming
    // already gets true.
    Question->Confirming = true;
    Modal->addChild(Question->Frm);
    OpenModal();
    return;
  }
  // Out of the box before it runs, as for the acknowledge box.
  Callback<> callback = std::move(Question->OnQuestion);
  TakeOffQuestion();
  CloseModal();
  // On "No" the callback has been taken out of the box as well, and is dropped uncalled when this
  // method returns.
  if (label == "Yes") callback.Call();
}

int32_t Interface::GetQuestionWid() const {
  return Question ? BoxWidth(*Question->Frm, kQuestionText, kQuestionMinRows, kBoxMaxRows) : 0;
}

int32_t Interface::ScaleQuestion(int32_t room) {
  return Question ? ScaleBox(*Question->Frm, GetQuestionWid(), room) : 0;
}

std::shared_ptr<Form> Interface::GetQuestion() const { return Question ? Question->Frm : nullptr; }
