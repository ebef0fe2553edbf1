#include "x11_desktop.h"

#include <algorithm>

#include "vantry/desktop.h"
#include "vantry/frame.h"
#include "x11_icon.h"
#include "x11_window_hints.h"
#include "xcb_util.h"
#include "xdnd.h"

namespace host::x11 {

namespace {

// A frame with a title bar is a window the window manager should manage (and let the user move
// among the desktop's other windows); the rest are Vantry's own transient pictures.
bool IsManaged(vantry::Hwnd hwnd) { return vantry::FrameControl(hwnd, vantry::FID_TITLEBAR) != 0; }

bool IsIcon(vantry::Hwnd hwnd) {
  const uint32_t style = vantry::QueryWindowStyle(hwnd);
  return (style & vantry::WS_MINIMIZED) && (style & vantry::WS_VISIBLE);
}

}  // namespace

DesktopWindows::DesktopWindows(xcb_connection_t* c, AtomCache& atoms, const xcb_screen_t* screen, uint8_t depth, xcb_pixmap_t picture,
                               int scale, uint32_t eventMask, xcb_cursor_t cursor, XdndTarget* xdnd,
                               std::function<void(const gpi::Region&)> showing)
    : c_(c), screen_(screen), depth_(depth), picture_(picture), scale_(scale), eventMask_(eventMask), cursor_(cursor),
      xdnd_(xdnd), showing_(std::move(showing)), gc_(xcb_generate_id(c)) {
  const uint32_t noExposures = 0;
  xcb_create_gc(c_, gc_, picture_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  const auto a = atoms.Get(kAtoms);
  wmProtocols_ = a[0];
  wmDelete_ = a[1];
  netWmName_ = a[2];
  utf8_ = a[3];
  motifHints_ = a[4];
  windowType_ = a[5];
  typeNormal_ = a[6];
  typeDialog_ = a[7];
  activeWindow_ = a[8];
  netWmIcon_ = a[9];
}

DesktopWindows::~DesktopWindows() {
  for (auto& [hwnd, m] : mirrors_) xcb_destroy_window(c_, m.xw);
  xcb_free_gc(c_, gc_);
}

XRect DesktopWindows::ToX(const vantry::Swp& p, vantry::Size screen) const {
  // Vantry counts y upward from the bottom of the screen; X downward from the top.
  return {p.x * scale_, (screen.cy - p.y - p.cy) * scale_, p.cx * scale_, p.cy * scale_};
}

void DesktopWindows::Create(Mirror& m, vantry::Hwnd owner) {
  m.xw = xcb_generate_id(c_);
  const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, m.managed ? 0u : 1u, eventMask_, cursor_};
  xcb_create_window(c_, depth_, m.xw, screen_->root, static_cast<int16_t>(m.rect.x), static_cast<int16_t>(m.rect.y),
                    static_cast<uint16_t>(std::max(m.rect.width, 1)), static_cast<uint16_t>(std::max(m.rect.height, 1)),
                    0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                    XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, values);
  SetWmClass(c_, m.xw);
  // Files may be dropped on any of our windows (an icon too); the engine picks the window under the
  // pointer.
  if (xdnd_) xdnd_->Advertise(m.xw);
  if (!m.managed) return;
  SetWmDeleteProtocol(c_, m.xw, wmProtocols_, wmDelete_);
  // Motif hints: flags 2 (decorations given), decorations 0: Vantry draws its own frame.
  const uint32_t motif[5] = {2, 0, 0, 0, 0};
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, m.xw, motifHints_, motifHints_, 32, 5, motif);
  NormalHints hints;
  hints.x = m.rect.x;
  hints.y = m.rect.y;
  hints.sized = true;
  hints.width = m.rect.width;
  hints.height = m.rect.height;
  SetWmNormalHints(c_, m.xw, hints);
  const auto it = owner ? mirrors_.find(owner) : mirrors_.end();
  const bool dialog = it != mirrors_.end() && it->second.xw;
  if (dialog) SetWmTransientFor(c_, m.xw, it->second.xw);
  const xcb_atom_t type = dialog ? typeDialog_ : typeNormal_;
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, m.xw, windowType_, XCB_ATOM_ATOM, 32, 1, &type);
}

void DesktopWindows::SetTitle(const Mirror& m) {
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, m.xw, netWmName_, utf8_, 8, static_cast<uint32_t>(m.title.size()),
                      m.title.data());
  SetWmName(c_, m.xw, m.title);
}

void DesktopWindows::Sync(vantry::Size screen) {
  // What the engine has, topmost first; read without our lock (the engine takes its own).
  SinkIcons();
  struct Top {
    vantry::Hwnd hwnd;
    vantry::Swp pos;
    bool shown;
    bool managed;
    bool icon;
    vantry::Hwnd owner;
    std::string title;
    std::vector<uint32_t> netIcon;
  };
  std::vector<Top> tops;
  vantry::WindowEnumeration en(vantry::kDesktop);
  for (vantry::Hwnd h = en.Next(); h; h = en.Next()) {
    Top t{h, {}, false, false, false, 0, {}, {}};
    if (!vantry::QueryWindowPos(h, t.pos)) continue;
    t.shown = (vantry::QueryWindowStyle(h) & vantry::WS_VISIBLE) && t.pos.cx > 0 && t.pos.cy > 0;
    t.icon = IsIcon(h);
    // A minimized frame is its icon: not the window manager's, but a picture on the desktop.
    t.managed = IsManaged(h) && !t.icon;
    t.owner = vantry::QueryWindow(h, vantry::Relation::Owner);
    if (t.managed) {
      t.title = vantry::QueryWindowText(h);
      // The icon is read now, on this thread; a frame shows the icon it was given until it is given
      // another, which the next sync sees.
      const auto* icon = reinterpret_cast<const gpi::Icon*>(vantry::SendMsg(h, vantry::FM_QUERYICON));
      if (icon) t.netIcon = NetWmIcon(*icon);
    }
    tops.push_back(std::move(t));
  }
  if (showing_) {
    gpi::Region area;
    for (const Top& t : tops)
      if (t.shown) area.Union(gpi::Rect{t.pos.x, t.pos.y, t.pos.x + t.pos.cx, t.pos.y + t.pos.cy});
    showing_(area);
  }
  const vantry::Hwnd active = vantry::QueryActiveWindow();
  // While the engine holds the capture (a menu, a drag) every click is its, also one outside our
  // windows (which ends a menu): the pointer is grabbed by the top-level X window of the capture.
  vantry::Hwnd top = vantry::QueryCapture();
  while (top && vantry::QueryWindow(top, vantry::Relation::Parent) != vantry::kDesktop)
    top = vantry::QueryWindow(top, vantry::Relation::Parent);

  // Our lock only now: ScreenChanged takes it under the engine's lock, so no engine call may come
  // while it is held.
  std::lock_guard lk(mu_);
  // Gone windows lose their X windows.
  for (auto it = mirrors_.begin(); it != mirrors_.end();) {
    const bool there = std::any_of(tops.begin(), tops.end(), [&](const Top& t) { return t.hwnd == it->first; });
    if (there) {
      ++it;
      continue;
    }
    xcb_destroy_window(c_, it->second.xw);
    it = mirrors_.erase(it);
  }
  std::vector<vantry::Hwnd> order;
  // Bottom first, so that an owner has its X window before what it owns.
  for (auto t = tops.rbegin(); t != tops.rend(); ++t) {
    auto [it, added] = mirrors_.try_emplace(t->hwnd);
    Mirror& m = it->second;
    const XRect rect = ToX(t->pos, screen);
    if (!added && (m.managed != t->managed || m.icon != t->icon)) {
      // Minimized or restored: the window manager's window becomes an icon of ours or back, so the
      // X window is made anew for its new kind.
      xcb_destroy_window(c_, m.xw);
      m = Mirror{};
      added = true;
      if (active_ == t->hwnd) active_ = 0;  // the new window is asked for as the active one again
    }
    if (added) {
      m.hwnd = t->hwnd;
      m.managed = t->managed;
      m.icon = t->icon;
      m.rect = rect;
      Create(m, t->owner);
    }
    if (m.managed && t->title != m.title) {
      m.title = t->title;
      SetTitle(m);
    }
    if (m.managed && t->netIcon != m.netIcon) {
      m.netIcon = std::move(t->netIcon);
      if (m.netIcon.empty()) xcb_delete_property(c_, m.xw, netWmIcon_);
      else
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, m.xw, netWmIcon_, XCB_ATOM_CARDINAL, 32,
                            static_cast<uint32_t>(m.netIcon.size()), m.netIcon.data());
    }
    if (!t->shown) {
      if (m.mapped) xcb_unmap_window(c_, m.xw);
      m.mapped = false;
      continue;
    }
    if (rect != m.rect) {
      m.rect = rect;
      const uint32_t geometry[] = {static_cast<uint32_t>(rect.x), static_cast<uint32_t>(rect.y),
                                   static_cast<uint32_t>(rect.width), static_cast<uint32_t>(rect.height)};
      xcb_configure_window(c_, m.xw, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT, geometry);
      if (m.mapped) Copy(m, m.rect);
    }
    if (!m.mapped) {
      xcb_map_window(c_, m.xw);
      m.mapped = true;
      if (m.icon) {
        // Icons lie on the desktop below every window, ours and the other programs'.
        const uint32_t below = XCB_STACK_MODE_BELOW;
        xcb_configure_window(c_, m.xw, XCB_CONFIG_WINDOW_STACK_MODE, &below);
      }
    }
    if (!m.icon) order.insert(order.begin(), t->hwnd);
  }
  // The stacking among our windows follows the engine's when the engine changed it. Another
  // program's window may lie between two of ours; that is the desktop's business. A change the
  // window manager made (a click raised one of ours) is not undone: the engine follows it through
  // the click or the focus. When ours are out of the engine's order, the windows from the lowest one
  // out of place up are raised in turn (the window manager carries this out for the ones it
  // manages), which leaves the windows below that one where they are.
  // The active window is left out: the window manager raises it, for the click that activated it
  // or for the activation request below, and raising it here as well would race with that.
  if (order != engineOrder_) {
    engineOrder_ = order;
    std::vector<vantry::Hwnd> now = XOrder();
    std::erase(order, active);
    std::erase(now, active);
    size_t keep = 0;  // how many of the bottom windows are already in order
    while (keep < order.size() && keep < now.size() && order[order.size() - 1 - keep] == now[now.size() - 1 - keep])
      ++keep;
    if (now != order)
      for (size_t i = order.size() - keep; i-- > 0;) {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c_, mirrors_[order[i]].xw, XCB_CONFIG_WINDOW_STACK_MODE, &above);
      }
  }
  const auto held = top ? mirrors_.find(top) : mirrors_.end();
  if (held != mirrors_.end() && held->second.mapped && !grabbed_) {
    constexpr uint16_t kPointerEvents =
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
    XPtr<xcb_grab_pointer_reply_t> g(xcb_grab_pointer_reply(
        c_, xcb_grab_pointer(c_, 1, held->second.xw, kPointerEvents, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                             XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr));
    grabbed_ = g && g->status == XCB_GRAB_STATUS_SUCCESS;
  } else if (held == mirrors_.end() && grabbed_) {
    xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
    grabbed_ = false;
  }
  // The engine's activation goes to the window manager as the standard request (source: application).
  if (active != active_) {
    active_ = active;
    const auto it = mirrors_.find(active);
    if (it != mirrors_.end() && it->second.managed && it->second.mapped)
      SendClientMessageToRoot(it->second.xw, activeWindow_, {1, XCB_CURRENT_TIME, 0, 0, 0});
  }
  xcb_flush(c_);
}

void DesktopWindows::SinkIcons() {
  // When an icon lies above another window, every icon goes to the bottom in turn, topmost first,
  // which keeps their order among themselves.
  std::vector<vantry::Hwnd> icons;
  bool above = false;
  vantry::WindowEnumeration en(vantry::kDesktop);
  for (vantry::Hwnd h = en.Next(); h; h = en.Next()) {
    if (!vantry::IsWindowVisible(h)) continue;
    if (IsIcon(h)) icons.push_back(h);
    else above = above || !icons.empty();
  }
  if (above)
    for (vantry::Hwnd h : icons) vantry::SetWindowPos(h, vantry::kBottom, 0, 0, 0, 0, vantry::SWP_ZORDER);
}

void DesktopWindows::SendClientMessageToRoot(xcb_window_t about, xcb_atom_t type, const std::array<uint32_t, 5>& data) {
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = about;
  ev.type = type;
  for (int i = 0; i < 5; ++i) ev.data.data32[i] = data[static_cast<size_t>(i)];
  xcb_send_event(c_, 0, screen_->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ev));
}

std::vector<vantry::Hwnd> DesktopWindows::XOrder() {
  std::vector<vantry::Hwnd> out;
  XPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, screen_->root), nullptr));
  if (!tree) return out;
  const xcb_window_t* kids = xcb_query_tree_children(tree.get());
  // The root's children come bottom first; ours are there themselves or as their frames.
  for (int i = xcb_query_tree_children_length(tree.get()); i-- > 0;)
    for (const auto& [hwnd, m] : mirrors_)
      if (m.mapped && !m.icon && (m.xw == kids[i] || (m.frame && m.frame == kids[i]))) out.push_back(hwnd);
  return out;
}

void DesktopWindows::Copy(const Mirror& m, const XRect& part) {
  const XRect p = Intersect(part, m.rect);
  if (p.width <= 0) return;
  xcb_copy_area(c_, picture_, m.xw, gc_, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y),
                static_cast<int16_t>(p.x - m.rect.x), static_cast<int16_t>(p.y - m.rect.y),
                static_cast<uint16_t>(p.width), static_cast<uint16_t>(p.height));
}

void DesktopWindows::Show(const std::vector<XRect>& damage) {
  std::lock_guard lk(mu_);
  for (const auto& [hwnd, m] : mirrors_) {
    if (!m.mapped) continue;
    for (const XRect& d : damage) Copy(m, d);
  }
}

DesktopWindows::Mirror* DesktopWindows::ByX(xcb_window_t w) {
  for (auto& [hwnd, m] : mirrors_)
    if (m.xw == w) return &m;
  return nullptr;
}

bool DesktopWindows::Owns(xcb_window_t w) const {
  std::lock_guard lk(mu_);
  return const_cast<DesktopWindows*>(this)->ByX(w) != nullptr;
}

bool DesktopWindows::Empty() const {
  std::lock_guard lk(mu_);
  return mirrors_.empty();
}

void DesktopWindows::KeepActivationHere(vantry::Hwnd hwnd) {
  std::lock_guard lk(mu_);
  active_ = hwnd;
}

vantry::Hwnd DesktopWindows::HwndOf(xcb_window_t w) const {
  std::lock_guard lk(mu_);
  const Mirror* m = const_cast<DesktopWindows*>(this)->ByX(w);
  return m ? m->hwnd : 0;
}

xcb_window_t DesktopWindows::WindowOf(vantry::Hwnd hwnd) const {
  std::lock_guard lk(mu_);
  const auto it = mirrors_.find(hwnd);
  return it == mirrors_.end() ? 0 : it->second.xw;
}

void DesktopWindows::SetPicture(xcb_pixmap_t picture) {
  std::lock_guard lk(mu_);
  picture_ = picture;
}

void DesktopWindows::SetCursor(xcb_cursor_t cursor) {
  std::lock_guard lk(mu_);
  cursor_ = cursor;
  for (auto& [hwnd, m] : mirrors_) xcb_change_window_attributes(c_, m.xw, XCB_CW_CURSOR, &cursor_);
}

bool DesktopWindows::Handle(const xcb_generic_event_t* ev, vantry::Size screen) {
  switch (ev->response_type & 0x7F) {
    case XCB_EXPOSE: {
      const auto& e = *reinterpret_cast<const xcb_expose_event_t*>(ev);
      std::lock_guard lk(mu_);
      Mirror* m = ByX(e.window);
      if (!m) return false;
      Copy(*m, {m->rect.x + e.x, m->rect.y + e.y, e.width, e.height});
      return true;
    }
    case XCB_CONFIGURE_NOTIFY: {
      // The window manager moved or sized one of its windows (a move of its own, snapping, a
      // constraint on ours): the engine's window follows. Its place on the root is asked for, since
      // a reparenting manager reports places inside its frame.
      const auto& e = *reinterpret_cast<const xcb_configure_notify_event_t*>(ev);
      vantry::Hwnd hwnd = 0;
      XRect now{};
      {
        std::lock_guard lk(mu_);
        Mirror* m = ByX(e.window);
        if (!m) return false;
        if (!m->managed) return true;
        XPtr<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, m->xw, screen_->root, 0, 0), nullptr));
        if (!t) return true;
        now = {t->dst_x, t->dst_y, e.width, e.height};
        if (now == m->rect) return true;
        m->rect = now;
        hwnd = m->hwnd;
      }
      const int32_t cx = now.width / scale_, cy = now.height / scale_;
      const int32_t x = now.x / scale_, y = screen.cy - now.y / scale_ - cy;
      vantry::SetWindowPos(hwnd, 0, x, y, cx, cy, vantry::SWP_MOVE | vantry::SWP_SIZE);
      return true;
    }
    case XCB_REPARENT_NOTIFY: {
      const auto& e = *reinterpret_cast<const xcb_reparent_notify_event_t*>(ev);
      std::lock_guard lk(mu_);
      Mirror* m = ByX(e.window);
      if (!m) return false;
      m->frame = e.parent == screen_->root ? 0 : e.parent;
      return true;
    }
    case XCB_FOCUS_IN: {
      // The window manager activated one of ours (a click on it, its task switcher): so does the engine.
      const auto& e = *reinterpret_cast<const xcb_focus_in_event_t*>(ev);
      if (e.detail == XCB_NOTIFY_DETAIL_INFERIOR || e.detail == XCB_NOTIFY_DETAIL_POINTER) return false;
      vantry::Hwnd hwnd = 0;
      {
        std::lock_guard lk(mu_);
        Mirror* m = ByX(e.event);
        if (!m || !m->managed) return false;
        hwnd = m->hwnd;
        active_ = hwnd;  // no request back for what the manager did itself
      }
      if (vantry::QueryActiveWindow() != hwnd) vantry::SetActiveWindow(hwnd);
      return false;  // the host's own focus handling still sees it
    }
    case XCB_CLIENT_MESSAGE: {
      const auto& e = *reinterpret_cast<const xcb_client_message_event_t*>(ev);
      if (e.type != wmProtocols_ || e.data.data32[0] != wmDelete_) return false;
      vantry::Hwnd hwnd = 0;
      {
        std::lock_guard lk(mu_);
        Mirror* m = ByX(e.window);
        if (!m) return false;
        hwnd = m->hwnd;
      }
      // The window manager's close is the frame's own Close.
      vantry::PostMsg(hwnd, vantry::VM_SYSCOMMAND, vantry::SC_CLOSE);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace host::x11
