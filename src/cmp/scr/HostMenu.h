#pragma once
// What the two kinds of menu of the screen host (FormMenu, CustomMenu) share: a "BasSup"
// background, and a header row of the back icon ("MenInt" bar, one icon "Back"), the bold
// centred title ("Men") and the title separator ("MenSepMedium") under both. The host stacks
// menus of this type, asks them for their width and lays them out; each kind puts its content
// below the header.
//
// Header layout over a width W: with the back icon, the icon bar takes 2 x ITS at the left and
// the title the rest of the row; without it, the title takes the whole row. The header shows
// while the title or the back icon shows and is then ITS + the separator's size high; with
// neither, it takes no room and nothing of it (the separator included) is drawn.
//
// Menus are made by their kind's Create, held by shared_ptr, and hold their host weakly: a menu
// kept by a caller after its pop, or after its host is gone, calls nothing when its back icon or
// its buttons are pressed.

#include <cstdint>
#include <memory>
#include <string>

#include "cmp/Widget.h"

class Frame;
class IconBar;
class Interface;
class Separator;
class TextZone;

class HostMenu : public Widget {
 public:
  ~HostMenu() override;

  // Runs once, right after the menu was pushed onto its host's stack.
  virtual void Init() = 0;
  // The width the menu would like, in pixels.
  virtual int32_t GetOptimalWidth() = 0;
  // Lays the menu out at width `w` in the room `h` and answers the height it uses (at most h).
  virtual int32_t Scale(double w, double h) = 0;

  // Asks the host's owner to lay the host out again ("OnInterfaceChange").
  void Update();
  // Hide the title or the back icon for good, then lay the host out again.
  void DisableTitle();
  void DisableBack();
  bool HasTitle() const { return HasTitleStat; }
  bool HasBackButton() const { return HasBackStat; }
  // The back icon: the host's back action, when this menu is the one on top of its stack.
  void OnBckIcoSelect(const std::string& ref);

  // The host, or null once it is gone.
  std::shared_ptr<Interface> GetHost() const { return Host.lock(); }
  const std::shared_ptr<Frame>& GetBackground() const { return Background; }
  const std::shared_ptr<IconBar>& GetBackIcon() const { return BackIcon; }
  const std::shared_ptr<TextZone>& GetTitle() const { return Title; }
  const std::shared_ptr<Separator>& GetTitleSeparator() const { return TitleSep; }
  // The header's height at the last layout (0 when it did not show).
  int32_t GetHeaderHeight() const { return HeaderH; }

 protected:
  HostMenu(std::weak_ptr<Interface> host, const std::string& title);
  // Hooks the back icon to this menu; called by Create once the menu is held by a shared_ptr.
  void HookBackIcon();
  // Lays the header out for width `w`; answers its height.
  int32_t ScaleHeader(int32_t w, bool showTitle, bool showBack);
  // Fills the background over w x h.
  void ScaleBackground(int32_t w, int32_t h);
  template <typename T>
  std::weak_ptr<T> WeakSelf() {
    return std::static_pointer_cast<T>(shared_from_this());
  }

 private:
  std::weak_ptr<Interface> Host;
  std::shared_ptr<Frame> Background;
  std::shared_ptr<IconBar> BackIcon;
  std::shared_ptr<TextZone> Title;
  std::shared_ptr<Separator> TitleSep;
  bool HasTitleStat = true;
  bool HasBackStat = true;
  int32_t HeaderH = 0;
};
