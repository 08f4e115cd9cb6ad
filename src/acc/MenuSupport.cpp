/*
 * Small helpers over forms and interface hosts, which answer with a height, an empty handle or
 * false rather than throw.
 */
#include "acc/MenuSupport.h"

#include "cmp/cps/Form.h"
#include "cmp/scr/CustomMenu.h"
#include "cmp/scr/Interface.h"

namespace acc {

int32_t ScaleFormToFit(Form& form, int32_t w, int32_t h) {
  const int32_t natural = form.ScaleToMinHeight(w);
  if (natural <= h) return natural;
  // With a natural height of 500 and an `h` of 300, this second layout replaces the first.
  form.Scale(w, h);
  return h;
}

std::weak_ptr<Interface> WeakHost(Interface* host) {
  if (!host) return {};
  std::shared_ptr<plat::Node> held = host->weak_from_this().lock();
  if (!held) return {};
  return std::static_pointer_cast<Interface>(held);
}

bool RemoveModuleMenu(Interface& host, const MenuModule& module) {
  std::shared_ptr<CustomMenu> menu = host.GetCustomMenuOf(module);
  return menu && host.RemoveMenu(*menu);
}

}  // namespace acc
