#include "startup/system_menu.h"

namespace pallaster {

// FIXME: the engine has no menu operations yet (vantry/menu.h); both wait for them.
void RemoveCloseFromSystemMenu(vantry::Hwnd) {}
void CheckViewMenuItem(vantry::Hwnd, uint16_t, bool) {}

}  // namespace pallaster
