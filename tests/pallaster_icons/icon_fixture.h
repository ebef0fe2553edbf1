// Icon-view windows of a started Pallaster: groups shown in the Icon view, their items found by
// title, and input queued whole before it runs, so that a drag's own message loop finds it there.
#pragma once

#include <string>
#include <vector>

#include "list_fixture.h"
#include "vantry/scrollbar.h"
#include "views/icon/icon_view.h"

namespace pallaster_test {

class IconTest : public ListTest {
 protected:
  // The groups in the Icon view (a group that asks for the Text view keeps it); the group list
  // window in `listView`.
  void StartIcons(std::vector<GroupSetup> groups, uint16_t listView = pallaster::kViewName) {
    for (GroupSetup& g : groups)
      if (g.view == pallaster::kViewName) g.view = pallaster::kViewIcon;
    {
      auto opened = profile::ProfileStore::Open(profilePath_);
      ASSERT_TRUE(opened.store);
      const uint8_t v[2] = {static_cast<uint8_t>(listView & 0xFF), static_cast<uint8_t>(listView >> 8)};
      ASSERT_TRUE(opened.store->WriteBinary("Pallaster", "CurrentView", v));
    }
    StartWith(groups);
  }

  int Index(vantry::Hwnd client, const std::string& title) {
    const pallaster::ItemTable* t = Table(client);
    for (int i = 0; t && i < t->count; ++i)
      if (title == t->Entry(i).title) return i;
    ADD_FAILURE() << "no item " << title;
    return -1;
  }
  pallaster::ItemEntry& Item(vantry::Hwnd client, const std::string& title) {
    return Table(client)->Entry(Index(client, title));
  }
  // Titles in order-chain order.
  std::vector<std::string> Chain(vantry::Hwnd client) {
    std::vector<std::string> out;
    const pallaster::ItemTable* t = Table(client);
    for (int i = t->orderHead, n = 0; i >= 0 && n < t->count; i = t->Entry(i).next, ++n)
      out.push_back(t->Entry(i).title);
    return out;
  }
  // The middle of an item's icon on the screen.
  gpi::Point IconAt(vantry::Hwnd client, const std::string& title) {
    const gpi::Rect& r = Item(client, title).iconRect;
    return OnScreen(client, {(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2});
  }
  std::string Selected(vantry::Hwnd client) {
    const pallaster::ItemTable* t = Table(client);
    return t->selected >= 0 && t->selected < t->count ? t->Entry(t->selected).title : "";
  }

  void Command(vantry::Hwnd client, uint16_t command) {
    vantry::SendMsg(client, vantry::VM_COMMAND, command, vantry::CMDSRC_MENU);
    Idle();
  }
  void Char(uint16_t ch) {
    vantry::InjectChar(ch);
    Idle();
  }

  // A drag from one screen point to another with a button, all input queued before any of it runs;
  // `during` runs after the pointer has left the starting place (keys to hold), `beforeRelease`
  // just before the button goes up.
  template <typename During = void (*)()>
  void DragIcon(gpi::Point from, gpi::Point to, int button = 1, During during = [] {}) {
    vantry::InjectMouse(from, vantry::MouseAction::Move);
    vantry::InjectMouse(from, vantry::MouseAction::Down, button);
    vantry::InjectMouse({from.x + 10, from.y + 10}, vantry::MouseAction::Move);
    during();
    for (int s = 1; s <= 4; ++s)
      vantry::InjectMouse({from.x + (to.x - from.x) * s / 4, from.y + (to.y - from.y) * s / 4},
                          vantry::MouseAction::Move);
    vantry::InjectMouse(to, vantry::MouseAction::Up, button);
    Idle();
  }

  const pallaster::IconMetrics& M() { return pallaster::Metrics(); }
};

}  // namespace pallaster_test
