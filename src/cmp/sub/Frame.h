#pragma once
// A rectangle filled with one theme colour. It is also the hit area of most widgets: with an
// inset the fill shrinks, but the whole laid-out rectangle still catches touches.

#include <string>

#include "cmp/Widget.h"

class Frame : public Widget {
 public:
  // `theme` is a full theme key ("BasSup", "DatSup"); nothing is drawn until the first Scale.
  explicit Frame(std::string theme);

  // Changes the key and draws again at the kept size.
  void SetTheme(const std::string& theme);
  const std::string& GetTheme() const { return Theme; }
  void Update();
  // Keeps w x h; fills it when both are above 0, otherwise draws nothing.
  void Scale(double w, double h);
  // The inset of the fill on every side, used from the next Scale.
  void SetOffset(double offset);
  int32_t GetOffset() const { return Offset; }

 private:
  std::string Theme;
  int32_t Offset = 0;
};
