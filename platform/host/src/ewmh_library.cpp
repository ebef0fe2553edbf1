/*
 * Loads the EWMH helper library at run time and looks up the functions used from it, once per
 * process, so that every caller shares one table.
 */
#include "ewmh_library.h"

#include <dlfcn.h>

#include <mutex>

#include "base/loaded_library.h"

namespace host::x11 {

using loaded::Find;

EwmhFunctions LoadEwmh(const char* name) {
  EwmhFunctions f;
  // Never unloaded; lazy, as every function called here is found below first.
  void* lib = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
  if (!lib) return f;
  // The chain stops at the first name not found, leaving later members unset, so no pointer may be
  // used unless ok is true.
  f.ok = Find(lib, "xcb_ewmh_init_atoms", f.initAtoms) && Find(lib, "xcb_ewmh_init_atoms_replies", f.initAtomsReplies) &&
         Find(lib, "xcb_ewmh_request_moveresize_window", f.requestMoveresizeWindow) &&
         Find(lib, "xcb_ewmh_request_change_active_window", f.requestChangeActiveWindow) &&
         Find(lib, "xcb_ewmh_request_close_window", f.requestCloseWindow) &&
         Find(lib, "xcb_ewmh_request_change_wm_state", f.requestChangeWmState) &&
         Find(lib, "xcb_ewmh_send_client_message", f.sendClientMessage);
  return f;
}

const EwmhFunctions& EwmhLibrary() {
  static EwmhFunctions f;
  static std::once_flag once;
  // Threads that arrive during the first load wait for it; a failed load is kept too and not tried
  // again.
  std::call_once(once, [] { f = LoadEwmh(kEwmhLibrary); });
  return f;
}

}  // namespace host::x11
