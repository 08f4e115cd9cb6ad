/*
 * Creates and drops the side separators on demand and, in Scale, draws them along the edges and
 * shifts the content node past the top and left ones. A side that is absent counts as size 0, so
 * the same sums serve every combination.
 */
#include "cmp/cps/SeparatorScheme.h"

#include "cmp/Kit.h"

namespace {

int32_t SizeOf(const std::shared_ptr<Separator>& s) { return s ? s->GetSize() : 0; }

}  // namespace

SeparatorScheme::SeparatorScheme(std::string theme)
    : Theme(std::move(theme)), Cnt(plat::Node::Create()) {
  name = "SeparatorScheme";
  Cnt->name = "Cnt";
  addChild(Cnt);
}

void SeparatorScheme::SetSide(std::shared_ptr<Separator>& side, bool present) {
  // A side already in the wanted state keeps its object; a new one gets its place and length only
  // at the next Scale.
  if (present && !side) {
    side = std::make_shared<Separator>(Theme, 0, 1, false);
    addChild(side);
  } else if (!present && side) {
    removeChild(side);
    side.reset();
  }
}

void SeparatorScheme::SetSeperators(bool t, bool b, bool l, bool r) {
  SetSide(Top, t);
  SetSide(Bottom, b);
  SetSide(Left, l);
  SetSide(Right, r);
}

int32_t SeparatorScheme::GetSepSize() const { return kit::SPS(); }

int32_t SeparatorScheme::GetSepW() const { return SizeOf(Left) + SizeOf(Right); }

int32_t SeparatorScheme::GetSepH() const { return SizeOf(Top) + SizeOf(Bottom); }

void SeparatorScheme::Scale(double w, double h) {
  KeepSize(w, h);
  if (Top) {
    Top->Move(0, 0);
    Top->Draw("H", CW);
  }
  // With only Top and Left present, each 1 thick, the content starts at (1, 1), and a 100 x 50 box
  // leaves it 99 x 49.
  Cnt->setY(SizeOf(Top));
  if (Bottom) {
    Bottom->Move(0, CH - Bottom->GetSize());
    Bottom->Draw("H", CW);
  }
  if (Left) {
    Left->Move(0, 0);
    Left->Draw("V", CH);
  }
  Cnt->setX(SizeOf(Left));
  if (Right) {
    Right->Move(CW - Right->GetSize(), 0);
    Right->Draw("V", CH);
  }
}
