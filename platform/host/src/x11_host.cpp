// The X11 host: one window of the user's X session shows the Vantry screen. Start reading at
// X11Host::Open; input arrives in WaitForInput, which the engine's input thread calls when its queue
// is empty, and each X event is handled by one function of Impl below.
#include "host/x11_host.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/randr.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>

#include "base/floor_div.h"
#include "vantry/desktop.h"
#include "x11_image.h"
#include "x11_keys.h"
#include "x11_workarea.h"
#include "x11_xsettings.h"
#include "xcb_util.h"
#include "x11_cursor.h"
#include "x11_desktop.h"
#include "x11_others.h"
#include "x11_window_hints.h"
#include "xdnd.h"

namespace host {

namespace {

using namespace host::x11;

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The screen's visual must hold 0x00RRGGBB pixels as 32-bit words in our byte order, as the
// framebuffer does, so that pixels go out without conversion.
bool FindVisual(xcb_connection_t* c, const xcb_screen_t* screen, uint8_t& depth, std::string& error) {
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
      if (v.data->visual_id != screen->root_visual) continue;
      const xcb_setup_t* setup = xcb_get_setup(c);
      bool formatOk = false;
      for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == d.data->depth && f.data->bits_per_pixel == 32) formatOk = true;
      if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && d.data->depth == 24 && formatOk &&
          v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF &&
          setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) {
        depth = d.data->depth;
        return true;
      }
    }
  }
  error = "the X screen needs 24-bit true colour";
  return false;
}

Connection Connect(const std::string& display, xcb_screen_t*& screen, std::string& error) {
  int number = 0;
  Connection c(xcb_connect(display.empty() ? nullptr : display.c_str(), &number));
  if (xcb_connection_has_error(c.get())) {
    error = "cannot open the X display " + (display.empty() ? std::string("given by DISPLAY") : display);
    return nullptr;
  }
  auto it = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
  for (int i = 0; i < number && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) {
    error = "the X display has no such screen";
    return nullptr;
  }
  screen = it.data;
  return c;
}

// Whole-number scaling for large screens: a screen of at least twice 1920x1080 doubles each pel, and
// so on, as long as the window still fits.
int AutoScale(const xcb_screen_t* screen, vantry::Size size) {
  int n = std::clamp(std::min(screen->width_in_pixels / 1920, screen->height_in_pixels / 1080), 1, 4);
  while (n > 1 && (size.cx * n > screen->width_in_pixels || size.cy * n > screen->height_in_pixels)) --n;
  return n;
}

// The screen's size in pels: the work area's, or the asked size cut to the work area, so that no
// scale puts a part of the Vantry screen where the window manager would cut it off.
vantry::Size FitToWorkArea(const HostOptions& options, const XRect& area, int scale) {
  vantry::Size size{area.width / scale, area.height / scale};
  if (!options.fitWorkArea) size = {std::min(options.screen.cx, size.cx), std::min(options.screen.cy, size.cy)};
  return {std::max(size.cx, 64), std::max(size.cy, 64)};
}

constexpr std::array<std::string_view, 2> kWindowAtoms{"WM_PROTOCOLS", "WM_DELETE_WINDOW"};

}  // namespace

struct X11Host::Impl {
  HostOptions options;
  Connection conn;
  xcb_connection_t* c = nullptr;
  std::unique_ptr<AtomCache> atoms;  // every part's atoms, asked for together at the start
  xcb_screen_t* screen = nullptr;
  xcb_window_t window = 0;
  xcb_cursor_t cursor = 0;
  uint8_t depth = 24;
  int scale = 1;
  xcb_atom_t wmProtocols = 0, wmDelete = 0;
  xcb_atom_t netWorkArea = 0, netCurrentDesktop = 0;
  uint8_t randrEvents = 0;  // the first event number of RandR, 0 without it
  Keyboard keyboard;
  std::unique_ptr<XdndTarget> xdnd;
  // Desktop mode: the picture of the whole screen, and the X windows that show its parts.
  xcb_pixmap_t picture = 0;
  std::unique_ptr<DesktopWindows> desktop;
  std::unique_ptr<OtherClients> others;  // the desktop's other programs' windows
  Fd wake;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::map<xcb_keycode_t, KeyInput> held;  // keys down, as they went in
  bool lost = false;
  X11Host* host = nullptr;  // the face of this, for what the parts ask of it

  std::mutex mu;  // guards the picture and the size: ScreenChanged comes from any thread
  std::unique_ptr<ScreenImage> image;
  vantry::Size size;
  std::vector<gpi::Rect> workAreas;  // desktop mode: each monitor's, in pels, primary first
  // Desktop mode: the rest of the screen is the user's desktop, so the picture needs the screen only
  // where our windows show it. Changes elsewhere wait until a window comes there.
  gpi::Region shown;   // where the shown top-level windows were at the last sync
  gpi::Region unsent;  // changed on the screen and not yet in the picture
  // Desktop mode: the pointer's shape changed while we had no X window to show it on; the cursor is
  // made when the first one comes.
  bool cursorStale = false;
  // A picture has gone out: the keymap is read when the input thread is idle after that.
  std::atomic<bool> pictureSent{false};
  // The server may still be reading pels the engine paints into (ScreenPels) within `reading`
  // (Vantry coordinates, the bounds of what was sent): the engine's next change there waits. The
  // flag is read without the lock, so that a paint with nothing in flight costs nothing more.
  std::atomic<bool> serverReadsScreen{false};
  gpi::Rect reading;

  ~Impl() {
    image.reset();
    if (c) {
      xdnd.reset();
      others.reset();
      desktop.reset();
      if (picture) xcb_free_pixmap(c, picture);
      if (window) xcb_destroy_window(c, window);
      if (cursor) xcb_free_cursor(c, cursor);
      xcb_flush(c);
    }
  }

  void Notice(std::string_view text) {
    if (options.onNotice) options.onNotice(text);
    else std::fprintf(stderr, "pallaster: %.*s\n", static_cast<int>(text.size()), text.data());
  }

  vantry::Size Size() {
    std::lock_guard lk(mu);
    return size;
  }

  vantry::Point ToDesktop(int32_t wx, int32_t wy) {
    vantry::Size s = Size();
    return {std::clamp(base::FloorDiv(wx, scale), -32768, 32767), std::clamp(s.cy - 1 - base::FloorDiv(wy, scale), -32768, 32767)};
  }

  void AskEarly();
  void LoadKeyboard();
  bool Create(std::string& error);
  bool CreateDesktop(std::string& error);
  void ReadWorkAreas();
  void OnRootResize(int32_t width, int32_t height);
  bool ProcessEvents();
  void Handle(const xcb_generic_event_t* ev);
  void OnExpose(const xcb_expose_event_t& e);
  void OnConfigure(const xcb_configure_notify_event_t& e);
  void OnButton(const xcb_button_press_event_t& e, bool down);
  void OnKey(const xcb_key_press_event_t& e, bool down);
  void OnFocusOut();
  void OnClientMessage(const xcb_client_message_event_t& e);
  bool RootToDesktop(int16_t rx, int16_t ry, vantry::Point& out);
  void Showing(const gpi::Region& area);
  void SendLocked(const gpi::Surface& surface, const gpi::Region& damage);
  void NoteReadsLocked(const gpi::Rect& area) {
    if (!image->ServerReadsLent()) return;
    reading = gpi::Union(reading, area);
    serverReadsScreen = true;
  }
  void SetCursor();
};

void X11Host::Impl::AskEarly() {
  // Every question whose answer start-up needs goes out before the first answer is awaited: each is
  // a round trip to the server otherwise.
  Keyboard::Ask(c);
  if (options.sharedMemory) ScreenImage::Ask(c);
  xcb_prefetch_extension_data(c, &xcb_randr_id);
  atoms->Ask(kWorkAreaAtoms);
  atoms->Ask(XdndAtoms::kNames);
  if (options.desktopMode) {
    atoms->Ask(DesktopWindows::kAtoms);
    atoms->Ask(OtherClients::kAtoms);
  } else {
    atoms->Ask(kFrameExtentsAtoms);
    atoms->Ask(kWindowAtoms);
    const std::string settings = XSettingsSelection(c, screen);
    atoms->Ask(std::array<std::string_view, 2>{settings, kXSettingsProperty});
  }
}

void X11Host::Impl::LoadKeyboard() {
  std::string error;
  if (!keyboard.Load(error)) Notice(error);
}

bool X11Host::Impl::Create(std::string& error) {
  if (!FindVisual(c, screen, depth, error)) return false;
  AskEarly();
  if (!keyboard.Open(c, error)) return false;
  wake.fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake.fd < 0) {
    error = "cannot create the host's wake-up event";
    return false;
  }

  // The X cursor is the arrow until the window system sets a pointer shape of its own.
  xcb_font_t font = xcb_generate_id(c);
  xcb_open_font(c, font, 6, "cursor");
  cursor = xcb_generate_id(c);
  constexpr uint16_t kLeftPtr = 68;
  xcb_create_glyph_cursor(c, cursor, font, font, kLeftPtr, kLeftPtr + 1, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF);
  xcb_close_font(c, font);

  if (options.desktopMode) return CreateDesktop(error);

  const XRect area = PrimaryWorkArea(c, *atoms, screen);
  if (options.scale > 0) scale = options.scale;
  else if (options.fitWorkArea) scale = std::clamp(std::min(area.width / 1920, area.height / 1080), 1, 4);
  else scale = AutoScale(screen, options.screen);
  size = FitToWorkArea(options, area, scale);
  if (size.cx * scale > 32767 || size.cy * scale > 32767) {
    error = "the screen is too large for that scale";
    return false;
  }
  window = xcb_generate_id(c);
  const uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS |
                          XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                          XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_FOCUS_CHANGE;
  const uint32_t values[] = {screen->black_pixel, events, cursor};
  xcb_create_window(c, depth, window, screen->root, static_cast<int16_t>(area.x), static_cast<int16_t>(area.y),
                    static_cast<uint16_t>(size.cx * scale),
                    static_cast<uint16_t>(size.cy * scale), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, values);

  // The window manager's frame goes round the window inside the work area too. Under the default
  // gravity the place asked for is the frame's corner.
  if (const FrameExtents fe = AskFrameExtents(c, *atoms, screen, window); fe.left + fe.right + fe.top + fe.bottom > 0) {
    const XRect inner{area.x, area.y, area.width - fe.left - fe.right, area.height - fe.top - fe.bottom};
    const vantry::Size fitted = FitToWorkArea(options, inner, scale);
    if (fitted != size) {
      size = fitted;
      const uint32_t geometry[] = {static_cast<uint32_t>(size.cx * scale), static_cast<uint32_t>(size.cy * scale)};
      xcb_configure_window(c, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, geometry);
    }
  }

  SetWmName(c, window, "Pallaster");
  SetWmClass(c, window);
  const auto protocols = atoms->Get(kWindowAtoms);
  wmProtocols = protocols[0];
  wmDelete = protocols[1];
  SetWmDeleteProtocol(c, window, wmProtocols, wmDelete);
  NormalHints hints;
  // The place is the work area's corner: asked for, not left to the window manager's choice.
  hints.x = area.x;
  hints.y = area.y;
  hints.minimum = true;
  hints.minWidth = hints.minHeight = 64 * scale;
  hints.zeroBase = true;
  hints.increments = true;
  hints.widthInc = hints.heightInc = scale;
  SetWmNormalHints(c, window, hints);

  image = std::make_unique<ScreenImage>(c, window, depth, options.sharedMemory);
  image->Resize(size, scale);

  XdndTarget::Hooks hooks;
  hooks.toDesktop = [this](int16_t rx, int16_t ry, vantry::Point& out) { return RootToDesktop(rx, ry, out); };
  hooks.notice = [this](std::string_view text) { Notice(text); };
  xdnd = std::make_unique<XdndTarget>(c, *atoms, window, options.fileDropOneStart, std::move(hooks));
  xdnd->Advertise();

  ReadXSettingsTheme(c, *atoms, screen);
  xcb_map_window(c, window);
  // Without a window manager the window is viewable once the server has seen this round trip.
  XPtr<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  if (xcb_connection_has_error(c)) {
    error = "the X display closed while the window was being made";
    return false;
  }
  return true;
}

bool X11Host::Impl::CreateDesktop(std::string& error) {
  // The screen is the X screen; the scale follows its size as for the window, unless given.
  scale = options.scale > 0 ? options.scale
                            : std::clamp(std::min(screen->width_in_pixels / 1920, screen->height_in_pixels / 1080), 1, 4);
  size = {std::max(screen->width_in_pixels / scale, 64), std::max(screen->height_in_pixels / scale, 64)};
  if (size.cx * scale > 32767 || size.cy * scale > 32767) {
    error = "the screen is too large for that scale";
    return false;
  }
  picture = xcb_generate_id(c);
  xcb_create_pixmap(c, depth, picture, screen->root, static_cast<uint16_t>(size.cx * scale),
                    static_cast<uint16_t>(size.cy * scale));
  image = std::make_unique<ScreenImage>(c, picture, depth, options.sharedMemory);
  image->Resize(size, scale);
  const uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS |
                          XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                          XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_FOCUS_CHANGE;
  // File drags may end on any of our windows; places are the root's, as for the pointer.
  XdndTarget::Hooks hooks;
  hooks.toDesktop = [this](int16_t rx, int16_t ry, vantry::Point& out) {
    out = ToDesktop(rx, ry);
    return true;
  };
  hooks.notice = [this](std::string_view text) { Notice(text); };
  hooks.owns = [this](xcb_window_t w) { return desktop && desktop->Owns(w); };
  xdnd = std::make_unique<XdndTarget>(c, *atoms, 0, options.fileDropOneStart, std::move(hooks));
  unsent = gpi::Region(gpi::Rect{0, 0, size.cx, size.cy});  // a new pixmap holds nothing yet
  desktop = std::make_unique<DesktopWindows>(c, *atoms, screen, depth, picture, scale, events, cursor, xdnd.get(),
                                             [this](const gpi::Region& area) { Showing(area); });
  // The wait pointer of a start shows over our windows until the program's window comes.
  others = std::make_unique<OtherClients>(
      c, *atoms, screen, options.display, scale, [this] { return Size(); }, *desktop,
      [this] { if (host) host->PointerChanged(); }, [this](std::string_view text) { Notice(text); });
  if (!others->Open(error)) return false;

  // The work area follows the window manager (a panel comes or goes) and the monitors (RandR); the
  // screen's size follows the root's. The property notices also bring the other programs' watch
  // the changes of the client list.
  const auto workAreaAtoms = atoms->Get(kWorkAreaAtoms);
  netCurrentDesktop = workAreaAtoms[0];
  netWorkArea = workAreaAtoms[1];
  const uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &rootEvents);
  if (const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id); ext && ext->present) {
    randrEvents = ext->first_event;
    xcb_randr_select_input(c, screen->root,
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
  }
  // The work area's answers come after every request before them has been carried out: no sync
  // is needed behind them.
  ReadWorkAreas();
  others->TakeClientList();
  if (xcb_connection_has_error(c)) {
    error = "the X display closed while the screen was being made";
    return false;
  }
  return true;
}

void X11Host::Impl::ReadWorkAreas() {
  const std::vector<XRect> areas = MonitorWorkAreas(c, *atoms, screen);
  std::vector<gpi::Rect> pels;
  {
    std::lock_guard lk(mu);
    // Whole pels inside each area; Vantry counts y upward from the screen's bottom.
    for (const XRect& a : areas) {
      const int32_t left = (a.x + scale - 1) / scale, right = (a.x + a.width) / scale;
      const int32_t top = (a.y + scale - 1) / scale, bottom = (a.y + a.height) / scale;
      if (right > left && bottom > top) pels.push_back({left, size.cy - bottom, right, size.cy - top});
    }
    workAreas = pels;
  }
  vantry::SetWorkAreas(pels);
}

void X11Host::Impl::OnRootResize(int32_t width, int32_t height) {
  // The connection's setup keeps the size the screen had when we connected; the work area is read
  // against the new one.
  screen->width_in_pixels = static_cast<uint16_t>(width);
  screen->height_in_pixels = static_cast<uint16_t>(height);
  const vantry::Size next{std::max(width / scale, 64), std::max(height / scale, 64)};
  bool resized = false;
  vantry::Size was;
  {
    std::lock_guard lk(mu);
    was = size;
    if (next != size) {
      size = next;
      // A new picture of the new size; the engine repaints all of it after the resize below.
      const xcb_pixmap_t old = picture;
      picture = xcb_generate_id(c);
      xcb_create_pixmap(c, depth, picture, screen->root, static_cast<uint16_t>(size.cx * scale),
                        static_cast<uint16_t>(size.cy * scale));
      image = std::make_unique<ScreenImage>(c, picture, depth, options.sharedMemory);
      image->Resize(size, scale);
      unsent = gpi::Region(gpi::Rect{0, 0, size.cx, size.cy});
      desktop->SetPicture(picture);
      xcb_free_pixmap(c, old);
      resized = true;
    }
  }
  ReadWorkAreas();
  if (!resized || !vantry::EngineRunning()) return;
  vantry::ResizeScreen(next);
  // Vantry counts y from the screen's bottom, X from its top: windows keep their places from the
  // top, as the user sees them, and icons theirs in the slots along the bottom.
  const int32_t dy = next.cy - was.cy;
  vantry::WindowEnumeration en(vantry::kDesktop);
  for (vantry::Hwnd h = en.Next(); h && dy != 0; h = en.Next()) {
    vantry::Swp pos;
    if (!vantry::QueryWindowPos(h, pos) || (vantry::QueryWindowStyle(h) & (vantry::WS_MINIMIZED | vantry::WS_MAXIMIZED)))
      continue;
    vantry::SetWindowPos(h, 0, pos.x, pos.y + dy, 0, 0, vantry::SWP_MOVE);
  }
}

void X11Host::Impl::Showing(const gpi::Region& area) {
  // On the input thread, outside the engine's lock: a part of the surface painted meanwhile is
  // reported again, and then lies where it is sent at once.
  const gpi::Surface& surface = vantry::ScreenSurface();
  bool makeCursor = false;
  {
    std::lock_guard lk(mu);
    shown = area;
    gpi::Region late = unsent;
    late.Intersect(area);
    if (!late.Empty() && image->ScreenSize() == vantry::Size{surface.Width(), surface.Height()}) {
      unsent.Subtract(late);
      SendLocked(surface, late);
    }
    // Windows are about to come: they show the pointer's shape of now.
    makeCursor = cursorStale && !area.Empty();
    if (makeCursor) cursorStale = false;
  }
  if (makeCursor) SetCursor();
}

void X11Host::Impl::SendLocked(const gpi::Surface& surface, const gpi::Region& damage) {
  image->Update(surface, damage);
  NoteReadsLocked(damage.Bounds());
  pictureSent = true;
  if (!desktop) return;
  const vantry::Size s{surface.Width(), surface.Height()};
  std::vector<XRect> parts;
  for (const gpi::Rect& r : damage.Rects())
    parts.push_back({r.xLeft * scale, (s.cy - r.yTop) * scale, (r.xRight - r.xLeft) * scale, (r.yTop - r.yBottom) * scale});
  desktop->Show(parts);
}

bool X11Host::Impl::RootToDesktop(int16_t rx, int16_t ry, vantry::Point& out) {
  XPtr<xcb_translate_coordinates_reply_t> r(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, screen->root, window, rx, ry), nullptr));
  if (!r) return false;
  vantry::Size s = Size();
  if (r->dst_x < 0 || r->dst_y < 0 || r->dst_x >= s.cx * scale || r->dst_y >= s.cy * scale) return false;
  out = ToDesktop(r->dst_x, r->dst_y);
  return true;
}

// Handles every event that has arrived; true when there was any.
bool X11Host::Impl::ProcessEvents() {
  bool any = false;
  while (XPtr<xcb_generic_event_t> ev{xcb_poll_for_event(c)}) {
    any = true;
    Handle(ev.get());
  }
  if (!lost && xcb_connection_has_error(c)) {
    lost = true;
    Notice("the X display closed");
    if (options.onDisplayLost) options.onDisplayLost();
    any = true;
  }
  return any;
}

void X11Host::Impl::Handle(const xcb_generic_event_t* ev) {
  if (keyboard.HandleEvent(ev)) return;
  if (others && others->Handle(ev)) return;
  if (desktop && desktop->Handle(ev, Size())) return;
  if (const uint8_t type = ev->response_type & 0x7F; desktop && randrEvents &&
      (type == randrEvents + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == randrEvents + XCB_RANDR_NOTIFY)) {
    ReadWorkAreas();  // monitors may have come, gone or moved
    return;
  }
  switch (ev->response_type & 0x7F) {
    case XCB_EXPOSE:
      OnExpose(*reinterpret_cast<const xcb_expose_event_t*>(ev));
      break;
    case XCB_CONFIGURE_NOTIFY:
      OnConfigure(*reinterpret_cast<const xcb_configure_notify_event_t*>(ev));
      break;
    case XCB_MOTION_NOTIFY: {
      auto& m = *reinterpret_cast<const xcb_motion_notify_event_t*>(ev);
      // In desktop mode the screen is the root: places are the root's.
      vantry::InjectMouse(desktop ? ToDesktop(m.root_x, m.root_y) : ToDesktop(m.event_x, m.event_y),
                          vantry::MouseAction::Move);
      break;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
      OnButton(*reinterpret_cast<const xcb_button_press_event_t*>(ev), (ev->response_type & 0x7F) == XCB_BUTTON_PRESS);
      break;
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
      OnKey(*reinterpret_cast<const xcb_key_press_event_t*>(ev), (ev->response_type & 0x7F) == XCB_KEY_PRESS);
      break;
    case XCB_FOCUS_OUT:
      if (reinterpret_cast<const xcb_focus_out_event_t*>(ev)->detail != XCB_NOTIFY_DETAIL_INFERIOR) OnFocusOut();
      break;
    case XCB_CLIENT_MESSAGE:
      OnClientMessage(*reinterpret_cast<const xcb_client_message_event_t*>(ev));
      break;
    case XCB_PROPERTY_NOTIFY: {
      const auto& e = *reinterpret_cast<const xcb_property_notify_event_t*>(ev);
      if (desktop && e.window == screen->root && (e.atom == netWorkArea || e.atom == netCurrentDesktop))
        ReadWorkAreas();
      break;
    }
    case XCB_SELECTION_NOTIFY:
      if (xdnd) xdnd->HandleSelectionNotify(*reinterpret_cast<const xcb_selection_notify_event_t*>(ev));
      break;
    default:
      // Errors come from requests about windows of other programs (a drag source that has gone):
      // expected races, nothing to do.
      break;
  }
}

void X11Host::Impl::OnExpose(const xcb_expose_event_t& e) {
  std::lock_guard lk(mu);
  image->Resend(e.x, e.y, e.width, e.height);
  NoteReadsLocked(gpi::Rect{0, 0, size.cx, size.cy});
}

void X11Host::Impl::OnConfigure(const xcb_configure_notify_event_t& e) {
  if (desktop && e.window == screen->root) {
    OnRootResize(e.width, e.height);
    return;
  }
  if (e.window != window) return;
  vantry::Size next{std::clamp(e.width / scale, 64, 8192), std::clamp(e.height / scale, 64, 8192)};
  {
    std::lock_guard lk(mu);
    if (next == size) return;
    size = next;
  }
  // The picture follows when the engine reports the repainted screen.
  if (vantry::EngineRunning()) vantry::ResizeScreen(next);
}

void X11Host::Impl::OnButton(const xcb_button_press_event_t& e, bool down) {
  vantry::Point at = desktop ? ToDesktop(e.root_x, e.root_y) : ToDesktop(e.event_x, e.event_y);
  switch (e.detail) {
    // X numbers the middle button 2 and the right one 3; Vantry's button 2 is the right one.
    case 1: vantry::InjectMouse(at, down ? vantry::MouseAction::Down : vantry::MouseAction::Up, 1); break;
    case 3: vantry::InjectMouse(at, down ? vantry::MouseAction::Down : vantry::MouseAction::Up, 2); break;
    case 2: vantry::InjectMouse(at, down ? vantry::MouseAction::Down : vantry::MouseAction::Up, 3); break;
    case 4: case 5: case 6: case 7: {
      if (!down) break;
      // The wheel scrolls by lines the window under the pointer; a frame will hand this to its scroll
      // bars' owner once frames exist.
      vantry::Hwnd target = vantry::WindowFromPoint(vantry::kDesktop, at);
      if (!target || target == vantry::kDesktop) break;
      // Like clicks, the wheel does not reach disabled windows (the owner of a modal dialog).
      bool enabled = true;
      for (vantry::Hwnd w = target; w && w != vantry::kDesktop; w = vantry::QueryWindow(w, vantry::Relation::Parent))
        enabled = enabled && vantry::IsWindowEnabled(w);
      if (!enabled) break;
      bool vertical = e.detail <= 5;
      bool back = e.detail == 4 || e.detail == 6;
      vantry::PostMsg(target, vertical ? vantry::VM_VSCROLL : vantry::VM_HSCROLL, 0,
                      vantry::MakeParam(0, back ? vantry::SB_LINEUP : vantry::SB_LINEDOWN));
      break;
    }
    default:
      break;
  }
}

void X11Host::Impl::OnKey(const xcb_key_press_event_t& e, bool down) {
  // A key before the keymap was read: the server's state of now may be later than the key's, so the
  // key's own modifiers count; the state notices behind it keep the state up to date.
  if (!keyboard.Loaded()) {
    LoadKeyboard();
    keyboard.SetModifiers(e.state);
  }
  if (down) {
    KeyInput k = keyboard.Press(e.detail);
    held[e.detail] = k;
    vantry::InjectKey(k.vk, k.ch, k.scan, false);
    return;
  }
  // The release names the key that went down, whatever the modifiers are now.
  auto it = held.find(e.detail);
  KeyInput k = it != held.end() ? it->second : keyboard.Translate(e.detail);
  if (it != held.end()) held.erase(it);
  vantry::InjectKey(k.vk, k.ch, k.scan, true);
}

void X11Host::Impl::OnFocusOut() {
  // Keys released elsewhere never come back to this window: they are released here.
  for (auto& [code, k] : held) vantry::InjectKey(k.vk, k.ch, k.scan, true);
  held.clear();
}

void X11Host::Impl::OnClientMessage(const xcb_client_message_event_t& e) {
  if (e.type == wmProtocols && e.format == 32 && e.data.data32[0] == wmDelete) {
    if (options.onCloseRequested) options.onCloseRequested();
    return;
  }
  if (xdnd) xdnd->HandleClientMessage(e);
}

// ---------------------------------------------------------------------------------------------------

X11Host::X11Host(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
X11Host::~X11Host() = default;

namespace {

// The connection of the last probe that found a suitable display, kept for the Open that follows
// it: start-up probes and then opens the same display, and each connection costs a round trip and
// the server's setup block.
struct Probed {
  std::mutex mu;
  std::string display;
  Connection conn;
  xcb_screen_t* screen = nullptr;
};

Probed& LastProbe() {
  static Probed p;
  return p;
}

Connection TakeProbed(const std::string& display, xcb_screen_t*& screen) {
  Probed& p = LastProbe();
  std::lock_guard lk(p.mu);
  if (!p.conn || p.display != display || xcb_connection_has_error(p.conn.get())) return nullptr;
  screen = p.screen;
  return std::move(p.conn);
}

}  // namespace

bool X11Host::Probe(const std::string& display, std::string& error) {
  xcb_screen_t* screen = nullptr;
  Connection c = Connect(display, screen, error);
  uint8_t depth = 0;
  if (!c || !FindVisual(c.get(), screen, depth, error)) return false;
  Probed& p = LastProbe();
  std::lock_guard lk(p.mu);
  p.display = display;
  p.conn = std::move(c);
  p.screen = screen;
  return true;
}

std::unique_ptr<X11Host> X11Host::Open(const HostOptions& options, std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  impl->conn = TakeProbed(options.display, impl->screen);
  if (!impl->conn) impl->conn = Connect(options.display, impl->screen, error);
  if (!impl->conn) return nullptr;
  impl->c = impl->conn.get();
  impl->atoms = std::make_unique<AtomCache>(impl->c);
  if (!impl->Create(error)) return nullptr;
  Impl* made = impl.get();
  auto host = std::unique_ptr<X11Host>(new X11Host(std::move(impl)));
  made->host = host.get();
  return host;
}

vantry::Size X11Host::ScreenSize() { return impl_->Size(); }

std::vector<gpi::Rect> X11Host::WorkAreas() {
  std::lock_guard lk(impl_->mu);
  return impl_->workAreas;
}

uint32_t X11Host::Now() {
  auto d = std::chrono::steady_clock::now() - impl_->start;
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

void X11Host::Wake() {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(impl_->wake.fd, &one, sizeof one);
}

void X11Host::WaitForInput(int32_t timeoutMs) {
  Impl& h = *impl_;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  // Desktop mode: the engine's top-level windows as they are now, before input is taken.
  if (h.desktop && !h.lost) h.desktop->Sync(h.Size());
  for (;;) {
    bool any = !h.lost && h.ProcessEvents();
    uint64_t count = 0;
    bool woken = ::read(h.wake.fd, &count, sizeof count) == sizeof count;
    if (any || woken || timeoutMs == 0) return;
    // Idle after the first picture: the keymap's round trips wait for the server now, not before it.
    if (!h.lost && h.pictureSent && !h.keyboard.Loaded()) h.LoadKeyboard();
    if (!h.lost) xcb_flush(h.c);
    pollfd fds[2] = {{h.wake.fd, POLLIN, 0}, {h.lost ? -1 : xcb_get_file_descriptor(h.c), POLLIN, 0}};
    int wait = -1;
    if (timeoutMs > 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      wait = static_cast<int>(left.count()) + 1;
    }
    // Waits for started programs' windows end on time even when nothing else happens.
    const int32_t look = h.others && !h.lost ? h.others->Tick() : -1;
    const int pollWait = look >= 0 && (wait < 0 || look < wait) ? look : wait;
    if (::poll(fds, 2, pollWait) == 0 && pollWait == wait) return;
  }
}

void X11Host::ScreenChanged(const gpi::Region& damage) {
  // The engine holds its lock while it reports damage, so the surface stands still meanwhile.
  const gpi::Surface& surface = vantry::ScreenSurface();
  Impl& h = *impl_;
  std::lock_guard lk(h.mu);
  vantry::Size s{surface.Width(), surface.Height()};
  if (h.image->ScreenSize() != s) {
    h.image->Resize(s, h.scale);
    h.unsent = gpi::Region(gpi::Rect{0, 0, s.cx, s.cy});
  }
  if (!h.desktop) {
    h.SendLocked(surface, damage);
    return;
  }
  // Desktop mode: what no window of ours shows goes to the picture when one comes there.
  gpi::Region away = damage;
  away.Subtract(h.shown);
  h.unsent.Union(away);
  gpi::Region now = damage;
  now.Intersect(h.shown);
  if (!now.Empty()) h.SendLocked(surface, now);
}

std::shared_ptr<uint32_t[]> X11Host::ScreenPels(vantry::Size size) {
  Impl& h = *impl_;
  std::lock_guard lk(h.mu);
  // The picture made for this size, unless the engine paints in it already: then a fresh one, so
  // that the new screen starts from zero as the engine's own memory would.
  if (h.image->ScreenSize() != size || h.image->Lent()) {
    h.image->Resize(size, h.scale);
    h.unsent = gpi::Region(gpi::Rect{0, 0, size.cx, size.cy});
  }
  return h.image->Lend();
}

void X11Host::BeforeScreenWrite(const gpi::Rect& area) {
  Impl& h = *impl_;
  if (!h.serverReadsScreen) return;
  std::lock_guard lk(h.mu);
  // Pels the server is not reading are painted at once; the wait comes at the first that it is.
  if (gpi::Intersect(h.reading, area).Empty()) return;
  h.image->WaitForServer();
  h.reading = {};
  h.serverReadsScreen = false;
}

void X11Host::PointerChanged() {
  {
    // Start-up changes the pointer several times before desktop mode has a window to show it on.
    std::lock_guard lk(impl_->mu);
    impl_->cursorStale = impl_->desktop && impl_->desktop->Empty();
    if (impl_->cursorStale) return;
  }
  impl_->SetCursor();
}

void X11Host::Impl::SetCursor() {
  // While a started program's window is awaited, the wait pointer shows over our windows.
  const bool waiting = others && others->Waiting();
  gpi::IconPtr shape = waiting ? vantry::QuerySysPointer(gpi::SystemPointer::Wait) : vantry::QueryPointer();
  const bool visible = waiting || vantry::QueryPointerShown();
  std::lock_guard lk(mu);
  if (lost || (!window && !desktop)) return;
  xcb_cursor_t made = MakeCursor(c, screen->root, visible ? shape.get() : nullptr, scale);
  if (desktop) desktop->SetCursor(made);
  else xcb_change_window_attributes(c, window, XCB_CW_CURSOR, &made);
  if (cursor) xcb_free_cursor(c, cursor);
  cursor = made;
  xcb_flush(c);
}

vantry::OtherWindows* X11Host::Others() { return impl_->others.get(); }
bool X11Host::ShowsDesktop() { return !impl_->desktop; }

uint32_t X11Host::XWindow() const { return impl_->window; }
uint32_t X11Host::XWindowOf(vantry::Hwnd hwnd) const { return impl_->desktop ? impl_->desktop->WindowOf(hwnd) : 0; }
int X11Host::Scale() const { return impl_->scale; }
bool X11Host::UsesSharedMemory() const {
  std::lock_guard lk(impl_->mu);
  return impl_->image->SharedMemory();
}

}  // namespace host
