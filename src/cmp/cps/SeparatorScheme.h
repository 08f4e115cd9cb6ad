#pragma once
// A box with optional separator lines on its four sides around a content node. The owner puts
// its content into GetCnt() and scales it to GetCntW() x GetCntH() after scaling the scheme.

#include <memory>
#include <string>

#include "cmp/Widget.h"
#include "cmp/sub/Separator.h"

class SeparatorScheme : public Widget {
 public:
  explicit SeparatorScheme(std::string theme = "Dat");

  const plat::NodeRef& GetCnt() const { return Cnt; }
  // For each side: true adds its separator (SPS thick) when it is absent, false removes it.
  void SetSeperators(bool t, bool b, bool l, bool r);
  int32_t GetSepSize() const;
  // The room the separators present take across and along.
  int32_t GetSepW() const;
  int32_t GetSepH() const;
  int32_t GetCntW() const { return CW - GetSepW(); }
  int32_t GetCntH() const { return CH - GetSepH(); }
  // Keeps w x h and places the separators and the content node.
  void Scale(double w, double h);
  void Update() { Scale(CW, CH); }

  // The separator of a side, or null.
  const std::shared_ptr<Separator>& GetTop() const { return Top; }
  const std::shared_ptr<Separator>& GetBottom() const { return Bottom; }
  const std::shared_ptr<Separator>& GetLeft() const { return Left; }
  const std::shared_ptr<Separator>& GetRight() const { return Right; }

 private:
  void SetSide(std::shared_ptr<Separator>& side, bool present);

  std::string Theme;
  plat::NodeRef Cnt;
  std::shared_ptr<Separator> Top, Bottom, Left, Right;
};
