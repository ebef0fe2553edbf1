/*
 * Keeps one X server for the running suite and builds a host, engine and message queue on it when
 * a test calls Open. The other helpers lean on host_ and hab_, so Open has to come first.
 * PumpUntil dispatches messages to PaintingProc, which notes them in the Recorder that Rec
 * returns, under its mutex. Grab, CursorImage and RootOf ask the server over xc_, a connection
 * separate from the host's, so they report what has reached the server and not what the host
 * believes it sent.
 */
#include "x11_fixture.h"

#include <xcb/xfixes.h>

#include <thread>

namespace host_test {

// Null means the server did not start; SetUp then skips the test and gives xvfbError_ as the
// reason.
std::unique_ptr<Xvfb> X11Test::xvfb_;
std::string X11Test::xvfbError_;

Recorder& Rec() {
  static Recorder r;
  return r;
}

// Copies the matching events and leaves them recorded, so asking twice gives the same answer. It
// locks mu itself: a caller that already holds Rec().mu would deadlock here.
std::vector<Event> Recorder::Take(vantry::Msg msg) {
  std::lock_guard lk(mu);
  std::vector<Event> out;
  for (const Event& e : events)
    if (e.msg == msg) out.push_back(e);
  return out;
}

vantry::MResult PaintingProc(vantry::Hwnd h, vantry::Msg m, vantry::MParam mp1, vantry::MParam mp2) {
  using namespace vantry;
  switch (m) {
    case VM_PAINT: {
      Rect r;
      gpi::Ps ps = BeginPaint(h, &r);
      gpi::FillRect(ps, r, QueryWindowULong(h, QWL_USER));
      EndPaint(ps);
      return 0;
    }
    case VM_MOUSEMOVE:
    case VM_BUTTON1DOWN: case VM_BUTTON1UP: case VM_BUTTON2DOWN: case VM_BUTTON2UP:
    case VM_BUTTON3DOWN: case VM_BUTTON3UP: case VM_CHAR: case VM_VSCROLL: case VM_HSCROLL:
    case VM_SCREENSIZE: {
      std::lock_guard lk(Rec().mu);
      Rec().events.push_back({h, m, mp1, mp2});
      return 1;
    }
    case kMsgFileDragOver: {
      std::lock_guard lk(Rec().mu);
      Rec().events.push_back({h, m, mp1, mp2});
      // The answer to the query is the test's choice: 1 takes the files, 0 refuses them.
      return Rec().acceptFiles ? 1 : 0;
    }
    case kMsgFileDrop: {
      auto* record = reinterpret_cast<void*>(mp1);
      host::FileDrop drop;
      std::string error;
      bool ok = host::ReadFileDrop(host::FileDropBytes(record), drop, error);
      host::ReleaseFileDrop(record);  // the receiver releases the record
      std::lock_guard lk(Rec().mu);
      // The record has been released by now, so the event stores 0 in place of its pointer; the
      // contents are in drops, or the reason in dropErrors.
      Rec().events.push_back({h, m, 0, mp2});
      if (ok) Rec().drops.push_back(drop);
      else Rec().dropErrors.push_back(error);
      return 1;
    }
    default:
      return DefWindowProc(h, m, mp1, mp2);
  }
}

void X11Test::SetUpTestSuite() {
  xvfb_ = std::make_unique<Xvfb>();
  if (!xvfb_->Start(1600, 1200, xvfbError_)) xvfb_.reset();
}

void X11Test::TearDownTestSuite() { xvfb_.reset(); }

void X11Test::SetUp() {
  if (!xvfb_) GTEST_SKIP() << "no X server for the test: " << xvfbError_;
  xc_ = xcb_connect(xvfb_->Display().c_str(), nullptr);
  ASSERT_FALSE(xcb_connection_has_error(xc_));
  // The recorder outlives a single test, so events left from the one before would be counted in
  // this one.
  std::lock_guard lk(Rec().mu);
  Rec().events.clear();
  Rec().drops.clear();
  Rec().dropErrors.clear();
  Rec().acceptFiles = true;
}

void X11Test::TearDown() {
  // The order matters: the session ends before the engine, and the engine before the host it was
  // started on. The checks are needed because TearDown also runs after a skipped SetUp, and
  // because a test may have ended the session itself and set hab_ to 0.
  if (hab_) vantry::Terminate(hab_);
  if (vantry::EngineRunning()) vantry::StopEngine();
  host_.reset();
  if (xc_) xcb_disconnect(xc_);
}

host::HostOptions X11Test::DefaultOptions() const {
  host::HostOptions o;
  o.headless = false;
  o.display = xvfb_->Display();
  o.screen = {320, 240};
  o.scale = 1;
  o.onNotice = [](std::string_view) {};
  return o;
}

void X11Test::Open(host::HostOptions options) {
  std::string error;
  host_ = host::X11Host::Open(options, error);
  ASSERT_TRUE(host_) << error;
  ASSERT_TRUE(vantry::StartEngine(*host_));
  hab_ = vantry::Initialize();
  hmq_ = vantry::CreateMsgQueue(hab_);
  ASSERT_NE(hmq_, 0u);
  ASSERT_TRUE(vantry::RegisterClass(hab_, "Paint", PaintingProc, 0, 0));
}

vantry::Hwnd X11Test::MakeWindow(vantry::Rect r, gpi::Color colour) {
  vantry::CreateStruct cs;
  cs.className = "Paint";
  cs.style = vantry::WS_VISIBLE;
  cs.x = r.xLeft;
  // Desktop y runs upward, so a window's position is its bottom-left corner; RootOf turns y over
  // for X.
  cs.y = r.yBottom;
  cs.cx = r.Width();
  cs.cy = r.Height();
  vantry::Hwnd h = vantry::CreateWindow(cs);
  // The colour can only be stored once the window exists, so the whole window is invalidated
  // afterwards to be painted with it.
  vantry::SetWindowULong(h, vantry::QWL_USER, colour);
  vantry::InvalidateRect(h, nullptr, true);
  return h;
}

// Empties the queue before it looks at pred, so pred sees the effect of the messages already
// posted, and looks at least once even with a timeout of 0. The waits are kept short because pred
// may depend on another thread that does not wake the host, as with XdndSource::Done.
bool X11Test::PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    vantry::QMsg m;
    while (vantry::PeekMsg(hab_, m)) vantry::DispatchMsg(hab_, m);
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    host_->WaitForInput(10);
  }
}

void X11Test::PumpIdle(int ms) {
  PumpUntil([] { return false; }, ms);
}

std::vector<uint32_t> X11Test::Grab(int& width, int& height) {
  xcb_window_t w = host_->XWindow();
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> g(
      xcb_get_geometry_reply(xc_, xcb_get_geometry(xc_, w), nullptr), &free);
  width = g ? g->width : 0;
  height = g ? g->height : 0;
  std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> img(
      xcb_get_image_reply(xc_,
                          xcb_get_image(xc_, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, static_cast<uint16_t>(width),
                                        static_cast<uint16_t>(height), ~0u),
                          nullptr),
      &free);
  if (!img) return {};
  auto* px = reinterpret_cast<const uint32_t*>(xcb_get_image_data(img.get()));
  std::vector<uint32_t> out(px, px + static_cast<size_t>(width) * height);
  // The top byte is not part of the colour, so it is cleared before pixels are compared.
  for (uint32_t& p : out) p &= 0xFFFFFF;
  return out;
}

::testing::AssertionResult X11Test::ShowsFramebuffer() {
  const gpi::Surface& s = vantry::ScreenSurface();
  const int scale = host_->Scale();
  std::string diff = "nothing grabbed";
  // The server takes the host's requests in its own time: look again for a while.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int w = 0, h = 0;
    std::vector<uint32_t> px = Grab(w, h);
    // A window larger than the scaled framebuffer is accepted; only the part the framebuffer
    // covers is compared.
    if (px.empty() || w < s.Width() * scale || h < s.Height() * scale) {
      diff = "the window is " + std::to_string(w) + "x" + std::to_string(h);
    } else {
      diff.clear();
      for (int y = 0; y < s.Height() * scale && diff.empty(); ++y) {
        for (int x = 0; x < s.Width() * scale; ++x) {
          // Each framebuffer pel fills a square of scale by scale window pixels: at scale 2,
          // window pixel (5, 3) must match pel (2, 1).
          uint32_t want = s.Pixels()[static_cast<size_t>(y / scale) * s.Width() + x / scale];
          uint32_t got = px[static_cast<size_t>(y) * w + x];
          if (want != got) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "window pixel (%d, %d) is %06x, the framebuffer has %06x", x, y, got, want);
            diff = buf;
            break;
          }
        }
      }
      if (diff.empty()) return ::testing::AssertionSuccess();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ::testing::AssertionFailure() << diff;
}

int X11Test::CursorImage(int& width, int& height) {
  auto* r = xcb_xfixes_get_cursor_image_reply(xc_, xcb_xfixes_get_cursor_image(xc_), nullptr);
  if (!r) return -1;
  width = r->width;
  height = r->height;
  const uint32_t* px = xcb_xfixes_get_cursor_image_cursor_image(r);
  int opaque = 0;
  // The top byte is alpha, so a partly transparent pel counts as opaque too.
  for (int i = 0; i < r->width * r->height; ++i) opaque += (px[i] >> 24) != 0;
  std::free(r);
  return opaque;
}

void X11Test::RootOf(vantry::Point desktop, int16_t& x, int16_t& y) {
  const int scale = host_->Scale();
  int16_t wx = static_cast<int16_t>(desktop.x * scale);
  // Turns y over, since X counts rows from the top: on a desktop 240 high, y = 90 is row 149 at
  // scale 1 and 298 at scale 2.
  int16_t wy = static_cast<int16_t>((vantry::ScreenSurface().Height() - 1 - desktop.y) * scale);
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xc_)).data->root;
  std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> r(
      xcb_translate_coordinates_reply(xc_, xcb_translate_coordinates(xc_, host_->XWindow(), root, wx, wy), nullptr),
      &free);
  x = r ? r->dst_x : wx;
  y = r ? r->dst_y : wy;
}

}  // namespace host_test
