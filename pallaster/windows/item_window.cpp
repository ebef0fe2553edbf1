// CreateItemWindow and the frame subclass that releases a window's items when it goes.
#include "windows/item_window.h"

#include <algorithm>
#include <vector>

#include "help/help.h"
#include "launch/open_item.h"
#include "model/held_items.h"
#include "model/refresh.h"
#include "model/settings.h"
#include "profile/profile.h"
#include "programs/programs.h"
#include "common/context.h"
#include "common/messages.h"
#include "windows/file_drop.h"
#include "windows/system_menu.h"
#include "vantry/frame.h"
#include "vantry/resources.h"
#include "vantry/tasklist.h"
#include "views/icon/icon_view.h"
#include "views/list/list_view.h"

namespace pallaster {

namespace {

constexpr std::string_view kStarterApp = "VY_ProgramStarter";


// A title cut to at most n bytes, never inside a character.
std::string CutTitle(std::string_view title, size_t n) {
  return std::string(title.substr(0, cutAtChar(Starter().dbcs, title, n)));
}

}  // namespace

std::optional<profile::WindowPos> SavedWindowPos(vantry::Hwnd frame, const char* name) {
  return ReadWindowPos(frame == Starter().groupListFrame ? kStarterApp : std::string_view(name));
}

void ApplySavedWindowPos(vantry::Hwnd frame, const char* name, int32_t x, int32_t y, int32_t cx, int32_t cy,
                         uint32_t fl) {
  ApplyWindowPos(frame, SavedWindowPos(frame, name), x, y, cx, cy, fl);
}

void ApplyWindowPos(vantry::Hwnd frame, const std::optional<profile::WindowPos>& pos, int32_t x, int32_t y,
                    int32_t cx, int32_t cy, uint32_t fl) {
  const bool groupList = frame == Starter().groupListFrame;
  if (pos) {
    vantry::SetWindowUShort(frame, vantry::QWS_XMINIMIZE, static_cast<uint16_t>(pos->xIcon));
    vantry::SetWindowUShort(frame, vantry::QWS_YMINIMIZE, static_cast<uint16_t>(pos->yIcon));
    fl = pos->flags;
    x = pos->x;
    y = pos->y;
    cx = pos->cx;
    cy = pos->cy;
    if (groupList)
      fl = (fl & ~(vantry::SWP_SHOW | vantry::SWP_ACTIVATE)) | vantry::SWP_HIDE;
    else
      fl |= vantry::SWP_SHOW | vantry::SWP_ACTIVATE;
  } else if (groupList) {
    fl = (fl & ~(vantry::SWP_SHOW | vantry::SWP_ACTIVATE)) | vantry::SWP_HIDE;
  }
  vantry::SetWindowPos(frame, vantry::kTop, x, y, cx, cy, fl | vantry::SWP_ZORDER);
  // A window placed minimized or maximized has not been at the record's rectangle: make it the one
  // the window restores to.
  if ((fl & (vantry::SWP_MINIMIZE | vantry::SWP_MAXIMIZE)) && cx > 0 && cy > 0) {
    vantry::SetWindowUShort(frame, vantry::QWS_XRESTORE, static_cast<uint16_t>(x));
    vantry::SetWindowUShort(frame, vantry::QWS_YRESTORE, static_cast<uint16_t>(y));
    vantry::SetWindowUShort(frame, vantry::QWS_CXRESTORE, static_cast<uint16_t>(cx));
    vantry::SetWindowUShort(frame, vantry::QWS_CYRESTORE, static_cast<uint16_t>(cy));
  }
}

bool AcceptsDropWhenMinimized(vantry::Hwnd window) {
  return vantry::IsWindow(window) && (vantry::QueryWindowStyle(window) & vantry::WS_MINIMIZED);
}

uint16_t ViewRowHeight(const ItemTable& table) {
  const StarterContext& sc = Starter();
  switch (table.viewMode) {
    case kViewName: return static_cast<uint16_t>(sc.iconHeight + 2 * sc.borderHeight);
    case kViewText: return static_cast<uint16_t>(sc.lineHeight);
    default: return static_cast<uint16_t>(kViewIcon);  // the Icon view has no rows
  }
}

void SetTaskListTitle(uint32_t entry, std::string_view title) {
  vantry::TaskEntry e;
  if (!vantry::QueryTaskEntry(entry, e)) return;
  if (vantry::SetTaskTitle(e, CutTitle(title, vantry::kTaskTitleMax))) vantry::ChangeTaskEntry(entry, e);
}

void AddTaskListEntry(vantry::Hwnd frame, std::string_view title, bool isGroupList, ItemTable& table) {
  vantry::TaskEntry e;
  e.hwnd = frame;
  e.pid = vantry::QueryWindowProcess(Starter().groupListFrame ? Starter().groupListFrame : frame);
  e.session = 0;
  e.visible = 1;
  e.jumpable = 1;
  vantry::SetTaskTitle(e, CutTitle(title, vantry::kTaskTitleMax));
  table.taskListEntry = vantry::AddTaskEntry(e);
  if (isGroupList && table.taskListEntry) {
    const vantry::Hwnd list = vantry::TaskListWindow();
    vantry::PostMsg(list, vantry::kTaskListNotify, vantry::TLN_ENTRYADDED, table.taskListEntry);
    vantry::PostMsg(list, vantry::kTaskListNotify, vantry::TLN_STARTERWINDOW, frame);
  }
}

vantry::Hwnd CreateItemWindow(uint32_t handle, const char* name, uint32_t* out) {
  StarterContext& sc = Starter();
  WaitPointerOn();
  const bool groupList = handle == programs::kGroupList;
  const std::string title = groupList ? std::string(name) : sc.groupTitlePrefix + name;

  vantry::FrameCreate fc;
  fc.parent = vantry::kDesktop;
  fc.flags = vantry::FCF_STANDARD | vantry::FCF_VERTSCROLL | vantry::FCF_HORZSCROLL;
  fc.clientClass = kStarterWindowClass;
  fc.title = title;
  fc.resourceId = groupList ? 1 : 2;
  fc.frameId = fc.resourceId;  // the help table finds the window by it
  vantry::Hwnd client = 0;
  const vantry::Hwnd frame = vantry::CreateStdWindow(fc, &client);
  auto fail = [&]() -> vantry::Hwnd {
    if (frame && vantry::IsWindow(frame)) vantry::DestroyWindow(frame);
    if (groupList) sc.groupListFrame = sc.groupListClient = 0;
    if (out) *out = 0;
    WaitPointerOff();
    return 0;
  };
  if (!frame || !client) return fail();

  if (groupList) {
    sc.groupListFrame = frame;
    sc.groupListClient = client;
    if (!sc.quitAllowed) RemoveCloseFromSystemMenu(frame);
  }
  sc.savedFrameProc = vantry::SubclassWindow(frame, &GROUPFRAMEWNDPROC);
  // Without help for one window there is help for none: the instance goes, silently.
  if (sc.helpInstance && !help::AssociateHelpInstance(sc.helpInstance, frame)) {
    help::DestroyHelpInstance(sc.helpInstance);
    sc.helpInstance = 0;
  }

  auto* heap = reinterpret_cast<vantry::Heap*>(vantry::SendMsg(frame, vantry::FM_QUERYCONTROLHEAP));
  if (!heap) return fail();
  if (out) *out = frame;

  ItemTable* table = CreateItemTable(client, *heap);
  if (!table) return fail();
  table->verticalScrollBar = vantry::FrameControl(frame, vantry::FID_VERTSCROLL);
  table->horizontalScrollBar = vantry::FrameControl(frame, vantry::FID_HORZSCROLL);
  vantry::SetWindowULong(frame, vantry::QWL_USER, handle);

  // The refresh may show a box, whose loop may close the window.
  const TableHandle held(client);
  const bool filled = RefreshItems(frame, handle, 1, 1);
  table = held.Table();
  if (!table) return fail();

  table->viewMode = ReadView(name);
  table->rowHeight = ViewRowHeight(*table);
  CheckViewMenuItem(frame, table->viewMode, true);

  // A new window shows only the vertical scroll bar; the Icon view brings the other back.
  if (table->horizontalScrollBar) {
    vantry::SetParent(table->horizontalScrollBar, vantry::kObject, false);
    vantry::SendMsg(frame, vantry::FM_UPDATEFRAME, vantry::FCF_HORZSCROLL);
  }
  ReadAutoArrange(frame, table, name);

  // A saved place replaces the whole rectangle: only without one does the widest title (what
  // ItemRefresh answers) size the window.
  const std::optional<profile::WindowPos> saved = SavedWindowPos(frame, groupList ? sc.caption.c_str() : name);
  const int32_t w0 = filled && !saved ? NameRowWidth(*table) : 0;
  const int32_t screenW = vantry::QuerySysValue(vantry::SysValue::ScreenWidth);
  const int32_t screenH = vantry::QuerySysValue(vantry::SysValue::ScreenHeight);
  int32_t w;
  if (table->viewMode == kViewIcon) {
    const int32_t c = std::max<int32_t>(1, Metrics().cellWidth);
    const int32_t wi = std::max(w0, 44 * sc.charWidth);
    w = 2 * sc.doubleClickX + (wi + c / 2) / c * c;
  } else {
    w = std::max(sc.vScrollWidth + 2 * sc.doubleClickX + w0, 44 * sc.charWidth);
  }
  const int32_t r = sc.iconHeight + 2 * sc.borderHeight;
  const int32_t h = 6 * r + 4 * sc.borderHeight;
  w = std::min(w, 2 * screenW / 3);

  gpi::Rect fr{0, 0, w, h};
  vantry::CalcFrameRect(frame, fr, true);
  const int32_t frameW = fr.xRight;
  int32_t frameH = fr.yTop;
  const int32_t limit = 2 * screenH / 3;
  if (frameH > limit) {
    frameH = limit;
    if (r > 0 && limit % r != 0) frameH = limit + r - limit % r + 4 * sc.borderHeight;
  }

  const vantry::SuggestedPos s = vantry::QuerySuggestedPosition(0);
  ApplyWindowPos(frame, saved, s.x, s.y + s.cy - frameH, frameW, frameH,
                 vantry::SWP_SIZE | vantry::SWP_MOVE | vantry::SWP_SHOW | vantry::SWP_ACTIVATE);

  if (!vantry::QueryActiveWindow())
    vantry::SetWindowPos(frame, vantry::kTop, 0, 0, 0, 0, vantry::SWP_ZORDER | vantry::SWP_ACTIVATE);

  AddTaskListEntry(frame, title, groupList, *table);
  WaitPointerOff();
  return frame;
}

void SetReminimizePending(bool pending) { Starter().reminimizePending = pending; }

void ReminimizeGroupList(vantry::Hwnd frame) {
  // A hidden group list window waits: start-up shows it last, and the corner is sought then.
  if (!Starter().reminimizePending || frame != Starter().groupListFrame ||
      !(vantry::QueryWindowStyle(frame) & vantry::WS_MINIMIZED) || !vantry::IsWindowVisible(frame))
    return;
  Starter().reminimizePending = false;  // before the move, which comes back here
  const gpi::Point p = vantry::MinimizedPositionNear({vantry::QuerySysValue(vantry::SysValue::ScreenWidth), 0});
  vantry::SetWindowPos(frame, 0, p.x, p.y, vantry::QuerySysValue(vantry::SysValue::MinimizedWidth),
                       vantry::QuerySysValue(vantry::SysValue::MinimizedHeight),
                       vantry::SWP_MINIMIZE | vantry::SWP_SHOW | vantry::SWP_MOVE | vantry::SWP_SIZE);
}

void ReleaseWindowItems(vantry::Hwnd frame) {
  const vantry::Hwnd client = vantry::FrameControl(frame, vantry::FID_CLIENT);
  ItemTable* table = TableOfClient(client);
  if (!table) return;
  for (int i = 0; i < table->count; ++i) {
    ItemEntry& e = table->Entry(i);
    if (e.icon) DestroyIcon(e.icon);
    e.icon = 0;
    FreeTitle(*table->heap, table->titles, e.title);
  }
  if (table->horizontalScrollBar && vantry::IsWindow(table->horizontalScrollBar) &&
      !vantry::IsChild(table->horizontalScrollBar, frame))
    vantry::DestroyWindow(table->horizontalScrollBar);
  table->horizontalScrollBar = 0;
  DestroyItemTable(client);
}

vantry::MResult GROUPFRAMEWNDPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2) {
  StarterContext& sc = Starter();
  vantry::WindowProc base = sc.savedFrameProc ? sc.savedFrameProc : &vantry::FrameWndProc;
  switch (msg) {
    case vantry::VM_DESTROY:
      ReleaseWindowItems(hwnd);
      if (hwnd == sc.groupListFrame) sc.groupListFrame = sc.groupListClient = 0;
      break;
    case vantry::VM_MOVE:
      ReminimizeGroupList(hwnd);
      break;
    case vantry::VM_SYSCOMMAND:
      if (vantry::ParamLo(mp1) == vantry::SC_CLOSE && hwnd != sc.groupListFrame) {
        vantry::DestroyWindow(hwnd);
        ForgetGroupWindow(hwnd);
        return 0;
      }
      break;
    case vantry::kMsgFileDragOver:
      return QueryFileDrop(hwnd, mp1, mp2);
    case vantry::kMsgFileDrop:
      return AcceptFileDrop(hwnd, mp1);
    case kMsgListDragOver:
      // A minimized group window takes list-view items on its icon, at the end of its group.
      if (AcceptsDropWhenMinimized(hwnd)) {
        const ItemTable* t = TableOfFrame(hwnd);
        ListDrag().lastIndex = t ? t->count : 0;
        return 1;
      }
      return 0;
    case kMsgListDrop: {
      const vantry::Hwnd client = vantry::FrameControl(hwnd, vantry::FID_CLIENT);
      return client ? vantry::SendMsg(client, msg, mp1, mp2) : 0;
    }
    case vantry::VM_SYSCOLORCHANGE:
      sc.highlightText = vantry::QuerySysColor(vantry::SysColor::HighlightForeground);
      sc.highlightBackground = vantry::QuerySysColor(vantry::SysColor::HighlightBackground);
      break;
    default:
      break;
  }
  return base(hwnd, msg, mp1, mp2);
}

void ForgetGroupWindow(vantry::Hwnd frame) {
  StarterContext& sc = Starter();
  if (ItemTable* groups = TableOfClient(sc.groupListClient)) {
    const int i = FindItemByWindow(*groups, frame);
    if (i >= 0) groups->Entry(i).window = 0;
    // The group list window was put away when a group was opened; closing a group brings it back.
    if ((vantry::QueryWindowStyle(sc.groupListFrame) & vantry::WS_MINIMIZED) &&
        (groups->flags & kTableMinimizeOnUse))
      if (const vantry::Hswitch task = vantry::QueryTaskHandle(sc.groupListFrame)) vantry::SwitchToTask(task);
  }
}

int OpenStartupGroups() {
  StarterContext& sc = Starter();
  // The refresh and each open may show boxes and run programs' prompts, whose loops may rebuild
  // the list.
  const TableHandle held(sc.groupListClient);
  ItemTable* groups = held.Table();
  if (!groups) return 0;
  if (groups->count == 0) {
    const std::string title = vantry::LoadString(202, programs::kMaxTitle).value_or("");
    if (!sc.programList || !sc.programList->CreateGroup(title, 0)) return 0;
    RefreshItems(sc.groupListFrame, programs::kGroupList, 1, 1);
    groups = held.Table();
    if (!groups) return 0;
  }
  // The groups marked as the list is now, from the last to the first. Each is found again by its
  // handle after the opens before it: a group that has gone meanwhile, or is no longer marked, is
  // left closed, and one that has come is not opened.
  std::vector<int> marked;
  for (int i = groups->count - 1; i >= 0; --i)
    if (groups->Entry(i).itemFlags & programs::kFlagOpenAtStartup) marked.push_back(i);
  HeldItems toOpen(sc.groupListClient, marked);
  for (size_t n = 0; n < toOpen.Count(); ++n) {
    groups = toOpen.Table();
    if (!groups) break;
    const int i = toOpen.IndexOf(n);
    if (i >= 0 && (groups->Entry(i).itemFlags & programs::kFlagOpenAtStartup))
      OpenItem(sc.groupListClient, groups, i, {});
  }
  if (marked.empty()) OpenItem(sc.groupListClient, held.Table(), -1, {});
  vantry::ShowWindow(sc.groupListFrame, true);
  // Showing a minimized window moves nothing here, so the corner is sought once it shows.
  ReminimizeGroupList(sc.groupListFrame);
  return 1;
}

}  // namespace pallaster
