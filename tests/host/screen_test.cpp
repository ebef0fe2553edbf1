// The host window shows the Vantry screen: whole, scaled, after damage and after a resize.
#include <algorithm>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include "x11_fixture.h"

namespace host_test {
namespace {

struct ScreenCase {
  const char* name;
  int scale;
  bool sharedMemory;
  friend void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }
};

class ScreenTest : public X11Test, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenTest, WindowShowsTheFramebuffer) {
  auto o = DefaultOptions();
  o.scale = GetParam().scale;
  o.sharedMemory = GetParam().sharedMemory;
  Open(o);
  EXPECT_EQ(host_->UsesSharedMemory(), GetParam().sharedMemory);
  MakeWindow({10, 10, 200, 120}, 0xCC2211);
  MakeWindow({150, 80, 300, 230}, 0x11AA44);
  PumpIdle();
  EXPECT_TRUE(ShowsFramebuffer());
}

TEST_P(ScreenTest, OnlyDamagedPartsAreSentAgain) {
  auto o = DefaultOptions();
  o.scale = GetParam().scale;
  o.sharedMemory = GetParam().sharedMemory;
  Open(o);
  vantry::Hwnd w = MakeWindow({0, 0, 320, 240}, 0x3355CC);
  PumpIdle();
  ASSERT_TRUE(ShowsFramebuffer());

  // Another client paints the whole window black; then one small part of the Vantry window changes.
  xcb_gcontext_t gc = xcb_generate_id(xc_);
  uint32_t black = 0;
  xcb_create_gc(xc_, gc, host_->XWindow(), XCB_GC_FOREGROUND, &black);
  xcb_rectangle_t all{0, 0, 2000, 2000};
  xcb_poly_fill_rectangle(xc_, host_->XWindow(), gc, 1, &all);
  xcb_free_gc(xc_, gc);
  free(xcb_get_input_focus_reply(xc_, xcb_get_input_focus(xc_), nullptr));
  vantry::SetWindowULong(w, vantry::QWL_USER, 0xEEEE00);
  vantry::Rect part{20, 30, 60, 50};
  vantry::InvalidateRect(w, &part, false);
  PumpIdle();

  const int s = host_->Scale();
  bool inside = false, outside = false;
  for (int attempt = 0; attempt < 100 && !(inside && outside); ++attempt) {
    int gw = 0, gh = 0;
    auto px = Grab(gw, gh);
    ASSERT_FALSE(px.empty());
    auto at = [&](int x, int y) { return px[static_cast<size_t>((240 - 1 - y) * s) * gw + x * s]; };
    inside = at(20, 30) == 0xEEEE00 && at(59, 49) == 0xEEEE00;
    outside = at(19, 30) == 0 && at(60, 49) == 0 && at(100, 100) == 0 && at(20, 50) == 0;
  }
  EXPECT_TRUE(inside) << "the damaged part was not sent";
  EXPECT_TRUE(outside) << "more than the damaged part was sent";
}

TEST_P(ScreenTest, UncoveredPartsAreShownAgainWithoutRepainting) {
  auto o = DefaultOptions();
  o.scale = GetParam().scale;
  o.sharedMemory = GetParam().sharedMemory;
  Open(o);
  MakeWindow({30, 30, 250, 200}, 0x994422);
  PumpIdle();
  ASSERT_TRUE(ShowsFramebuffer());
  // Another program's window covers part of the host window and goes away again.
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(xc_)).data;
  xcb_window_t cover = xcb_generate_id(xc_);
  const uint32_t values[] = {screen->white_pixel, 1};
  xcb_create_window(xc_, XCB_COPY_FROM_PARENT, cover, screen->root, 50, 40, 200, 150, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                    values);
  xcb_map_window(xc_, cover);
  free(xcb_get_input_focus_reply(xc_, xcb_get_input_focus(xc_), nullptr));
  xcb_destroy_window(xc_, cover);
  xcb_flush(xc_);
  PumpIdle();
  EXPECT_TRUE(ShowsFramebuffer());
}

INSTANTIATE_TEST_SUITE_P(Output, ScreenTest,
                         ::testing::Values(ScreenCase{"SharedMemory", 1, true}, ScreenCase{"PutImage", 1, false},
                                           ScreenCase{"SharedMemoryScaled", 2, true},
                                           ScreenCase{"PutImageScaled", 3, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// A server that cannot map the segment refuses to attach it: one reached over the network cannot
// tell who asks, and the segment is its owner's alone. The attach is not waited for at the start;
// the picture still comes, by put-image requests. The engine painted into the segment before the
// refusal was known: what it painted stays, and later paints show too.
TEST_F(X11Test, RefusedSharedMemoryFallsBackToPutImage) {
  Xvfb remote;
  std::string error;
  if (!remote.Start(640, 480, error, true)) GTEST_SKIP() << error;
  xcb_disconnect(xc_);
  xc_ = xcb_connect(remote.Display().c_str(), nullptr);
  auto o = DefaultOptions();
  o.display = remote.TcpDisplay();
  o.sharedMemory = true;
  Open(o);
  const vantry::Hwnd first = MakeWindow({10, 10, 200, 120}, 0xCC2211);
  MakeWindow({150, 80, 300, 230}, 0x11AA44);
  PumpIdle();
  const gpi::Surface& screen = vantry::ScreenSurface();
  EXPECT_FALSE(host_->UsesSharedMemory());
  EXPECT_EQ(screen.At({20, 20}), 0xCC2211u);
  EXPECT_EQ(screen.At({299, 229}), 0x11AA44u);
  EXPECT_EQ(screen.At({5, 5}), vantry::QuerySysColor(vantry::SysColor::Background));
  EXPECT_TRUE(ShowsFramebuffer());
  vantry::SetWindowULong(first, vantry::QWL_USER, 0x2233DD);
  vantry::InvalidateRect(first, nullptr, false);
  PumpIdle();
  EXPECT_EQ(screen.At({20, 20}), 0x2233DDu);
  EXPECT_EQ(screen.At({160, 100}), 0x11AA44u);
  EXPECT_TRUE(ShowsFramebuffer());
  vantry::Terminate(hab_);
  hab_ = 0;
  vantry::StopEngine();
  host_.reset();
}

// Without shared memory, a screen whose picture is larger than the largest request the server takes
// (16 MiB on Xvfb) must go out in several requests.
TEST_F(X11Test, PictureLargerThanARequestIsSentInStrips) {
  Xvfb big;
  std::string error;
  if (!big.Start(2200, 2200, error)) GTEST_SKIP() << error;
  xcb_disconnect(xc_);
  xc_ = xcb_connect(big.Display().c_str(), nullptr);
  ASSERT_GT(2100u * 2100u, xcb_get_maximum_request_length(xc_));  // in 4-byte units: one pixel each
  auto o = DefaultOptions();
  o.display = big.Display();
  o.screen = {2100, 2100};
  o.sharedMemory = false;
  Open(o);
  MakeWindow({0, 0, 2100, 2100}, 0x778899);
  MakeWindow({700, 500, 1900, 2000}, 0x112233);
  PumpIdle(300);
  EXPECT_TRUE(ShowsFramebuffer());
  // Done before this test's X server goes.
  vantry::Terminate(hab_);
  hab_ = 0;
  vantry::StopEngine();
  host_.reset();
}

struct ResizeCase {
  const char* name;
  int scale;
  uint16_t width, height;   // the window, in X pixels
  int32_t cx, cy;           // the desktop that follows
  friend void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }
};

class ResizeTest : public X11Test, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeTest, ResizingTheWindowResizesTheDesktop) {
  const ResizeCase& rc = GetParam();
  auto o = DefaultOptions();
  o.scale = rc.scale;
  Open(o);
  vantry::Hwnd w = MakeWindow({5, 5, 100, 100}, 0x445566);
  PumpIdle();
  const uint32_t size[] = {rc.width, rc.height};
  xcb_configure_window(xc_, host_->XWindow(), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
  xcb_flush(xc_);
  ASSERT_TRUE(PumpUntil([&] { return !Rec().Take(vantry::VM_SCREENSIZE).empty(); }));
  auto msgs = Rec().Take(vantry::VM_SCREENSIZE);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].hwnd, w);
  EXPECT_EQ(vantry::ParamLo(msgs[0].mp1), rc.cx);
  EXPECT_EQ(vantry::ParamHi(msgs[0].mp1), rc.cy);
  EXPECT_EQ((host_->ScreenSize()), (vantry::Size{rc.cx, rc.cy}));
  EXPECT_EQ(vantry::QuerySysValue(vantry::SysValue::ScreenWidth), rc.cx);
  vantry::Rect desk;
  ASSERT_TRUE(vantry::QueryWindowRect(vantry::kDesktop, desk));
  EXPECT_EQ(desk, (vantry::Rect{0, 0, rc.cx, rc.cy}));
  PumpIdle();
  if (rc.width >= rc.cx * rc.scale && rc.height >= rc.cy * rc.scale) {
    EXPECT_TRUE(ShowsFramebuffer());
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeTest,
                         ::testing::Values(ResizeCase{"Larger", 1, 500, 400, 500, 400},
                                           ResizeCase{"Smaller", 1, 200, 150, 200, 150},
                                           ResizeCase{"ScaledRoundsDown", 2, 801, 501, 400, 250},
                                           ResizeCase{"NotBelowTheSmallest", 1, 20, 20, 64, 64}),
                         [](const auto& param) { return std::string(param.param.name); });

// The screen's pels live in the picture's memory at scale 1: each resize gives the engine new
// memory of the new size, also one to the size it has (the engine repaints from zero), and what it
// paints there is what the window shows, with or without the shared segment and scaled.
TEST_P(ScreenTest, PaintsAfterEachResizeShowInTheWindow) {
  auto o = DefaultOptions();
  o.scale = GetParam().scale;
  o.sharedMemory = GetParam().sharedMemory;
  Open(o);
  const vantry::Hwnd w = MakeWindow({4, 4, 60, 50}, 0x445566);
  PumpIdle();
  ASSERT_TRUE(ShowsFramebuffer());
  const int s = host_->Scale();
  struct Step {
    uint16_t width, height;  // X pixels; 0: the engine resizes to the size it has
    gpi::Color colour;
  };
  const Step steps[] = {{500, 400, 0xAA1100}, {200, 150, 0x00BB22}, {0, 0, 0x3300CC}, {330, 260, 0x776655}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.width);
    {
      std::lock_guard lk(Rec().mu);
      Rec().events.clear();
    }
    if (step.width) {
      const uint32_t size[] = {static_cast<uint32_t>(step.width * s), static_cast<uint32_t>(step.height * s)};
      xcb_configure_window(xc_, host_->XWindow(), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
      xcb_flush(xc_);
    } else {
      vantry::ResizeScreen(host_->ScreenSize());
    }
    ASSERT_TRUE(PumpUntil([&] { return !Rec().Take(vantry::VM_SCREENSIZE).empty(); }));
    vantry::SetWindowULong(w, vantry::QWL_USER, step.colour);
    vantry::InvalidateRect(w, nullptr, false);
    PumpIdle();
    const gpi::Surface& screen = vantry::ScreenSurface();
    EXPECT_EQ((vantry::Size{screen.Width(), screen.Height()}), host_->ScreenSize());
    EXPECT_EQ(screen.At({10, 10}), step.colour);
    EXPECT_EQ(screen.At({screen.Width() - 1, screen.Height() - 1}), vantry::QuerySysColor(vantry::SysColor::Background));
    EXPECT_TRUE(ShowsFramebuffer());
  }
}

TEST_F(X11Test, ClosingTheWindowAsksTheSessionToEnd) {
  int asked = 0;
  auto o = DefaultOptions();
  o.onCloseRequested = [&] { ++asked; };
  Open(o);
  PumpIdle(50);
  xcb_intern_atom_reply_t* p = xcb_intern_atom_reply(xc_, xcb_intern_atom(xc_, 0, 12, "WM_PROTOCOLS"), nullptr);
  xcb_intern_atom_reply_t* d = xcb_intern_atom_reply(xc_, xcb_intern_atom(xc_, 0, 16, "WM_DELETE_WINDOW"), nullptr);
  ASSERT_TRUE(p && d);
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = host_->XWindow();
  ev.type = p->atom;
  ev.data.data32[0] = d->atom;
  free(p);
  free(d);
  xcb_send_event(xc_, 0, host_->XWindow(), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
  xcb_flush(xc_);
  EXPECT_TRUE(PumpUntil([&] { return asked > 0; }));
  EXPECT_EQ(asked, 1);
}

TEST_F(X11Test, FactoryPicksTheHostTheOptionsAskFor) {
  std::string error;
  auto o = DefaultOptions();
  EXPECT_TRUE(host::X11HostAvailable(o.display));
  EXPECT_FALSE(host::X11HostAvailable(":4095"));
  auto x = host::CreateHost(o, error);
  ASSERT_TRUE(x) << error;
  EXPECT_NE(dynamic_cast<host::X11Host*>(x.get()), nullptr);
  o.headless = true;
  auto h = host::CreateHost(o, error);
  EXPECT_NE(dynamic_cast<host::HeadlessHost*>(h.get()), nullptr);
  o.headless = false;
  o.display = ":4095";
  EXPECT_FALSE(host::CreateHost(o, error));
  EXPECT_NE(error.find(":4095"), std::string::npos) << error;
}

TEST(HeadlessScreen, LendsZeroedMemoryFreshAtEveryResize) {
  host::HeadlessHost h({1024, 768});
  const size_t count = size_t{1024} * 768;
  std::shared_ptr<uint32_t[]> first = h.ScreenPels({1024, 768});
  ASSERT_TRUE(first);
  EXPECT_TRUE(std::all_of(first.get(), first.get() + count, [](uint32_t p) { return p == 0; }));
  std::fill_n(first.get(), count, 0xFF336699u);  // all of it can be painted
  std::shared_ptr<uint32_t[]> second = h.ScreenPels({1024, 768});
  ASSERT_TRUE(second);
  EXPECT_NE(second.get(), first.get());
  EXPECT_TRUE(std::all_of(second.get(), second.get() + count, [](uint32_t p) { return p == 0; }));
  EXPECT_EQ(first.get()[count - 1], 0xFF336699u);  // the older memory lives while it is held
  EXPECT_FALSE(h.ScreenPels({64, 48}));            // a small screen: the engine's own memory
  EXPECT_FALSE(h.ScreenPels({0, 0}));
}

TEST(X11AutoScale, LargeScreenDoublesEachPel) {
  Xvfb big;
  std::string error;
  if (!big.Start(3840, 2160, error)) GTEST_SKIP() << error;
  host::HostOptions o;
  o.headless = false;
  o.display = big.Display();
  o.screen = {1024, 768};
  auto h = host::X11Host::Open(o, error);
  ASSERT_TRUE(h) << error;
  EXPECT_EQ(h->Scale(), 2);
  o.screen = {2000, 1200};  // doubled it would not fit
  h = host::X11Host::Open(o, error);
  ASSERT_TRUE(h) << error;
  EXPECT_EQ(h->Scale(), 1);
}

TEST_F(X11Test, ThePointerShapeBecomesTheXCursor) {
  Open(DefaultOptions());
  auto ver = xcb_xfixes_query_version_reply(xc_, xcb_xfixes_query_version(xc_, 4, 0), nullptr);
  ASSERT_NE(ver, nullptr);
  std::free(ver);
  int16_t x, y;
  RootOf({100, 100}, x, y);
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xc_)).data->root;
  xcb_warp_pointer(xc_, XCB_NONE, root, 0, 0, 0, 0, x, y);
  xcb_flush(xc_);
  ASSERT_TRUE(vantry::SetPointer(vantry::QuerySysPointer(gpi::SystemPointer::Wait)));
  int w = 0, h = 0, opaque = -1;
  ASSERT_TRUE(PumpUntil([&] { return (opaque = CursorImage(w, h)) > 0 && w == 32 * host_->Scale(); }))
      << "cursor " << w << "x" << h << " opaque " << opaque;
  vantry::ShowPointer(false);
  ASSERT_TRUE(PumpUntil([&] { return CursorImage(w, h) == 0; }));
  vantry::ShowPointer(true);
  ASSERT_TRUE(PumpUntil([&] { return CursorImage(w, h) > 0; }));
}

}  // namespace
}  // namespace host_test
