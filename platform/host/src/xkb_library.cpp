#include "xkb_library.h"

#include <dlfcn.h>

#include <array>
#include <mutex>

#include "base/loaded_library.h"

namespace host::x11 {

using loaded::Find;

Xkb LoadXkb(std::span<const char* const> names) {
  Xkb x;
  if (names.size() != 2) return x;
  // Never unloaded: the keymap, its state and the compose table live until the host ends, and
  // a library once loaded costs nothing more to keep. Lazy: of the libraries' own calls only the
  // few a keymap needs are ever bound, and every function called here is found below first.
  std::array<void*, 2> lib{};
  for (size_t i = 0; i < lib.size(); ++i) {
    lib[i] = dlopen(names[i], RTLD_LAZY | RTLD_LOCAL);
    if (!lib[i]) return x;
  }
  void* const common = lib[0];
  void* const x11 = lib[1];
  x.ok = Find(x11, "xkb_x11_get_core_keyboard_device_id", x.coreKeyboardDeviceId) &&
         Find(x11, "xkb_x11_keymap_new_from_device", x.keymapNewFromDevice) &&
         Find(x11, "xkb_x11_state_new_from_device", x.stateNewFromDevice) &&
         Find(common, "xkb_keysym_to_utf32", x.keysymToUtf32) && Find(common, "xkb_context_new", x.contextNew) &&
         Find(common, "xkb_context_unref", x.contextUnref) && Find(common, "xkb_keymap_unref", x.keymapUnref) &&
         Find(common, "xkb_state_unref", x.stateUnref) && Find(common, "xkb_state_update_mask", x.stateUpdateMask) &&
         Find(common, "xkb_state_key_get_one_sym", x.stateKeyGetOneSym) &&
         Find(common, "xkb_compose_table_new_from_locale", x.composeTableNewFromLocale) &&
         Find(common, "xkb_compose_table_unref", x.composeTableUnref) &&
         Find(common, "xkb_compose_state_new", x.composeStateNew) &&
         Find(common, "xkb_compose_state_unref", x.composeStateUnref) &&
         Find(common, "xkb_compose_state_feed", x.composeStateFeed) &&
         Find(common, "xkb_compose_state_get_status", x.composeStateGetStatus) &&
         Find(common, "xkb_compose_state_get_utf8", x.composeStateGetUtf8) &&
         Find(common, "xkb_compose_state_get_one_sym", x.composeStateGetOneSym) &&
         Find(common, "xkb_compose_state_reset", x.composeStateReset);
  return x;
}

const Xkb& XkbLibrary() {
  static Xkb x;
  static std::once_flag once;
  std::call_once(once, [] { x = LoadXkb(kXkbLibraries); });
  return x;
}

}  // namespace host::x11
