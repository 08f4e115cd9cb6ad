#pragma once
// A square clickable icon (a name of the icon library or a picture) over a themed frame, one row
// (ITS) square, with a disabled look and two kinds of selected look:
//
//   state                        frame            tint
//   disabled                     T + "Sup"        T + "DisWeak"
//   "Menu", selected             T + "SupHig"     T + "Dis"
//   "Menu", not selected         T + "Sup"        T + "Dis"
//   "Choice", selected           T + "Sup"        T + "Dis"
//   "Choice", not selected       T + "Sup"        T + "DisMedium"
//
// The look is drawn anew by Disable, Select and ToggleSelect only; until the first of them the
// tint is "DatDis" whatever the theme. An icon without a theme keeps "DatDis" and a transparent
// frame for good; that frame still catches taps over the whole laid-out area.
//
// The owner lays it out (Move, Scale); the icon cell stays ITS square, centred in the frame.

#include <cstdint>
#include <memory>
#include <string>

#include "cmp/Callback.h"
#include "cmp/Widget.h"
#include "cmp/sub/Asset.h"
#include "cmp/sub/Frame.h"

class Icon : public Widget {
 public:
  enum class SelectionType { Choice, Menu };

  // A small icon keeps a wider margin (ITS / 2.8) around its picture; `rotation` in degrees.
  Icon(std::string theme, Asset::Source icon, bool small = false, double rotation = 0);

  int32_t GetSize() const { return Its; }
  const std::shared_ptr<Asset>& GetIcoAsset() const { return IcoAsset; }
  const std::shared_ptr<Frame>& GetFrame() const { return Fra; }
  // The tint key the picture has now.
  const std::string& GetTint() const { return Tint; }

  // A tap calls `onclick` (with `meta` when one is given) unless the icon is disabled. One
  // listener serves every call; a later call replaces the callback.
  void SetCall(Callback<>::Plain onclick);
  void SetCall(Callback<>::WithMeta onclick, plat::Value meta);

  void Update() { Scale(CW, CH); }
  // The frame fills w x h; the icon cell is centred in it, on whole pixels.
  void Scale(double w, double h);

  bool IsDisabled() const { return Deactivated; }
  void Disable(bool stat);
  // Selection kind "Menu" (the look changes at the next Disable or Select).
  void SetAsmenu() { Kind = SelectionType::Menu; }
  SelectionType GetSelectionType() const { return Kind; }
  bool IsSelected() const { return Selected; }
  void ToggleSelect();
  void Select(bool stat);
  void ChangeIcon(Asset::Source asset);

 private:
  void Hook();
  void DrawLook();

  int32_t Its;
  std::string Theme;
  std::shared_ptr<Frame> Fra;
  std::shared_ptr<Asset> IcoAsset;
  std::string Tint = "DatDis";
  Callback<> OnClick;
  bool Hooked = false;
  bool Deactivated = false;
  SelectionType Kind = SelectionType::Choice;
  bool Selected = true;
};
