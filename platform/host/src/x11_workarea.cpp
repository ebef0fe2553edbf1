#include "x11_workarea.h"

#include <xcb/randr.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "xcb_util.h"

namespace host::x11 {

XRect Intersect(const XRect& a, const XRect& b) {
  const int32_t x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int32_t x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

XRect WholeScreen(const xcb_screen_t* screen) { return {0, 0, screen->width_in_pixels, screen->height_in_pixels}; }

// A 32-bit CARDINAL property's values; empty when it is not there.
std::vector<uint32_t> Cardinals(xcb_get_property_reply_t* r) {
  if (!r || r->format != 32 || r->type != XCB_ATOM_CARDINAL) return {};
  const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
  return {v, v + xcb_get_property_value_length(r) / 4};
}

xcb_get_property_cookie_t AskCardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name) {
  return xcb_get_property(c, 0, window, name, XCB_ATOM_CARDINAL, 0, 1024);
}

std::vector<uint32_t> CardinalProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name) {
  if (name == XCB_ATOM_NONE) return {};
  XPtr<xcb_get_property_reply_t> r(xcb_get_property_reply(c, AskCardinals(c, window, name), nullptr));
  return Cardinals(r.get());
}

// The work area of the desktop the window manager shows (the whole screen without one): four
// numbers a desktop, the current desktop's, else the first.
XRect DesktopWorkArea(const XRect& whole, const std::vector<uint32_t>& current, const std::vector<uint32_t>& areas) {
  size_t at = current.empty() ? 0 : static_cast<size_t>(current[0]) * 4;
  if (at + 4 > areas.size()) at = 0;
  if (areas.size() < 4) return whole;
  const XRect area = Intersect(whole, {static_cast<int32_t>(areas[at]), static_cast<int32_t>(areas[at + 1]),
                                       static_cast<int32_t>(areas[at + 2]), static_cast<int32_t>(areas[at + 3])});
  return area.width > 0 ? area : whole;
}

}  // namespace

FrameExtents AskFrameExtents(xcb_connection_t* c, AtomCache& atoms, const xcb_screen_t* screen, xcb_window_t window) {
  const auto names = atoms.Get(kFrameExtentsAtoms);
  const xcb_atom_t request = names[0], extents = names[1];
  XPtr<xcb_get_property_reply_t> supported(xcb_get_property_reply(
      c, xcb_get_property(c, 0, screen->root, names[2], XCB_ATOM_ATOM, 0, 4096), nullptr));
  if (!supported || supported->format != 32 || request == XCB_ATOM_NONE) return {};
  const auto* supportedAtoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
  const int n = xcb_get_property_value_length(supported.get()) / 4;
  if (std::find(supportedAtoms, supportedAtoms + n, request) == supportedAtoms + n) return {};
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = window;
  ev.type = request;
  xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ev));
  // The answer is a property the window manager sets; a manager that does not answer costs a moment.
  for (int i = 0; i < 25; ++i) {
    const std::vector<uint32_t> v = CardinalProperty(c, window, extents);
    if (v.size() >= 4)
      return {static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
              static_cast<int32_t>(v[3])};
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

std::vector<XRect> MonitorWorkAreas(xcb_connection_t* c, AtomCache& atoms, const xcb_screen_t* screen) {
  // One round trip when the atoms are known (the host asks for them with the rest at its start):
  // RandR's version, the monitors and the two properties go out together.
  // The monitors are asked right behind the version, which the server has agreed by then; a
  // server without them answers an error, and the whole screen counts as one monitor.
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
  const bool randr = ext && ext->present;
  xcb_randr_query_version_cookie_t versionCookie{};
  xcb_randr_get_monitors_cookie_t monitorsCookie{};
  if (randr) {
    versionCookie = xcb_randr_query_version(c, 1, 5);
    monitorsCookie = xcb_randr_get_monitors(c, screen->root, 1);
  }
  const auto names = atoms.Get(kWorkAreaAtoms);
  xcb_get_property_cookie_t current{}, areas{};
  if (names[0] != XCB_ATOM_NONE) current = AskCardinals(c, screen->root, names[0]);
  if (names[1] != XCB_ATOM_NONE) areas = AskCardinals(c, screen->root, names[1]);

  std::vector<XRect> monitors;
  if (randr) {
    XPtr<xcb_randr_query_version_reply_t> v(xcb_randr_query_version_reply(c, versionCookie, nullptr));
    XPtr<xcb_randr_get_monitors_reply_t> m(xcb_randr_get_monitors_reply(c, monitorsCookie, nullptr));
    if (m && v && (v->major_version > 1 || v->minor_version >= 5)) {
      for (auto it = xcb_randr_get_monitors_monitors_iterator(m.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
        const XRect r{it.data->x, it.data->y, it.data->width, it.data->height};
        if (r.width <= 0 || r.height <= 0) continue;
        if (it.data->primary) monitors.insert(monitors.begin(), r);
        else monitors.push_back(r);
      }
    }
  }
  const XRect whole = WholeScreen(screen);
  if (monitors.empty()) monitors.push_back(whole);
  XPtr<xcb_get_property_reply_t> currentReply(names[0] != XCB_ATOM_NONE ? xcb_get_property_reply(c, current, nullptr)
                                                                        : nullptr);
  XPtr<xcb_get_property_reply_t> areasReply(names[1] != XCB_ATOM_NONE ? xcb_get_property_reply(c, areas, nullptr)
                                                                      : nullptr);
  const XRect work = DesktopWorkArea(whole, Cardinals(currentReply.get()), Cardinals(areasReply.get()));

  std::vector<XRect> out;
  for (const XRect& monitor : monitors) {
    const XRect area = Intersect(monitor, work);
    out.push_back(area.width > 0 ? area : monitor);
  }
  return out;
}

XRect PrimaryWorkArea(xcb_connection_t* c, AtomCache& atoms, const xcb_screen_t* screen) {
  return MonitorWorkAreas(c, atoms, screen).front();
}

}  // namespace host::x11
