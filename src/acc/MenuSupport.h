#pragma once
// What the two account menus share: the input restriction to letters and digits, the layout of
// a module that is one form, a weak hold on the host, and the removal of a module's own menu.

#include <cstdint>
#include <memory>

class Form;
class Interface;
class MenuModule;

namespace acc {

// a to z, A to Z and 0 to 9; the trailing "^ " takes the blank out.
inline constexpr const char* kLettersAndDigits = "a-z A-Z 0-9 ^ ";

// Lays the form out `w` wide at its natural height, or in `h` when it needs more (it then
// scrolls); answers the height used.
int32_t ScaleFormToFit(Form& form, int32_t w, int32_t h);

// A handle on the host that a late reply or event can test (empty for a host not held by a
// shared_ptr, or none).
std::weak_ptr<Interface> WeakHost(Interface* host);

// Takes the custom menu that wraps `module` off the host's stack; false when none does.
bool RemoveModuleMenu(Interface& host, const MenuModule& module);

}  // namespace acc
