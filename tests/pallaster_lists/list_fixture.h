// List-view windows of a started Pallaster, placed where the tests want them, with input injected
// at screen points and the program list read back from the store.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "starter_fixture.h"
#include "windows/item_window.h"
#include "views/list/list_view.h"

namespace pallaster_test {

struct GroupSetup {
  std::string title;
  std::vector<std::string> programs;
  uint16_t view = pallaster::kViewName;
  uint8_t flags = programs::kFlagOpenAtStartup;
};

class ListTest : public StarterTest {
 protected:
  // Makes the groups (each opened at start-up unless its flags say otherwise) and starts.
  void StartWith(const std::vector<GroupSetup>& groups) {
    ASSERT_NO_FATAL_FAILURE(MakeGroups(groups));
    ASSERT_TRUE(Start());
    Idle();
  }
  // Only makes the groups in the profile.
  void MakeGroups(const std::vector<GroupSetup>& groups) {
    {
      auto opened = profile::ProfileStore::Open(profilePath_);
      ASSERT_TRUE(opened.store) << opened.message;
      auto service = programs::ProgramListService::Open(*opened.store);
      ASSERT_TRUE(service);
      for (const GroupSetup& g : groups) {
        const uint32_t h = service->CreateGroup(g.title, 0).ValueOr(0);
        ASSERT_TRUE(h) << g.title;
        if (g.flags) {
          ASSERT_TRUE(service->SetFlags(h, g.flags));
        }
        for (const std::string& p : g.programs) ASSERT_TRUE(service->AddProgram(Program(p), h)) << p;
        const uint8_t view[2] = {static_cast<uint8_t>(g.view & 0xFF), static_cast<uint8_t>(g.view >> 8)};
        ASSERT_TRUE(opened.store->WriteBinary(g.title, "CurrentView", view));
      }
    }
  }

  vantry::Hwnd Frame(const std::string& group) {
    pallaster::ItemTable* g = GroupList();
    for (int i = 0; g && i < g->count; ++i)
      if (group == g->Entry(i).title) return g->Entry(i).window;
    return 0;
  }
  vantry::Hwnd Client(const std::string& group) { return vantry::FrameControl(Frame(group), vantry::FID_CLIENT); }
  pallaster::ItemTable* Table(vantry::Hwnd client) { return pallaster::TableOfClient(client); }

  // Moves and sizes the frame so that its client covers exactly cx x cy at (x, y) on the screen.
  void PlaceClient(vantry::Hwnd frame, int32_t x, int32_t y, int32_t cx, int32_t cy) {
    gpi::Rect r{0, 0, cx, cy};
    ASSERT_TRUE(vantry::CalcFrameRect(frame, r, true));
    ASSERT_TRUE(vantry::SetWindowPos(frame, vantry::kTop, x + r.xLeft, y + r.yBottom, r.Width(), r.Height(),
                                     vantry::SWP_MOVE | vantry::SWP_SIZE | vantry::SWP_ZORDER | vantry::SWP_SHOW));
    Idle();
  }

  // The client's height for whole rows and a bit of one more.
  static int32_t Rows(int whole, int32_t rowh) { return whole * rowh + rowh / 3; }

  gpi::Point OnScreen(vantry::Hwnd client, gpi::Point p) { return vantry::MapPoint(client, vantry::kDesktop, p); }
  // The middle of row i's title strip, on the screen.
  gpi::Point TitleOf(vantry::Hwnd client, int i) {
    const pallaster::RowBox b = pallaster::RowRect(client, *Table(client), i, true);
    EXPECT_TRUE(b.visible) << i;
    return OnScreen(client, {b.rect.xLeft + 10, (b.rect.yBottom + b.rect.yTop) / 2});
  }

  void Key(uint16_t vk, uint16_t ch = 0, bool ctrl = false) {
    if (ctrl) vantry::InjectKey(vantry::VK_CTRL, 0, 0, false);
    vantry::InjectKey(vk, ch, 0, false);
    vantry::InjectKey(vk, 0, 0, true);
    if (ctrl) vantry::InjectKey(vantry::VK_CTRL, 0, 0, true);
    Idle();
  }

  void Mouse(gpi::Point at, vantry::MouseAction a, int button = 0) {
    vantry::InjectMouse(at, a, button);
    Idle();
  }

  // A button-2 drag from one screen point to another in a few steps; with ctrl the Ctrl key is
  // held while the pointer leaves the starting place and let go before the release.
  void Drag(gpi::Point from, gpi::Point to, bool ctrl = false) {
    Mouse(from, vantry::MouseAction::Move);
    Mouse(from, vantry::MouseAction::Down, 2);
    if (ctrl) vantry::InjectKey(vantry::VK_CTRL, 0, 0, false);
    for (int s = 1; s <= 4; ++s)
      Mouse({from.x + (to.x - from.x) * s / 4, from.y + (to.y - from.y) * s / 4}, vantry::MouseAction::Move);
    if (ctrl) vantry::InjectKey(vantry::VK_CTRL, 0, 0, true);
    Idle();
    Mouse(to, vantry::MouseAction::Up, 2);
  }

  // The titles of a group's programs in the order the program list keeps them.
  std::vector<std::string> Stored(const std::string& group) {
    std::vector<std::string> out;
    auto all = Service().Snapshot();
    EXPECT_TRUE(all);
    for (const programs::GroupContent& g : *all)
      if (g.title == group)
        for (const programs::ProgramDefinition& p : g.programs) out.push_back(p.title.value_or(""));
    return out;
  }
  // The titles a window shows, in row order.
  std::vector<std::string> Shown(vantry::Hwnd client) {
    std::vector<std::string> out;
    const pallaster::ItemTable* t = Table(client);
    for (int i = 0; t && i < t->count; ++i) out.push_back(t->Entry(i).title);
    return out;
  }
  // Runs the queue until the service's notices have brought the window to `want`.
  void WaitShown(vantry::Hwnd client, const std::vector<std::string>& want) {
    for (int i = 0; i < 300 && Shown(client) != want; ++i) {
      Idle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(Shown(client), want);
  }

  int32_t RowHeight() { return Starter().iconHeight + 2 * Starter().borderHeight; }
  pallaster::StarterContext& Starter() { return pallaster::Starter(); }
};

}  // namespace pallaster_test
