#pragma once
// A row or block of clickable bold labels (framed, centred text zones of the theme) under one
// separator line. Its callback receives the text of the pressed label, which is how forms,
// menus and boxes learn which of their labels was pressed ("Done", "Ok", "Yes"...).
//
// Packed lines (the default) over a width W: every label starts on a line of its own with the
// same nominal width, the average of the labels' one-row widths; passes then join the last
// line to the one before it, and each odd line to the even one before it, where both fit in W,
// until a pass joins nothing. Each line shares its free width out evenly. So labels of equal
// width that fit two to a line make 2 lines of 4 labels, 3 of 6, and 2 + 1 + 2 of 5.
// One line (SetMultiline(false)): each label gets a share of W in proportion to its width.
//
// The owner lays it out: Scale(W) answers the height. Labels handed out stop calling back once
// they leave the button or the button is gone.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cmp/Callback.h"
#include "cmp/Widget.h"
#include "cmp/cps/SeparatorScheme.h"
#include "cmp/itf/TextZone.h"
#include "cmp/sub/Separator.h"

class Button : public Widget {
 public:
  struct LineEntry {
    int ID = 0;     // label position
    int32_t W = 0;  // nominal width
  };
  using Line = std::vector<LineEntry>;

  // No items make one empty label.
  explicit Button(Callback<const std::string&>::Plain onselect,
                  std::optional<std::vector<std::string>> items = std::nullopt,
                  std::string theme = "Int");
  ~Button() override;

  const std::shared_ptr<SeparatorScheme>& GetSepSch() const { return SepSch; }
  // Builds the labels and their separators from the items.
  void Create();
  // New labels, laid out again at the last width; the selected position stays marked.
  void Change(std::vector<std::string> items);
  void ChangeText(size_t id, const std::string& text);
  void SetMultiline(bool stat) { Multiline = stat; }

  // Lays the labels out over width `w` and answers the height.
  int32_t Scale(double w);
  void Update() { Scale(CW); }

  void SelectByRef(const std::string& label);
  // Marks label `i` (when marking is on) and makes it the current one; -1 for none. A position
  // outside the labels changes nothing.
  void Select(int i);
  // The text of the current label, empty with none.
  std::string GetCode() const;
  int GetSelected() const { return CurSel; }
  void EnableSelect() { EnableSelectStat = true; }
  // The width at which every label fits on one line with a row of room on each side.
  int32_t GetOptimalWidth();

  size_t GetNumLabels() const { return Labels.size(); }
  const std::vector<std::string>& GetItems() const { return Items; }
  // Label position i's text zone and separators ("txt", "sep1", "sep2"), null outside.
  std::shared_ptr<TextZone> GetLabel(size_t i) const;
  std::shared_ptr<Separator> GetSep1(size_t i) const;
  std::shared_ptr<Separator> GetSep2(size_t i) const;
  const std::vector<Line>& GetLines() const { return Lines; }

 private:
  struct Label {
    std::shared_ptr<TextZone> Txt;
    std::shared_ptr<Separator> Sep1;
    std::shared_ptr<Separator> Sep2;
  };

  void RemoveLabels();
  void Clicked(int i);
  int32_t OneLine(int32_t w);
  int32_t PackedLines(int32_t w);
  void Pack(int32_t w);
  int32_t LayOutLine(const Line& line, bool last, int32_t y, int32_t w);

  Callback<const std::string&> OnSelect;
  std::string Theme;
  std::vector<std::string> Items;
  std::map<std::string, int> Index;
  std::vector<Label> Labels;
  std::shared_ptr<SeparatorScheme> SepSch;
  bool Multiline = true;
  int CurSel = -1;
  bool EnableSelectStat = false;
  std::vector<Line> Lines;
};
