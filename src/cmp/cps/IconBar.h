#pragma once
// Icons lined up along a row (layout H) or a column (layout V), wrapped into further rows or
// columns when the length does not hold them all, inside a separator scheme whose separators
// are the owner's choice. A button bar separates its cells with lines SPS thick.
//
// Arrangement over a length L (the bar's length less the scheme's separators along it):
// cell = ITS (+ SPS in a button bar); lines = ceil(icons x cell (- SPS) / L); icons per line =
// ceil(icons / lines); step = ceil(L / per line). Each icon takes a step along its line, the
// last of a line the rest of L; lines lie one cell apart. So 5 icons at ITS 40 and SPS 1 over
// 100 pixels take three lines of two, two and one, 122 pixels deep. A length of 0 or less puts
// one icon on each line (nothing is divided by it).
//
// A tap on an enabled icon calls the select callback with the entry's reference, and with its
// meta value when it has one and the callback takes one. Icons handed out (AddIcon, GetIcon)
// stop calling back once they leave the bar or the bar is gone.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cmp/Widget.h"
#include "cmp/cps/SeparatorScheme.h"
#include "cmp/itf/Icon.h"
#include "cmp/sub/Separator.h"
#include "plat/Value.h"

class IconBar : public Widget {
 public:
  enum class Layout { H, V };
  using SelectPlain = std::function<void(const std::string& ref)>;
  // Gets the entry's meta value, absent when the entry has none.
  using SelectWithMeta = std::function<void(const std::string& ref, const plat::Value& meta)>;

  struct Entry {
    std::shared_ptr<Icon> I;
    std::string R;  // the reference handed to the select callback
    plat::Value M;  // its meta value, or none
    bool H = false;
    std::shared_ptr<Separator> S1;  // after the icon along its line
    std::shared_ptr<Separator> S2;  // after the icon's line, across the bar
  };

  IconBar(std::string theme, Layout layout, SelectPlain onselect = nullptr, bool isbutton = true);
  IconBar(std::string theme, Layout layout, SelectWithMeta onselect, bool isbutton = true);
  IconBar(std::string theme, Layout layout, std::nullptr_t, bool isbutton = true)
      : IconBar(std::move(theme), layout, SelectPlain(), isbutton) {}
  ~IconBar() override;

  void HideFrame() {}
  const std::shared_ptr<SeparatorScheme>& GetSepSch() const { return SepSch; }
  void SetCallback(SelectPlain onselect);
  void SetCallback(SelectWithMeta onselect);
  void SetCallback(std::nullptr_t) { SetCallback(SelectPlain()); }
  void ChangeLayout(Layout layout) { Dir = layout; }
  Layout GetLayout() const { return Dir; }
  // Scale at the last length.
  void Update() { Scale(CL); }
  // Lays the bar out along `length` (its width in layout H, its height in V), scales the
  // scheme to the result and answers the height.
  int32_t Scale(double length);
  int32_t GetLength() const { return CL; }
  // The length that holds every visible icon in one line, with the scheme's separators.
  int32_t GetMinSize() const;

  // All entries, hidden ones included.
  size_t GetNumIcons() const { return Icons.size(); }
  const std::vector<Entry>& GetEntries() const { return Icons; }
  // The first entry's icon with that reference, or null.
  std::shared_ptr<Icon> GetIcon(const std::string& ref) const;
  void SetMeta(const std::string& ref, plat::Value meta);
  // By position in the order of adding; null (an empty text) outside the list.
  std::shared_ptr<Icon> GetIconById(size_t i) const;
  std::string GetIconRef(size_t i) const;

  // Adds an icon of the bar's theme with its two separators and lays the bar out at
  // GetMinSize(). The reference is `ref`, or the icon's name when none is given (a picture
  // without a reference gets an empty one).
  std::shared_ptr<Icon> AddIcon(Asset::Source icon, bool small = false, plat::Value meta = {},
                                double rotation = 0,
                                std::optional<std::string> ref = std::nullopt);
  void DisableAll(bool stat = true);
  void RemoveAll();
  void RemoveIcon(const std::string& ref);
  // Hides or shows the icon and its separators and arranges the visible icons again over the
  // last length; the bar's own size changes only at the next Scale.
  void HideIcon(const std::string& ref, bool stat);

 private:
  void RefreshVisible();
  // Places the visible icons and their separators over `length`; answers the extent across.
  int32_t Arrange(int32_t length);
  // The length along the bar that its separators leave to the icons.
  int32_t ContentLength(int32_t length) const;
  void Clicked(const Icon* icon);
  void Drop(Entry& e);

  int32_t Its;
  int32_t Sps;
  std::string Theme;
  Layout Dir;
  bool IsButton;
  std::shared_ptr<SeparatorScheme> SepSch;
  int32_t CL = 0;
  std::vector<Entry> Icons;
  std::vector<size_t> Visible;  // positions in Icons of the entries not hidden
  SelectPlain OnSelectPlain;
  SelectWithMeta OnSelectMeta;
};
