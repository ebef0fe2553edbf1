// The task-list window: the visible entries, one row each, the program starter's first, then the
// desktop's other windows (vantry/other_windows.h); Up and Down choose, Enter or a double click
// switches to the chosen program, Delete asks another program's window to close, Esc puts the
// list away.
#include <algorithm>
#include <mutex>

#include "builtin.h"
#include "desktop_services.h"
#include "engine.h"
#include "gpi/font.h"
#include "gpi/text.h"
#include "tasklist_state.h"
#include "vantry/other_windows.h"

namespace vantry {
namespace detail {
namespace {

constexpr std::string_view kTitle = "Task List";
constexpr int32_t kSelection = 0;  // window data: the chosen row
constexpr int32_t kDataBytes = 4;
constexpr int32_t kMargin = 4;

int32_t RowHeight() { return gpi::SystemFont()->Metrics().maxBaselineExt + 2; }
int32_t TitleHeight() { return QuerySysValue(SysValue::TitleBarHeight); }

// One row: a Vantry program's entry, or another program's window on the desktop.
struct Row {
  Hswitch handle = 0;
  uint32_t other = 0;  // the other window's id (OtherWindows), when the row is one
  std::string title;
};

// The rows the window lists: visible entries in the order they were added, the starter's first,
// then the desktop's other windows, topmost first.
std::vector<Row> Rows() {
  std::vector<Row> rows;
  {
    TaskListState& s = TaskList();
    std::lock_guard lk(s.mu);
    PurgeTaskListLocked(s);
    std::vector<TaskListItem> items;
    for (const TaskListItem& i : s.items)
      if (i.entry.visible) items.push_back(i);
    std::stable_partition(items.begin(), items.end(),
                          [&](const TaskListItem& i) { return s.starter && i.entry.hwnd == s.starter; });
    for (const TaskListItem& i : items) rows.push_back({i.handle, 0, std::string(i.entry.Title())});
  }
  // Asked outside the list's lock: the host talks to its window manager.
  if (OtherWindows* others = QueryOtherWindows())
    for (OtherWindow& w : others->List()) rows.push_back({0, w.id, std::move(w.title)});
  return rows;
}

int32_t Selection(Hwnd hwnd, size_t count) {
  auto sel = static_cast<int16_t>(QueryWindowUShort(hwnd, kSelection));
  if (count == 0) return -1;
  return std::clamp<int32_t>(sel, 0, static_cast<int32_t>(count) - 1);
}

void Select(Hwnd hwnd, int32_t row) {
  SetWindowUShort(hwnd, kSelection, static_cast<uint16_t>(row));
  InvalidateRect(hwnd, nullptr, false);
}

// Row i's rectangle; rows run down from under the title strip.
Rect RowRect(Hwnd hwnd, int32_t i) {
  Rect r;
  QueryWindowRect(hwnd, r);
  int32_t top = r.yTop - TitleHeight() - kMargin - i * RowHeight();
  return Rect{kMargin, top - RowHeight(), r.xRight - kMargin, top};
}

int32_t RowAt(Hwnd hwnd, Point p, size_t count) {
  for (int32_t i = 0; i < static_cast<int32_t>(count); ++i)
    if (RowRect(hwnd, i).Contains(p)) return i;
  return -1;
}

void Paint(Hwnd hwnd) {
  gpi::Ps ps = BeginPaint(hwnd, nullptr);
  Rect r;
  QueryWindowRect(hwnd, r);
  gpi::FillRect(ps, r, SysColorValue(SysColor::Window));
  Rect title{r.xLeft, r.yTop - TitleHeight(), r.xRight, r.yTop};
  gpi::FillRect(ps, title, SysColorValue(SysColor::ActiveTitle));
  gpi::DrawText(ps, kTitle, title, SysColorValue(SysColor::ActiveTitleText), SysColorValue(SysColor::ActiveTitle),
                gpi::kTextCenter | gpi::kTextVCenter);
  gpi::DrawBorder(ps, r, 1, 1, SysColorValue(SysColor::WindowFrame));
  auto rows = Rows();
  int32_t sel = Selection(hwnd, rows.size());
  for (int32_t i = 0; i < static_cast<int32_t>(rows.size()); ++i) {
    Rect row = RowRect(hwnd, i);
    if (row.yBottom < r.yBottom + kMargin) break;
    bool chosen = i == sel;
    auto fg = SysColorValue(chosen ? SysColor::HighlightForeground : SysColor::WindowText);
    auto bg = SysColorValue(chosen ? SysColor::HighlightBackground : SysColor::Window);
    gpi::FillRect(ps, row, bg);
    Rect text{row.xLeft + kMargin, row.yBottom, row.xRight, row.yTop};
    gpi::DrawText(ps, rows[static_cast<size_t>(i)].title, text, fg, bg, gpi::kTextLeft | gpi::kTextVCenter);
  }
  EndPaint(ps);
}

void SwitchToRow(Hwnd hwnd, int32_t row) {
  auto rows = Rows();
  if (row < 0 || row >= static_cast<int32_t>(rows.size())) return;
  ShowWindow(hwnd, false);
  const Row& r = rows[static_cast<size_t>(row)];
  if (r.other) {
    // Another program's window: the window manager brings it forward.
    if (OtherWindows* others = QueryOtherWindows()) others->Activate(r.other);
    return;
  }
  SwitchToTask(r.handle);
}

// Delete asks another program's window to close through the window manager; the list stays, and
// loses the row once the window has gone.
void CloseRow(int32_t row) {
  auto rows = Rows();
  if (row < 0 || row >= static_cast<int32_t>(rows.size())) return;
  const Row& r = rows[static_cast<size_t>(row)];
  OtherWindows* others = QueryOtherWindows();
  if (r.other && others) others->Close(r.other);
}

MResult OnChar(Hwnd hwnd, MParam mp1, MParam mp2) {
  if (ParamLo(mp1) & KC_KEYUP) return 1;
  auto rows = Rows();
  int32_t sel = Selection(hwnd, rows.size());
  switch (ParamHi(mp2)) {
    case VK_UP:
      if (sel > 0) Select(hwnd, sel - 1);
      return 1;
    case VK_DOWN:
      if (sel + 1 < static_cast<int32_t>(rows.size())) Select(hwnd, sel + 1);
      return 1;
    case VK_ENTER:
    case VK_NEWLINE:
      SwitchToRow(hwnd, sel);
      return 1;
    case VK_ESC:
      ShowWindow(hwnd, false);
      return 1;
    case VK_DELETE:
      CloseRow(sel);
      return 1;
    default:
      return 0;
  }
}

MResult TaskListWndProc(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2) {
  switch (msg) {
    case VM_PAINT:
      Paint(hwnd);
      return 0;
    case VM_CHAR:
      return OnChar(hwnd, mp1, mp2);
    case VM_BUTTON1DOWN: {
      int32_t row = RowAt(hwnd, ParamPoint(mp1), Rows().size());
      if (row >= 0) Select(hwnd, row);
      return 1;
    }
    case VM_BUTTON1DBLCLK: {
      int32_t row = RowAt(hwnd, ParamPoint(mp1), Rows().size());
      if (row >= 0) SwitchToRow(hwnd, row);
      return 1;
    }
    case VM_TIMER:
      if (mp1 != kAlarmFlashTimer) return DefWindowProc(hwnd, msg, mp1, mp2);
      StopTimer(CurrentAnchor(), hwnd, kAlarmFlashTimer);
      EndAlarmFlash();
      return 0;
    case VM_CLOSE:
      ShowWindow(hwnd, false);  // the list is put away, never ended
      return 0;
    case kTaskListNotify:
      switch (ParamLo(mp1)) {
        case TLN_ENTRYADDED:
          InvalidateRect(hwnd, nullptr, false);
          return 1;
        case TLN_STARTERWINDOW: {
          if (!IsWindow(static_cast<Hwnd>(mp2))) return 0;
          {
            TaskListState& s = TaskList();
            std::lock_guard lk(s.mu);
            s.starter = static_cast<Hwnd>(mp2);
          }
          InvalidateRect(hwnd, nullptr, false);
          return 1;
        }
        default:
          return 0;
      }
    default:
      return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

bool CallerHasQueue() {
  std::lock_guard lk(E().mu);
  Anchor* a = CurrentAnchorLocked();
  return a && a->hmq;
}

}  // namespace

void RegisterTaskListClass() { RegisterClass(0, kTaskListClass, TaskListWndProc, 0, kDataBytes); }

}  // namespace detail

using namespace detail;

Hwnd TaskListWindow() {
  TaskListState& s = TaskList();
  {
    std::lock_guard lk(s.mu);
    if (s.window && IsWindow(s.window)) return s.window;
  }
  if (!Running() || !CallerHasQueue()) return 0;
  CreateStruct cs;
  cs.className = kTaskListClass;
  cs.text = kTitle;
  Hwnd made = CreateWindow(cs);
  if (!made) return 0;
  Hwnd keep;
  {
    std::lock_guard lk(s.mu);
    if (!s.window || !IsWindow(s.window)) s.window = made;
    keep = s.window;
  }
  if (keep != made) DestroyWindow(made);  // another thread made one meanwhile; the first stays
  return keep;
}

void ShowTaskList() {
  Hwnd w = TaskListWindow();
  if (!w) return;
  int32_t sw = QuerySysValue(SysValue::ScreenWidth), sh = QuerySysValue(SysValue::ScreenHeight);
  // Tall enough for every row, within the screen.
  int32_t rows = static_cast<int32_t>(Rows().size());
  int32_t cx = std::min(320, sw);
  int32_t cy = std::min(std::max(240, TitleHeight() + 2 * kMargin + rows * RowHeight()), sh);
  SetWindowUShort(w, kSelection, 0);
  SetWindowPos(w, kTop, (sw - cx) / 2, (sh - cy) / 2, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
  SetFocus(w);
  InvalidateRect(w, nullptr, false);
}

Hwnd TaskListStarterWindow() {
  TaskListState& s = TaskList();
  std::lock_guard lk(s.mu);
  return s.starter && IsWindow(s.starter) ? s.starter : 0;
}

}  // namespace vantry
