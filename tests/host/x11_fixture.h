// Tests of the X11 host: a private Xvfb for the test program, the host on it with the engine, a
// window class that paints itself in one colour and records what it gets, and an xcb connection of
// the test's own that plays the user (through XTEST) and looks at the screen.
#pragma once

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/file_drop.h"
#include "host/host.h"
#include "host/x11_host.h"
#include "vantry/vantry.h"
#include "xvfb.h"

namespace host_test {

struct Event {
  vantry::Hwnd hwnd;
  vantry::Msg msg;
  vantry::MParam mp1;
  vantry::MParam mp2;
};

// What the recording windows saw, and how they answer the file drag-over query.
struct Recorder {
  std::mutex mu;
  std::vector<Event> events;
  std::vector<host::FileDrop> drops;
  std::vector<std::string> dropErrors;
  bool acceptFiles = true;
  std::vector<Event> Take(vantry::Msg msg);
};
Recorder& Rec();

// Paints the window in the colour of its user word; records input, scrolling, screen size and files.
vantry::MResult PaintingProc(vantry::Hwnd h, vantry::Msg m, vantry::MParam mp1, vantry::MParam mp2);

class X11Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Opens the host on the test's display and starts the engine on it.
  void Open(host::HostOptions options = {});
  host::HostOptions DefaultOptions() const;
  vantry::Hwnd MakeWindow(vantry::Rect r, gpi::Color colour);
  // Runs the engine's queue and the host until pred holds or timeoutMs passes.
  bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 3000);
  void PumpIdle(int ms = 100);
  // The host window's pixels (0x00RRGGBB, top row first) as the X server has them.
  std::vector<uint32_t> Grab(int& width, int& height);
  // True when the window shows the framebuffer, scaled; otherwise a description of the first difference.
  ::testing::AssertionResult ShowsFramebuffer();
  // Opaque pels of the X cursor now on screen and its size (XFIXES); -1 when it cannot be read.
  int CursorImage(int& width, int& height);
  // Root coordinates of a desktop point (its pel's top-left corner in the window).
  void RootOf(vantry::Point desktop, int16_t& x, int16_t& y);

  static std::unique_ptr<Xvfb> xvfb_;
  static std::string xvfbError_;
  std::unique_ptr<host::X11Host> host_;
  vantry::Hab hab_ = 0;
  vantry::Hmq hmq_ = 0;
  xcb_connection_t* xc_ = nullptr;
};

}  // namespace host_test
