/*
 * Runs programs on a test's own X server, then watches and drives their windows from outside over
 * a separate xcb connection. Programs start through Spawn, which points DISPLAY at that server.
 * What they do shows up only some time later, so the waiting methods poll through WaitFor instead
 * of relying on events. Input is faked with XTEST and reaches whatever window has the focus or
 * lies under the pointer at that moment. The fixture brings up the server, then the window
 * manager, then a scratch directory, and a test starts its programs after that.
 */
#include "x11_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

extern char** environ;

namespace x11_run {

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Wraps a reply, which xcb allocates with malloc and leaves to the caller to free. A null reply is
// fine: unique_ptr does not call its deleter for null.
template <class T>
Reply<T> R(T* p) {
  return Reply<T>(p, &std::free);
}

// Starts a program on the test's display with its output thrown away (standard error to errPath
// when given); the environment is this process's with DISPLAY replaced. The pid, or -1.
pid_t Spawn(const host_test::Xvfb& xvfb, std::vector<std::string> argv, const std::string& errPath = {}) {
  std::vector<char*> av;
  for (auto& a : argv) av.push_back(a.data());
  av.push_back(nullptr);
  std::vector<std::string> env;
  // The old DISPLAY is left out, not just followed by the new one, since a lookup usually takes
  // the first match.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
  env.push_back("DISPLAY=" + xvfb.Display());
  std::vector<char*> ev;
  // Pointers are taken only once env is complete: growing the vector moves its strings, and a
  // short string keeps its characters inside the object.
  for (auto& e : env) ev.push_back(e.data());
  ev.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.empty() ? "/dev/null" : errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  // The result is an error number, not -1 with errno. Depending on the C library, a program that
  // cannot be run may instead show up as a child that exits with 127.
  const int rc = posix_spawnp(&pid, av[0], &actions, nullptr, av.data(), ev.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

}  // namespace

Pallaster::Pallaster(const host_test::Xvfb& xvfb) : xvfb_(xvfb) { xc_ = xcb_connect(xvfb.Display().c_str(), nullptr); }

Pallaster::~Pallaster() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (xc_) xcb_disconnect(xc_);
}

// True means only that the process was started. Its windows come later, so callers wait for them.
bool Pallaster::Start(const std::vector<std::string>& args, const std::string& errPath) {
  std::vector<std::string> argv = {PALLASTER_BIN};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_ = Spawn(xvfb_, std::move(argv), errPath);
  return pid_ > 0;
}

// Polls without blocking, and leaves status alone on a timeout. An exit code is passed on as it
// is, and a signal becomes 128 plus its number, as in a shell: SIGKILL gives 137.
bool Pallaster::WaitExit(std::chrono::milliseconds timeout, int& status) {
  int raw = 0;
  const bool ended = WaitFor([&] { return pid_ > 0 && ::waitpid(pid_, &raw, WNOHANG) == pid_; }, timeout);
  if (!ended) return false;
  // The child is reaped and its pid may be used again, so the destructor must not signal it.
  pid_ = -1;
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return true;
}

bool Pallaster::Running() { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

bool Pallaster::WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The condition is tested before the clock, so a timeout of 0 still gives it one try. A slow
    // condition can overrun the timeout, as it is not interrupted.
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

xcb_atom_t Pallaster::Atom(const char* name) {
  auto r = R(xcb_intern_atom_reply(xc_, xcb_intern_atom(xc_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return r ? r->atom : 0;
}

std::vector<xcb_window_t> Pallaster::Windows() {
  std::vector<xcb_window_t> out;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xc_)).data->root;
  auto tree = R(xcb_query_tree_reply(xc_, xcb_query_tree(xc_, root), nullptr));
  if (!tree) return out;
  const xcb_window_t* kids = xcb_query_tree_children(tree.get());
  // A window manager puts clients inside frames of its own: look one level down too.
  std::vector<xcb_window_t> candidates(kids, kids + xcb_query_tree_children_length(tree.get()));
  // n is fixed before the loop because candidates grows inside it: only the root's children are
  // opened up, not the windows just added. An index stays valid when the insert reallocates.
  for (size_t i = 0, n = candidates.size(); i < n; ++i) {
    auto sub = R(xcb_query_tree_reply(xc_, xcb_query_tree(xc_, candidates[i]), nullptr));
    if (!sub) continue;
    const xcb_window_t* s = xcb_query_tree_children(sub.get());
    candidates.insert(candidates.end(), s, s + xcb_query_tree_children_length(sub.get()));
  }
  for (xcb_window_t w : candidates) {
    auto p = R(xcb_get_property_reply(xc_, xcb_get_property(xc_, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr));
    // The nine characters of the name must be there before they are compared, since the value need
    // not end with a null.
    if (!p || xcb_get_property_value_length(p.get()) < 9) continue;
    if (std::strncmp(static_cast<const char*>(xcb_get_property_value(p.get())), "pallaster", 9) == 0) out.push_back(w);
  }
  return out;
}

xcb_window_t Pallaster::WaitWindow(std::chrono::milliseconds timeout) {
  xcb_window_t found = 0;
  WaitFor(
      [&] {
        for (xcb_window_t w : Windows()) {
          auto a = R(xcb_get_window_attributes_reply(xc_, xcb_get_window_attributes(xc_, w), nullptr));
          // Viewable means that the window and its ancestors are all mapped, so a client inside a
          // frame not yet shown does not count.
          if (a && a->map_state == XCB_MAP_STATE_VIEWABLE) {
            found = w;
            return true;
          }
        }
        return false;
      },
      timeout);
  return found;
}

std::vector<uint32_t> Pallaster::Grab(xcb_window_t w) {
  auto g = R(xcb_get_geometry_reply(xc_, xcb_get_geometry(xc_, w), nullptr));
  if (!g) return {};
  // The server refuses the image if the window is not viewable or reaches past the screen's edge,
  // and the result is then empty. The conversion below takes four bytes for each pel.
  auto img = R(xcb_get_image_reply(
      xc_, xcb_get_image(xc_, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, g->width, g->height, 0xFFFFFFFF), nullptr));
  if (!img) return {};
  const auto* px = reinterpret_cast<const uint32_t*>(xcb_get_image_data(img.get()));
  return {px, px + xcb_get_image_data_length(img.get()) / 4};
}

// Returns the picture once it has stayed the same for quietMs; each change restarts that span.
// When the timeout comes first, the last picture is returned all the same, so a caller cannot tell
// the two apart. Failed grabs are equal empty pictures and settle too.
std::vector<uint32_t> Pallaster::Settle(xcb_window_t w, int quietMs, std::chrono::milliseconds timeout) {
  std::vector<uint32_t> last = Grab(w);
  auto since = std::chrono::steady_clock::now();
  WaitFor(
      [&] {
        std::vector<uint32_t> now = Grab(w);
        if (now != last) {
          last = std::move(now);
          since = std::chrono::steady_clock::now();
          return false;
        }
        return std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(quietMs);
      },
      timeout);
  return last;
}

void Pallaster::SaveRoot(const std::string& path) {
  const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(xc_)).data;
  const std::vector<uint32_t> px = Grab(s->root);
  std::ofstream f(path, std::ios::binary);
  f << "P6\n" << s->width_in_pixels << " " << s->height_in_pixels << "\n255\n";
  // Binary PPM takes red, green and blue as one byte each, and the cast keeps the low eight bits:
  // 0x112233 is written as 11 22 33.
  for (uint32_t v : px) f << static_cast<char>(v >> 16) << static_cast<char>(v >> 8) << static_cast<char>(v);
}

void Pallaster::SendClose(xcb_window_t w) {
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = w;
  ev.type = Atom("WM_PROTOCOLS");
  ev.data.data32[0] = Atom("WM_DELETE_WINDOW");
  ev.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the server sends the event to the client that created the window,
  // whatever events that client selected.
  xcb_send_event(xc_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
  xcb_flush(xc_);
}

// Looks only at the first symbol of each key, the one without modifiers, so a keysym that needs
// Shift is not found. 0 is free to mean failure because X keycodes start at 8.
xcb_keycode_t Pallaster::KeyCode(uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(xc_);
  const uint8_t count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  auto map = R(xcb_get_keyboard_mapping_reply(xc_, xcb_get_keyboard_mapping(xc_, setup->min_keycode, count), nullptr));
  if (!map) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
  for (int k = 0; k < count; ++k)
    if (syms[k * map->keysyms_per_keycode] == keysym) return static_cast<xcb_keycode_t>(setup->min_keycode + k);
  return 0;
}

void Pallaster::PressKey(xcb_window_t w, uint32_t keysym, uint32_t modifier) {
  const xcb_keycode_t code = KeyCode(keysym), held = modifier ? KeyCode(modifier) : xcb_keycode_t{0};
  // Both keys are looked up before anything is pressed, so a missing one cannot leave the modifier
  // held down.
  if (!code || (modifier && !held)) return;
  auto g = R(xcb_get_geometry_reply(xc_, xcb_get_geometry(xc_, w), nullptr));
  if (!g) return;
  xcb_warp_pointer(xc_, XCB_NONE, w, 0, 0, 0, 0, static_cast<int16_t>(g->width / 2), static_cast<int16_t>(g->height / 2));
  // The focus has to be set before the keys, as faked keys go to the focus window. Requests on one
  // connection are handled in order.
  xcb_set_input_focus(xc_, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
  if (held) xcb_test_fake_input(xc_, XCB_KEY_PRESS, held, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(xc_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(xc_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  if (held) xcb_test_fake_input(xc_, XCB_KEY_RELEASE, held, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(xc_);
}

void Pallaster::Key(uint32_t keysym, bool down) {
  const xcb_keycode_t code = KeyCode(keysym);
  if (!code) return;
  xcb_test_fake_input(xc_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(xc_);
}

void Pallaster::PressKeys(const std::vector<uint32_t>& keysyms) {
  for (uint32_t k : keysyms) Key(k, true);
  // Released in reverse, as a hand would: Shift, F4 goes Shift down, F4 down, F4 up, Shift up.
  for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it) Key(*it, false);
}

// The point is relative to w, but the press goes to whatever window is on top there. Two calls in
// quick succession can count as a double click.
void Pallaster::Click(xcb_window_t w, int16_t x, int16_t y) {
  xcb_warp_pointer(xc_, XCB_NONE, w, 0, 0, 0, 0, x, y);
  xcb_test_fake_input(xc_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(xc_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(xc_);
}

pid_t StartProgram(const host_test::Xvfb& xvfb, std::vector<std::string> argv) {
  return Spawn(xvfb, std::move(argv));
}

xcb_window_t WindowOfClass(xcb_connection_t* xc, const char* name) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xc)).data->root;
  std::vector<xcb_window_t> todo = {root};
  while (!todo.empty()) {
    const xcb_window_t w = todo.back();
    todo.pop_back();
    auto p = R(xcb_get_property_reply(xc, xcb_get_property(xc, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr));
    // strcmp stops at the null between the two strings of WM_CLASS, so name is compared with the
    // instance, not the class: "xterm" matches a value of xterm, XTerm.
    if (p && xcb_get_property_value_length(p.get()) > 0 &&
        std::strcmp(static_cast<const char*>(xcb_get_property_value(p.get())), name) == 0)
      return w;
    auto t = R(xcb_query_tree_reply(xc, xcb_query_tree(xc, w), nullptr));
    if (!t) continue;
    const xcb_window_t* kids = xcb_query_tree_children(t.get());
    todo.insert(todo.end(), kids, kids + xcb_query_tree_children_length(t.get()));
  }
  return 0;
}

pid_t StartWindowManager(const host_test::Xvfb& xvfb) {
  const pid_t pid = Spawn(xvfb, {"openbox", "--sm-disable"});
  if (pid <= 0) return -1;
  // The manager announces itself with its check window on the root.
  xcb_connection_t* xc = xcb_connect(xvfb.Display().c_str(), nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xc)).data->root;
  auto* a = xcb_intern_atom_reply(xc, xcb_intern_atom(xc, 0, 24, "_NET_SUPPORTING_WM_CHECK"), nullptr);
  const xcb_atom_t check = a ? a->atom : 0;
  std::free(a);
  const bool up = Pallaster::WaitFor(
      [&] {
        auto* r = xcb_get_property_reply(xc, xcb_get_property(xc, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        const bool there = r && xcb_get_property_value_length(r) == 4;
        std::free(r);
        return there;
      },
      std::chrono::seconds(10));
  xcb_disconnect(xc);
  if (!up) {
    // The process is running but did not announce itself in time; it is ended here because the
    // caller gets no pid to stop.
    StopWindowManager(pid);
    return -1;
  }
  return pid;
}

// A skip returns from here at once, yet TearDown still runs, so it has to cope with a missing
// window manager and an empty dir_.
void DesktopTest::SetUp() {
  std::string error;
  if (!xvfb_.Start(1280, 800, error)) GTEST_SKIP() << error;
  wm_ = StartWindowManager(xvfb_);
  if (wm_ <= 0) GTEST_SKIP() << "openbox cannot start";
  // mkdtemp writes the chosen name over the X's, so this must be an array of its own and not a
  // pointer to a literal.
  char pattern[] = "/tmp/pallaster-x11-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  dir_ = pattern;
}

void DesktopTest::TearDown() {
  StopWindowManager(wm_);
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

void StopWindowManager(pid_t pid) {
  // Keeps a failed start's -1 away from kill, which would signal every process it may reach; 0
  // would signal the test's own process group.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

}  // namespace x11_run
