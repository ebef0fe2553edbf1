// Desktop mode: each top-level window's X window shows the screen's pixels at its place, also those
// that changed while no window of ours lay there (the picture is sent only where windows show it),
// and the pointer's shape, also one set before the first window came.
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>

#include "x11_fixture.h"

namespace host_test {
namespace {

class DesktopModeTest : public X11Test {
 protected:
  void OpenDesktop() {
    auto o = DefaultOptions();
    o.desktopMode = true;
    Open(o);
  }

  // The pels of the window's X window as the server shows them, once it has one.
  std::vector<uint32_t> Shown(vantry::Hwnd hwnd) {
    const xcb_window_t xw = host_->XWindowOf(hwnd);
    if (!xw) return {};
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> g(
        xcb_get_geometry_reply(xc_, xcb_get_geometry(xc_, xw), nullptr), &free);
    if (!g) return {};
    std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> img(
        xcb_get_image_reply(xc_, xcb_get_image(xc_, XCB_IMAGE_FORMAT_Z_PIXMAP, xw, 0, 0, g->width, g->height, ~0u),
                            nullptr),
        &free);
    if (!img) return {};
    auto* px = reinterpret_cast<const uint32_t*>(xcb_get_image_data(img.get()));
    std::vector<uint32_t> out(px, px + static_cast<size_t>(g->width) * g->height);
    for (uint32_t& p : out) p &= 0xFFFFFF;
    return out;
  }

  bool ShowsOnly(vantry::Hwnd hwnd, uint32_t colour) {
    return PumpUntil([&] {
      const std::vector<uint32_t> px = Shown(hwnd);
      return !px.empty() && std::all_of(px.begin(), px.end(), [&](uint32_t p) { return p == colour; });
    });
  }
};

TEST_F(DesktopModeTest, WindowsPaintedBeforeTheirXWindowsCameShowTheirPictures) {
  OpenDesktop();
  const vantry::Hwnd a = MakeWindow({40, 40, 200, 160}, 0x2255DD);
  const vantry::Hwnd b = MakeWindow({600, 700, 900, 800}, 0x33AA22);
  // Painted as at start-up: the engine's messages first, the host's X windows only after.
  vantry::QMsg m;
  while (vantry::PeekMsg(hab_, m)) vantry::DispatchMsg(hab_, m);
  EXPECT_TRUE(ShowsOnly(a, 0x2255DD));
  EXPECT_TRUE(ShowsOnly(b, 0x33AA22));
}

TEST_F(DesktopModeTest, AWindowTheEngineMovesOrShowsElsewhereShowsItsPictureThere) {
  OpenDesktop();
  const vantry::Hwnd w = MakeWindow({40, 40, 200, 160}, 0xCC3311);
  ASSERT_TRUE(ShowsOnly(w, 0xCC3311));
  // Moved to where nothing of ours was: the pixels move in the engine without a repaint.
  ASSERT_TRUE(vantry::SetWindowPos(w, 0, 700, 500, 0, 0, vantry::SWP_MOVE));
  EXPECT_TRUE(ShowsOnly(w, 0xCC3311));
  // Hidden, moved and shown again somewhere else.
  vantry::ShowWindow(w, false);
  PumpIdle(50);
  ASSERT_TRUE(vantry::SetWindowPos(w, 0, 300, 100, 220, 140, vantry::SWP_MOVE | vantry::SWP_SIZE));
  vantry::ShowWindow(w, true);
  EXPECT_TRUE(ShowsOnly(w, 0xCC3311));
}

// The desktop is never painted in desktop mode, so the engine's screen keeps a hidden window's pels
// where it was; a window that comes there later, over part of that place, shows only its own.
TEST_F(DesktopModeTest, AWindowShownWhereAHiddenOneWasShowsOnlyItsOwnPicture) {
  OpenDesktop();
  const vantry::Hwnd gone = MakeWindow({40, 40, 400, 300}, 0xCC3311);
  ASSERT_TRUE(ShowsOnly(gone, 0xCC3311));
  vantry::ShowWindow(gone, false);
  PumpIdle(50);
  const vantry::Hwnd w = MakeWindow({100, 100, 500, 250}, 0x2255DD);
  EXPECT_TRUE(ShowsOnly(w, 0x2255DD));
}

// The X screen changes size (RandR): the engine's screen gets new memory of the new size, and a
// window painted after it shows its picture, at its place from the top.
TEST_F(DesktopModeTest, AWindowPaintedAfterTheScreenChangedSizeShowsItsPicture) {
  Xvfb own;
  std::string error;
  if (!own.Start(800, 600, error)) GTEST_SKIP() << error;
  xcb_disconnect(xc_);
  xc_ = xcb_connect(own.Display().c_str(), nullptr);
  auto o = DefaultOptions();
  o.display = own.Display();
  o.desktopMode = true;
  Open(o);
  const vantry::Hwnd w = MakeWindow({40, 300, 240, 420}, 0x2255DD);
  ASSERT_TRUE(ShowsOnly(w, 0x2255DD));

  if (!ResizeXScreen(xc_, 640, 500)) GTEST_SKIP() << "the X server cannot change the screen's size";
  ASSERT_TRUE(PumpUntil([&] { return host_->ScreenSize() == vantry::Size{640, 500}; }));
  PumpIdle();
  const gpi::Surface& screen = vantry::ScreenSurface();
  ASSERT_EQ((vantry::Size{screen.Width(), screen.Height()}), (vantry::Size{640, 500}));
  vantry::SetWindowULong(w, vantry::QWL_USER, 0xDD7722);
  vantry::InvalidateRect(w, nullptr, false);
  EXPECT_TRUE(ShowsOnly(w, 0xDD7722));
  vantry::Swp pos;
  ASSERT_TRUE(vantry::QueryWindowPos(w, pos));
  EXPECT_EQ(screen.At({pos.x + 10, pos.y + 10}), 0xDD7722u);
  EXPECT_EQ(pos.y, 300 - 100);  // the same place from the top of a screen 100 pels lower
  // Done before this test's X server goes.
  vantry::Terminate(hab_);
  hab_ = 0;
  vantry::StopEngine();
  host_.reset();
}

TEST_F(DesktopModeTest, TheFirstWindowsCursorIsThePointerShapeSetBeforeItCame) {
  OpenDesktop();
  auto ver = xcb_xfixes_query_version_reply(xc_, xcb_xfixes_query_version(xc_, 4, 0), nullptr);
  ASSERT_NE(ver, nullptr);
  std::free(ver);
  ASSERT_TRUE(vantry::SetPointer(vantry::QuerySysPointer(gpi::SystemPointer::Wait)));
  PumpIdle(50);
  const vantry::Hwnd w = MakeWindow({100, 100, 400, 300}, 0x808080);
  ASSERT_TRUE(PumpUntil([&] { return host_->XWindowOf(w) != 0; }));
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xc_)).data->root;
  const int16_t rootY = static_cast<int16_t>(vantry::ScreenSurface().Height() - 200);
  xcb_warp_pointer(xc_, XCB_NONE, root, 0, 0, 0, 0, 250, rootY);
  xcb_flush(xc_);
  int width = 0, height = 0, wait = -1;
  EXPECT_TRUE(PumpUntil([&] { return (wait = CursorImage(width, height)) > 0 && width == 32; }))
      << "the cursor is " << width << " pels wide, not the pointer's 32";
  // It follows the shape from then on.
  ASSERT_TRUE(vantry::SetPointer(vantry::QuerySysPointer(gpi::SystemPointer::Arrow)));
  int arrow = -1;
  EXPECT_TRUE(PumpUntil([&] { return (arrow = CursorImage(width, height)) > 0 && arrow != wait; }));
  ASSERT_TRUE(vantry::SetPointer(vantry::QuerySysPointer(gpi::SystemPointer::Wait)));
  EXPECT_TRUE(PumpUntil([&] { return CursorImage(width, height) == wait; }));
}

}  // namespace
}  // namespace host_test
