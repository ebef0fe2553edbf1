// The window procedure of the class "#menu": one small handler per message.
#include "builtin.h"
#include "menu_internal.h"

namespace vantry::detail {

namespace {

// Keeps a negative answer within 16 bits: -1 becomes 65535 instead of being sign-extended over the
// whole result.
MParam Answer16(int v) { return static_cast<uint16_t>(static_cast<int16_t>(v)); }

// The high half of mp1 is handed to FindItem as its search flag. The item found may belong to a
// menu other than hwnd, so the handlers go on with r.menu.
bool SearchFlag(MParam mp1) { return ParamHi(mp1) != 0; }

// The pointer goes straight into the items vector: inserting or erasing an item can make it
// invalid, so don't keep it across such calls. Null stands for a menu without data or an index out
// of range.
MenuEntry* EntryOf(ItemRef r) {
  MenuData* d = FindMenuData(r.menu);
  if (!d || r.index < 0 || static_cast<size_t>(r.index) >= d->items.size()) return nullptr;
  return &d->items[static_cast<size_t>(r.index)];
}

// After the items of a menu changed: repaint it, and a pull-down that is open takes its new size.
void ItemsChanged(Hwnd menu) {
  InvalidateRect(menu, nullptr, false);
  RefitPullDown(menu);
}

MResult OnCreate(Hwnd hwnd, MParam createData, MParam csParam) {
  MenuData& d = CreateMenuData(hwnd);
  const auto* cs = reinterpret_cast<const CreateStruct*>(csParam);
  // Just the low 16 bits of the window style are kept. Without a create structure they are read
  // from the window itself.
  d.style = cs ? (cs->style & 0xFFFF) : (QueryWindowStyle(hwnd) & 0xFFFF);
  const auto* t = reinterpret_cast<const MenuTemplate*>(createData);
  // Without a template the menu starts out empty and can be filled by MM_INSERTITEM.
  if (!t) return 0;
  return BuildMenuItems(hwnd, d, t->items) ? 0 : 1;
}

void OnDestroy(Hwnd hwnd) {
  // The capture is given back only if this very window holds it in menu mode; a capture held by
  // another window stays as it is.
  if (InMenuMode(hwnd) && QueryCapture() == hwnd) SetCapture(0);
  DestroyMenuData(hwnd);
}

MResult OnInsertItem(Hwnd hwnd, const MenuItem* item, const std::string_view* text) {
  MenuData* d = FindMenuData(hwnd);
  if (!d || !item) return Answer16(MIT_NONE);
  int count = static_cast<int>(d->items.size());
  // With three items, positions 0 to 3 are accepted, and MIT_END means 3. Anything else is refused
  // before a window or the list has been touched.
  int at = item->position == MIT_END ? count : item->position;
  if (at < 0 || at > count) return Answer16(MIT_NONE);
  Hwnd sub = item->submenu;
  // A submenu has to be a menu window, and a menu can't be its own submenu. Without MIS_SUBMENU
  // the handle passed in is ignored.
  if ((item->style & MIS_SUBMENU) && (!IsMenuWindow(sub) || sub == hwnd)) return Answer16(MIT_NONE);
  if (!(item->style & MIS_SUBMENU)) sub = 0;
  if (sub) {
    SetOwner(sub, hwnd);
    // A submenu is a pull-down outside the menu's own window: it is hidden first, then moved under
    // kObject, and the menu stays its owner.
    if (QueryWindow(sub, Relation::Parent) != kObject) {
      ShowWindow(sub, false);
      SetParent(sub, kObject, false);
    }
  }
  d = FindMenuData(hwnd);
  if (!d) return Answer16(MIT_NONE);
  // MIA_HILITED is masked out because the highlight is derived from the selected index whenever
  // attributes are queried; a stored copy could contradict it.
  MenuEntry e{item->id, item->style, static_cast<uint16_t>(item->attributes & ~MIA_HILITED),
              text ? std::string(*text) : std::string(), sub};
  d->items.insert(d->items.begin() + at, std::move(e));
  // Keeps the selection on the same item: with item 2 selected, inserting at 2 makes it 3, while
  // inserting at 3 leaves it. A selection of -1 is never moved.
  if (d->selected >= at) ++d->selected;
  ItemsChanged(hwnd);
  return Answer16(at);
}

// Deletes the item at index of menu with its submenu; answers the items left.
MResult DeleteAt(Hwnd menu, int index) {
  MenuData* d = FindMenuData(menu);
  if (!d || index < 0 || static_cast<size_t>(index) >= d->items.size()) return Answer16(MIT_NONE);
  Hwnd sub = d->items[static_cast<size_t>(index)].submenu;
  // An open submenu that goes away takes menu mode with it.
  if (sub && MenuIsOpen(sub)) EndMenuMode(RootMenuOf(menu));
  // Ending menu mode may have changed the menu, so the data is looked up and the index checked
  // again before erasing.
  d = FindMenuData(menu);
  if (!d || static_cast<size_t>(index) >= d->items.size()) return Answer16(MIT_NONE);
  d->items.erase(d->items.begin() + index);
  // Deleting the selected item clears the selection; deleting one before it moves the index down,
  // so 3 becomes 2 when item 1 goes.
  if (d->selected == index) d->selected = -1;
  else if (d->selected > index) --d->selected;
  int left = static_cast<int>(d->items.size());
  // The submenu is destroyed after its entry has left the list, so no entry refers to a dead
  // window. The count was taken before this call.
  if (sub) DestroyWindow(sub);
  ItemsChanged(menu);
  return Answer16(left);
}

MResult OnQueryItemAttr(Hwnd hwnd, MParam mp1, MParam mp2) {
  ItemRef r = FindItem(hwnd, ParamLo(mp1), SearchFlag(mp1));
  MenuEntry* e = EntryOf(r);
  if (!e) return 0;
  uint16_t attrs = e->attributes;
  // The highlight is added from the selection here, then the caller's mask picks the bits. A 0 can
  // mean either no such item or none of the asked bits set.
  if (MenuData* d = FindMenuData(r.menu); d && d->selected == r.index) attrs |= MIA_HILITED;
  return attrs & ParamLo(mp2);
}

MResult OnSetItemAttr(Hwnd hwnd, MParam mp1, MParam mp2) {
  ItemRef r = FindItem(hwnd, ParamLo(mp1), SearchFlag(mp1));
  MenuEntry* e = EntryOf(r);
  if (!e) return 0;
  // The highlight follows the selection; it is not set from outside.
  uint16_t mask = ParamLo(mp2) & ~MIA_HILITED;
  // The low half of mp2 says which bits may change, the high half gives their values: attributes
  // 0110 with mask 0011 and values 0001 become 0101. Repainting is skipped if nothing differs, yet
  // the answer is still 1.
  uint16_t next = static_cast<uint16_t>((e->attributes & ~mask) | (ParamHi(mp2) & mask));
  if (next != e->attributes) {
    e->attributes = next;
    InvalidateMenuItem(r.menu, r.index);
  }
  return 1;
}

MResult OnQueryItem(Hwnd hwnd, MParam mp1, MenuItem* out) {
  ItemRef r = FindItem(hwnd, ParamLo(mp1), SearchFlag(mp1));
  MenuEntry* e = EntryOf(r);
  if (!e || !out) return 0;
  MenuData* d = FindMenuData(r.menu);
  out->position = static_cast<int16_t>(r.index);
  out->style = e->style;
  out->attributes = static_cast<uint16_t>(e->attributes | (d && d->selected == r.index ? MIA_HILITED : 0));
  out->id = e->id;
  out->submenu = e->submenu;
  return 1;
}

MResult OnSetItemText(Hwnd hwnd, MParam mp1, const std::string_view* text) {
  ItemRef r = FindItem(hwnd, ParamLo(mp1), SearchFlag(mp1));
  MenuEntry* e = EntryOf(r);
  if (!e || !text) return 0;
  e->text = std::string(*text);
  // Repainting the one item would not do: a new text width shifts the later items of a bar and can
  // change the size of an open pull-down.
  ItemsChanged(r.menu);
  return 1;
}

MResult OnQueryItemText(Hwnd hwnd, MParam mp1, std::string* out) {
  MenuEntry* e = EntryOf(FindItem(hwnd, ParamLo(mp1), SearchFlag(mp1)));
  // The return value tells an item with an empty text (1) from one that was not found (0).
  if (!e || !out) return 0;
  *out = e->text;
  return 1;
}

// Lists the menu's own items without going into submenus, which appear as handles. The caller's
// vector is emptied first, but stays untouched on failure.
MResult OnQueryItems(Hwnd hwnd, std::vector<MenuItemInfo>* out) {
  MenuData* d = FindMenuData(hwnd);
  if (!d || !out) return 0;
  out->clear();
  for (size_t i = 0; i < d->items.size(); ++i) {
    const MenuEntry& e = d->items[i];
    uint16_t attrs = static_cast<uint16_t>(e.attributes | (d->selected == static_cast<int>(i) ? MIA_HILITED : 0));
    out->push_back(MenuItemInfo{e.id, e.style, attrs, e.text, e.submenu});
  }
  return 1;
}

MResult OnSelectItem(Hwnd hwnd, MParam mp1, MParam mp2) {
  MenuData* d = FindMenuData(hwnd);
  if (!d) return 0;
  // MID_NONE keeps the index at -1, which clears the selection. Other ids are looked up in this
  // menu alone, and an item that can't be selected is refused with the old selection kept.
  int index = -1;
  if (ParamLo(mp1) != MID_NONE) {
    ItemRef r = FindItem(hwnd, ParamLo(mp1), false);
    MenuEntry* e = EntryOf(r);
    if (!e || !IsSelectable(*e)) return 0;
    index = r.index;
  }
  return SelectMenuItem(hwnd, index, ParamLo(mp2) != 0) ? 1 : 0;
}

// Menu mode belongs to the root, whichever menu got the message. An existing selection is kept;
// otherwise the first selectable item is taken, so 1 if item 0 can't be selected.
MResult OnStartMenuMode(Hwnd hwnd, MParam mp1) {
  Hwnd root = RootMenuOf(hwnd);
  StartMenuMode(root);
  MenuData* d = FindMenuData(root);
  if (!d) return 0;
  int index = d->selected;
  for (size_t i = 0; index < 0 && i < d->items.size(); ++i)
    if (IsSelectable(d->items[i])) index = static_cast<int>(i);
  // With nothing to select, the mode just started is ended again and the caller gets 0.
  if (index < 0) {
    EndMenuMode(root);
    return 0;
  }
  SelectMenuItem(root, index, ParamLo(mp1) != 0);
  return 1;
}

// In menu mode all four mouse messages go to the mode's handler. Outside it, a press or
// double-click goes to MenuButtonDown, while moves and releases get the default handling.
MResult OnMouse(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2) {
  if (InMenuMode(hwnd)) return MenuModeMouse(hwnd, msg, ParamPoint(mp1));
  if (msg == VM_BUTTON1DOWN || msg == VM_BUTTON1DBLCLK) return MenuButtonDown(hwnd, ParamPoint(mp1));
  return DefWindowProc(hwnd, msg, mp1, mp2);
}

MResult OnChar(Hwnd hwnd, MParam mp1, MParam mp2) {
  // Keys are handled at the root, even if a submenu's window received them.
  Hwnd root = RootMenuOf(hwnd);
  if (InMenuMode(root)) return MenuModeKey(root, mp1, mp2);
  return DefWindowProc(hwnd, VM_CHAR, mp1, mp2);
}

// Several messages carry plain pointers in mp1 or mp2, which are used in place, so the caller's
// objects must live until the call returns.
MResult MenuWndProc(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2) {
  switch (msg) {
    case VM_CREATE: return OnCreate(hwnd, mp1, mp2);
    case VM_DESTROY: OnDestroy(hwnd); return 0;
    case VM_PAINT: PaintMenu(hwnd); return 0;
    case VM_MOUSEMOVE:
    case VM_BUTTON1DOWN:
    case VM_BUTTON1UP:
    case VM_BUTTON1DBLCLK: return OnMouse(hwnd, msg, mp1, mp2);
    case VM_CHAR: return OnChar(hwnd, mp1, mp2);
    case VM_SETFOCUS:
      // A zero mp2 means the focus is leaving; gaining it needs no work.
      if (!mp2) MenuLostFocus(hwnd);
      return 0;
    case MM_TRANSLATEKEY: return MenuTranslateKey(hwnd, mp1, mp2);
    case MM_INSERTITEM:
      return OnInsertItem(hwnd, reinterpret_cast<const MenuItem*>(mp1), reinterpret_cast<const std::string_view*>(mp2));
    case MM_DELETEITEM: {
      ItemRef r = FindItem(hwnd, ParamLo(mp1), SearchFlag(mp1));
      return r ? DeleteAt(r.menu, r.index) : Answer16(MIT_NONE);
    }
    // Takes a position in this very menu, unlike MM_DELETEITEM, which finds its item by id and may
    // delete from another menu.
    case MM_REMOVEITEM: return DeleteAt(hwnd, ParamLo(mp1));
    case MM_QUERYITEMATTR: return OnQueryItemAttr(hwnd, mp1, mp2);
    case MM_SETITEMATTR: return OnSetItemAttr(hwnd, mp1, mp2);
    case MM_QUERYITEMCOUNT: {
      MenuData* d = FindMenuData(hwnd);
      return d ? d->items.size() : 0;
    }
    case MM_ITEMIDFROMPOSITION: {
      MenuData* d = FindMenuData(hwnd);
      size_t at = ParamLo(mp1);
      return d && at < d->items.size() ? d->items[at].id : MID_NONE;
    }
    case MM_ITEMPOSITIONFROMID: {
      ItemRef r = FindItem(hwnd, ParamLo(mp1), SearchFlag(mp1));
      return Answer16(r ? r.index : MIT_NONE);
    }
    case MM_QUERYITEM: return OnQueryItem(hwnd, mp1, reinterpret_cast<MenuItem*>(mp2));
    case MM_SETITEMTEXT: return OnSetItemText(hwnd, mp1, reinterpret_cast<const std::string_view*>(mp2));
    case MM_QUERYITEMTEXT: return OnQueryItemText(hwnd, mp1, reinterpret_cast<std::string*>(mp2));
    case MM_SELECTITEM: return OnSelectItem(hwnd, mp1, mp2);
    case MM_STARTMENUMODE: return OnStartMenuMode(hwnd, mp1);
    case MM_ENDMENUMODE: EndMenuMode(RootMenuOf(hwnd)); return 1;
    case MM_QUERYSELITEMID: {
      MenuData* d = FindMenuData(hwnd);
      return d && d->selected >= 0 ? d->items[static_cast<size_t>(d->selected)].id : MID_NONE;
    }
    case MM_QUERYITEMRECT: {
      ItemRef r = FindItem(hwnd, ParamLo(mp1), SearchFlag(mp1));
      MenuData* d = FindMenuData(r.menu);
      if (!r || !d || !mp2) return 0;
      *reinterpret_cast<Rect*>(mp2) = MenuItemRect(r.menu, *d, r.index);
      // Answers the menu that holds the item, because the rectangle is relative to that window and
      // not necessarily to hwnd.
      return r.menu;
    }
    case MM_QUERYITEMS: return OnQueryItems(hwnd, reinterpret_cast<std::vector<MenuItemInfo>*>(mp1));
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

void RegisterMenuClasses() { RegisterClass(0, kMenuClass, MenuWndProc, CS_SYNCPAINT, 0); }

}  // namespace vantry::detail
