// Files dragged by another X client over Pallaster's host window and dropped on a program, through
// the X11 host's XDND path on a private X server: the drag-over query finds the program under the
// pointer, and the drop starts it with the names.
#include <xcb/xcb.h>

#include <memory>

#include "drop_fixture.h"
#include "host/x11_host.h"
#include "xdnd_source.h"
#include "xvfb.h"

namespace {

using drops_test::DropStart;

class XdndDrop : public DropStart {
 public:
  static void SetUpTestSuite() {
    xvfb_ = std::make_unique<host_test::Xvfb>();
    if (!xvfb_->Start(1280, 1024, xvfbError_)) xvfb_.reset();
  }
  static void TearDownTestSuite() { xvfb_.reset(); }

  // The engine runs on the X11 host instead of the headless screen.
  void SetUp() override {
    if (!xvfb_) GTEST_SKIP() << "no X server for the test: " << xvfbError_;
    DropStart::SetUp();
    vantry::StopEngine();
    host_.reset();
    host::HostOptions o;
    o.headless = false;
    o.display = xvfb_->Display();
    o.screen = {800, 600};
    o.scale = 1;
    o.fileDropOneStart = oneStart_;
    o.onNotice = [](std::string_view) {};
    std::string error;
    x11_ = host::X11Host::Open(o, error);
    ASSERT_TRUE(x11_) << error;
    ASSERT_TRUE(vantry::StartEngine(*x11_));
    xc_ = xcb_connect(xvfb_->Display().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(xc_));
  }
  void TearDown() override {
    if (!xvfb_) return;
    DropStart::TearDown();
    x11_.reset();
    if (xc_) xcb_disconnect(xc_);
  }

  // Root coordinates of a desktop point.
  std::pair<int16_t, int16_t> Root(gpi::Point desktop) {
    const auto wx = static_cast<int16_t>(desktop.x);
    const auto wy = static_cast<int16_t>(vantry::ScreenSurface().Height() - 1 - desktop.y);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xc_)).data->root;
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> r(
        xcb_translate_coordinates_reply(xc_, xcb_translate_coordinates(xc_, x11_->XWindow(), root, wx, wy), nullptr),
        &free);
    return r ? std::pair<int16_t, int16_t>{r->dst_x, r->dst_y} : std::pair<int16_t, int16_t>{wx, wy};
  }

  host_test::XdndSource::Result Drag(const std::string& uriList, gpi::Point at) {
    host_test::XdndSource source(xvfb_->Display());
    source.Offer(uriList);
    source.Start(x11_->XWindow(), {Root(at)}, true);
    for (int i = 0; i < 800 && !source.Done(); ++i) {
      Idle();
      x11_->WaitForInput(10);
    }
    for (int i = 0; i < 20; ++i) {  // the drop message is posted
      Idle();
      x11_->WaitForInput(10);
    }
    return source.Wait();
  }

  static std::unique_ptr<host_test::Xvfb> xvfb_;
  static std::string xvfbError_;
  uint16_t oneStart_ = 1;  // what the host puts in the records of drops
  std::unique_ptr<host::X11Host> x11_;
  xcb_connection_t* xc_ = nullptr;
};

std::unique_ptr<host_test::Xvfb> XdndDrop::xvfb_;
std::string XdndDrop::xvfbError_;

TEST_F(XdndDrop, DataFilesDraggedOntoAProgramStartItOnceWithBothNames) {
  StartWithViewer();
  const std::string a = (dir_.Path() / "a.txt").string(), b = (dir_.Path() / "my notes.txt").string();
  std::ofstream(a) << "a";
  std::ofstream(b) << "b";
  const auto r = Drag("file://" + a + "\r\nfile://" + dir_.Path().string() + "/my%20notes.txt\r\n", OnItem("Viewer"));
  EXPECT_EQ(r.accepted, std::vector<bool>{true});
  EXPECT_TRUE(r.finished && r.finishedAccepted);
  EXPECT_EQ(Starts(1), (std::vector<std::string>{"[" + a + "]\n[" + b + "]\n"}));
}

// Dragged from another program: names with blanks, quotes and commands are reshaped by the pattern
// and reach the program each as one argument, exactly as they are.
TEST_F(XdndDrop, DraggedNamesAreReshapedAndPassedWhole) {
  StartWithViewer("-x %*.bak -y");
  const std::string dir = dir_.Path().string();
  const auto r = Drag("file://" + dir + "/my%20notes.txt\r\nfile://" + dir +
                          "/x%3Btouch%24%7BIFS%7DPWNED%3B%23%20%22q%22%27s.txt\r\n",
                      OnItem("Viewer"));
  EXPECT_TRUE(r.finished && r.finishedAccepted);
  EXPECT_EQ(Starts(1), (std::vector<std::string>{"[-x]\n[" + dir + "/my notes.bak]\n[" + dir +
                                                 "/x;touch${IFS}PWNED;# \"q\"'s.bak]\n[-y]\n"}));
}

class XdndDropPerFile : public XdndDrop {
 public:
  XdndDropPerFile() { oneStart_ = 0; }
};

TEST_F(XdndDropPerFile, DataFilesDraggedOntoAProgramStartItOncePerFile) {
  StartWithViewer();
  const std::string a = (dir_.Path() / "a.txt").string(), b = (dir_.Path() / "my notes.txt").string();
  std::ofstream(a) << "a";
  std::ofstream(b) << "b";
  const auto r = Drag("file://" + a + "\r\nfile://" + dir_.Path().string() + "/my%20notes.txt\r\n", OnItem("Viewer"));
  EXPECT_TRUE(r.finished && r.finishedAccepted);
  EXPECT_EQ(Starts(2), (std::vector<std::string>{"[" + a + "]\n", "[" + b + "]\n"}));
}

TEST_F(XdndDrop, DataFilesBetweenProgramsAreRefused) {
  StartWithViewer();
  const std::string a = (dir_.Path() / "a.txt").string();
  std::ofstream(a) << "a";
  const pallaster::RowBox row = pallaster::RowRect(client_, *pallaster::TableOfClient(client_), 0, false);
  const gpi::Point below = vantry::MapPoint(client_, vantry::kDesktop, {row.rect.xRight - 3, row.rect.yBottom - 2});
  const auto r = Drag("file://" + a + "\r\n", below);
  EXPECT_EQ(r.accepted, std::vector<bool>{false});
  EXPECT_FALSE(r.finishedAccepted);
  EXPECT_TRUE(Starts(0).empty());
}

}  // namespace
