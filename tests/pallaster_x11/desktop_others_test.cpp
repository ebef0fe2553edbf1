// Desktop mode among other programs' windows: Tile all arranges them too, the task list lists,
// activates and closes them, a started program's first window gets its start state, and Close all
// asks the started programs' windows to close before anything is ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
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

constexpr uint32_t kShift = 0xffe1, kCtrl = 0xffe3, kAlt = 0xffe9, kF4 = 0xffc1, kEscape = 0xff1b, kDown = 0xff54,
                   kReturn = 0xff0d, kDelete = 0xffff;

class DesktopOthersTest : public x11_run::DesktopTest {
 protected:
  void TearDown() override {
    for (pid_t c : clients_) x11_run::StopWindowManager(c);  // ends and reaps it
    DesktopTest::TearDown();
  }
  void Client(std::vector<std::string> args) {
    args.insert(args.begin(), CLIENT_BIN);
    const pid_t pid = x11_run::StartProgram(xvfb_, args);
    ASSERT_GT(pid, 0);
    clients_.push_back(pid);
  }
  // A group that opens at start-up and runs its programs, from a JSON list of programs.
  void AutoGroup(const std::string& programs) {
    std::ofstream(Path("list.json")) << R"({"format": "pallaster-programs", "version": 1, "groups": [
      {"title": "Auto", "flags": 192, "programs": [)" << programs << "]}]}";
    const std::string tool = std::string(PROGRAMS_BIN) + " --profile " + Path("p.db");
    ASSERT_EQ(std::system((tool + " import " + Path("list.json") + " >/dev/null").c_str()), 0);
  }
  static std::string Program(const std::string& title, const std::string& parameters, int flags, int x = 0, int y = 0,
                             int width = 0, int height = 0) {
    std::ostringstream s;
    s << R"({"title": ")" << title << R"(", "type": 3, "flags": 0, "executable": ")" << CLIENT_BIN
      << R"(", "parameters": ")" << parameters << R"(", "position": {"flags": )" << flags << R"(, "height": )"
      << height << R"(, "width": )" << width << R"(, "y": )" << y << R"(, "x": )" << x
      << R"(, "iconX": 0, "iconY": 0}})";
    return s.str();
  }

  std::vector<pid_t> clients_;
};

template <class T>
std::unique_ptr<T, decltype(&std::free)> R(T* p) {
  return {p, &std::free};
}

xcb_atom_t Atom(xcb_connection_t* xc, const char* name) {
  auto r = R(xcb_intern_atom_reply(xc, xcb_intern_atom(xc, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return r ? r->atom : 0;
}

xcb_window_t Root(xcb_connection_t* xc) { return xcb_setup_roots_iterator(xcb_get_setup(xc)).data->root; }

std::string Text(xcb_connection_t* xc, xcb_window_t w, xcb_atom_t property) {
  auto r = R(xcb_get_property_reply(xc, xcb_get_property(xc, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16), nullptr));
  return r ? std::string(static_cast<const char*>(xcb_get_property_value(r.get())), xcb_get_property_value_length(r.get()))
           : std::string();
}

std::vector<uint32_t> Longs(xcb_connection_t* xc, xcb_window_t w, const char* property) {
  auto r = R(xcb_get_property_reply(xc, xcb_get_property(xc, 0, w, Atom(xc, property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
  if (!r || r->format != 32) return {};
  const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
  return {v, v + xcb_get_property_value_length(r.get()) / 4};
}

bool HasState(xcb_connection_t* xc, xcb_window_t w, const char* state) {
  const auto states = Longs(xc, w, "_NET_WM_STATE");
  return std::find(states.begin(), states.end(), Atom(xc, state)) != states.end();
}

// A managed client window (the window manager lists it) with this title; 0 when none.
xcb_window_t Managed(xcb_connection_t* xc, const std::string& title) {
  for (uint32_t w : Longs(xc, Root(xc), "_NET_CLIENT_LIST"))
    if (Text(xc, w, XCB_ATOM_WM_NAME) == title && Longs(xc, w, "_NET_FRAME_EXTENTS").size() == 4) return w;
  return 0;
}

xcb_window_t WaitManaged(xcb_connection_t* xc, const std::string& title) {
  xcb_window_t w = 0;
  Pallaster::WaitFor([&] { return (w = Managed(xc, title)) != 0; }, 10s);
  return w;
}

// The outer rectangle of the window as it stands on the root: its window manager's frame.
struct Rect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
  auto operator<=>(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Rect& r) {
  return o << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

Rect Frame(xcb_connection_t* xc, xcb_window_t w) {
  for (;;) {
    auto t = R(xcb_query_tree_reply(xc, xcb_query_tree(xc, w), nullptr));
    if (!t) return {};
    if (t->parent == Root(xc)) break;
    w = t->parent;
  }
  auto g = R(xcb_get_geometry_reply(xc, xcb_get_geometry(xc, w), nullptr));
  if (!g) return {};
  return {g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width};
}

bool ActiveIs(xcb_connection_t* xc, xcb_window_t w) {
  const auto a = Longs(xc, Root(xc), "_NET_ACTIVE_WINDOW");
  return !a.empty() && a[0] == w;
}

// Pallaster's window with this title, once it is managed.
xcb_window_t Ours(Pallaster& p, const std::string& title) {
  xcb_window_t found = 0;
  Pallaster::WaitFor(
      [&] {
        for (xcb_window_t w : p.Windows())
          if (Text(p.Connection(), w, Atom(p.Connection(), "_NET_WM_NAME")) == title &&
              Longs(p.Connection(), w, "_NET_FRAME_EXTENTS").size() == 4)
            found = w;
        return found != 0;
      },
      10s);
  return found;
}

// Asks the window manager to activate the window, as a pager would, and waits until it has and
// stays so (a window that has just mapped may take the focus a moment later).
bool Activate(Pallaster& p, xcb_window_t w) {
  xcb_connection_t* xc = p.Connection();
  for (int attempt = 0; attempt < 5; ++attempt) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = Atom(xc, "_NET_ACTIVE_WINDOW");
    ev.data.data32[0] = 2;
    xcb_send_event(xc, 0, Root(xc), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(xc);
    if (!Pallaster::WaitFor([&] { return ActiveIs(xc, w); }, 10s)) return false;
    if (!Pallaster::WaitFor([&] { return !ActiveIs(xc, w); }, 300ms)) return true;
  }
  return false;
}

// Waits until one of Pallaster's own pictures (a pull-down, the task list: windows the window
// manager does not manage) is shown.
bool WaitPopup(Pallaster& p) {
  return Pallaster::WaitFor(
      [&] {
        for (xcb_window_t w : p.Windows()) {
          auto a = R(xcb_get_window_attributes_reply(p.Connection(), xcb_get_window_attributes(p.Connection(), w), nullptr));
          if (a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE) return true;
        }
        return false;
      },
      10s);
}

// Opens the task list and chooses its last row (other programs come after Pallaster's).
void ChooseLastTask(Pallaster& p) {
  p.PressKeys({kCtrl, kEscape});
  ASSERT_TRUE(WaitPopup(p)) << "no task list";
  for (int i = 0; i < 8; ++i) p.PressKeys({kDown});
}

TEST_F(DesktopOthersTest, TileAllPutsTheOtherProgramsWindowsInTheGridFramesCountedAndLeavesFixedAndMaximizedOnes) {
  Pallaster p(xvfb_);
  xcb_connection_t* xc = p.Connection();
  ASSERT_TRUE(p.Start({"--desktop", "--profile", Path("p.db"), "--scale", "1"}, Path("err")));
  const xcb_window_t groupList = Ours(p, "Pallaster"), mainGroup = Ours(p, "Group - Main Group");
  ASSERT_TRUE(groupList && mainGroup);
  Client({"--title", "A"});
  Client({"--title", "B", "--size", "500x120"});
  Client({"--title", "Fixed", "--fixed", "--size", "200x150"});
  Client({"--title", "Big", "--maximized"});
  const xcb_window_t a = WaitManaged(xc, "A"), b = WaitManaged(xc, "B"), fixed = WaitManaged(xc, "Fixed"),
                     big = WaitManaged(xc, "Big");
  ASSERT_TRUE(a && b && fixed && big);
  ASSERT_TRUE(Pallaster::WaitFor([&] { return HasState(xc, big, "_NET_WM_STATE_MAXIMIZED_VERT"); }, 10s));
  ASSERT_TRUE(Pallaster::WaitFor([&] { return Longs(xc, a, "_NET_FRAME_EXTENTS")[2] > 0; }, 10s))
      << "the window manager gives other programs' windows a title bar";
  const Rect fixedBefore = Frame(xc, fixed), bigBefore = Frame(xc, big);

  ASSERT_TRUE(Activate(p, groupList));
  p.PressKeys({kShift, kF4});  // Tile all

  // Four windows make two columns of two, over the work area (the whole screen, less the band of
  // icons at its bottom, whose height the lowest frames tell): neighbours overlap by one border
  // and the outer borders lie just outside. For the other programs the rectangle is their window
  // manager's frame, so frames meet frames.
  const std::array<xcb_window_t, 4> tiled = {groupList, mainGroup, a, b};
  std::vector<Rect> got, want;
  const bool grid = Pallaster::WaitFor(
      [&] {
        got.clear();
        for (xcb_window_t w : tiled) got.push_back(Frame(xc, w));
        int32_t lowest = 0;
        for (const Rect& r : got) lowest = std::max(lowest, r.y + r.height);
        const int32_t bottom = 801 - lowest, h = 800 - bottom;  // the work area's bottom, y upward
        const int32_t topRowHeight = 801 - (bottom + h / 2), lowRowTop = 800 - (bottom + h / 2 + 1);
        want = {{-1, -1, 642, topRowHeight}, {640, -1, 641, topRowHeight}, {-1, lowRowTop, 642, h / 2 + 2},
                {640, lowRowTop, 641, h / 2 + 2}};
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        return got == want;
      },
      10s);
  if (const char* shots = std::getenv("X11_TEST_SHOTS")) p.SaveRoot(std::string(shots) + "/tiled.ppm");
  EXPECT_TRUE(grid) << ::testing::PrintToString(got) << " want " << ::testing::PrintToString(want);
  EXPECT_EQ(Frame(xc, fixed), fixedBefore) << "a fixed-size window keeps its place";
  EXPECT_EQ(Frame(xc, big), bigBefore) << "a maximized window keeps its place";
  EXPECT_TRUE(HasState(xc, big, "_NET_WM_STATE_MAXIMIZED_VERT"));
}

TEST_F(DesktopOthersTest, TheTaskListListsAnotherProgramSwitchesToItAndClosesIt) {
  Pallaster p(xvfb_);
  xcb_connection_t* xc = p.Connection();
  ASSERT_TRUE(p.Start({"--desktop", "--profile", Path("p.db"), "--scale", "1"}, Path("err")));
  const xcb_window_t groupList = Ours(p, "Pallaster");
  ASSERT_TRUE(groupList && Ours(p, "Group - Main Group"));
  Client({"--title", "Other program", "--marker", Path("closed")});
  const xcb_window_t other = WaitManaged(xc, "Other program");
  ASSERT_NE(other, 0u);

  // Rows: Pallaster's entries, then the other program.
  ASSERT_TRUE(Activate(p, groupList));
  ChooseLastTask(p);
  if (const char* shots = std::getenv("X11_TEST_SHOTS")) {
    Pallaster::WaitFor([] { return false; }, 500ms);
    p.SaveRoot(std::string(shots) + "/tasklist.ppm");
  }
  p.PressKeys({kReturn});
  EXPECT_TRUE(Pallaster::WaitFor([&] { return ActiveIs(xc, other); }, 10s)) << "the switch did not activate it";

  // Delete on its row asks it to close through the window manager; it answers the delete protocol.
  ASSERT_TRUE(Activate(p, groupList));
  ChooseLastTask(p);
  p.PressKeys({kDelete});
  EXPECT_TRUE(Pallaster::WaitFor([&] { return fs::exists(Path("closed")); }, 10s)) << "it was not asked to close";
  EXPECT_TRUE(Pallaster::WaitFor([&] { return Managed(xc, "Other program") == 0; }, 10s));
  EXPECT_TRUE(p.Running());
}

// Another program's title is outside input: a long one with bytes that are no UTF-8 and control
// characters is read only in part and shown cut; the row still switches.
TEST_F(DesktopOthersTest, ALongBrokenTitleIsReadInPartAndItsRowStillWorks) {
  Pallaster p(xvfb_);
  xcb_connection_t* xc = p.Connection();
  ASSERT_TRUE(p.Start({"--desktop", "--profile", Path("p.db"), "--scale", "1"}, Path("err")));
  const xcb_window_t groupList = Ours(p, "Pallaster");
  ASSERT_NE(groupList, 0u);
  const std::string title = "\xFF\xC3\x1B[2J" + std::string(60000, '\xE2');
  Client({"--title", title});
  const xcb_window_t other = WaitManaged(xc, title);
  ASSERT_NE(other, 0u);
  ASSERT_TRUE(Activate(p, groupList));
  ChooseLastTask(p);
  p.PressKeys({kReturn});
  EXPECT_TRUE(Pallaster::WaitFor([&] { return ActiveIs(xc, other); }, 10s)) << "the switch did not activate it";
  EXPECT_TRUE(p.Running());
}

TEST_F(DesktopOthersTest, AStartedProgramsFirstWindowGetsItsStartState) {
  // Maximized and placed programs are found by the start-up id handed to them, the minimized one
  // (which ignores the id) by its process.
  AutoGroup(Program("Max", "--title Max", 0x0002) + "," + Program("Min", "--title Min --no-startup-id", 0x0004) + "," +
            Program("Placed", "--title Placed", 0x8000, 100, 300, 400, 250));
  Pallaster p(xvfb_);
  xcb_connection_t* xc = p.Connection();
  ASSERT_TRUE(p.Start({"--desktop", "--profile", Path("p.db"), "--scale", "1"}, Path("err")));
  const xcb_window_t max = WaitManaged(xc, "Max"), min = WaitManaged(xc, "Min"), placed = WaitManaged(xc, "Placed");
  ASSERT_TRUE(max && min && placed);
  EXPECT_TRUE(Pallaster::WaitFor(
      [&] {
        return HasState(xc, max, "_NET_WM_STATE_MAXIMIZED_VERT") && HasState(xc, max, "_NET_WM_STATE_MAXIMIZED_HORZ");
      },
      10s));
  EXPECT_TRUE(Pallaster::WaitFor([&] { return HasState(xc, min, "_NET_WM_STATE_HIDDEN"); }, 10s));
  // The Position dialog's rectangle is the frame's, y counted upward: 800 - 300 - 250 from the top.
  const Rect want{100, 250, 400, 250};
  EXPECT_TRUE(Pallaster::WaitFor([&] { return Frame(xc, placed) == want; }, 10s)) << Frame(xc, placed);
  EXPECT_FALSE(HasState(xc, placed, "_NET_WM_STATE_HIDDEN"));
  EXPECT_FALSE(HasState(xc, min, "_NET_WM_STATE_MAXIMIZED_VERT"));
}

TEST_F(DesktopOthersTest, AProgramStartedWithCtrlComesUpMaximizedAndWithShiftMinimized) {
  // A group that opens at start-up but runs nothing by itself.
  std::ofstream(Path("list.json")) << R"({"format": "pallaster-programs", "version": 1, "groups": [
    {"title": "Keys", "flags": 128, "programs": [)" << Program("Max", "--title Max", 0) << ","
                                   << Program("Min", "--title Min", 0) << "]}]}";
  ASSERT_EQ(std::system((std::string(PROGRAMS_BIN) + " --profile " + Path("p.db") + " import " + Path("list.json") +
                         " >/dev/null").c_str()),
            0);
  Pallaster p(xvfb_);
  xcb_connection_t* xc = p.Connection();
  ASSERT_TRUE(p.Start({"--desktop", "--profile", Path("p.db"), "--scale", "1"}, Path("err")));
  const xcb_window_t group = Ours(p, "Group - Keys");
  ASSERT_NE(group, 0u);
  // The first program is the chosen one: Ctrl+Enter. Then the next one (Down): Shift+Enter.
  // The modifier is held until the program is there, as a user's finger would be.
  ASSERT_TRUE(Activate(p, group));
  p.Key(kCtrl, true);
  p.PressKeys({kReturn});
  const xcb_window_t max = WaitManaged(xc, "Max");
  p.Key(kCtrl, false);
  ASSERT_NE(max, 0u) << "Ctrl+Enter started nothing";
  EXPECT_TRUE(Pallaster::WaitFor(
      [&] {
        return HasState(xc, max, "_NET_WM_STATE_MAXIMIZED_VERT") && HasState(xc, max, "_NET_WM_STATE_MAXIMIZED_HORZ");
      },
      10s));
  ASSERT_TRUE(Activate(p, group));
  p.PressKeys({kDown});
  p.Key(kShift, true);
  p.PressKeys({kReturn});
  const xcb_window_t min = WaitManaged(xc, "Min");
  p.Key(kShift, false);
  ASSERT_NE(min, 0u) << "Shift+Enter started nothing";
  EXPECT_TRUE(Pallaster::WaitFor([&] { return HasState(xc, min, "_NET_WM_STATE_HIDDEN"); }, 10s));
  EXPECT_FALSE(HasState(xc, min, "_NET_WM_STATE_MAXIMIZED_VERT"));
}

TEST_F(DesktopOthersTest, CloseAllAsksTheStartedProgramsWindowsToCloseFirstAndEndsTheRestAfterTheTimeOut) {
  // One closes when asked, one is asked and stays (as an editor whose user does not answer), and
  // one cannot be asked.
  AutoGroup(Program("Polite", "--title Polite --marker " + Path("polite"), 0) + "," +
            Program("Stays", "--title Stays --ignore-delete --marker " + Path("stays"), 0) + "," +
            Program("Deaf", "--title Deaf --no-delete", 0));
  Pallaster p(xvfb_);
  xcb_connection_t* xc = p.Connection();
  ASSERT_TRUE(p.Start({"--desktop", "--profile", Path("p.db"), "--scale", "1"}, Path("err")));
  const xcb_window_t groupList = Ours(p, "Pallaster"), polite = WaitManaged(xc, "Polite"),
                     stays = WaitManaged(xc, "Stays"), deaf = WaitManaged(xc, "Deaf");
  ASSERT_TRUE(groupList && polite && stays && deaf);
  const auto pidOf = [&](xcb_window_t w) {
    const auto pids = Longs(xc, w, "_NET_WM_PID");
    return pids.size() == 1 ? static_cast<pid_t>(pids[0]) : -1;
  };
  const pid_t politePid = pidOf(polite), staysPid = pidOf(stays), deafPid = pidOf(deaf);
  ASSERT_TRUE(politePid > 0 && staysPid > 0 && deafPid > 0);

  // Desktop (Alt+D), Close all (a), and the question's "Close ~all" (a).
  ASSERT_TRUE(Activate(p, groupList));
  p.PressKeys({kAlt, 'd'});
  ASSERT_TRUE(WaitPopup(p)) << "no pull-down";
  p.PressKeys({'a'});
  const xcb_window_t question = Ours(p, "Close all");
  if (!question) p.SaveRoot(Path("../no-question.ppm"));
  ASSERT_NE(question, 0u) << "no question";
  p.PressKeys({'a'});
  EXPECT_TRUE(Pallaster::WaitFor([&] { return fs::exists(Path("polite")); }, 10s)) << "it was not asked to close";
  EXPECT_TRUE(Pallaster::WaitFor([&] { return ::kill(politePid, 0) != 0; }, 10s)) << "it did not close";
  // The one that was asked and stays is ended only after the time-out the window system's
  // programs get: it is still there when the others are through.
  ASSERT_TRUE(Pallaster::WaitFor([&] { return fs::exists(Path("stays")); }, 10s)) << "it was not asked to close";
  EXPECT_EQ(::kill(staysPid, 0), 0) << "ended as soon as it was asked";
  EXPECT_EQ(::kill(deafPid, 0), 0) << "ended before the others had their time";
  EXPECT_TRUE(Pallaster::WaitFor([&] { return ::kill(staysPid, 0) != 0 && ::kill(deafPid, 0) != 0; }, 30s))
      << "not ended after the time-out";
  EXPECT_TRUE(p.Running());
}

}  // namespace
