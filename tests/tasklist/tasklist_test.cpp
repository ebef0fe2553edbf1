/*
 * Checks the task list: the table of entries that ties a window to a title, a process and a
 * session, and the window that shows it to the user. The table tests add entries through the
 * fixture's helper, then query, change, remove or switch to them by the handle that adding
 * returned. The window tests open the list, drive it with injected keys and clicks, and look at
 * which window ends up active. Injected input takes effect only when the queue is run, so Idle
 * comes before the checks. Further tests cover the suggested window positions, access from a
 * second thread and the entries in the state dump.
 */
#include "vantry/tasklist.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "engine_fixture.h"
#include "gpi/font.h"
#include "automation/automation.h"

using namespace vantry;
using namespace vantry_test;

namespace {

class TaskListTest : public EngineTest {
 protected:
  // Builds a record without adding it. The title goes through SetTaskTitle, so one that is too
  // long fails the test here; the check is an EXPECT because an ASSERT cannot be used in a
  // function that returns a value.
  TaskEntry Entry(Hwnd hwnd, std::string_view title, uint16_t session = 0, bool visible = true) {
    TaskEntry e;
    e.hwnd = hwnd;
    e.pid = QueryWindowProcess(hwnd);
    e.session = session;
    e.visible = visible ? 1 : 0;
    EXPECT_TRUE(SetTaskTitle(e, title));
    return e;
  }
  Hwnd TopWindow(int x = 10, int y = 10) { return Make(kDesktop, x, y, 200, 150); }
};

TEST_F(TaskListTest, EntriesAreAddedQueriedChangedAndRemoved) {
  Hwnd a = TopWindow(), b = TopWindow();
  Hswitch ha = AddTaskEntry(Entry(a, "Pallaster"));
  Hswitch hb = AddTaskEntry(Entry(b, "DOS", 2));
  ASSERT_NE(ha, 0u);
  ASSERT_NE(hb, 0u);
  EXPECT_NE(ha, hb);
  // Adding reports failure with a zero handle, both for a window that already has an entry and for
  // a handle that names no window.
  EXPECT_EQ(AddTaskEntry(Entry(a, "again")), 0u) << "one entry per window";
  EXPECT_EQ(AddTaskEntry(Entry(0x7777777, "no window")), 0u);

  EXPECT_EQ(QueryTaskHandle(a), ha);
  EXPECT_EQ(QueryTaskHandle(b, kEngineProcess), hb);
  // The optional second argument narrows the search to one process; b has an entry, but not under
  // process 43.
  EXPECT_EQ(QueryTaskHandle(b, 43), 0u) << "another process's entry";
  TaskEntry e;
  ASSERT_TRUE(QueryTaskEntry(hb, e));
  EXPECT_EQ(e.hwnd, b);
  EXPECT_EQ(e.session, 2);
  EXPECT_EQ(e.Title(), "DOS");

  ASSERT_TRUE(SetTaskTitle(e, "DOS Editor"));
  ASSERT_TRUE(ChangeTaskEntry(hb, e));
  ASSERT_TRUE(QueryTaskEntry(hb, e));
  EXPECT_EQ(e.Title(), "DOS Editor");
  // The rule of one entry per window holds for changes too, so an entry cannot be moved onto a
  // window that has its own.
  TaskEntry steal = e;
  steal.hwnd = a;
  EXPECT_FALSE(ChangeTaskEntry(hb, steal)) << "a has its own entry";

  auto list = QueryTaskList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(QueryTaskCount(), 2u);
  // The list comes in the order in which the entries were added.
  EXPECT_EQ(list[0].handle, ha);
  EXPECT_EQ(list[1].handle, hb);
  EXPECT_EQ(list[1].entry.Title(), "DOS Editor");

  EXPECT_EQ(QueryWindowProcess(a), kEngineProcess);
  EXPECT_EQ(QueryWindowProcess(0x7777777), 0);

  EXPECT_TRUE(RemoveTaskEntry(ha));
  // A handle is dead after its removal, and removing it again reports failure.
  EXPECT_FALSE(RemoveTaskEntry(ha));
  EXPECT_EQ(QueryTaskHandle(a), 0u);
  EXPECT_EQ(QueryTaskCount(), 1u);
}

TEST_F(TaskListTest, TitlesTakeSixtyBytesAndALongerOneIsRefusedWhole) {
  TaskEntry e;
  ASSERT_TRUE(SetTaskTitle(e, "Old"));
  std::string sixty(60, 'x'), sixtyOne(61, 'y');
  // A refused title is not cut to fit: the old one stays as it was.
  EXPECT_FALSE(SetTaskTitle(e, sixtyOne));
  EXPECT_EQ(e.Title(), "Old");
  EXPECT_TRUE(SetTaskTitle(e, sixty));
  EXPECT_EQ(e.Title(), sixty);

  // A record whose title field has no terminator (a program wrote all 61 bytes) keeps 60.
  Hwnd w = TopWindow();
  e.hwnd = w;
  e.title.fill('z');
  Hswitch h = AddTaskEntry(e);
  TaskEntry back;
  ASSERT_TRUE(QueryTaskEntry(h, back));
  EXPECT_EQ(back.Title(), std::string(60, 'z'));

  // ... and when its 60th byte is inside a character (UTF-8 here), the character goes whole.
  const std::string across = std::string(57, 'z') + "\xF0\x9F\x98\x80";  // all 61 bytes
  // The character takes bytes 58 to 61. Cutting at 60 would keep three of its four bytes, so the
  // cut moves back to 57. The copy fills the whole field and leaves no room for a terminator.
  std::memcpy(e.title.data(), across.data(), e.title.size());
  // Needs a fresh window, since w already has an entry from the step before.
  e.hwnd = TopWindow();
  ASSERT_TRUE(QueryTaskEntry(AddTaskEntry(e), back));
  EXPECT_EQ(back.Title(), std::string(57, 'z'));
}

TEST_F(TaskListTest, EntriesOfDestroyedWindowsGoAway) {
  Hwnd a = TopWindow(), b = TopWindow();
  Hswitch ha = AddTaskEntry(Entry(a, "A"));
  AddTaskEntry(Entry(b, "B"));
  // Nobody calls RemoveTaskEntry here; destroying the window is enough to drop its entry.
  DestroyWindow(a);
  TaskEntry e;
  EXPECT_FALSE(QueryTaskEntry(ha, e));
  EXPECT_EQ(QueryTaskHandle(a), 0u);
  ASSERT_EQ(QueryTaskCount(), 1u);
  EXPECT_EQ(QueryTaskList()[0].entry.hwnd, b);
}

TEST_F(TaskListTest, SwitchingRestoresAMinimizedWindowAndActivatesIt) {
  Hwnd a = TopWindow(30, 40), b = TopWindow();
  Hswitch ha = AddTaskEntry(Entry(a, "A"));
  SetWindowPos(a, kTop, 0, 0, 0, 0, SWP_MINIMIZE);
  // Another window has to be active first, or the switch below could pass without doing anything.
  SetActiveWindow(b);
  Idle();
  ASSERT_TRUE(QueryWindowStyle(a) & WS_MINIMIZED);

  ASSERT_TRUE(SwitchToTask(ha));
  Idle();
  Swp swp;
  QueryWindowPos(a, swp);
  EXPECT_FALSE(QueryWindowStyle(a) & WS_MINIMIZED);
  // The window was made at (30, 40) with a size of 200 x 150, so its restored edges are 30, 40,
  // 230 and 190. The zeros passed along with SWP_MINIMIZE did not count as a position.
  EXPECT_EQ((Rect{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy}), (Rect{30, 40, 230, 190}));
  EXPECT_EQ(QueryActiveWindow(), a);
  EXPECT_EQ(QueryWindow(a, Relation::Top), a);

  // A hidden window is shown; a maximized one stays maximized.
  ShowWindow(a, false);
  SwitchToTask(ha);
  EXPECT_TRUE(IsWindowVisible(a));
  SetWindowPos(a, kTop, 0, 0, 0, 0, SWP_MAXIMIZE);
  SetActiveWindow(b);
  SwitchToTask(ha);
  EXPECT_TRUE(QueryWindowStyle(a) & WS_MAXIMIZED);
  EXPECT_EQ(QueryActiveWindow(), a);
  EXPECT_FALSE(SwitchToTask(0x5555));
}

TEST_F(TaskListTest, SuggestedPositionsStepDiagonallyAndWrap) {
  int32_t sw = QuerySysValue(SysValue::ScreenWidth), sh = QuerySysValue(SysValue::ScreenHeight);
  int32_t step = QuerySysValue(SysValue::TitleBarHeight);
  // Each call moves on to the next place, so the calls in this test depend on their order.
  SuggestedPos first = QuerySuggestedPosition(0);
  EXPECT_EQ(first.x, 0);
  // Heights count upward from the bottom of the screen, so a window's top edge is y + cy, and
  // stepping down means a smaller y.
  EXPECT_EQ(first.y + first.cy, sh) << "the first window's top is the screen's top";
  EXPECT_GT(first.cx, 0);
  EXPECT_LE(first.cx, sw);
  EXPECT_GT(first.cy, 0);
  // Counts the distinct places, the first included. The loop leaves before adding one for the call
  // that wraps.
  int n = 1;
  SuggestedPos p = first;
  for (;; ++n) {
    SuggestedPos next = QuerySuggestedPosition(0);
    if (next.x == first.x && next.y == first.y) break;  // wrapped
    EXPECT_EQ(next.x, p.x + step);
    EXPECT_EQ(next.y, p.y - step);
    EXPECT_EQ(next.cx, first.cx);
    EXPECT_EQ(next.cy, first.cy);
    EXPECT_LE(next.x + next.cx, sw);
    EXPECT_GE(next.y, 0);
    p = next;
    // Ends the loop if the positions never come back to the first one.
    ASSERT_LT(n, 1000);
  }
  // It wrapped exactly when one more step would have left the screen.
  EXPECT_TRUE(p.x + step + p.cx > sw || p.y - step < 0);
  EXPECT_GT(n, 1);
  // On a 640 x 480 screen with 20-pel title bars: ten places, from (0, 192) to (180, 12).
  EXPECT_EQ(n, 10);
  EXPECT_EQ((Point{p.x, p.y}), (Point{180, 12}));
}

TEST_F(TaskListTest, AnotherThreadCanReadAndChangeAnEntry) {
  Hwnd w = TopWindow();
  Hswitch h = AddTaskEntry(Entry(w, "DOS", 2));
  // The thread never calls Initialize and has no message queue, so the entry calls must work
  // without either.
  std::thread watcher([h] {
    TaskEntry e;
    ASSERT_TRUE(QueryTaskEntry(h, e));
    ASSERT_TRUE(SetTaskTitle(e, "DOS Calc"));
    ASSERT_TRUE(ChangeTaskEntry(h, e));
  });
  // The join comes before the read, so the change is complete when the test looks at it.
  watcher.join();
  TaskEntry e;
  ASSERT_TRUE(QueryTaskEntry(h, e));
  EXPECT_EQ(e.Title(), "DOS Calc");
}

// The task-list window, the way a user meets it.
class TaskListWindowTest : public TaskListTest {
 protected:
  // Sends a press and its release, then runs the queue, so the effect can be checked as soon as
  // this returns.
  void Key(uint16_t vk) {
    InjectKey(vk, 0, 0, false);
    InjectKey(vk, 0, 0, true);
    Idle();
  }
};

TEST_F(TaskListWindowTest, OpensHiddenListsVisibleEntriesAndSwitchesByKeyboard) {
  Hwnd a = TopWindow(), b = TopWindow(), hidden = TopWindow();
  AddTaskEntry(Entry(a, "Alpha"));
  Hswitch hb = AddTaskEntry(Entry(b, "Beta"));
  // The window itself is visible; it is the entry's own flag that keeps it out of the list.
  AddTaskEntry(Entry(hidden, "Not listed", 0, false));
  SetWindowPos(b, kTop, 0, 0, 0, 0, SWP_MINIMIZE);
  Idle();

  Hwnd list = TaskListWindow();
  ASSERT_NE(list, 0u);
  EXPECT_EQ(QueryClassName(list), kTaskListClass);
  EXPECT_EQ(QueryWindow(list, Relation::Parent), kDesktop);
  EXPECT_FALSE(IsWindowVisible(list));
  // The list window is made once, and later calls answer the same one.
  EXPECT_EQ(TaskListWindow(), list);

  ShowTaskList();
  Idle();
  EXPECT_TRUE(IsWindowVisible(list));
  EXPECT_EQ(QueryActiveWindow(), list);
  EXPECT_EQ(QueryFocus(), list);
  if (const char* path = std::getenv("TASKLIST_PNG")) {  // for a look at the list
    std::string error;
    EXPECT_TRUE(automation::WritePng(ScreenSurface(), path, error)) << error;
  }

  Key(VK_DOWN);
  Key(VK_DOWN);  // only two rows: stays on Beta
  // Had the second Down wrapped round, Enter would pick Alpha. Choosing Beta also has to restore
  // it, as it was minimized above.
  Key(VK_ENTER);
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_FALSE(QueryWindowStyle(b) & WS_MINIMIZED);
  EXPECT_EQ(QueryActiveWindow(), b);
  (void)hb;

  ShowTaskList();
  Idle();
  // Escape closes the list without switching, so the window that was active before it opened is
  // active again.
  Key(VK_ESC);
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(QueryActiveWindow(), b);
}

TEST_F(TaskListWindowTest, ADoubleClickOnARowSwitchesAndTheStarterIsListedFirst) {
  Hwnd a = TopWindow(), starter = TopWindow();
  AddTaskEntry(Entry(a, "Alpha"));
  // Added after Alpha, so only the starter rule can put it in the first row.
  Hswitch hs = AddTaskEntry(Entry(starter, "Pallaster"));
  Hwnd list = TaskListWindow();
  EXPECT_EQ(SendMsg(list, kTaskListNotify, TLN_ENTRYADDED, hs), 1u);
  EXPECT_EQ(SendMsg(list, kTaskListNotify, TLN_STARTERWINDOW, starter), 1u);
  EXPECT_EQ(SendMsg(list, kTaskListNotify, 99, 0), 0u) << "an unknown code";
  EXPECT_EQ(SendMsg(list, kTaskListNotify, TLN_STARTERWINDOW, 0x7777777), 0u) << "not a window";
  EXPECT_EQ(TaskListStarterWindow(), starter);
  // Posted, as programs do.
  EXPECT_TRUE(PostMsg(list, kTaskListNotify, TLN_STARTERWINDOW, starter));
  Idle();

  ShowTaskList();
  SetActiveWindow(list);
  Idle();
  // The first row (the starter's) lies just under the title strip; the second under it.
  WindowInfo info;
  QueryWindowInfo(list, info);
  // This repeats the list's own row layout and must change along with it.
  int32_t rowHeight = gpi::SystemFont()->Metrics().maxBaselineExt + 2;
  // Heights run upward, so going down the list means subtracting. With a top edge at 400, a title
  // bar of 20 and rows of 18, the first row's middle is 400 - 20 - 4 - 9 = 367 and the second's is
  // 349.
  int32_t firstRowMid = info.rect.yTop - QuerySysValue(SysValue::TitleBarHeight) - 4 - rowHeight / 2;
  Point second{info.rect.xLeft + 40, firstRowMid - rowHeight};
  InjectMouse(second, MouseAction::Down, 1);
  InjectMouse(second, MouseAction::Up, 1);
  // The host's clock has not moved since the first click, so this one makes a double click.
  InjectMouse(second, MouseAction::Down, 1);
  InjectMouse(second, MouseAction::Up, 1);
  Idle();
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(QueryActiveWindow(), a) << "the second row is Alpha: the starter comes first";

  ShowTaskList();
  Idle();
  // Uses the rectangle read before the list was closed, so it relies on the list opening again in
  // the same place.
  Point first{info.rect.xLeft + 40, firstRowMid};
  host_->Advance(1000);  // not a double click with the earlier ones
  InjectMouse(first, MouseAction::Down, 1);
  InjectMouse(first, MouseAction::Up, 1);
  InjectMouse(first, MouseAction::Down, 1);
  InjectMouse(first, MouseAction::Up, 1);
  Idle();
  EXPECT_EQ(QueryActiveWindow(), starter);
}

TEST_F(TaskListTest, TheDumpListsTheEntries) {
  Hwnd w = TopWindow();
  Hswitch h = AddTaskEntry(Entry(w, "Pallaster"));
  automation::AddTaskListDumpSection();
  nlohmann::json j = automation::DumpState();
  ASSERT_TRUE(j.contains("taskList"));
  ASSERT_EQ(j["taskList"].size(), 1u);
  const auto& e = j["taskList"][0];
  EXPECT_EQ(e["handle"], h);
  EXPECT_EQ(e["title"], "Pallaster");
  EXPECT_EQ(e["window"], w);
  EXPECT_EQ(e["session"], 0);
  // The entry stores a number, but the dump has to hold a JSON boolean: a 1 would not compare
  // equal to true.
  EXPECT_EQ(e["visible"], true);
  EXPECT_EQ(e["jumpable"], true);
}

}  // namespace
