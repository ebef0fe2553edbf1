// Desktop mode on a real window manager: each top-level Vantry window is an X window of its own,
// and a move by the window manager moves the Vantry window.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "x11_run.h"
#include "xdnd_source.h"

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

namespace {

xcb_atom_t AtomOf(xcb_connection_t* xc, const char* name) {
  auto* r = xcb_intern_atom_reply(xc, xcb_intern_atom(xc, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : 0;
  std::free(r);
  return a;
}

std::vector<uint32_t> Cardinals(xcb_connection_t* xc, xcb_window_t w, const char* name, uint32_t longest = 64) {
  auto* r = xcb_get_property_reply(xc, xcb_get_property(xc, 0, w, AtomOf(xc, name), XCB_ATOM_CARDINAL, 0, longest), nullptr);
  std::vector<uint32_t> out;
  if (r && r->format == 32) {
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
    out.assign(v, v + xcb_get_property_value_length(r) / 4);
  }
  std::free(r);
  return out;
}

xcb_window_t Root(xcb_connection_t* xc) { return xcb_setup_roots_iterator(xcb_get_setup(xc)).data->root; }

bool Viewable(xcb_connection_t* xc, xcb_window_t w) {
  auto* a = xcb_get_window_attributes_reply(xc, xcb_get_window_attributes(xc, w), nullptr);
  const bool v = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(a);
  return v;
}

// A panel as a desktop's task bar is one: a dock window along an edge that reserves it with
// _NET_WM_STRUT_PARTIAL (left, right, top, bottom, then the edges' extents).
xcb_window_t Panel(xcb_connection_t* xc, int16_t y, uint16_t width, uint16_t height, bool top) {
  const xcb_window_t w = xcb_generate_id(xc);
  xcb_create_window(xc, XCB_COPY_FROM_PARENT, w, Root(xc), 0, y, width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  const xcb_atom_t dock = AtomOf(xc, "_NET_WM_WINDOW_TYPE_DOCK");
  xcb_change_property(xc, XCB_PROP_MODE_REPLACE, w, AtomOf(xc, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
  uint32_t strut[12] = {};
  strut[top ? 2 : 3] = height;
  strut[top ? 8 : 10] = 0;
  strut[top ? 9 : 11] = width - 1u;
  xcb_change_property(xc, XCB_PROP_MODE_REPLACE, w, AtomOf(xc, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12, strut);
  xcb_change_property(xc, XCB_PROP_MODE_REPLACE, w, AtomOf(xc, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
  // A window manager just started may drop a map request that comes while it sets itself up:
  // the request goes again until the panel shows.
  Pallaster::WaitFor(
      [&] {
        if (Viewable(xc, w)) return true;
        xcb_map_window(xc, w);
        xcb_flush(xc);
        return false;
      },
      10s);
  return w;
}

// Waits for a shown override-redirect window of ours of the icon's size (72x60 pels, scale 1).
xcb_window_t WaitIcon(Pallaster& p) {
  xcb_window_t icon = 0;
  Pallaster::WaitFor(
      [&] {
        for (xcb_window_t w : p.Windows()) {
          auto* a = xcb_get_window_attributes_reply(p.Connection(), xcb_get_window_attributes(p.Connection(), w), nullptr);
          const bool popup = a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE;
          std::free(a);
          const Place at = PlaceOf(p.Connection(), w);
          if (popup && at.width == 72 && at.height == 60) icon = w;
        }
        return icon != 0;
      },
      10s);
  return icon;
}

// Minimizes a group window with its minimize button (the left one of the two at the title bar's
// right end: a 4-pel sizing border, 20-pel buttons); its icon must come to the first slot, the bottom
// left of the work area, whose bottom edge is at bottom. The icon's X window, 0 when none came.
xcb_window_t MinimizeIntoFirstSlot(Pallaster& p, xcb_window_t frame, int32_t bottom) {
  p.Click(frame, static_cast<int16_t>(PlaceOf(p.Connection(), frame).width - 4 - 30), 14);
  const xcb_window_t icon = WaitIcon(p);
  if (!icon) {
    ADD_FAILURE() << "no icon came";
    return 0;
  }
  const Place at = PlaceOf(p.Connection(), icon);
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(at.y + static_cast<int32_t>(at.height), bottom);
  return icon;
}

constexpr uint32_t kShiftL = 0xffe1, kF4 = 0xffc1;

// A program file, as a file manager would drag one.
fs::path WriteProgram(const fs::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f) {
    std::fputs("#!/bin/sh\n", f);
    std::fclose(f);
  }
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

// Drags the file over an X window of ours to a root point, and drops it there or leaves.
host_test::XdndSource::Result DragFile(const host_test::Xvfb& xvfb, const fs::path& file, xcb_window_t over,
                                       int16_t x, int16_t y, bool drop) {
  host_test::XdndSource source(xvfb.Display());
  source.Offer("file://" + file.string() + "\r\n");
  source.Start(over, {{x, y}}, drop);
  Pallaster::WaitFor([&] { return source.Done(); }, 10s);
  return source.Wait();
}

TEST_F(DesktopModeTest, PanelsAreNeverCoveredAndMinimizedWindowsLieInTheSlotsAlongTheWorkAreasBottom) {
  Pallaster p(xvfb_);
  xcb_connection_t* xc = p.Connection();
  // Panels along the top (30 pixels) and the bottom (40) of the 1280x800 screen.
  const xcb_window_t topPanel = Panel(xc, 0, 1280, 30, true);
  Panel(xc, 760, 1280, 40, false);
  // The window manager's work area (four numbers for each of its desktops) leaves them out.
  const std::vector<uint32_t> expected{0, 30, 1280, 730};
  std::vector<uint32_t> area;
  ASSERT_TRUE(Pallaster::WaitFor(
      [&] {
        area = Cardinals(xc, Root(xc), "_NET_WORKAREA");
        return area.size() >= 4 && std::equal(expected.begin(), expected.end(), area.begin());
      },
      10s))
      << "openbox did not take the panels into its work area: " << (area.size() >= 4 ? area[1] : 0) << " "
      << (area.size() >= 4 ? area[3] : 0) << " (the panel is " << (Viewable(xc, topPanel) ? "" : "not ") << "shown)";
  // Desktop mode is what Pallaster does on X by itself.
  ASSERT_TRUE(p.Start({"--profile", Path("p.db"), "--scale", "1"}, Path("err")));
  const xcb_window_t groupList = Titled(p, "Pallaster"), mainGroup = Titled(p, "Group - Main Group");
  ASSERT_TRUE(groupList && mainGroup);
  const auto inWorkArea = [&](xcb_window_t w, int32_t slack) {
    const Place at = PlaceOf(xc, w);
    return at.y >= 30 - slack && at.y + static_cast<int32_t>(at.height) <= 760 + slack && at.x >= -slack &&
           at.x + static_cast<int32_t>(at.width) <= 1280 + slack;
  };
  // New windows open inside the work area.
  EXPECT_TRUE(inWorkArea(groupList, 0));
  EXPECT_TRUE(inWorkArea(mainGroup, 0));

  // Tile all (Shift+F4 in the group list window): the tiles fill the work area, not the screen (the
  // outer sizing borders may lie just outside it).
  const Place before = PlaceOf(xc, mainGroup);
  p.PressKey(groupList, kF4, kShiftL);
  ASSERT_TRUE(Pallaster::WaitFor(
      [&] {
        const Place now = PlaceOf(xc, mainGroup);
        return now.x != before.x || now.y != before.y || now.width != before.width;
      },
      10s));
  p.Settle(mainGroup);
  const Place tiled = PlaceOf(xc, mainGroup), tiledList = PlaceOf(xc, groupList);
  EXPECT_TRUE(inWorkArea(mainGroup, 4)) << tiled.x << "," << tiled.y << " " << tiled.width << "x" << tiled.height;
  EXPECT_TRUE(inWorkArea(groupList, 4)) << tiledList.x << "," << tiledList.y;
  EXPECT_LE(std::min(tiled.y, tiledList.y), 30 + 4) << "the tiles start at the work area's top";

  // Minimized, the Main Group window is an icon in the first slot: the work area's bottom left,
  // just above the bottom panel, and below every window.
  const xcb_window_t icon = MinimizeIntoFirstSlot(p, mainGroup, 760);
  ASSERT_NE(icon, 0u);
  EXPECT_LT(StackIndex(xc, icon), StackIndex(xc, groupList));
  // The icon takes file drags, as on the single screen.
  const Place slot = PlaceOf(xc, icon);
  const host_test::XdndSource::Result over =
      DragFile(xvfb_, WriteProgram(dir_ / "tool"), icon, static_cast<int16_t>(slot.x + 36),
               static_cast<int16_t>(slot.y + 20), false);
  ASSERT_EQ(over.accepted.size(), 1u);
  EXPECT_TRUE(over.accepted[0]) << "the icon refused the drag";
  p.Settle(groupList);
  if (const char* shots = std::getenv("X11_TEST_SHOTS")) p.SaveRoot(std::string(shots) + "/panels.ppm");

  // A double click on the icon restores the window, a window of the window manager again.
  p.Click(icon, 36, 20);
  p.Click(icon, 36, 20);
  EXPECT_TRUE(Pallaster::WaitFor([&] { return !Viewable(xc, icon); }, 10s)) << "the icon stayed";
  const xcb_window_t restored = Titled(p, "Group - Main Group");
  ASSERT_NE(restored, 0u);
  EXPECT_TRUE(Pallaster::WaitFor([&] { return Viewable(xc, restored); }, 10s));
}

TEST_F(DesktopModeTest, TheFrameIconIsTheXWindowsIconAndFilesDropOnAGroupWindow) {
  Pallaster p(xvfb_);
  xcb_connection_t* xc = p.Connection();
  ASSERT_TRUE(p.Start({"--desktop", "--profile", Path("p.db"), "--scale", "1"}, Path("err")));
  const xcb_window_t groupList = Titled(p, "Pallaster"), mainGroup = Titled(p, "Group - Main Group");
  ASSERT_TRUE(groupList && mainGroup);

  // _NET_WM_ICON: width, height, then one ARGB pel each; the window system's icons are 32x32.
  std::vector<uint32_t> netIcon;
  ASSERT_TRUE(Pallaster::WaitFor([&] { return !(netIcon = Cardinals(xc, groupList, "_NET_WM_ICON", 4096)).empty(); }, 10s));
  ASSERT_GE(netIcon.size(), 2u);
  EXPECT_EQ(netIcon[0], 32u);
  EXPECT_EQ(netIcon[1], 32u);
  EXPECT_EQ(netIcon.size(), 2u + 32u * 32u);
  EXPECT_TRUE(std::any_of(netIcon.begin() + 2, netIcon.end(), [](uint32_t pel) { return pel >> 24 == 0xFF; }))
      << "no pel of the icon is shown";

  // A program dragged from another program onto the Main Group window (its X window, as a file
  // manager finds it under the pointer) is taken, and the group asks about the new program in a
  // dialog of its own.
  p.Settle(mainGroup);
  const Place g = PlaceOf(xc, mainGroup);
  // Below its items, where no program would take the file as a parameter.
  const host_test::XdndSource::Result r =
      DragFile(xvfb_, WriteProgram(dir_ / "tool"), mainGroup, static_cast<int16_t>(g.x + g.width / 2),
               static_cast<int16_t>(g.y + g.height - 30), true);
  ASSERT_EQ(r.accepted.size(), 1u);
  EXPECT_TRUE(r.accepted[0]) << "the group window refused the drag";
  EXPECT_TRUE(r.finished && r.finishedAccepted && r.finishedCopy);
  xcb_window_t dialog = 0;
  EXPECT_TRUE(Pallaster::WaitFor(
      [&] {
        for (xcb_window_t w : p.Windows()) {
          auto* t = xcb_get_property_reply(xc, xcb_get_property(xc, 0, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
                                           nullptr);
          if (t && xcb_get_property_value_length(t) == 4 &&
              *static_cast<const xcb_window_t*>(xcb_get_property_value(t)) == mainGroup && Viewable(xc, w))
            dialog = w;
          std::free(t);
        }
        return dialog != 0;
      },
      10s))
      << "no dialog for the dropped file";
  if (const char* shots = std::getenv("X11_TEST_SHOTS")) p.SaveRoot(std::string(shots) + "/drop.ppm");
}

TEST_F(DesktopModeTest, TheVantryScreenFollowsTheXScreensSize) {
  Pallaster p(xvfb_);
  xcb_connection_t* xc = p.Connection();
  ASSERT_TRUE(p.Start({"--desktop", "--profile", Path("p.db"), "--scale", "1"}, Path("err")));
  const xcb_window_t mainGroup = Titled(p, "Group - Main Group");
  ASSERT_NE(mainGroup, 0u);
  p.Settle(mainGroup);
  const Place before = PlaceOf(xc, mainGroup);

  if (!host_test::ResizeXScreen(xc, 1024, 700)) GTEST_SKIP() << "the X server cannot change the screen's size";

  // The window keeps its place from the top, and its icon goes to the bottom of the smaller screen.
  p.Settle(mainGroup);
  EXPECT_EQ(PlaceOf(xc, mainGroup).y, before.y);
  const xcb_window_t icon = MinimizeIntoFirstSlot(p, mainGroup, 700);
  ASSERT_NE(icon, 0u);
  // And the icon is painted there (its picture and title), not left blank.
  const std::vector<uint32_t> px = p.Settle(icon);
  EXPECT_TRUE(std::any_of(px.begin(), px.end(), [&](uint32_t pel) { return (pel & 0xFFFFFF) != (px[0] & 0xFFFFFF); }));
}

}  // namespace
