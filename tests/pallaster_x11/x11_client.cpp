// A small X client for the desktop-mode tests: maps one window with the hints it is given, sets
// _NET_WM_PID and WM_CLIENT_MACHINE, takes its start-up id from DESKTOP_STARTUP_ID as a toolkit
// would (unless --no-startup-id), and answers the delete-window protocol by writing "closed" to
// its marker file and ending.
//
//   x11_client [--title T] [--size WxH] [--fixed] [--maximized] [--no-pid] [--no-startup-id]
//              [--no-delete] [--ignore-delete] [--marker PATH]
//
// --ignore-delete: the request to close is noted in the marker ("asked"), and the client stays, as
// an editor whose user does not answer its question.
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Each call waits for the server's answer. A name the server does not know yet is created, and 0
// comes back when there is no reply.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : 0;
  std::free(r);
  return a;
}

void SetAtoms(xcb_connection_t* c, xcb_window_t w, const char* property, const std::vector<xcb_atom_t>& atoms) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom(c, property), XCB_ATOM_ATOM, 32,
                      static_cast<uint32_t>(atoms.size()), atoms.data());
}

}  // namespace

int main(int argc, char** argv) {
  std::string title = "client", marker;
  int width = 300, height = 200;
  bool fixed = false, maximized = false, pid = true, startupId = true, del = true, ignore = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that needs a value but stands last falls through to the unknown-argument branch: a
    // final --title ends the client with status 2.
    const bool more = i + 1 < argc;
    if (a == "--title" && more) title = argv[++i];
    else if (a == "--size" && more) std::sscanf(argv[++i], "%dx%d", &width, &height);
    else if (a == "--marker" && more) marker = argv[++i];
    else if (a == "--fixed") fixed = true;
    else if (a == "--maximized") maximized = true;
    else if (a == "--no-pid") pid = false;
    else if (a == "--no-startup-id") startupId = false;
    else if (a == "--no-delete") del = false;
    else if (a == "--ignore-delete") ignore = true;
    else {
      std::fprintf(stderr, "x11_client: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) return 1;
  auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
  const xcb_screen_t* screen = it.data;
  const xcb_window_t w = xcb_generate_id(c);
  // The values must stand in the order of their mask bits, lowest first: the back pixel, then the
  // event mask.
  const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, static_cast<uint16_t>(width),
                    static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  xcb_icccm_set_wm_name(c, w, XCB_ATOM_STRING, 8, static_cast<uint32_t>(title.size()), title.data());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom(c, "_NET_WM_NAME"), Atom(c, "UTF8_STRING"), 8,
                      static_cast<uint32_t>(title.size()), title.data());
  // WM_CLASS is two strings, instance then class, each with its own null. sizeof counts both, 9 +
  // 1 + 9 + 1 = 20 bytes, where strlen would stop after the first 9.
  constexpr char kClass[] = "x11client\0X11client";
  xcb_icccm_set_wm_class(c, w, sizeof kClass, kClass);
  xcb_size_hints_t hints{};
  xcb_icccm_size_hints_set_size(&hints, 0, width, height);
  // Equal least and greatest sizes are how a client tells the window manager that it cannot be
  // resized.
  if (fixed) {
    xcb_icccm_size_hints_set_min_size(&hints, width, height);
    xcb_icccm_size_hints_set_max_size(&hints, width, height);
  }
  xcb_icccm_set_wm_normal_hints(c, w, &hints);
  const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS");
  xcb_atom_t deleteWindow = Atom(c, "WM_DELETE_WINDOW");
  // Without this property the window manager cannot ask the client to close and has to end it by
  // other means.
  if (del) xcb_icccm_set_wm_protocols(c, w, protocols, 1, &deleteWindow);
  SetAtoms(c, w, "_NET_WM_WINDOW_TYPE", {Atom(c, "_NET_WM_WINDOW_TYPE_NORMAL")});
  // The window manager reads the first state when the window is mapped, so it has to be written
  // before xcb_map_window.
  if (maximized) SetAtoms(c, w, "_NET_WM_STATE", {Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"), Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ")});
  if (pid) {
    const uint32_t me = static_cast<uint32_t>(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &me);
    // gethostname need not end a cut-off name with a null; the zeroed last byte, kept out of the
    // length it gets, does.
    char host[HOST_NAME_MAX + 1] = {};
    gethostname(host, sizeof host - 1);
    xcb_icccm_set_wm_client_machine(c, w, XCB_ATOM_STRING, 8, static_cast<uint32_t>(std::strlen(host)), host);
  }
  if (const char* id = std::getenv("DESKTOP_STARTUP_ID"); id && startupId)
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom(c, "_NET_STARTUP_ID"), Atom(c, "UTF8_STRING"), 8,
                        static_cast<uint32_t>(std::strlen(id)), id);
  xcb_map_window(c, w);
  xcb_flush(c);
  // A null event means the connection is lost, so the client also ends, with status 0, when the
  // server goes away.
  while (xcb_generic_event_t* ev = xcb_wait_for_event(c)) {
    // The top bit marks an event that came through SendEvent, as a close request does: 161 & 0x7F
    // = 33, XCB_CLIENT_MESSAGE. The fields are compared here because ev is freed next.
    const bool closing = (ev->response_type & 0x7F) == XCB_CLIENT_MESSAGE &&
                         reinterpret_cast<xcb_client_message_event_t*>(ev)->type == protocols &&
                         reinterpret_cast<xcb_client_message_event_t*>(ev)->data.data32[0] == deleteWindow;
    std::free(ev);
    // The temporary stream closes at the end of this statement, so the marker is complete before
    // the client disconnects. A further request starts the file afresh: two of them under
    // --ignore-delete still leave one "asked".
    if (closing && !marker.empty()) std::ofstream(marker) << (ignore ? "asked\n" : "closed\n");
    if (closing && !ignore) break;
  }
  xcb_disconnect(c);
  return 0;
}
