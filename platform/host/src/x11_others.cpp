#include "x11_others.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "gpi/text.h"
#include "vantry/tasklist.h"

namespace host::x11 {

namespace {

// Other programs' properties are outside input: every read is bounded (in 32-bit units), and a
// reply is used only for the format and size it really has.
constexpr uint32_t kTextLongs = 64;    // 256 bytes: more than a 60-byte title needs, whatever the encoding
constexpr uint32_t kAtomLongs = 32;    // window types, states, protocols
constexpr uint32_t kClientLongs = 4096;  // windows in the client list

xcb_get_property_cookie_t Ask(xcb_connection_t* c, xcb_window_t w, xcb_atom_t atom, uint32_t longs) {
  return xcb_get_property(c, 0, w, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, longs);
}

struct Prop {
  XPtr<xcb_get_property_reply_t> r;
  Prop(xcb_connection_t* c, xcb_get_property_cookie_t k) : r(xcb_get_property_reply(c, k, nullptr)) {}
  std::span<const uint32_t> Longs() const {
    if (!r || r->format != 32) return {};
    const auto n = static_cast<size_t>(xcb_get_property_value_length(r.get())) / 4;
    return {static_cast<const uint32_t*>(xcb_get_property_value(r.get())), n};
  }
  std::string_view Bytes() const {
    if (!r || r->format != 8) return {};
    return {static_cast<const char*>(xcb_get_property_value(r.get())),
            static_cast<size_t>(xcb_get_property_value_length(r.get()))};
  }
  xcb_atom_t Type() const { return r ? r->type : xcb_atom_t{XCB_ATOM_NONE}; }
};

bool Has(std::span<const uint32_t> atoms, xcb_atom_t a) { return std::find(atoms.begin(), atoms.end(), a) != atoms.end(); }

// A title for the task list: the running code page's bytes, cut between characters.
std::string TitleText(const Prop& netName, const Prop& name, xcb_atom_t utf8) {
  std::string text;
  if (netName.Type() == utf8 && !netName.Bytes().empty()) {
    text = gpi::TextFromUtf8(netName.Bytes());
  } else {
    // WM_NAME is Latin-1 (or compound text, whose ASCII part reads the same).
    std::string utf;
    for (unsigned char ch : name.Bytes()) utf += gpi::EncodeUtf8(ch == 0 ? U' ' : static_cast<char32_t>(ch));
    text = gpi::TextFromUtf8(utf);
  }
  text.resize(gpi::CutAtChar(text, vantry::kTaskTitleMax));
  return text;
}

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace

void Ewmh::Ask(xcb_connection_t* c) {
  const WmHintsFunctions& library = WmHintsLibrary();
  if (!library.ok) return;  // Take fails
  f = &library;
  cookies_ = f->initAtoms(c, &ewmh);
}

bool Ewmh::Take(xcb_window_t root) {
  if (ready) return true;
  // The replies' call frees the cookies, whatever it answers.
  ready = cookies_ && f->initAtomsReplies(&ewmh, std::exchange(cookies_, nullptr), nullptr);
  if (!ready) return false;
  for (int i = 0; i < ewmh.nb_screens; ++i)
    if (ewmh.screens[i]->root == root) screenNumber = i;
  return true;
}

Ewmh::~Ewmh() {
  // Answers still awaited are read (the call frees the cookies, and on failure all else).
  if (cookies_) ready = f->initAtomsReplies(&ewmh, cookies_, nullptr);
  if (ready) xcb_ewmh_connection_wipe(&ewmh);
}

OtherClients::OtherClients(xcb_connection_t* watch, AtomCache& atoms, const xcb_screen_t* screen,
                           const std::string& display, int scale, std::function<vantry::Size()> size,
                           DesktopWindows& ours, std::function<void()> waitChanged,
                           std::function<void(std::string_view)> notice)
    : watch_(watch), atoms_(atoms), screen_(screen), display_(display), scale_(scale), size_(std::move(size)),
      ours_(ours), waitChanged_(std::move(waitChanged)), notice_(std::move(notice)), hostName_(HostName()) {}

OtherClients::~OtherClients() = default;

bool OtherClients::Open(std::string& error) {
  const auto atoms = atoms_.Get(kAtoms);
  startupIdAtom_ = atoms[0];
  utf8_ = atoms[1];
  wmProtocols_ = atoms[2];
  wmDelete_ = atoms[3];
  changeState_ = atoms[4];
  clientList_ = atoms[5];
  wmPid_ = atoms[6];
  if (!clientList_ || !wmPid_) {
    error = "cannot read the window manager's hints";
    return false;
  }
  listCookie_ = Ask(watch_, screen_->root, clientList_, kClientLongs);
  listAsked_ = true;
  return true;
}

void OtherClients::TakeClientList() {
  if (!listAsked_) return;
  listAsked_ = false;
  Prop list(watch_, listCookie_);
  for (uint32_t w : list.Longs()) known_.insert(w);
}

xcb_connection_t* OtherClients::Calls() {
  // Made at the first call rather than at start: nothing asks before the user does something, and
  // a connection costs the server's setup block and a round trip for each batch of atoms.
  if (!callsTried_) {
    callsTried_ = true;
    calls_.reset(xcb_connect(display_.empty() ? nullptr : display_.c_str(), nullptr));
    if (!xcb_connection_has_error(calls_.get())) callsEwmh_.Ask(calls_.get());
    if (xcb_connection_has_error(calls_.get()) || !callsEwmh_.Take(screen_->root)) {
      notice_("cannot read the window manager's hints: the desktop's other windows are not listed");
      calls_.reset();
    }
  }
  return calls_.get();
}

Ewmh* OtherClients::WatchEwmh() {
  if (!watchEwmhTried_) {
    watchEwmhTried_ = true;
    watchEwmh_.Ask(watch_);
    if (!watchEwmh_.Take(screen_->root))
      notice_("cannot read the window manager's hints: a started program's window keeps the place it chose");
  }
  return watchEwmh_.ready ? &watchEwmh_ : nullptr;
}

void OtherClients::Drain() {
  while (XPtr<xcb_generic_event_t> ev{xcb_poll_for_event(calls_.get())}) {
  }
}

std::vector<vantry::OtherWindow> OtherClients::List() {
  std::lock_guard lk(callsMu_);
  xcb_connection_t* c = Calls();
  if (!c) return {};
  xcb_ewmh_connection_t& e = callsEwmh_.ewmh;
  const xcb_window_t root = screen_->root;
  Prop stacking(c, Ask(c, root, e._NET_CLIENT_LIST_STACKING, kClientLongs));
  std::vector<xcb_window_t> clients(stacking.Longs().begin(), stacking.Longs().end());
  if (clients.empty()) {
    Prop list(c, Ask(c, root, e._NET_CLIENT_LIST, kClientLongs));
    clients.assign(list.Longs().begin(), list.Longs().end());
  }
  Prop current(c, Ask(c, root, e._NET_CURRENT_DESKTOP, 1));
  const uint32_t desktop = current.Longs().empty() ? 0 : current.Longs()[0];

  // Every question about every window goes out before the first answer is awaited.
  struct Asked {
    xcb_window_t w;
    vantry::Hwnd ours;
    xcb_get_property_cookie_t desktop, type, state, hints, extents, pid, machine, netName, name, protocols, transient;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
  };
  std::vector<Asked> asked;
  for (xcb_window_t w : clients) {
    Asked a{w, ours_.HwndOf(w), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    if (!a.ours) {
      a.desktop = Ask(c, w, e._NET_WM_DESKTOP, 1);
      a.type = Ask(c, w, e._NET_WM_WINDOW_TYPE, kAtomLongs);
      a.state = Ask(c, w, e._NET_WM_STATE, kAtomLongs);
      a.hints = callsEwmh_.f->getWmNormalHints(c, w);
      a.extents = Ask(c, w, e._NET_FRAME_EXTENTS, 4);
      a.pid = Ask(c, w, e._NET_WM_PID, 1);
      a.machine = Ask(c, w, XCB_ATOM_WM_CLIENT_MACHINE, kTextLongs);
      a.netName = Ask(c, w, e._NET_WM_NAME, kTextLongs);
      a.name = Ask(c, w, XCB_ATOM_WM_NAME, kTextLongs);
      a.protocols = Ask(c, w, wmProtocols_, kAtomLongs);
      a.transient = Ask(c, w, XCB_ATOM_WM_TRANSIENT_FOR, 1);
      a.geometry = xcb_get_geometry(c, w);
      a.origin = xcb_translate_coordinates(c, w, root, 0, 0);
    }
    asked.push_back(a);
  }

  const vantry::Size screen = size_();
  std::vector<vantry::OtherWindow> out;
  vantry::Hwnd below = 0;  // the nearest of ours under the windows looked at, bottom first
  for (Asked& a : asked) {
    if (a.ours) {
      below = a.ours;
      continue;
    }
    Prop onDesktop(c, a.desktop), type(c, a.type), state(c, a.state), extents(c, a.extents), pid(c, a.pid),
        machine(c, a.machine), netName(c, a.netName), name(c, a.name), protocols(c, a.protocols),
        transient(c, a.transient);
    xcb_size_hints_t hints{};
    const bool hasHints = callsEwmh_.f->getWmNormalHintsReply(c, a.hints, &hints, nullptr);
    XPtr<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, a.geometry, nullptr));
    XPtr<xcb_translate_coordinates_reply_t> o(xcb_translate_coordinates_reply(c, a.origin, nullptr));
    if (!g || !o) continue;  // gone meanwhile
    // Only the normal windows of the current desktop (or of every desktop).
    const auto d = onDesktop.Longs();
    if (!d.empty() && d[0] != desktop && d[0] != 0xFFFFFFFF) continue;
    const auto types = type.Longs();
    if (types.empty() ? !transient.Longs().empty() : types[0] != e._NET_WM_WINDOW_TYPE_NORMAL) continue;
    const auto states = state.Longs();
    if (Has(states, e._NET_WM_STATE_SKIP_TASKBAR)) continue;

    vantry::OtherWindow w;
    w.id = a.w;
    w.title = TitleText(netName, name, utf8_);
    w.minimized = Has(states, e._NET_WM_STATE_HIDDEN);
    w.maximized = (Has(states, e._NET_WM_STATE_MAXIMIZED_VERT) && Has(states, e._NET_WM_STATE_MAXIMIZED_HORZ)) ||
                  Has(states, e._NET_WM_STATE_FULLSCREEN);
    w.fixedSize = hasHints && (hints.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE) &&
                  (hints.flags & XCB_ICCCM_SIZE_HINT_P_MAX_SIZE) && hints.min_width == hints.max_width &&
                  hints.min_height == hints.max_height;
    w.closable = Has(protocols.Longs(), wmDelete_);
    // A frame is at most a quarter of the screen on each side: anything else is not believed.
    const auto ext = extents.Longs();
    const auto side = [&](size_t i, int32_t limit) {
      return ext.size() == 4 ? static_cast<int32_t>(std::min<uint32_t>(ext[i], static_cast<uint32_t>(limit))) : 0;
    };
    const int32_t l = side(0, screen_->width_in_pixels / 4), r = side(1, screen_->width_in_pixels / 4),
                  t = side(2, screen_->height_in_pixels / 4), b = side(3, screen_->height_in_pixels / 4);
    w.frameLeft = l / scale_;
    w.frameRight = r / scale_;
    w.frameTop = t / scale_;
    w.frameBottom = b / scale_;
    const int32_t ox = o->dst_x - l, oy = o->dst_y - t;
    const int32_t ow = g->width + l + r, oh = g->height + t + b;
    w.cx = ow / scale_;
    w.cy = oh / scale_;
    w.x = ox / scale_;
    w.y = screen.cy - oy / scale_ - w.cy;
    // The process means something only on this computer.
    const std::string_view host = machine.Bytes();
    const auto p = pid.Longs();
    if (!p.empty() && p[0] > 0 && p[0] <= static_cast<uint32_t>(INT_MAX) && !hostName_.empty() &&
        host.substr(0, host.find('\0')) == hostName_)
      w.pid = static_cast<pid_t>(p[0]);
    {
      std::lock_guard wl(mu_);
      if (const auto it = startedWindows_.find(a.w); !w.pid && it != startedWindows_.end()) w.pid = it->second;
    }
    w.above = below;
    out.push_back(std::move(w));
  }
  Drain();
  std::reverse(out.begin(), out.end());  // topmost first
  return out;
}

namespace {

// The window manager puts the frame at the rectangle (X pixels of the frame): under north-west
// gravity the place asked for is the frame's top left corner, the size the window's own.
void RequestFrame(xcb_connection_t* c, Ewmh& e, xcb_window_t w, int32_t x, int32_t y, int32_t width, int32_t height,
                  int32_t maxSide) {
  Prop extents(c, Ask(c, w, e.ewmh._NET_FRAME_EXTENTS, 4));
  const auto ext = extents.Longs();
  const auto side = [&](size_t i) {
    return ext.size() == 4 ? static_cast<int32_t>(std::min<uint32_t>(ext[i], static_cast<uint32_t>(maxSide))) : 0;
  };
  const int32_t cw = std::max(width - side(0) - side(1), 1), ch = std::max(height - side(2) - side(3), 1);
  const auto flags = static_cast<xcb_ewmh_moveresize_window_opt_flags_t>(
      XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y | XCB_EWMH_MOVERESIZE_WINDOW_WIDTH |
      XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT);
  e.f->requestMoveresizeWindow(&e.ewmh, e.screenNumber, w, XCB_GRAVITY_NORTH_WEST,
                                     XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, flags, static_cast<uint32_t>(x),
                                     static_cast<uint32_t>(y), static_cast<uint32_t>(cw), static_cast<uint32_t>(ch));
  xcb_flush(c);
}

}  // namespace

bool OtherClients::Place(uint32_t id, int32_t x, int32_t y, int32_t cx, int32_t cy) {
  if (!id || cx <= 0 || cy <= 0) return false;
  std::lock_guard lk(callsMu_);
  if (!Calls()) return false;
  const vantry::Size screen = size_();
  RequestFrame(calls_.get(), callsEwmh_, id, x * scale_, (screen.cy - y - cy) * scale_, cx * scale_, cy * scale_,
               std::max(screen_->width_in_pixels, screen_->height_in_pixels) / 4);
  Drain();
  return true;
}

bool OtherClients::Activate(uint32_t id) {
  if (!id) return false;
  // Whatever the engine activated when ours gave up the activation (the task list going away)
  // stays as the engine has it; the window manager activates the other window.
  ours_.KeepActivationHere(vantry::QueryActiveWindow());
  std::lock_guard lk(callsMu_);
  if (!Calls()) return false;
  // As a task list asks: source "pager", so that the window manager does not refuse it.
  callsEwmh_.f->requestChangeActiveWindow(&callsEwmh_.ewmh, callsEwmh_.screenNumber, id,
                                        XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, XCB_NONE);
  xcb_flush(calls_.get());
  Drain();
  return true;
}

bool OtherClients::Close(uint32_t id) {
  if (!id) return false;
  std::lock_guard lk(callsMu_);
  if (!Calls()) return false;
  // The window manager hands this on as the delete-window protocol.
  callsEwmh_.f->requestCloseWindow(&callsEwmh_.ewmh, callsEwmh_.screenNumber, id, XCB_CURRENT_TIME,
                                XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
  xcb_flush(calls_.get());
  Drain();
  return true;
}

// ---- Start-up.

std::string OtherClients::BeginStart(const vantry::StartState& state) {
  // Without a window manager that lists its clients no window would ever be found: the program
  // starts as it would anywhere else, without a wait.
  bool listed = false;
  {
    std::lock_guard lk(callsMu_);
    if (!Calls()) return {};
    Prop supported(calls_.get(), Ask(calls_.get(), screen_->root, callsEwmh_.ewmh._NET_SUPPORTED, kClientLongs));
    listed = Has(supported.Longs(), callsEwmh_.ewmh._NET_CLIENT_LIST);
    Drain();
  }
  if (!listed) return {};
  size_t before;
  std::string id;
  {
    std::lock_guard lk(mu_);
    before = pending_.size();
    const auto now = std::chrono::steady_clock::now();
    // Unique on this display: our process, a serial number, and the time (for a process number
    // used again later).
    id = "pallaster-" + std::to_string(getpid()) + "-" + std::to_string(++serial_) + "-" +
         std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() & 0xFFFFFFF);
    pending_.push_back({id, 0, false, state, now + kStartupWait});
  }
  SetWaiting(before);
  return id;
}

void OtherClients::Started(std::string_view startupId, pid_t pid) {
  size_t before;
  {
    std::lock_guard lk(mu_);
    before = pending_.size();
    const auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.id == startupId; });
    if (it == pending_.end()) return;
    if (pid > 0) {
      it->pid = pid;
      it->started = true;
    } else {
      pending_.erase(it);
    }
  }
  SetWaiting(before);
}

bool OtherClients::Waiting() const {
  std::lock_guard lk(mu_);
  return !pending_.empty();
}

void OtherClients::SetWaiting(size_t pendingBefore) {
  size_t now;
  {
    std::lock_guard lk(mu_);
    now = pending_.size();
  }
  if ((pendingBefore == 0) != (now == 0) && waitChanged_) waitChanged_();
}

int32_t OtherClients::Tick() {
  size_t before;
  int32_t next = -1;
  {
    std::lock_guard lk(mu_);
    before = pending_.size();
    const auto now = std::chrono::steady_clock::now();
    // A program that ended before it made a window is not waited for any longer.
    std::erase_if(pending_, [&](const Pending& p) {
      return now >= p.deadline || (p.started && ::kill(p.pid, 0) != 0 && errno == ESRCH);
    });
    for (const Pending& p : pending_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(p.deadline - now).count();
      const int32_t look = static_cast<int32_t>(std::clamp<int64_t>(left, 0, p.started ? 250 : INT32_MAX));
      next = next < 0 ? look : std::min(next, look);
    }
  }
  SetWaiting(before);
  return next;
}

bool OtherClients::Handle(const xcb_generic_event_t* ev) {
  if ((ev->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
  const auto& e = *reinterpret_cast<const xcb_property_notify_event_t*>(ev);
  if (e.window != screen_->root) return false;
  if (e.atom == clientList_) {
    OnClientList();
    vantry::OtherWindowsChanged();
  }
  return false;  // others may want the root's notices too
}

void OtherClients::OnClientList() {
  TakeClientList();  // the list of the start, when no one has read it yet
  Prop list(watch_, Ask(watch_, screen_->root, clientList_, kClientLongs));
  std::set<xcb_window_t> now(list.Longs().begin(), list.Longs().end());
  std::vector<xcb_window_t> added;
  std::set_difference(now.begin(), now.end(), known_.begin(), known_.end(), std::back_inserter(added));
  known_ = std::move(now);
  {
    std::lock_guard lk(mu_);
    std::erase_if(startedWindows_, [&](const auto& kv) { return !known_.contains(kv.first); });
    if (pending_.empty()) return;
  }
  for (xcb_window_t w : added)
    if (!ours_.Owns(w)) Match(w);
}

// A new window is the first of an awaited program when it carries the start-up id handed to it
// (on itself or its group leader), else when its process is the program's on this computer.
void OtherClients::Match(xcb_window_t w) {
  xcb_connection_t* c = watch_;
  auto startupIdOf = [&](xcb_window_t of) {
    Prop id(c, Ask(c, of, startupIdAtom_, kTextLongs));
    return std::string(id.Bytes());
  };
  std::string id = startupIdOf(w);
  if (const WmHintsFunctions& f = WmHintsLibrary(); id.empty() && f.ok) {
    xcb_icccm_wm_hints_t hints{};
    if (f.getWmHintsReply(c, f.getWmHints(c, w), &hints, nullptr) &&
        (hints.flags & XCB_ICCCM_WM_HINT_WINDOW_GROUP) && hints.window_group && hints.window_group != w)
      id = startupIdOf(hints.window_group);
  }
  Prop pidProp(c, Ask(c, w, wmPid_, 1)), machine(c, Ask(c, w, XCB_ATOM_WM_CLIENT_MACHINE, kTextLongs));
  const std::string_view host = machine.Bytes();
  const auto p = pidProp.Longs();
  const pid_t pid = !p.empty() && p[0] > 0 && p[0] <= static_cast<uint32_t>(INT_MAX) && !hostName_.empty() &&
                            host.substr(0, host.find('\0')) == hostName_
                        ? static_cast<pid_t>(p[0])
                        : 0;
  vantry::StartState state;
  size_t before;
  {
    std::lock_guard lk(mu_);
    before = pending_.size();
    auto it = pending_.end();
    if (!id.empty())
      it = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& q) { return q.id == id; });
    if (it == pending_.end() && pid)
      it = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& q) { return q.started && q.pid == pid; });
    if (it == pending_.end()) return;
    state = it->state;
    if (it->pid) startedWindows_[w] = it->pid;
    pending_.erase(it);
  }
  Apply(w, state);
  SetWaiting(before);
}

void OtherClients::Apply(xcb_window_t w, const vantry::StartState& state) {
  Ewmh* hints = WatchEwmh();
  if (!hints) return;
  xcb_ewmh_connection_t& e = hints->ewmh;
  if (state.placed && state.cx > 0 && state.cy > 0) {
    const vantry::Size screen = size_();
    RequestFrame(watch_, *hints, w, state.x * scale_, (screen.cy - state.y - state.cy) * scale_,
                 state.cx * scale_, state.cy * scale_, std::max(screen_->width_in_pixels, screen_->height_in_pixels) / 4);
  }
  if (state.maximized)
    hints->f->requestChangeWmState(&e, hints->screenNumber, w, XCB_EWMH_WM_STATE_ADD,
                                     e._NET_WM_STATE_MAXIMIZED_VERT, e._NET_WM_STATE_MAXIMIZED_HORZ,
                                     XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
  if (state.minimized) {
    // ICCCM's request to iconify: WM_CHANGE_STATE with IconicState, to the root.
    const uint32_t iconic = XCB_ICCCM_WM_STATE_ICONIC;
    hints->f->sendClientMessage(watch_, w, screen_->root, changeState_, sizeof iconic, &iconic);
  }
  xcb_flush(watch_);
}

}  // namespace host::x11
