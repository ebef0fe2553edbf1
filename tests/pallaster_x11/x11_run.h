// A whole Pallaster on a private X server: the binary started with DISPLAY set to it, its window
// found by its class, and a second X client that plays the user (XTEST) and looks at the window.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "xvfb.h"

namespace x11_run {

class Pallaster {
 public:
  explicit Pallaster(const host_test::Xvfb& xvfb);
  ~Pallaster();
  Pallaster(const Pallaster&) = delete;
  Pallaster& operator=(const Pallaster&) = delete;

  // Starts the binary with these arguments; its standard error goes to errPath.
  bool Start(const std::vector<std::string>& args, const std::string& errPath);
  // Waits for the process to end; true with its exit status when it did in time.
  bool WaitExit(std::chrono::milliseconds timeout, int& status);
  bool Running();

  // The top-level X windows of class "pallaster"; empty until there are some.
  std::vector<xcb_window_t> Windows();
  // Waits until there is a mapped window of class "pallaster" and answers the first.
  xcb_window_t WaitWindow(std::chrono::milliseconds timeout);
  // The window's pixels, top row first.
  std::vector<uint32_t> Grab(xcb_window_t w);
  // Waits until grabs of the window stop changing for quietMs; answers the last grab.
  std::vector<uint32_t> Settle(xcb_window_t w, int quietMs = 400, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until pred holds, looking every 20 ms.
  static bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout);

  // The window manager's close (WM_DELETE_WINDOW) sent to the window.
  void SendClose(xcb_window_t w);
  // Moves the pointer into the window (so that keys go there) and presses a key (a keysym), with a
  // modifier key (a keysym, 0 for none) held.
  void PressKey(xcb_window_t w, uint32_t keysym, uint32_t modifier = 0);

  // Presses the keys (keysyms) in turn and releases them the other way round, into whatever
  // window has the focus: a chord such as Shift+F4.
  void PressKeys(const std::vector<uint32_t>& keysyms);
  // One key down or up, into whatever window has the focus: a modifier held across a wait.
  void Key(uint32_t keysym, bool down);

  // A click of button 1 at a point of the window (window pixels).
  void Click(xcb_window_t w, int16_t x, int16_t y);
  // The whole screen as a PPM file, to look at when a test goes wrong.
  void SaveRoot(const std::string& path);

  xcb_connection_t* Connection() const { return xc_; }
  pid_t Pid() const { return pid_; }

 private:
  xcb_atom_t Atom(const char* name);
  xcb_keycode_t KeyCode(uint32_t keysym);  // 0 when the keymap has no such key
  const host_test::Xvfb& xvfb_;
  xcb_connection_t* xc_ = nullptr;
  pid_t pid_ = -1;
};

// Starts openbox on the server and waits until it manages the screen; the pid, or -1 when it cannot.
pid_t StartWindowManager(const host_test::Xvfb& xvfb);
void StopWindowManager(pid_t pid);
// Starts another program on the server (argv[0] found on PATH); its pid, or -1.
pid_t StartProgram(const host_test::Xvfb& xvfb, std::vector<std::string> argv);
// A window (at any depth below the root's children) whose WM_CLASS instance is name; 0 when none.
xcb_window_t WindowOfClass(xcb_connection_t* xc, const char* name);

// Desktop-mode tests: a private X server of 1280x800 with openbox managing it, and a temporary
// folder; skipped when either cannot start.
class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  host_test::Xvfb xvfb_;
  pid_t wm_ = -1;
  std::filesystem::path dir_;
};

}  // namespace x11_run
