/*
 * Finds the window manager hint functions in two shared libraries at run time. The loader opens
 * both and fills a table of pointers; the accessor runs it once and gives callers that same table.
 * A failure is kept too and not retried, so callers must test ok before using a pointer.
 */
#include "wm_hints_library.h"

#include <dlfcn.h>

#include <mutex>

#include "base/loaded_library.h"

namespace host::x11 {

using loaded::Find;

WmHintsFunctions LoadWmHints(std::span<const char* const> names) {
  WmHintsFunctions f;
  if (names.size() != 2) return f;
  // Never unloaded; lazy, as every function called here is found below first.
  void* ewmh = dlopen(names[0], RTLD_LAZY | RTLD_LOCAL);
  // A null here stands for either library failing to open.
  void* icccm = ewmh ? dlopen(names[1], RTLD_LAZY | RTLD_LOCAL) : nullptr;
  if (!icccm) return f;
  // The chain stops at the first missing name, leaving later pointers null though earlier ones are
  // set.
  f.ok = Find(ewmh, "xcb_ewmh_init_atoms", f.initAtoms) && Find(ewmh, "xcb_ewmh_init_atoms_replies", f.initAtomsReplies) &&
         Find(ewmh, "xcb_ewmh_request_moveresize_window", f.requestMoveresizeWindow) &&
         Find(ewmh, "xcb_ewmh_request_change_active_window", f.requestChangeActiveWindow) &&
         Find(ewmh, "xcb_ewmh_request_close_window", f.requestCloseWindow) &&
         Find(ewmh, "xcb_ewmh_request_change_wm_state", f.requestChangeWmState) &&
         Find(ewmh, "xcb_ewmh_send_client_message", f.sendClientMessage) &&
         Find(icccm, "xcb_icccm_get_wm_normal_hints", f.getWmNormalHints) &&
         Find(icccm, "xcb_icccm_get_wm_normal_hints_reply", f.getWmNormalHintsReply) &&
         Find(icccm, "xcb_icccm_get_wm_hints", f.getWmHints) &&
         Find(icccm, "xcb_icccm_get_wm_hints_reply", f.getWmHintsReply);
  return f;
}

const WmHintsFunctions& WmHintsLibrary() {
  static WmHintsFunctions f;
  static std::once_flag once;
  std::call_once(once, [] { f = LoadWmHints(kWmHintsLibraries); });
  return f;
}

}  // namespace host::x11
