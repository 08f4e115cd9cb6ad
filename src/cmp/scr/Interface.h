#pragma once
// The kit's screen host: one box that shows exactly one of three things at a time: its base
// content layer (the owner's own screen, GetCnt), the top menu of a stack of menus (form menus
// and custom menus), or the modal boxes (message, loader, acknowledge, question). The info box
// is a form menu with a "Do not show this again" checker.
//
// The host never places itself. Whenever what it shows changes it dispatches
// "OnInterfaceChange" at itself; its owner then calls GetOptimalWidth, chooses a width W (as a
// rule the smaller of that and its own room) and the room H, calls Scale(W, H) and places the
// host with Move, using the height returned. Menus and modules call Update after changing
// their content.
//
// Width, later rules winning: 15 rows; the top menu's; the acknowledge box's; the question
// box's; the loader's (8 rows); the message's. Boxes of several kinds can be open together;
// all stand at the host's top-left corner, and the last of acknowledge, question, loader,
// message decides the host's width and height. While a box is open the menus and the base
// layer are hidden and take no pointer input; a menu under a box is still laid out.
//
// Around whatever shows, a frame ring 2 x IOF wide is cut from the bitmap given to SetFrame;
// it is drawn again only when the box's size changed.
//
// Each push and each opening of a box (but the confirmation of a question) asks IM for the
// menu-open sound, each pop for the menu-close sound.
//
// Box callbacks are taken out of their box before they run, so a callback that opens a box of
// the same kind leaves that box its own callback. Everything that can fire late holds the host
// weakly (the buttons of boxes and menus, the back icons, a form kept by a caller), and the
// destructor makes the server client forget the host, so a reply that arrives after the host is
// gone touches nothing.
//
// Held by shared_ptr like every node (std::make_shared<Interface>()). Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cmp/Callback.h"
#include "cmp/Widget.h"
#include "cmp/scr/FormMenu.h"
#include "plat/Pixels.h"
#include "plat/Value.h"
#include "plat/display/Event.h"
#include "sys/ScreenHost.h"

class Button;
class CustomMenu;
class Form;
class HostMenu;
class LoaderBar;
class MenuModule;
class TextZone;

class Interface : public Widget, public ScreenHost {
 public:
  static constexpr const char* ChangeEvent = "OnInterfaceChange";
  static constexpr int kBaseRows = 15;
  static constexpr int kLoaderRows = 8;
  static constexpr int kMessageRows = 6;
  static constexpr int kInfoRows = 12;
  static constexpr const char* InfoKeyPrefix = "Info";

  using BackFunction = std::function<void()>;
  // A box callback: without data it is called with no argument, with data it gets the data.
  using PlainCallback = Callback<>::Plain;
  using DataCallback = Callback<>::WithMeta;
  struct Size {
    int32_t W = 0;
    int32_t H = 0;
  };
  // One entry of an info box: T "text" (D is the text) or "icon" (D names a library icon).
  struct InfoEntry {
    std::string T;
    std::string D;
  };
  struct MenuEntry {
    std::shared_ptr<HostMenu> Mod;
    BackFunction BF;  // may be empty
  };

  Interface();
  ~Interface() override;

  // ---- owner side ----
  // Kept for the owner; the host reports its changes through "OnInterfaceChange".
  void SetOnSizeChange(std::function<void()> func) { OnSizeChange = std::move(func); }
  void SetOnMenuHeightChange(std::function<void()> func) { OnMenuHeightChange = std::move(func); }
  void DispathchOnHeightChange(std::function<void()> func) {
    SetOnMenuHeightChange(std::move(func));
  }
  // The size of the last layout (15 x 15 rows before the first).
  const Size& GetSize() const { return CurSize; }
  // The owner's own screen: it shows only while no menu is stacked and no box is open.
  const plat::NodeRef& GetCnt() const { return BaseCnt; }
  int32_t GetOptimalWidth();
  // Lays out what is shown for width w and room h; answers the height used.
  int32_t Scale(double w, double h);
  // Dispatches "OnInterfaceChange".
  void Update();
  // The bitmap the frame ring is cut from (null: no ring).
  void SetFrame(std::shared_ptr<const plat::Pixels> bmd);

  // ---- menus ----
  // Wraps the module in a custom menu, pushes it, runs its Init and answers the module.
  // Throws std::invalid_argument for a null module.
  std::shared_ptr<MenuModule> AddCustomMenu(std::shared_ptr<MenuModule> module,
                                            BackFunction backfunction = nullptr);
  // The top menu as a custom menu, and its module (null when the top is not one).
  std::shared_ptr<CustomMenu> GetCustomMenu() const;
  std::shared_ptr<MenuModule> GetCustomMenuModule() const;
  // The custom menu on the stack that wraps `module`, wherever it stands (null when none does):
  // how a module finds its own menu to switch its back icon off or to take itself off.
  std::shared_ptr<CustomMenu> GetCustomMenuOf(const MenuModule& module) const;
  // Pushes a form menu and answers its form for the caller to fill; the caller then calls
  // Update. `wid` is in rows.
  std::shared_ptr<Form> AddFormMenu(
      const std::string& title, FormMenu::ConfirmFunction onconfirm = nullptr,
      std::optional<std::string> button = std::nullopt, double wid = FormMenu::kDefaultRows,
      BackFunction backfunction = nullptr, std::vector<std::string> extmenu = {},
      FormMenu::SelectFunction onmenuselect = nullptr, bool closeonconfirm = true);
  std::shared_ptr<FormMenu> GetFormMenu() const;
  // The top menu, or null.
  std::shared_ptr<HostMenu> GetMenuInterface() const;
  const std::vector<MenuEntry>& GetMenus() const { return Menus; }
  // The back action of the top menu: its back function (when given), then that menu is popped
  // when it is still on the stack. A back function that pops it itself, or pushes another menu
  // over it, is safe: the menu whose back ran is the one taken off, and never a second one.
  void OnMenuBack();
  // Pops the top menu; nothing with an empty stack.
  void RemoveMenu();
  // Takes that menu off the stack wherever it stands; false when it is not on it.
  bool RemoveMenu(const HostMenu& menu);
  // Pops as many menus as are stacked now; back functions are not called.
  void RemoveAllMenus();
  void UpdateMenuVisibilty();
  // The base content layer shows: no menu stacked and no box open.
  bool InterfaceIsVisible() const;
  // No box is open.
  bool MenuIsVisible() const;

  // ---- loader box ----
  // An empty text shows no text row; without a callback there is no "Cancel" row.
  void DisplayLoader(const std::string& txt, PlainCallback oncancel) override;
  void DisplayLoader(const std::string& txt, DataCallback oncancel, plat::Value data);
  // The "Cancel" press: the callback runs, the box stays open.
  void OnLoaderMenSelect(const std::string& code);
  void RemoveLoader() override;
  // The bar of the open loader box, or null.
  std::shared_ptr<LoaderBar> GetLoader() const;
  // Its "Cancel" row, or null.
  std::shared_ptr<Button> GetLoaderCancel() const;
  int32_t GetLoaderWid() const;
  int32_t ScaleLoader();

  // ---- message box ----
  // Opens the message box, or changes its text when it is open.
  void DisplayMessage(const std::string& txt) override;
  void RemoveMessage() override;
  int32_t GetMessageWid() const;
  int32_t ScaleMessage();
  // The zone of the open message, or null.
  const std::shared_ptr<TextZone>& GetMessage() const { return Message; }

  // ---- acknowledge and question boxes ----
  // "Ok" closes the box, then calls the callback (when given).
  void DisplayAcknowledge(PlainCallback callback, const std::string& message) override;
  void DisplayAcknowledge(DataCallback callback, const std::string& message, plat::Value data);
  int32_t GetAcknowledgeWid() const;
  // "Yes" closes the box and calls the callback; with `hasconfirm` an "Are You Sure ?" box asks
  // first, and only its "Yes" calls. "No" closes and calls nothing.
  void DisplayQuestion(PlainCallback callback, const std::string& message, bool hasconfirm = false);
  void DisplayQuestion(DataCallback callback, const std::string& message, plat::Value data,
                       bool hasconfirm = false);
  int32_t GetQuestionWid() const;
  // The forms of the open boxes, or null (the question's is the confirmation while it asks).
  std::shared_ptr<Form> GetAcknowledge() const;
  std::shared_ptr<Form> GetQuestion() const;
  bool QuestionIsConfirming() const { return Question && Question->Confirming; }

  // ---- info box ----
  // Opens the info box unless "Info" + infoid was stored as false (its checker was ticked) or
  // an info box is on the stack now. Answers whether it opened.
  bool DisplayInfo(const std::string& infoid, const std::vector<InfoEntry>& data);
  // The id of the info box on the stack, if any.
  std::optional<std::string> GetInfoMenuId() const;

  // The progress of the open loader box's bar (nothing without one).
  void SetLoaderProgress(double progress) override;

  // ---- parts, for owners and tests ----
  const plat::NodeRef& GetRing() const { return Ring; }
  const plat::NodeRef& GetScheme() const { return Scheme; }
  const plat::NodeRef& GetMenuLayer() const { return MenuLayer; }
  const plat::NodeRef& GetModalLayer() const { return Modal; }
  // How often the ring was drawn.
  int GetRingDraws() const { return RingDraws; }

 private:
  struct LoaderBox {
    plat::NodeRef Box;  // holds the three rows
    std::shared_ptr<TextZone> Text;
    std::shared_ptr<LoaderBar> Bar;
    std::shared_ptr<Button> Cancel;
    Callback<> OnCancel;
  };
  struct AcknowledgeBox {
    std::shared_ptr<Form> Frm;
    Callback<> OnAcknowledge;
  };
  struct QuestionBox {
    std::shared_ptr<Form> Frm;
    Callback<> OnQuestion;
    bool HasConfirm = false;
    bool Confirming = false;
  };

  std::weak_ptr<Interface> WeakSelf();
  void RequestOpenSound() const;
  void RequestCloseSound() const;
  bool AnyBoxOpen() const;
  // Shows the layers that the stack and the open boxes call for.
  void ShowLayers();
  void OpenModal();
  void CloseModal();
  void PushMenu(std::shared_ptr<HostMenu> menu, BackFunction backfunction);
  void UpdateRing(int32_t w, int32_t h);

  void OpenLoader(const std::string& txt, Callback<> oncancel);
  void TakeOffLoader();
  void OpenAcknowledge(Callback<> callback, const std::string& message);
  void TakeOffAcknowledge();
  void OnAcknowledgeSelect(const Form* form, const std::string& label);
  int32_t ScaleAcknowledge(int32_t room);
  void OpenQuestion(Callback<> callback, const std::string& message, bool hasconfirm);
  void TakeOffQuestion();
  void OnQuestionSelect(const Form* form, const std::string& label);
  int32_t ScaleQuestion(int32_t room);
  using BoxSelect = void (Interface::*)(const Form* form, const std::string& label);
  // A box form: a centred text zone item `zoneid` over the anchored button row "men", whose
  // presses reach `onselect` while the host exists.
  std::shared_ptr<Form> MakeBoxForm(const std::string& zoneid, const std::string& message,
                                    std::vector<std::string> labels, BoxSelect onselect);
  // The width of a box form: its message's one-row width within min..max rows.
  static int32_t BoxWidth(const Form& form, const std::string& zoneid, int minRows, int maxRows);
  // Lays a box form out at its width: its natural height, or the room when that is less (the
  // form then scrolls, its button row staying last).
  static int32_t ScaleBox(Form& form, int32_t width, int32_t room);
  void OnInfoConfirm(const std::string& infoid, const std::shared_ptr<Form>& form);

  plat::NodeRef Ring, Scheme, BaseCnt, MenuLayer, Modal;
  std::vector<MenuEntry> Menus;
  std::shared_ptr<const plat::Pixels> FrameBmd;
  int32_t FraW = 0, FraH = 0;
  int RingDraws = 0;
  std::shared_ptr<TextZone> Message;
  std::optional<LoaderBox> Loader;
  std::optional<AcknowledgeBox> Acknowledge;
  std::optional<QuestionBox> Question;
  std::optional<std::string> InfoMenuId;
  std::weak_ptr<HostMenu> InfoMenu;
  Size CurSize;
  std::function<void()> OnSizeChange, OnMenuHeightChange;
  plat::Event OnInterfaceChange{ChangeEvent};
};
