// Menu mode: the time between the user entering a menu (a click on the bar, F10, Alt, Alt and a
// mnemonic) and choosing an item or leaving. The root menu holds the mouse capture and the keyboard
// focus throughout and drives the chain of pulled-down submenus; everything it tells goes to its
// owner.
#include <algorithm>
#include <cctype>

#include "gpi/text.h"
#include "menu_internal.h"

namespace vantry::detail {

namespace {

// Who hears of the menu: the root's owner, or its parent when it has none.
Hwnd Receiver(Hwnd root) {
  Hwnd o = QueryWindow(root, Relation::Owner);
  if (!o) o = QueryWindow(root, Relation::Parent);
  return (o == kDesktop || o == kObject) ? 0 : o;
}

MenuMode* Mode(Hwnd root) {
  MenuData* d = FindMenuData(root);
  return d && d->mode.on ? &d->mode : nullptr;
}

bool IsVertical(const MenuData& d) { return !(d.style & (MS_ACTIONBAR | MS_TITLEBUTTON)); }

int LevelOf(Hwnd root, Hwnd menu) {
  MenuMode* m = Mode(root);
  if (!m) return -1;
  auto it = std::find(m->chain.begin(), m->chain.end(), menu);
  return it == m->chain.end() ? -1 : static_cast<int>(it - m->chain.begin());
}

// The next item that can be chosen after `from` in direction step (1 or -1), wrapping round; from
// -1 starts at the first (or last) item. -1 when there is none.
int NextSelectable(const MenuData& d, int from, int step) {
  int n = static_cast<int>(d.items.size());
  int start = from >= 0 ? from : (step > 0 ? -1 : n);
  for (int k = 1; k <= n; ++k) {
    int i = ((start + step * k) % n + n) % n;
    if (IsSelectable(d.items[static_cast<size_t>(i)])) return i;
  }
  return -1;
}

int FirstSelectable(const MenuData& d) { return NextSelectable(d, -1, 1); }

char32_t Folded(char32_t c) { return c < 0x80 ? static_cast<char32_t>(std::tolower(static_cast<int>(c))) : c; }

int MnemonicIndex(const MenuData& d, uint16_t ch) {
  if (!ch) return -1;
  for (size_t i = 0; i < d.items.size(); ++i) {
    MenuText t = SplitMenuText(d.items[i].text);
    if (t.mnemonic >= t.label.size()) continue;
    char32_t m = gpi::DecodeChar(std::string_view(t.label).substr(t.mnemonic)).ch;
    if (Folded(m) == Folded(ch)) return static_cast<int>(i);
  }
  return -1;
}

// Hides the pulled-down submenus from chain position `level` on and parks them again.
void CloseFrom(Hwnd root, size_t level) {
  for (;;) {
    MenuMode* m = Mode(root);
    if (!m || m->chain.size() <= std::max<size_t>(level, 1)) return;
    Hwnd sub = m->chain.back();
    m->chain.pop_back();
    if (MenuData* sd = FindMenuData(sub)) sd->selected = -1;
    if (IsWindow(sub)) {
      ShowWindow(sub, false);
      SetParent(sub, kObject, false);
    }
  }
}

// Where a pull-down goes: under a bar item, or to the right of a pull-down item; kept on screen.
Point PullDownPlace(Hwnd menu, const MenuData& d, int index, Size size) {
  Rect r = MapRect(menu, kDesktop, MenuItemRect(menu, d, index));
  int32_t sw = QuerySysValue(SysValue::ScreenWidth), sh = QuerySysValue(SysValue::ScreenHeight);
  Point p;
  if (IsVertical(d)) {
    p = {r.xRight, r.yTop + 1 - size.cy};
    if (p.x + size.cx > sw) p.x = r.xLeft - size.cx;
  } else {
    p = {r.xLeft, r.yBottom - size.cy};
    if (p.y < 0 && r.yTop + size.cy <= sh) p.y = r.yTop;
  }
  p.x = std::clamp(p.x, 0, std::max(0, sw - size.cx));
  p.y = std::clamp(p.y, 0, std::max(0, sh - size.cy));
  return p;
}

// Opens the submenu of the selected item of chain position `level`. The owner hears VM_INITMENU
// first and may change the submenu's items there; the pull-down is measured afterwards.
bool OpenSubmenu(Hwnd root, size_t level, bool selectFirst) {
  MenuMode* m = Mode(root);
  if (!m || level >= m->chain.size()) return false;
  CloseFrom(root, level + 1);
  Hwnd menu = m->chain[level];
  MenuData* d = FindMenuData(menu);
  if (!d || d->selected < 0) return false;
  const MenuEntry& e = d->items[static_cast<size_t>(d->selected)];
  Hwnd sub = e.submenu;
  if (!sub || !IsSelectable(e)) return false;
  SendMsg(Receiver(root), VM_INITMENU, MakeParam(e.id, 0), sub);

  // The owner may have done anything meanwhile: look everything up again.
  m = Mode(root);
  d = FindMenuData(menu);
  MenuData* sd = FindMenuData(sub);
  if (!m || !d || !sd || m->chain.size() != level + 1 || d->selected < 0 ||
      d->items[static_cast<size_t>(d->selected)].submenu != sub)
    return false;
  sd->selected = selectFirst ? FirstSelectable(*sd) : -1;
  Size size = PullDownSize(*sd);
  Point at = PullDownPlace(menu, *d, d->selected, size);
  m->chain.push_back(sub);
  SetParent(sub, kDesktop, false);
  SetWindowPos(sub, kTop, at.x, at.y, size.cx, size.cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
  InvalidateRect(sub, nullptr, false);
  return true;
}

void SetSelection(Hwnd root, Hwnd menu, int index) {
  MenuData* d = FindMenuData(menu);
  if (!d || d->selected == index) return;
  int old = d->selected;
  d->selected = index;
  InvalidateMenuItem(menu, old);
  InvalidateMenuItem(menu, index);
  if (index >= 0) SendMsg(Receiver(root), VM_MENUSELECT, MakeParam(d->items[static_cast<size_t>(index)].id, 0), menu);
}

// Chooses an item: the menu closes, then its command goes to the owner.
void Choose(Hwnd root, Hwnd menu, int index, bool byMouse) {
  MenuMode* m = Mode(root);
  MenuData* d = FindMenuData(menu);
  if (!m || !d || index < 0 || static_cast<size_t>(index) >= d->items.size()) return;
  const MenuEntry& e = d->items[static_cast<size_t>(index)];
  if (!IsSelectable(e) || e.submenu) return;
  uint16_t id = e.id;
  bool system = e.style & MIS_SYSCOMMAND, help = e.style & MIS_HELP;
  // An item inside a system-command item's submenu is a system command too.
  int level = LevelOf(root, menu);
  for (int k = 0; k < level; ++k)
    if (MenuData* up = FindMenuData(m->chain[static_cast<size_t>(k)]); up && up->selected >= 0)
      system = system || (up->items[static_cast<size_t>(up->selected)].style & MIS_SYSCOMMAND);
  Hwnd to = Receiver(root);
  SendMsg(to, VM_MENUSELECT, MakeParam(id, 1), menu);
  EndMenuMode(root);
  Msg msg = help ? VM_HELP : system ? VM_SYSCOMMAND : VM_COMMAND;
  if (to) PostMsg(to, msg, MakeParam(id, 0), MakeParam(CMDSRC_MENU, byMouse ? 1 : 0));
}

// The item under a desktop point among the open menus, deepest first.
struct Hit {
  int level = -1;
  Hwnd menu = 0;
  int index = -1;
};

Hit HitTest(Hwnd root, Point screen) {
  MenuMode* m = Mode(root);
  if (!m) return {};
  for (size_t k = m->chain.size(); k-- > 0;) {
    Hwnd menu = m->chain[k];
    Rect r;
    if (!QueryWindowRect(menu, r) || !MapRect(menu, kDesktop, r).Contains(screen)) continue;
    MenuData* d = FindMenuData(menu);
    return {static_cast<int>(k), menu, d ? MenuItemAt(menu, *d, MapPoint(kDesktop, menu, screen)) : -1};
  }
  return {};
}

const MenuEntry* EntryAt(Hwnd menu, int index) {
  MenuData* d = FindMenuData(menu);
  if (!d || index < 0 || static_cast<size_t>(index) >= d->items.size()) return nullptr;
  return &d->items[static_cast<size_t>(index)];
}

void MoveAlongBar(Hwnd root, int step, bool pulldown) {
  MenuData* d = FindMenuData(root);
  if (!d) return;
  int next = NextSelectable(*d, d->selected, step);
  if (next < 0) return;
  CloseFrom(root, 1);
  SetSelection(root, root, next);
  if (pulldown) OpenSubmenu(root, 0, true);
}

// Selects a mnemonic's item of chain position `level`: a submenu opens, any other item is chosen.
void TakeItem(Hwnd root, size_t level, int index) {
  MenuMode* m = Mode(root);
  if (!m || level >= m->chain.size()) return;
  Hwnd menu = m->chain[level];
  const MenuEntry* e = EntryAt(menu, index);
  if (!e || !IsSelectable(*e)) return;
  bool hasSubmenu = e->submenu != 0;
  CloseFrom(root, level + 1);
  SetSelection(root, menu, index);
  if (hasSubmenu) {
    OpenSubmenu(root, level, true);
  } else {
    Choose(root, menu, index, false);
  }
}

// A double click on the system menu's glyph closes the window, as long as its menu still offers
// Close: a program that took Close away does not get it back this way.
bool CloseByDoubleClick(Hwnd root) {
  MenuData* d = FindMenuData(root);
  if (!d || !(d->style & MS_TITLEBUTTON) || d->items.empty() || !d->items[0].submenu) return false;
  ItemRef close = FindItem(d->items[0].submenu, SC_CLOSE, false);
  MenuData* sd = FindMenuData(close.menu);
  if (!close || !sd || !IsSelectable(sd->items[static_cast<size_t>(close.index)])) return false;
  Hwnd to = Receiver(root);
  EndMenuMode(root);
  if (to) PostMsg(to, VM_SYSCOMMAND, MakeParam(SC_CLOSE, 0), MakeParam(CMDSRC_MENU, 1));
  return true;
}

}  // namespace

Hwnd RootMenuOf(Hwnd menu) {
  Hwnd root = menu;
  for (Hwnd o = QueryWindow(root, Relation::Owner); IsMenuWindow(o); o = QueryWindow(root, Relation::Owner)) root = o;
  return root;
}

bool InMenuMode(Hwnd root) { return Mode(root) != nullptr; }

void StartMenuMode(Hwnd root) {
  MenuData* d = FindMenuData(root);
  if (!d || d->mode.on) return;
  d->mode = MenuMode{};
  d->mode.on = true;
  d->mode.chain = {root};
  d->mode.focusBefore = QueryFocus();
  SetCapture(root);
  if (QueryFocus() != root) SetFocus(root);
}

void EndMenuMode(Hwnd root) {
  MenuMode* m = Mode(root);
  if (!m || m->ending) return;
  m->ending = true;
  CloseFrom(root, 1);
  SetSelection(root, root, -1);
  if (QueryCapture() == root) SetCapture(0);
  m = Mode(root);
  Hwnd back = m ? m->focusBefore : 0;
  if (!back || back == root || !IsWindow(back)) back = Receiver(root);
  if (QueryFocus() == root) SetFocus(back);
  if (MenuData* d = FindMenuData(root)) d->mode = MenuMode{};
  SendMsg(Receiver(root), VM_MENUEND, MakeParam(QueryWindowId(root), 0), root);
}

bool SelectMenuItem(Hwnd menu, int index, bool pulldown) {
  Hwnd root = RootMenuOf(menu);
  if (!InMenuMode(root)) {
    if (menu != root) return false;
    StartMenuMode(root);
  }
  int level = LevelOf(root, menu);
  if (level < 0) return false;
  MenuData* d = FindMenuData(menu);
  if (!d) return false;
  if (d->selected != index) CloseFrom(root, static_cast<size_t>(level) + 1);
  SetSelection(root, menu, index);
  if (pulldown && index >= 0) {
    MenuMode* m = Mode(root);
    if (m && m->chain.size() == static_cast<size_t>(level) + 1) OpenSubmenu(root, static_cast<size_t>(level), false);
  }
  return true;
}

MResult MenuButtonDown(Hwnd menu, Point p) {
  Hwnd root = RootMenuOf(menu);
  MenuData* d = FindMenuData(menu);
  if (!d || menu != root) return 0;
  int index = MenuItemAt(menu, *d, p);
  const MenuEntry* e = EntryAt(menu, index);
  if (!e || !IsSelectable(*e)) return 1;
  StartMenuMode(root);
  if (MenuMode* m = Mode(root)) m->buttonDown = true;
  SelectMenuItem(root, index, true);
  return 1;
}

MResult MenuModeMouse(Hwnd root, Msg msg, Point p) {
  MenuMode* m = Mode(root);
  if (!m) return 0;
  Point screen = MapPoint(root, kDesktop, p);
  Hit hit = HitTest(root, screen);
  const MenuEntry* e = EntryAt(hit.menu, hit.index);
  switch (msg) {
    case VM_MOUSEMOVE: {
      if (!e) return 1;
      if (hit.level == 0) {
        MenuData* d = FindMenuData(root);
        if (d && hit.index != d->selected && IsSelectable(*e) && (m->chain.size() > 1 || m->buttonDown))
          SelectMenuItem(root, hit.index, true);
        return 1;
      }
      MenuData* d = FindMenuData(hit.menu);
      int want = IsSelectable(*e) ? hit.index : -1;
      if (d && d->selected != want) SelectMenuItem(hit.menu, want, want >= 0 && e->submenu);
      return 1;
    }
    case VM_BUTTON1DOWN:
    case VM_BUTTON1DBLCLK: {
      if (msg == VM_BUTTON1DBLCLK && hit.level == 0 && CloseByDoubleClick(root)) return 1;
      m->buttonDown = true;
      if (hit.level < 0) {
        EndMenuMode(root);
        return 1;
      }
      MenuData* d = FindMenuData(hit.menu);
      if (hit.level == 0 && d && hit.index == d->selected && m->chain.size() > 1) {
        EndMenuMode(root);  // a second click on the open item closes the menu
        return 1;
      }
      if (e && IsSelectable(*e)) SelectMenuItem(hit.menu, hit.index, e->submenu != 0);
      return 1;
    }
    case VM_BUTTON1UP: {
      bool wasDown = m->buttonDown;
      m->buttonDown = false;
      if (hit.level < 0) {
        if (wasDown) EndMenuMode(root);  // dragged off every menu and let go: nothing was chosen
        return 1;
      }
      MenuData* d = FindMenuData(hit.menu);
      if (e && IsSelectable(*e) && !e->submenu && d && (hit.level > 0 || hit.index == d->selected))
        Choose(root, hit.menu, hit.index, true);
      return 1;
    }
    default:
      return 1;
  }
}

MResult MenuModeKey(Hwnd root, MParam mp1, MParam mp2) {
  MenuMode* m = Mode(root);
  if (!m) return 0;
  uint16_t flags = ParamLo(mp1), ch = ParamLo(mp2), vk = ParamHi(mp2);
  if (flags & KC_KEYUP) {
    if (vk == VK_ALT && AltPressedAlone()) EndMenuMode(root);
    return 1;
  }
  size_t level = m->chain.size() - 1;
  Hwnd menu = m->chain[level];
  MenuData* d = FindMenuData(menu);
  MenuData* rootData = FindMenuData(root);
  if (!d || !rootData) return 1;
  bool vertical = IsVertical(*d);
  const MenuEntry* sel = EntryAt(menu, d->selected);
  if (flags & KC_VIRTUALKEY) {
    switch (vk) {
      case VK_ESC:
        if (level > 0) {
          CloseFrom(root, level);
        } else {
          EndMenuMode(root);
        }
        return 1;
      case VK_F10:
        EndMenuMode(root);
        return 1;
      case VK_ALT:
      case VK_SHIFT:
      case VK_CTRL:
        return 1;
      case VK_LEFT:
      case VK_RIGHT: {
        int step = vk == VK_RIGHT ? 1 : -1;
        if (!vertical) {
          MoveAlongBar(root, step, false);
        } else if (step > 0 && sel && sel->submenu) {
          OpenSubmenu(root, level, true);
        } else if (step < 0 && level > 1) {
          CloseFrom(root, level);
        } else if ((rootData->style & MS_ACTIONBAR) && !(rootData->style & MS_TITLEBUTTON)) {
          MoveAlongBar(root, step, true);
        }
        return 1;
      }
      case VK_UP:
      case VK_DOWN:
        if (vertical) {
          int next = NextSelectable(*d, d->selected, vk == VK_DOWN ? 1 : -1);
          if (next >= 0) SelectMenuItem(menu, next, false);
        } else if (sel && sel->submenu) {
          OpenSubmenu(root, level, true);
        }
        return 1;
      case VK_HOME:
      case VK_END:
        if (int i = NextSelectable(*d, -1, vk == VK_HOME ? 1 : -1); i >= 0) SelectMenuItem(menu, i, false);
        return 1;
      case VK_ENTER:
      case VK_NEWLINE:
        if (sel && sel->submenu) {
          OpenSubmenu(root, level, true);
        } else if (sel) {
          Choose(root, menu, d->selected, false);
        }
        return 1;
      default:
        break;
    }
  }
  if ((flags & KC_CHAR) && !(flags & KC_CTRL)) TakeItem(root, level, MnemonicIndex(*d, ch));
  return 1;
}

MResult MenuTranslateKey(Hwnd menu, MParam mp1, MParam mp2) {
  MenuData* d = FindMenuData(menu);
  // A menu out of sight (its frame minimized, a bar taken away) takes no keys.
  if (!d || InMenuMode(RootMenuOf(menu)) || d->items.empty() || !IsWindowVisible(menu)) return 0;
  uint16_t flags = ParamLo(mp1), ch = ParamLo(mp2), vk = ParamHi(mp2);
  constexpr uint16_t kMods = KC_SHIFT | KC_CTRL | KC_ALT;
  auto enter = [&](bool pulldown) {
    StartMenuMode(menu);
    MenuData* md = FindMenuData(menu);
    if (!md) return;
    int first = FirstSelectable(*md);
    if (first < 0) {
      EndMenuMode(menu);
      return;
    }
    SetSelection(menu, menu, first);
    if (pulldown) OpenSubmenu(menu, 0, true);
  };
  if (flags & KC_KEYUP) {
    // Alt pressed and let go with nothing between enters the menu.
    if ((flags & KC_VIRTUALKEY) && vk == VK_ALT && !(flags & kMods) && AltPressedAlone()) {
      enter(false);
      return 1;
    }
    return 0;
  }
  if ((flags & KC_VIRTUALKEY) && vk == VK_F10 && !(flags & kMods)) {
    enter(false);
    return 1;
  }
  if ((d->style & MS_TITLEBUTTON) && (flags & KC_VIRTUALKEY) && vk == VK_SPACE && (flags & kMods) == KC_ALT) {
    enter(true);
    return 1;
  }
  if ((flags & KC_ALT) && !(flags & KC_CTRL) && (flags & KC_CHAR)) {
    int index = MnemonicIndex(*d, ch);
    if (index < 0 || !IsSelectable(d->items[static_cast<size_t>(index)])) return 0;
    StartMenuMode(menu);
    TakeItem(menu, 0, index);
    return 1;
  }
  return 0;
}

void MenuLostFocus(Hwnd root) {
  MenuMode* m = Mode(root);
  if (m && !m->ending) EndMenuMode(root);
}

void RefitPullDown(Hwnd menu) {
  MenuData* d = FindMenuData(menu);
  if (!d || !IsVertical(*d) || !IsWindowVisible(menu)) return;
  Swp swp;
  if (!QueryWindowPos(menu, swp)) return;
  Size size = PullDownSize(*d);
  SetWindowPos(menu, 0, swp.x, swp.y + swp.cy - size.cy, size.cx, size.cy, SWP_MOVE | SWP_SIZE);
  InvalidateRect(menu, nullptr, false);
}

bool MenuIsOpen(Hwnd menu) {
  Hwnd root = RootMenuOf(menu);
  return LevelOf(root, menu) >= 0;
}

}  // namespace vantry::detail
