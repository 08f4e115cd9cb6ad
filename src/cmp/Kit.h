#pragma once
// Rules every widget of the kit follows: whole pixels, the interface metrics of DAT, theme keys
// and the one interface manager that draws them.

#include <cstdint>
#include <string>

class IM;

namespace kit {

// A computed size or position is stored cut to its whole part (toward zero, as a 32-bit whole
// number; not-a-number gives 0). A value within 1e-9 of a whole number counts as that number
// first: turning with KH's degree constant, or dividing, leaves residues such as
// 39.99999999999407 where the arithmetic means 40, and cutting those would lose a pixel.
int32_t Cut(double v);
// Rounded, halves going up.
int32_t Round(double v);
// Rounded up, with the same snapping: a hundred pixels scaled by 28 / 100 are 28, not 29.
int32_t Ceil(double v);

// The interface metrics of DAT (0 before the start-up computed them).
int32_t ITS();
double IOF();  // not whole: a quarter of ITS
int32_t SPS();
// The layout aid: widgets paint their bounds while DAT's DrawBounds is true.
bool DrawBounds();

// A widget's key: its prefix, a role ("Sup", "Dis", "Sep", "Fra", "Bar") and an optional
// strength ("Hig", "Medium", "Weak"). An empty prefix gives "Sup", which the theme fill draws
// fully transparent, whatever the role.
std::string ThemeKey(const std::string& prefix, const std::string& role,
                     const std::string& strength = "");

// The program's interface manager; std::logic_error when the program has none (a widget drawn
// outside a program).
IM& Theme();

}  // namespace kit
