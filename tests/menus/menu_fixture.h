// A fresh engine on a headless screen for each test, with a top-level owner window that records
// what reaches it, and helpers to make menus and to type and click as a user would.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "host/host.h"
#include "vantry/menu.h"
#include "vantry/vantry.h"

namespace menu_test {

using namespace vantry;

struct Event {
  Hwnd hwnd;
  Msg msg;
  MParam mp1;
  MParam mp2;
  bool operator==(const Event&) const = default;
};

inline std::mutex gLogMu;
inline std::vector<Event> gLog;
// What the owner does on VM_INITMENU (the test's own handler), and the table it answers.
inline std::function<void(uint16_t id, Hwnd submenu)> gOnInitMenu;
inline const AccelTable* gAccelTable = nullptr;
// The menu that the owner hands the keys it gets, as a frame gives them to its menu bar.
inline Hwnd gMenuBar = 0;

inline bool Recorded(Msg m) {
  return m == VM_COMMAND || m == VM_SYSCOMMAND || m == VM_HELP || m == VM_INITMENU || m == VM_MENUSELECT ||
         m == VM_MENUEND || m == VM_CHAR;
}

inline MResult OwnerProc(Hwnd h, Msg m, MParam mp1, MParam mp2) {
  if (Recorded(m)) {
    std::lock_guard lk(gLogMu);
    gLog.push_back({h, m, mp1, mp2});
  }
  switch (m) {
    case VM_INITMENU:
      if (gOnInitMenu) gOnInitMenu(ParamLo(mp1), static_cast<Hwnd>(mp2));
      return 0;
    case FM_QUERYACCELTABLE: return reinterpret_cast<MResult>(gAccelTable);
    case VM_CHAR: return gMenuBar ? SendMsg(gMenuBar, MM_TRANSLATEKEY, mp1, mp2) : 0;
    default: return DefWindowProc(h, m, mp1, mp2);
  }
}

inline std::vector<Event> TakeLog() {
  std::lock_guard lk(gLogMu);
  auto out = std::move(gLog);
  gLog.clear();
  return out;
}

inline std::vector<Event> Only(const std::vector<Event>& log, std::initializer_list<Msg> msgs) {
  std::vector<Event> out;
  for (const Event& e : log)
    if (std::find(msgs.begin(), msgs.end(), e.msg) != msgs.end()) out.push_back(e);
  return out;
}

// The group window menu of the program starter, as data: it has everything a menu bar can hold.
inline MenuTemplate ProgramMenu() {
  auto item = [](uint16_t id, const char* text) { return MenuItemTemplate{id, text, MIS_TEXT, 0, {}}; };
  MenuItemTemplate sep{0, "", MIS_SEPARATOR, 0, {}};
  return MenuTemplate{{
      {100, "~Program", MIS_TEXT | MIS_SUBMENU, 0,
       {item(101, "~Open\tEnter"), sep, item(102, "~New..."), item(105, "~Copy..."), item(104, "~Delete...\tDelete"),
        item(103, "~Properties..."), item(206, "~Minimize on use")}},
      {400, "~View", MIS_TEXT | MIS_SUBMENU, 0,
       {item(402, "~Icon"), item(401, "~Name"), item(403, "~Text"), sep, item(404, "~Auto Arrange"),
        item(405, "A~rrange Now"), item(406, "~Save Icon Positions")}},
      {500, "~Help", MIS_TEXT | MIS_SUBMENU, 0,
       {item(501, "~Help for help..."), item(502, "~Extended help..."), item(503, "~Keys help..."),
        item(504, "Help ~index...")}},
  }};
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<host::HeadlessHost>(Size{640, 480});
    ASSERT_TRUE(StartEngine(*host_));
    hab_ = Initialize();
    hmq_ = CreateMsgQueue(hab_);
    ASSERT_NE(hmq_, 0u);
    // The owner class stands for a frame: it has the frame style bit and answers for its table.
    ASSERT_TRUE(RegisterClass(hab_, "Owner", OwnerProc, CS_FRAME, 0));
    CreateStruct cs;
    cs.className = "Owner";
    cs.x = 40;
    cs.y = 100;
    cs.cx = 400;
    cs.cy = 300;
    cs.style = WS_VISIBLE;
    owner_ = CreateWindow(cs);
    ASSERT_NE(owner_, 0u);
    SetFocus(owner_);
    Idle();
    TakeLog();
  }

  void TearDown() override {
    gOnInitMenu = nullptr;
    gAccelTable = nullptr;
    gMenuBar = 0;
    Terminate(hab_);
    StopEngine();
    TakeLog();
  }

  // A menu bar along the top of the owner, or any other menu of the owner.
  Hwnd MakeMenu(const MenuTemplate& t, uint32_t style = MS_ACTIONBAR, Rect r = {0, 280, 400, 300}, uint16_t id = 0x8005) {
    CreateStruct cs;
    cs.parent = owner_;
    cs.owner = owner_;
    cs.className = kMenuClass;
    cs.style = WS_VISIBLE | style;
    cs.x = r.xLeft;
    cs.y = r.yBottom;
    cs.cx = r.Width();
    cs.cy = r.Height();
    cs.id = id;
    cs.createData = reinterpret_cast<MParam>(&t);
    return CreateWindow(cs);
  }

  void Idle() { RunUntilIdle(hab_); }

  // One key pressed and let go with modifiers, as the keyboard sends it.
  void Key(uint16_t vk, uint16_t ch = 0, uint16_t mods = 0) {
    const std::pair<uint16_t, uint16_t> modKeys[] = {{KC_SHIFT, VK_SHIFT}, {KC_CTRL, VK_CTRL}, {KC_ALT, VK_ALT}};
    for (auto [flag, k] : modKeys)
      if (mods & flag) InjectKey(k, 0, 0, false);
    InjectKey(vk, ch, 0, false);
    InjectKey(vk, 0, 0, true);
    for (auto [flag, k] : modKeys)
      if (mods & flag) InjectKey(k, 0, 0, true);
    Idle();
  }

  // The desktop point in the middle of an item.
  Point ItemCentre(Hwnd menu, uint16_t id, bool search = true) {
    Rect r = QueryMenuItemRect(menu, id, search);
    EXPECT_FALSE(r.Empty()) << "item " << id;
    return {(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
  }

  // A click; the clock moves on first so that two clicks never make a double click.
  void Click(Point p) {
    host_->Advance(1000);
    InjectMouse(p, MouseAction::Move);
    InjectMouse(p, MouseAction::Down, 1);
    Idle();
    InjectMouse(p, MouseAction::Up, 1);
    Idle();
  }

  std::unique_ptr<host::HeadlessHost> host_;
  Hab hab_ = 0;
  Hmq hmq_ = 0;
  Hwnd owner_ = 0;
};

}  // namespace menu_test
