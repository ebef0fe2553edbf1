// Desktop mode on a real window manager: each top-level Vantry window is an X window of its own,
// and a move by the window manager moves the Vantry window.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "x11_run.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using x11_run::Pallaster;

class DesktopModeTest : public x11_run::DesktopTest {};

std::string Title(xcb_connection_t* xc, xcb_window_t w) {
  auto* a = xcb_intern_atom_reply(xc, xcb_intern_atom(xc, 0, 12, "_NET_WM_NAME"), nullptr);
  auto* u = xcb_intern_atom_reply(xc, xcb_intern_atom(xc, 0, 11, "UTF8_STRING"), nullptr);
  std::string out;
  if (a && u) {
    auto* r = xcb_get_property_reply(xc, xcb_get_property(xc, 0, w, a->atom, u->atom, 0, 256), nullptr);
    if (r) out.assign(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
    std::free(r);
  }
  std::free(a);
  std::free(u);
  return out;
}

// Waits for Pallaster's X window with this title; 0 when none comes.
xcb_window_t Titled(Pallaster& p, const std::string& title) {
  xcb_window_t found = 0;
  Pallaster::WaitFor(
      [&] {
        for (xcb_window_t w : p.Windows())
          if (Title(p.Connection(), w) == title) found = w;
        return found != 0;
      },
      10s);
  return found;
}

struct Place {
  int32_t x = 0, y = 0;
  uint32_t width = 0, height = 0;
};

Place PlaceOf(xcb_connection_t* xc, xcb_window_t w) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xc)).data->root;
  Place p;
  auto* g = xcb_get_geometry_reply(xc, xcb_get_geometry(xc, w), nullptr);
  auto* t = xcb_translate_coordinates_reply(xc, xcb_translate_coordinates(xc, w, root, 0, 0), nullptr);
  if (g && t) p = {t->dst_x, t->dst_y, g->width, g->height};
  std::free(g);
  std::free(t);
  return p;
}

TEST_F(DesktopModeTest, WindowsAreXWindowsOfTheirOwnAndFollowTheWindowManagersMove) {
  Pallaster p(xvfb_);
  xcb_connection_t* xc = p.Connection();
  ASSERT_TRUE(p.Start({"--desktop", "--profile", Path("p.db"), "--scale", "1"}, Path("err")));
  // The group list window and the Main Group's window, each its own X window with its title.
  const xcb_window_t groupList = Titled(p, "Pallaster"), mainGroup = Titled(p, "Group - Main Group");
  ASSERT_TRUE(groupList && mainGroup);
  ASSERT_NE(groupList, mainGroup);
  const Place before = PlaceOf(xc, groupList);
  EXPECT_GT(before.width, 100u);
  EXPECT_LT(before.width, 1280u) << "a window, not the whole screen";

  // The window manager moves it (as a keyboard move would), to where nothing covers it, and then
  // again: the Vantry window goes along each time, so the X window shows the same picture, not
  // the screen's background at the new place.
  const auto move = [&](uint32_t x, uint32_t y) {
    const Place was = PlaceOf(xc, groupList);
    const uint32_t to[] = {x, y};
    xcb_configure_window(xc, groupList, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, to);
    xcb_flush(xc);
    return Pallaster::WaitFor([&] { return PlaceOf(xc, groupList).x != was.x; }, 10s);
  };
  ASSERT_TRUE(move(600, 400));
  const std::vector<uint32_t> picture = p.Settle(groupList);
  ASSERT_TRUE(move(700, 300));
  EXPECT_TRUE(Pallaster::WaitFor([&] { return p.Grab(groupList) == picture; }, 10s))
      << "the X window shows something else after the move";
  if (const char* shots = std::getenv("X11_TEST_SHOTS")) p.SaveRoot(std::string(shots) + "/root.ppm");
  int status = 0;
  EXPECT_TRUE(p.Running() || (p.WaitExit(0ms, status), false));
}

}  // namespace

namespace {

// Index of w's top-level ancestor among the root's children: higher is higher in the stack.
int StackIndex(xcb_connection_t* xc, xcb_window_t w) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xc)).data->root;
  for (;;) {
    auto* t = xcb_query_tree_reply(xc, xcb_query_tree(xc, w), nullptr);
    if (!t) return -1;
    const xcb_window_t parent = t->parent;
    std::free(t);
    if (parent == root) break;
    w = parent;
  }
  auto* t = xcb_query_tree_reply(xc, xcb_query_tree(xc, root), nullptr);
  if (!t) return -1;
  const xcb_window_t* kids = xcb_query_tree_children(t);
  int at = -1;
  for (int i = 0; i < xcb_query_tree_children_length(t); ++i)
    if (kids[i] == w) at = i;
  std::free(t);
  return at;
}

TEST_F(DesktopModeTest, APullDownOpensOverAnotherProgramsWindowAndItsDialogIsTransientForItsOwner) {
  Pallaster p(xvfb_);
  xcb_connection_t* xc = p.Connection();
  ASSERT_TRUE(p.Start({"--desktop", "--profile", Path("p.db"), "--scale", "1"}, Path("err")));
  const xcb_window_t groupList = Titled(p, "Pallaster");
  ASSERT_NE(groupList, 0u);
  // Out of the Main Group window's way, with another program's window just below its menu bar.
  const uint32_t to[] = {300, 200};
  xcb_configure_window(xc, groupList, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, to);
  xcb_flush(xc);
  ASSERT_TRUE(Pallaster::WaitFor([&] { return PlaceOf(xc, groupList).x == 300; }, 10s));
  const pid_t xterm = x11_run::StartProgram(xvfb_, {"xterm", "-geometry", "60x20+380+250"});
  ASSERT_GT(xterm, 0);
  xcb_window_t other = 0;
  ASSERT_TRUE(Pallaster::WaitFor([&] { return (other = x11_run::WindowOfClass(xc, "xterm")) != 0; }, 10s));
  p.Settle(groupList);
  const size_t before = p.Windows().size();

  // A click on "Desktop" in the menu bar opens its pull-down: an X window of its own, above xterm.
  p.Click(groupList, 125, 33);
  xcb_window_t pullDown = 0;
  ASSERT_TRUE(Pallaster::WaitFor(
      [&] {
        for (xcb_window_t w : p.Windows()) {
          auto* a = xcb_get_window_attributes_reply(xc, xcb_get_window_attributes(xc, w), nullptr);
          if (a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE) pullDown = w;
          std::free(a);
        }
        return pullDown != 0;
      },
      10s))
      << p.Windows().size() << " windows, " << before << " before";
  const Place menu = PlaceOf(xc, pullDown), term = PlaceOf(xc, other);
  EXPECT_LT(menu.y, term.y + static_cast<int32_t>(term.height));
  EXPECT_GT(menu.y + static_cast<int32_t>(menu.height), term.y) << "the pull-down overlaps xterm";
  EXPECT_GT(StackIndex(xc, pullDown), StackIndex(xc, other));
  if (const char* shots = std::getenv("X11_TEST_SHOTS")) p.SaveRoot(std::string(shots) + "/pulldown.ppm");

  // A click on the other program while the menu holds the pointer ends the menu, as a click
  // anywhere outside it does.
  const auto viewable = [&](xcb_window_t w) {
    auto* a = xcb_get_window_attributes_reply(xc, xcb_get_window_attributes(xc, w), nullptr);
    const bool v = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return v;
  };
  p.Click(other, static_cast<int16_t>(term.width - 20), static_cast<int16_t>(term.height - 20));
  EXPECT_TRUE(Pallaster::WaitFor([&] { return !viewable(pullDown); }, 10s)) << "the pull-down stayed";

  // Its Shutdown item opens the question, a dialog the window manager keeps with its owner.
  p.Click(groupList, 125, 33);
  ASSERT_TRUE(Pallaster::WaitFor(
      [&] {
        for (xcb_window_t w : p.Windows()) {
          auto* a = xcb_get_window_attributes_reply(xc, xcb_get_window_attributes(xc, w), nullptr);
          if (a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE) pullDown = w;
          std::free(a);
        }
        return viewable(pullDown);
      },
      10s));
  p.Click(groupList, 145, 151);
  const xcb_window_t question = Titled(p, "Shutdown");
  ASSERT_NE(question, 0u);
  auto* t = xcb_get_property_reply(xc, xcb_get_property(xc, 0, question, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), nullptr);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(xcb_get_property_value_length(t), 4);
  EXPECT_EQ(*static_cast<const xcb_window_t*>(xcb_get_property_value(t)), groupList);
  std::free(t);
  auto* typeAtom = xcb_intern_atom_reply(xc, xcb_intern_atom(xc, 0, 19, "_NET_WM_WINDOW_TYPE"), nullptr);
  auto* dialogAtom = xcb_intern_atom_reply(xc, xcb_intern_atom(xc, 0, 26, "_NET_WM_WINDOW_TYPE_DIALOG"), nullptr);
  ASSERT_TRUE(typeAtom && dialogAtom);
  auto* type = xcb_get_property_reply(xc, xcb_get_property(xc, 0, question, typeAtom->atom, XCB_ATOM_ATOM, 0, 1), nullptr);
  ASSERT_NE(type, nullptr);
  ASSERT_EQ(xcb_get_property_value_length(type), 4);
  EXPECT_EQ(*static_cast<const xcb_atom_t*>(xcb_get_property_value(type)), dialogAtom->atom);
  std::free(type);
  std::free(typeAtom);
  std::free(dialogAtom);
  if (const char* shots = std::getenv("X11_TEST_SHOTS")) p.SaveRoot(std::string(shots) + "/dialog.ppm");
  x11_run::StopWindowManager(xterm);
}

}  // namespace

namespace {

// True when row y of the window, from x0 to x1, is all one colour: a title bar that is whole on
// screen, not partly another window's pels.
bool RowIsOneColour(const std::vector<uint32_t>& px, uint32_t width, uint32_t y, uint32_t x0, uint32_t x1) {
  if (px.size() < static_cast<size_t>(width) * (y + 1)) return false;
  const uint32_t c = px[y * width + x0] & 0xFFFFFF;
  for (uint32_t x = x0; x < x1; ++x)
    if ((px[y * width + x] & 0xFFFFFF) != c) return false;
  return true;
}

TEST_F(DesktopModeTest, AnotherProgramBetweenTwoOfOursAndBackKeepsTheEnginesOrderTheXOrder) {
  Pallaster p(xvfb_);
  xcb_connection_t* xc = p.Connection();
  ASSERT_TRUE(p.Start({"--desktop", "--profile", Path("p.db"), "--scale", "1"}, Path("err")));
  const xcb_window_t groupList = Titled(p, "Pallaster"), mainGroup = Titled(p, "Group - Main Group");
  ASSERT_TRUE(groupList && mainGroup);
  // The Main Group window over the middle of the group list window's title bar.
  const Place g = PlaceOf(xc, groupList);
  const uint32_t to[] = {static_cast<uint32_t>(g.x + 120), static_cast<uint32_t>(g.y)};
  xcb_configure_window(xc, mainGroup, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, to);
  xcb_flush(xc);
  ASSERT_TRUE(Pallaster::WaitFor([&] { return PlaceOf(xc, mainGroup).x == g.x + 120; }, 10s));
  const pid_t xterm = x11_run::StartProgram(xvfb_, {"xterm", "-geometry", "40x10+60+30"});
  ASSERT_GT(xterm, 0);
  xcb_window_t other = 0;
  ASSERT_TRUE(Pallaster::WaitFor([&] { return (other = x11_run::WindowOfClass(xc, "xterm")) != 0; }, 10s));
  ASSERT_TRUE(Pallaster::WaitFor([&] { return StackIndex(xc, other) > StackIndex(xc, mainGroup); }, 10s));
  // The window manager is through with the new window once it has made it the active one.
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xc)).data->root;
  auto* activeAtom = xcb_intern_atom_reply(xc, xcb_intern_atom(xc, 0, 18, "_NET_ACTIVE_WINDOW"), nullptr);
  ASSERT_NE(activeAtom, nullptr);
  const auto activeIs = [&](xcb_window_t w) {
    auto* r = xcb_get_property_reply(xc, xcb_get_property(xc, 0, root, activeAtom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool is = r && xcb_get_property_value_length(r) == 4 && *static_cast<const xcb_window_t*>(xcb_get_property_value(r)) == w;
    std::free(r);
    return is;
  };
  ASSERT_TRUE(Pallaster::WaitFor([&] { return activeIs(other); }, 10s));

  // Each of ours in turn clicked on where it shows (its title bar): the window manager raises it
  // over xterm, and its title bar is whole, so the engine put it on top of the other one as well.
  for (int round = 0; round < 2; ++round) {
    const xcb_window_t up = round == 0 ? groupList : mainGroup, down = round == 0 ? mainGroup : groupList;
    if (round == 0) p.Click(up, 40, 10);
    else p.Click(up, static_cast<int16_t>(PlaceOf(xc, up).width - 80), 10);
    ASSERT_TRUE(Pallaster::WaitFor([&] { return activeIs(up); }, 10s)) << round;
    ASSERT_TRUE(Pallaster::WaitFor([&] { return StackIndex(xc, up) > StackIndex(xc, other); }, 10s))
        << round << ": " << StackIndex(xc, up) << " " << StackIndex(xc, down) << " " << StackIndex(xc, other);
    // xterm between ours (the window manager may lift both of ours over it on the way back).
    if (round == 0) {
      EXPECT_GT(StackIndex(xc, other), StackIndex(xc, down));
    }
    const Place at = PlaceOf(xc, up);
    EXPECT_TRUE(Pallaster::WaitFor([&] { return RowIsOneColour(p.Grab(up), at.width, 4, 30, at.width - 60); }, 10s))
        << "round " << round << ": the title bar shows another window's pels";
  }
  std::free(activeAtom);
  x11_run::StopWindowManager(xterm);
}

}  // namespace
