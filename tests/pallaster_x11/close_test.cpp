// The single-window screen's X window: closing it asks as Shutdown does and then ends Pallaster
// and what it started; without --screen the screen fills the work area.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "x11_run.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using x11_run::Pallaster;

// Esc is Cancel; S the mnemonic of the confirming button, "~Shutdown" (Enter would be Cancel too).
constexpr uint32_t kEscape = 0xff1b, kS = 's';

class ScreenWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!xvfb_.Start(1280, 800, error)) GTEST_SKIP() << error;
    char pattern[] = "/tmp/pallaster-x11-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Log() const {
    std::ifstream f(dir_ / "log");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // A group opened and run at start-up holds one program, which notes its start and its end request.
  void ProfileWithAStartedProgram() {
    const std::string script = Path("sleeper");
    std::ofstream(script) << "#!/bin/sh\ntrap 'echo term >> " << Path("log")
                          << "; exit 0' TERM\necho started >> " << Path("log") 
                          // Never outlives the test by long, even when Pallaster was killed.
                          << "\ni=0\nwhile [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n";
    fs::permissions(script, fs::perms::owner_all);
    const std::string tool = std::string(PROGRAMS_BIN) + " --profile " + Path("p.db") + " ";
    ASSERT_EQ(std::system((tool + "group-create Auto --startup --run-on-open >/dev/null").c_str()), 0);
    ASSERT_EQ(std::system((tool + "add Auto Sleeper " + script + " --type 3 >/dev/null").c_str()), 0);
  }

  host_test::Xvfb xvfb_;
  fs::path dir_;
};

TEST_F(ScreenWindowTest, CloseAsksAsShutdownCancelKeepsAllAndConfirmEndsAll) {
  ProfileWithAStartedProgram();
  Pallaster p(xvfb_);
  ASSERT_TRUE(p.Start({"--single-window", "--profile", Path("p.db"), "--screen", "800x600", "--scale", "1"}, Path("err")));
  const xcb_window_t w = p.WaitWindow(10s);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(Pallaster::WaitFor([&] { return Log().find("started") != std::string::npos; }, 10s));
  const std::vector<uint32_t> before = p.Settle(w);

  // Cancel: the question goes away (its owner, the group list window, comes to the top) and
  // everything stays.
  p.SendClose(w);
  ASSERT_TRUE(Pallaster::WaitFor([&] { return p.Grab(w) != before; }, 10s)) << "no question was shown";
  const std::vector<uint32_t> question = p.Settle(w);
  p.PressKey(w, kEscape);
  ASSERT_TRUE(Pallaster::WaitFor([&] { return p.Grab(w) != question; }, 10s)) << "the question stayed";
  const std::vector<uint32_t> cancelled = p.Settle(w);
  EXPECT_TRUE(p.Running());
  EXPECT_EQ(Log().find("term"), std::string::npos);

  // The confirming button: the started program is asked to end, and so does Pallaster, with 0.
  p.SendClose(w);
  ASSERT_TRUE(Pallaster::WaitFor([&] { return p.Grab(w) != cancelled; }, 10s)) << "no question was shown";
  p.Settle(w);
  p.PressKey(w, kS);
  int status = -1;
  const bool ended = p.WaitExit(30s, status);
  ASSERT_TRUE(ended);
  EXPECT_EQ(status, 0);
  EXPECT_NE(Log().find("term"), std::string::npos) << Log();
}

// After Desktop > Shutdown went through only the final notice is left; closing the window ends
// Pallaster at once.
TEST_F(ScreenWindowTest, CloseAfterAShutdownThatWentThroughEndsAtOnce) {
  Pallaster p(xvfb_);
  ASSERT_TRUE(p.Start({"--single-window", "--profile", Path("p.db"), "--screen", "800x600", "--scale", "1"}, Path("err")));
  const xcb_window_t w = p.WaitWindow(10s);
  ASSERT_NE(w, 0u);
  const std::vector<uint32_t> before = p.Settle(w);
  // The group list window (top left) to the front by its title bar, its Desktop menu, its Shutdown.
  p.Click(w, 100, 8);
  ASSERT_TRUE(Pallaster::WaitFor([&] { return p.Grab(w) != before; }, 10s)) << "not activated";
  const std::vector<uint32_t> front = p.Settle(w);
  p.Click(w, 125, 33);
  ASSERT_TRUE(Pallaster::WaitFor([&] { return p.Grab(w) != front; }, 10s)) << "no menu";
  const std::vector<uint32_t> menu = p.Settle(w);
  p.Click(w, 145, 151);
  ASSERT_TRUE(Pallaster::WaitFor([&] { return p.Grab(w) != menu; }, 10s)) << "no question";
  const std::vector<uint32_t> question = p.Settle(w);
  p.PressKey(w, kS);
  ASSERT_TRUE(Pallaster::WaitFor([&] { return p.Grab(w) != question; }, 10s)) << "the question stayed";
  p.Settle(w);  // the cover and the final notice
  EXPECT_TRUE(p.Running());
  p.SendClose(w);
  int status = -1;
  ASSERT_TRUE(p.WaitExit(10s, status));
  EXPECT_EQ(status, 0);
}

struct SizeCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<uint32_t> workArea;  // _NET_WORKAREA on the root; empty: none
  int16_t x, y;
  uint16_t width, height;
  friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
};

class ScreenSizeTest : public ScreenWindowTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ScreenSizeTest, TheWindowFitsTheWorkArea) {
  const SizeCase& c = GetParam();
  Pallaster p(xvfb_);
  xcb_connection_t* xc = p.Connection();
  if (!c.workArea.empty()) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xc)).data->root;
    auto* a = xcb_intern_atom_reply(xc, xcb_intern_atom(xc, 0, 13, "_NET_WORKAREA"), nullptr);
    ASSERT_NE(a, nullptr);
    xcb_change_property(xc, XCB_PROP_MODE_REPLACE, root, a->atom, XCB_ATOM_CARDINAL, 32,
                        static_cast<uint32_t>(c.workArea.size()), c.workArea.data());
    std::free(a);
    xcb_flush(xc);
  }
  std::vector<std::string> args = {"--single-window", "--profile", Path("p.db")};
  args.insert(args.end(), c.args.begin(), c.args.end());
  ASSERT_TRUE(p.Start(args, Path("err")));
  const xcb_window_t w = p.WaitWindow(10s);
  ASSERT_NE(w, 0u);
  auto* g = xcb_get_geometry_reply(xc, xcb_get_geometry(xc, w), nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->x, c.x);
  EXPECT_EQ(g->y, c.y);
  EXPECT_EQ(g->width, c.width);
  EXPECT_EQ(g->height, c.height);
  std::free(g);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ScreenSizeTest,
    ::testing::Values(SizeCase{"WholeScreenWithoutAWorkArea", {}, {}, 0, 0, 1280, 800},
                      SizeCase{"WorkAreaBelowAPanel", {}, {0, 40, 1280, 760}, 0, 40, 1280, 760},
                      // Doubled pels fill the same area: 640x380 pels.
                      SizeCase{"ScaledFillsTheWorkArea", {"--scale", "2"}, {0, 40, 1280, 760}, 0, 40, 1280, 760},
                      // An odd size rounds down to whole pels.
                      SizeCase{"ScaledRoundsDown", {"--scale", "3"}, {0, 0, 1280, 800}, 0, 0, 1278, 798},
                      // An asked screen larger than the work area is cut to it, never put off screen.
                      SizeCase{"AskedSizeIsCutToTheWorkArea", {"--screen", "1024x768", "--scale", "2"}, {}, 0, 0, 1280, 800},
                      SizeCase{"AskedSizeThatFitsStays", {"--screen", "640x480", "--scale", "1"}, {}, 0, 0, 640, 480}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace

namespace {

// With a real window manager its frame goes round the window inside the work area as well.
TEST_F(ScreenWindowTest, WithAWindowManagerTheFrameFitsTheWorkAreaToo) {
  Pallaster p(xvfb_);
  xcb_connection_t* xc = p.Connection();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xc)).data->root;
  auto atom = [&](const char* name) {
    auto* a = xcb_intern_atom_reply(xc, xcb_intern_atom(xc, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t v = a ? a->atom : 0;
    std::free(a);
    return v;
  };
  auto cardinals = [&](xcb_window_t w, xcb_atom_t name) {
    std::vector<uint32_t> out;
    auto* r = xcb_get_property_reply(xc, xcb_get_property(xc, 0, w, name, XCB_ATOM_CARDINAL, 0, 64), nullptr);
    if (r && r->format == 32) {
      const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
      out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
  };
  const pid_t wm = x11_run::StartWindowManager(xvfb_);
  if (wm <= 0) GTEST_SKIP() << "openbox cannot start";
  const xcb_atom_t workArea = atom("_NET_WORKAREA"), extents = atom("_NET_FRAME_EXTENTS");
  ASSERT_TRUE(Pallaster::WaitFor([&] { return cardinals(root, workArea).size() >= 4; }, 10s));
  const std::vector<uint32_t> area = cardinals(root, workArea);

  ASSERT_TRUE(p.Start({"--single-window", "--profile", Path("p.db"), "--scale", "2"}, Path("err")));
  const xcb_window_t w = p.WaitWindow(10s);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(Pallaster::WaitFor([&] { return cardinals(w, extents).size() == 4; }, 10s));
  const std::vector<uint32_t> fe = cardinals(w, extents);
  ASSERT_GT(fe[2], 0u) << "openbox draws a title bar";
  // The window's place on the root and its size, once the manager has put it in its frame.
  uint32_t width = 0, height = 0;
  int32_t x = 0, y = 0;
  ASSERT_TRUE(Pallaster::WaitFor(
      [&] {
        auto* g = xcb_get_geometry_reply(xc, xcb_get_geometry(xc, w), nullptr);
        auto* t = xcb_translate_coordinates_reply(xc, xcb_translate_coordinates(xc, w, root, 0, 0), nullptr);
        const bool ok = g && t;
        if (ok) {
          width = g->width;
          height = g->height;
          x = t->dst_x;
          y = t->dst_y;
        }
        std::free(g);
        std::free(t);
        return ok && y > 0;
      },
      10s));
  EXPECT_GE(x - static_cast<int32_t>(fe[0]), static_cast<int32_t>(area[0]));
  EXPECT_GE(y - static_cast<int32_t>(fe[2]), static_cast<int32_t>(area[1]));
  EXPECT_LE(x + width + fe[1], area[0] + area[2]);
  EXPECT_LE(y + height + fe[3], area[1] + area[3]);
  // Whole doubled pels, and nearly the whole area: only the frame and rounding are left over.
  EXPECT_EQ(width % 2, 0u);
  EXPECT_EQ(height % 2, 0u);
  EXPECT_GE(width + fe[0] + fe[1] + 2, area[2]);
  EXPECT_GE(height + fe[2] + fe[3] + 2, area[3]);
  x11_run::StopWindowManager(wm);
}

}  // namespace
