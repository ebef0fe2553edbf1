// Start-up as a whole: the argument rule, the first start, the start-up groups, the quit rule, a
// second instance and the failures that stop start-up.
#include <fcntl.h>
#include <sys/file.h>

#include <fstream>

#include "starter_fixture.h"
#include "kernel/kernel.h"
#include "startup/options.h"
#include "vantry/menu.h"
#include "vantry/tasklist.h"
#include "startup/options.h"
#include "windows/item_window.h"

namespace {

using pallaster::Starter;
using pallaster_test::StarterTest;

// Runs start-up in-process and checks what it leaves behind: groups, item table, windows with
// their menus, views and positions, and the message box of a start that fails. A fixture test
// prepares the profile where it needs to, calls Start, then reads the shared Starter() context and
// the engine's windows. The preparation comes first because start-up takes saved groups, views and
// positions while it creates the windows. The quit tests also run the message loop, with a marker
// window that makes it end either way. The option tests only parse arguments and need no engine.
TEST(ArgumentRule, OnlyALowerCaseSlashDAllowsQuitting) {
  struct Row {
    std::vector<std::string> args;
    bool allowed;
  } rows[] = {
      {{"pallaster"}, false},
      {{"pallaster", "/d"}, true},
      {{"pallaster", "/D"}, false},
      {{"pallaster", "x", "--headless", "/d"}, true},
      {{"pallaster", "/dd"}, false},
      {{"/d"}, false},  // the program's own name does not count
      {{"pallaster", "--", "/d"}, true},
      {{"pallaster", "--profile", "/d"}, true},  // every argument counts, an option's value too
  };
  for (const Row& r : rows) {
    pallaster::Options opt;
    std::string error;
    // Words that mean nothing to the rule, such as x or /D, must still parse without an error;
    // quitAllowed alone tells the rows apart.
    ASSERT_TRUE(pallaster::ParseOptions(r.args, opt, error)) << error;
    EXPECT_EQ(opt.quitAllowed, r.allowed) << r.args.back();
  }
}

TEST_F(StarterTest, TheFirstStartMakesMainGroupAndOpensItAsTheSelectedItem) {
  ASSERT_TRUE(Start());
  auto& sc = Starter();
  pallaster::ItemTable* groups = GroupList();
  ASSERT_TRUE(groups);
  ASSERT_EQ(groups->count, 1);
  EXPECT_STREQ(groups->Entry(0).title, "Main Group");
  EXPECT_EQ(groups->Entry(0).type, programs::kTypeGroup);
  EXPECT_EQ(groups->size, pallaster::ItemTableSize(1));
  EXPECT_EQ(groups->selected, 0);
  EXPECT_NE(groups->Entry(0).window, 0u);
  EXPECT_EQ(vantry::QueryWindowText(groups->Entry(0).window), "Group - Main Group");
  EXPECT_NE(Service().FindGroup("Main Group"), 0u);
  // The group list window is shown last, after the start-up groups.
  EXPECT_TRUE(vantry::IsWindowVisible(sc.groupListFrame));
  EXPECT_EQ(vantry::QueryWindowText(sc.groupListFrame), "Pallaster");
  EXPECT_EQ(vantry::QueryWindowULong(sc.groupListFrame, vantry::QWL_USER), programs::kGroupList);
  // Start-up has to end with the arrow showing, not the wait pointer.
  EXPECT_EQ(sc.pointerShown, 0);
  EXPECT_EQ(vantry::QueryPointer(), sc.arrowPointer);
}

// The desktop's applications fill a new profile; without entries, or with the import off, the
// first start is the empty one above.
TEST_F(StarterTest, TheFirstStartFillsANewProfileFromTheDesktopsApplications) {
  namespace fs = std::filesystem;
  // Desktop entries are looked up in the applications folder below XDG_DATA_HOME, which is set to
  // the data folder further down.
  const fs::path apps = dir_.Path() / "data/applications";
  fs::create_directories(apps);
  auto entry = [&](const std::string& file, const std::string& keys) {
    std::ofstream(apps / file) << "[Desktop Entry]\nType=Application\n" << keys;
  };
  entry("term.desktop", "Name=Terminal\nExec=/bin/term\nCategories=System;TerminalEmulator;\n");
  entry("files.desktop", "Name=Files\nExec=/bin/files %U\nCategories=System;FileManager;\n");
  entry("edit.desktop", "Name=Editor\nExec=/bin/edit %F\nCategories=Utility;TextEditor;\n");
  entry("calc.desktop", "Name=Calculator\nExec=/bin/calc\nCategories=Utility;\n");
  entry("game.desktop", "Name=Mines\nExec=/bin/mines\nCategories=Game;\n");
  const char* home = std::getenv("XDG_DATA_HOME");
  // Copied before setenv, because the text that getenv points to may not survive a change of the
  // variable.
  const std::string saved = home ? home : "";
  setenv("XDG_DATA_HOME", (dir_.Path() / "data").c_str(), 1);
  // Names a folder that the test does not create, so that applications installed on the machine
  // cannot add groups or programs to the result.
  setenv("XDG_DATA_DIRS", (dir_.Path() / "none").c_str(), 1);
  // The settings are filled by hand because the fixture's Start does not turn the desktop import
  // on.
  pallaster::StartupSettings s;
  s.profilePath = profilePath_;
  s.importDesktop = true;
  s.messageBoxShower = messageBoxShower_;
  const int started = pallaster::StartUp(s);
  // Put back before the first ASSERT after the start: a failed ASSERT leaves the test at once, and
  // later tests would inherit the temporary folder.
  if (home) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_DATA_DIRS");
  ASSERT_TRUE(started);
  auto snapshot = Service().Snapshot();
  ASSERT_TRUE(snapshot);
  std::vector<std::string> groups, main;
  for (const auto& g : *snapshot) groups.push_back(g.title);
  for (const auto& p : (*snapshot)[0].programs) main.push_back(*p.title);
  EXPECT_EQ(groups, (std::vector<std::string>{"Main Group", "Accessories", "Games"}));
  // Editor is listed under Utility as well as TextEditor and lands in Main Group, which leaves
  // Calculator alone in Accessories. Shell comes from none of the entries written above; the
  // import adds it after them.
  EXPECT_EQ(main, (std::vector<std::string>{"Terminal", "Files", "Editor", "Shell"}));
  EXPECT_EQ((*snapshot)[0].programs[3].executable, "");  // "*": the command processor
  EXPECT_EQ((*snapshot)[1].programs.size(), 1u);           // Calculator
  // The window system shows the filled list at once.
  ASSERT_TRUE(GroupList());
  EXPECT_EQ(GroupList()->count, 3);
}

// Covers the parsing only: the switch sets noImport, and without it the option stays off. What a
// start without the import makes is checked by the first-start test above, which leaves
// importDesktop at its default.
TEST(Options, NoImportKeepsTheEmptyFirstStart) {
  pallaster::Options o;
  std::string error;
  ASSERT_TRUE(pallaster::ParseOptions({"pallaster", "--no-import", "--headless"}, o, error)) << error;
  EXPECT_TRUE(o.noImport);
  pallaster::Options plain;
  ASSERT_TRUE(pallaster::ParseOptions({"pallaster"}, plain, error));
  EXPECT_FALSE(plain.noImport);
}

TEST_F(StarterTest, StartUpFillsTheContextAndRegistersBothClasses) {
  // With a group already stored, start-up does not make Main Group, so the list holds Tools alone.
  WithService([](programs::ProgramListService& s) { ASSERT_TRUE(s.CreateGroup("Tools", 0)); });
  ASSERT_TRUE(Start());
  auto& sc = Starter();
  EXPECT_EQ(sc.caption, "Pallaster");
  EXPECT_EQ(sc.helpTitle, "Pallaster Help");
  EXPECT_EQ(sc.groupTitlePrefix, "Group - ");
  EXPECT_GT(sc.charWidth, 0);
  EXPECT_GT(sc.lineHeight, 0);
  EXPECT_EQ(sc.iconWidth, 32);
  for (const gpi::IconPtr* icon : {&sc.arrowPointer, &sc.waitPointer, &sc.noDropPointer}) EXPECT_TRUE(*icon);
  for (uint16_t id = 1; id <= 10; ++id) EXPECT_TRUE(pallaster::ProgramPointer(id)) << id;
  EXPECT_EQ(pallaster::DefaultIconFor(programs::kTypeGroup), pallaster::ProgramPointer(2));
  EXPECT_EQ(pallaster::DefaultIconFor(programs::kTypeDosWindowed), pallaster::ProgramPointer(3));
  EXPECT_NE(sc.helpInstance, 0u);  // the help file is found in the build tree
  ASSERT_GE(sc.startupDirectory.size(), 3u);
  // Leaves out the drive letter, so the test holds on any drive; the size check before it keeps
  // substr inside the string.
  EXPECT_EQ(sc.startupDirectory.substr(1, 2), ":\\");
  EXPECT_LE(sc.startupDirectory.size(), 259u);
  EXPECT_EQ(sc.systemVersion, kernel::QueryVersion());

  vantry::ClassInfo ci;
  ASSERT_TRUE(vantry::QueryClassInfo("StarterWindow", ci));
  EXPECT_EQ(ci.proc, &pallaster::GROUPWNDPROC);
  EXPECT_EQ(ci.windowDataBytes, 4u);
  EXPECT_TRUE(ci.style & vantry::CS_SYNCPAINT);
  ASSERT_TRUE(vantry::QueryClassInfo("Fake Desktop", ci));
  EXPECT_EQ(ci.proc, &pallaster::FAKEDESKTOPWNDPROC);
  EXPECT_EQ(ci.windowDataBytes, 0u);
  EXPECT_EQ(ci.style, 0u);

  // The item window: class, subclassed frame, parked horizontal scroll bar, default view.
  EXPECT_EQ(vantry::QueryClassName(sc.groupListClient), "StarterWindow");
  EXPECT_EQ(vantry::QueryWindowProc(sc.groupListFrame), &pallaster::GROUPFRAMEWNDPROC);
  pallaster::ItemTable* t = GroupList();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->viewMode, pallaster::kViewName);
  // In the Name view a row is an icon with a border above and below it: a 32-pel icon and 1-pel
  // borders would give 34. The Text view uses the line height instead.
  EXPECT_EQ(t->rowHeight, sc.iconHeight + 2 * sc.borderHeight);
  EXPECT_EQ(t->verticalScrollBar, vantry::FrameControl(sc.groupListFrame, vantry::FID_VERTSCROLL));
  if (t->horizontalScrollBar) {  // frames have scroll bars once the engine's scroll bar control exists
    // The unused horizontal bar is parked under kObject while the table keeps its handle, so it
    // can be told from the vertical bar, which stays a child of the frame.
    EXPECT_EQ(vantry::QueryWindow(t->horizontalScrollBar, vantry::Relation::Parent), vantry::kObject);
    EXPECT_EQ(vantry::QueryWindow(t->verticalScrollBar, vantry::Relation::Parent), sc.groupListFrame);
  }
  EXPECT_EQ(t->iconFlags, pallaster::kIconLayoutNeeded | pallaster::kIconUseSavedPositions);
}

TEST_F(StarterTest, StartUpGroupsOpenFromTheLastToTheFirst) {
  WithService([](programs::ProgramListService& s) {
    for (const char* t : {"A", "B", "C", "D"}) ASSERT_TRUE(s.CreateGroup(t, 0));
    // B is left unmarked in the middle, so the test shows both the order of the marked groups and
    // that an unmarked one is passed over.
    for (const char* t : {"A", "C", "D"}) ASSERT_TRUE(s.SetFlags(s.FindGroup(t), programs::kFlagOpenAtStartup));
  });
  ASSERT_TRUE(Start());
  pallaster::ItemTable* g = GroupList();
  ASSERT_EQ(g->count, 4);
  const uint32_t a = g->Entry(0).window, b = g->Entry(1).window, c = g->Entry(2).window, d = g->Entry(3).window;
  EXPECT_EQ(b, 0u);  // not marked, and marked groups exist: the selected item is not opened
  // The handles must be nonzero before their order is compared: a group that did not open has
  // window 0, and a zero for D would pass as the earliest.
  ASSERT_TRUE(a && c && d);
  // Handles grow with creation: D first, then C, then A.
  EXPECT_LT(d, c);
  EXPECT_LT(c, a);
}

// The counterpart of the test above: no group carries the start-up flag, so only the selected item
// opens, which is entry 0 in a new profile.
TEST_F(StarterTest, WithoutMarkedGroupsTheSelectedItemOpens) {
  WithService([](programs::ProgramListService& s) {
    ASSERT_TRUE(s.CreateGroup("A", 0));
    ASSERT_TRUE(s.CreateGroup("B", 0));
  });
  ASSERT_TRUE(Start());
  EXPECT_NE(GroupList()->Entry(0).window, 0u);
  EXPECT_EQ(GroupList()->Entry(1).window, 0u);
}

TEST_F(StarterTest, HiddenGroupsNeverEnterTheTable) {
  WithService([](programs::ProgramListService& s) {
    ASSERT_TRUE(s.CreateGroup("Seen", 0));
    ASSERT_TRUE(s.CreateGroup("Unseen", programs::kFlagHidden));
  });
  ASSERT_TRUE(Start());
  ASSERT_EQ(GroupList()->count, 1);
  EXPECT_STREQ(GroupList()->Entry(0).title, "Seen");
  // The profile stores two groups, but the table is sized for the one that is shown; the hidden
  // group leaves no spare entry.
  EXPECT_EQ(GroupList()->size, pallaster::ItemTableSize(1));
}

// Lists the frame's system pull-down from top to bottom, with 0 standing for a separator. The
// zeros let a test see that a separator went away together with its item, which a list of commands
// alone would not show.
std::vector<uint16_t> SystemMenuIds(vantry::Hwnd frame) {
  const vantry::Hwnd sys = vantry::FrameControl(frame, vantry::FID_SYSMENU);
  std::vector<uint16_t> ids;
  for (const auto& i : vantry::QueryMenuItems(vantry::SubmenuOf(sys, vantry::SC_SYSMENU, false)))
    ids.push_back(i.style & vantry::MIS_SEPARATOR ? 0 : i.id);
  return ids;
}

TEST_F(StarterTest, CloseAndTheSeparatorAboveItLeaveTheSystemMenuUnlessQuittingIsAllowed) {
  ASSERT_TRUE(Start(false));
  const std::vector<uint16_t> without = {vantry::SC_RESTORE, vantry::SC_MOVE, vantry::SC_SIZE, vantry::SC_MINIMIZE,
                                         vantry::SC_MAXIMIZE, 0, vantry::SC_TASKMANAGER};
  EXPECT_EQ(SystemMenuIds(Starter().groupListFrame), without);
  // Group windows keep theirs.
  const std::vector<uint16_t> whole = {vantry::SC_RESTORE, vantry::SC_MOVE, vantry::SC_SIZE, vantry::SC_MINIMIZE,
                                       vantry::SC_MAXIMIZE, 0, vantry::SC_CLOSE, 0, vantry::SC_TASKMANAGER};
  EXPECT_EQ(SystemMenuIds(GroupList()->Entry(0).window), whole);
  // A second start in the same test needs a fresh engine. The order is that of TearDown, the
  // program's exit before the engine's stop, and the host is kept and used again.
  pallaster::ExitSequence();
  vantry::StopEngine();
  ASSERT_TRUE(vantry::StartEngine(*host_));
  ASSERT_TRUE(Start(true));
  EXPECT_EQ(SystemMenuIds(Starter().groupListFrame), whole);
}

TEST_F(StarterTest, EveryItemWindowIsInTheTaskListAndShowsItsViewChecked) {
  ASSERT_TRUE(Start());
  const vantry::Hwnd list = Starter().groupListFrame, group = GroupList()->Entry(0).window;
  for (vantry::Hwnd frame : {list, group}) {
    pallaster::ItemTable* t = pallaster::TableOfFrame(frame);
    ASSERT_TRUE(t);
    vantry::TaskEntry e;
    ASSERT_TRUE(vantry::QueryTaskEntry(t->taskListEntry, e));
    EXPECT_EQ(e.hwnd, frame);
    EXPECT_EQ(e.Title(), vantry::QueryWindowText(frame));
    const vantry::Hwnd menu = vantry::FrameControl(frame, vantry::FID_MENU);
    // The check mark is looked for by the view's own number, since the view modes double as the
    // menu's command ids.
    EXPECT_TRUE(vantry::IsMenuItemChecked(menu, pallaster::kViewName, true));
    EXPECT_FALSE(vantry::IsMenuItemChecked(menu, pallaster::kViewIcon, true));
  }
  // Handles the messages still waiting after start-up before the task list is asked for its
  // starter window.
  Idle();
  EXPECT_EQ(vantry::TaskListStarterWindow(), list);
}

// A window that allows quitting and posts the quit message again when it gets kAllowQuit.
constexpr vantry::Msg kAllowQuit = vantry::kMsgUser + 0x999;
// A global because a window procedure is a plain function with no test object to reach. Each quit
// test sets it to false before it runs the loop.
bool gMarkerSeen = false;
vantry::MResult MarkerProc(vantry::Hwnd h, vantry::Msg m, vantry::MParam a, vantry::MParam b) {
  if (m == kAllowQuit) {
    gMarkerSeen = true;
    // From here on a quit message counts, so the one posted next ends the loop and the test cannot
    // hang in it.
    Starter().quitAllowed = 1;
    vantry::PostMsg(0, vantry::VM_QUIT);
    return 0;
  }
  return vantry::DefWindowProc(h, m, a, b);
}

// The marker only has to receive a message, so it is created under kObject and not on the desktop.
// Start has to come first, because the class is registered with the anchor that start-up leaves in
// the context.
vantry::Hwnd MakeMarker() {
  vantry::RegisterClass(Starter().anchor, "Marker", &MarkerProc, 0, 0);
  vantry::CreateStruct cs;
  cs.className = "Marker";
  cs.parent = vantry::kObject;
  return vantry::CreateWindow(cs);
}

// The order in the queue decides this test. The quit message from the close comes first and must
// be dropped; then the marker gets kAllowQuit, allows quitting and posts a second quit message,
// which ends the loop. Had the first one ended it, gMarkerSeen would still be false.
TEST_F(StarterTest, WithoutSlashDTheQuitMessageIsConsumedAndTheLoopGoesOn) {
  ASSERT_TRUE(Start(false));
  const vantry::Hwnd marker = MakeMarker();
  gMarkerSeen = false;
  // Closing the group list window posts the quit message, which changes nothing.
  vantry::SendMsg(Starter().groupListClient, vantry::VM_CLOSE);
  vantry::PostMsg(marker, kAllowQuit);
  pallaster::MessageLoop();
  EXPECT_TRUE(gMarkerSeen);
  EXPECT_TRUE(vantry::IsWindow(Starter().groupListFrame));
}

// The same queue with quitting allowed: the first quit message ends the loop, so kAllowQuit is
// never handled and the marker stays unseen. If that quit were dropped by mistake, the marker
// would still end the loop, and the test would fail instead of hanging.
TEST_F(StarterTest, WithSlashDTheQuitMessageEndsTheLoop) {
  ASSERT_TRUE(Start(true));
  const vantry::Hwnd marker = MakeMarker();
  gMarkerSeen = false;
  vantry::SendMsg(Starter().groupListFrame, vantry::VM_SYSCOMMAND, vantry::SC_CLOSE);
  vantry::PostMsg(marker, kAllowQuit);
  pallaster::MessageLoop();
  EXPECT_FALSE(gMarkerSeen);
  // TearDown runs the exit sequence again after this, so it has to cope with a program that is
  // already closed down.
  pallaster::ExitSequence();
  EXPECT_EQ(Starter().groupListFrame, 0u);
  EXPECT_FALSE(Starter().scratchHeap);
}

TEST_F(StarterTest, ASecondPallasterOnTheSameProfileShows233AndEnds) {
  // A flock lock belongs to the open file description, not to the process, so this descriptor
  // stands in for another running Pallaster although both sides live in the test process. The lock
  // must be held until Start has returned.
  const int fd = ::open(pallaster::InstanceLockPath(profilePath_).c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(Start());
  ::close(fd);
  auto shown = pallaster::ShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].id, 233);
  EXPECT_EQ(shown[0].text, "Pallaster is already running.  (VYV4023)");
  EXPECT_EQ(Starter().groupListFrame, 0u);
}

TEST_F(StarterTest, TheGroupListClientAnswersTheInsertOfAMessage) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(pallaster::MessageText(206, "Editor"), "Are you sure that you want to delete Editor?");
  // A null insert leaves the %0 mark in the text.
  EXPECT_EQ(pallaster::MessageText(206, nullptr), "Are you sure that you want to delete %0?");
  const std::string longInsert(600, 'x');
  // An insert of 600 characters does not fit: the finished text is cut to one byte less than
  // kMessageSubstituteBytes.
  EXPECT_EQ(pallaster::MessageText(206, longInsert.c_str()).size(), pallaster::kMessageSubstituteBytes - 1);
}

TEST_F(StarterTest, AFileThatIsNoProfileStopsStartUpWith234) {
  std::ofstream(profilePath_) << "this is not a database, and must stay as it is";
  EXPECT_FALSE(Start());
  auto shown = pallaster::ShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].id, 234);
  EXPECT_EQ(shown[0].style, pallaster::StyleOf(pallaster::MessageBoxStyle::Stop));
  // Reads the file back, because refusing it is not enough: its bytes must be the ones written
  // before the start.
  std::ifstream f(profilePath_);
  std::string kept((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(kept, "this is not a database, and must stay as it is");
}

TEST_F(StarterTest, AMainGroupThatCannotBeStoredStopsStartUpWith234) {
  // The empty body still opens the profile and the service once, which puts a valid profile
  // without groups in place. Start-up then gets past opening it and fails at storing Main Group.
  WithService([](programs::ProgramListService&) {});
  // A full disk: every write of the profile fails.
  pallaster::StartupSettings settings;
  settings.profilePath = profilePath_;
  settings.profileOptions.writeFault = [] { return true; };
  settings.messageBoxShower = messageBoxShower_;
  EXPECT_FALSE(pallaster::StartUp(settings));
  auto shown = pallaster::ShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].id, 234);
}

TEST_F(StarterTest, AViewRecordNamingNoViewGivesTheNameView) {
  WithService([&](programs::ProgramListService& s) {
    ASSERT_TRUE(s.CreateGroup("Odd", 0));
    auto opened = profile::ProfileStore::Open(profilePath_);
    // The view is stored low byte first: 0x03 * 256 + 0xE7 is 768 + 231 = 999, a number that no
    // view has. The bytes for 402 below are in the same order.
    const uint8_t bad[2] = {0xE7, 0x03};  // 999
    ASSERT_TRUE(opened.store->WriteBinary("Odd", "CurrentView", bad));
    const uint8_t icon[2] = {0x92, 0x01};  // 402
    ASSERT_TRUE(opened.store->WriteBinary("Pallaster", "CurrentView", icon));
  });
  ASSERT_TRUE(Start());
  EXPECT_EQ(pallaster::TableOfFrame(GroupList()->Entry(0).window)->viewMode, pallaster::kViewName);
  // The group list window's view is kept under its caption.
  EXPECT_EQ(GroupList()->viewMode, pallaster::kViewIcon);
}

TEST_F(StarterTest, AGroupListSavedMinimizedShowsAsAnIconAtTheLowerRightCorner) {
  WithService([&](programs::ProgramListService&) {
    auto opened = profile::ProfileStore::Open(profilePath_);
    profile::WindowPos pos;
    pos.flags = profile::WindowPos::kFlagSize | profile::WindowPos::kFlagMove | profile::WindowPos::kFlagMinimized |
                profile::WindowPos::kFlagShow;
    pos.x = 100, pos.y = 100, pos.cx = 300, pos.cy = 200, pos.xIcon = 0, pos.yIcon = 0;
    uint8_t bytes[profile::WindowPos::kSize];
    profile::WriteWindowPos(pos, bytes);
    // The group list window's position is kept under this fixed name, whereas its view is kept
    // under the caption Pallaster.
    ASSERT_TRUE(opened.store->WriteBinary("VY_ProgramStarter", "WindowPos", bytes));
  });
  ASSERT_TRUE(Start());
  const vantry::Hwnd frame = Starter().groupListFrame;
  EXPECT_TRUE(vantry::QueryWindowStyle(frame) & vantry::WS_MINIMIZED);
  EXPECT_TRUE(vantry::IsWindowVisible(frame));
  vantry::Swp swp;
  ASSERT_TRUE(vantry::QueryWindowPos(frame, swp));
  // The y axis runs upwards, so x 1024, the width of the headless screen, with y 0 is the lower
  // right corner. The icon position saved above is 0, 0, at the other side, and must not be used.
  const gpi::Point corner = vantry::MinimizedPositionNear({1024, 0});
  EXPECT_EQ(swp.x, corner.x);
  EXPECT_EQ(swp.y, corner.y);
}

TEST_F(StarterTest, AGroupWindowGetsItsDefaultSizeFromItsItems) {
  ASSERT_TRUE(Start());
  auto& sc = Starter();
  const vantry::Hwnd frame = GroupList()->Entry(0).window;
  // An empty group: W = max(scroll bar + 2 double-click widths + the empty title's row, 44 characters).
  const int32_t w0 = sc.charWidth / 2 + sc.iconWidth + sc.charWidth + sc.borderWidth;
  // The floor of 44 characters applies when the empty row is narrower: with a charWidth of 8 it is
  // 352 pels.
  const int32_t w = std::max(sc.vScrollWidth + 2 * sc.doubleClickX + w0, 44 * sc.charWidth);
  const int32_t r = sc.iconHeight + 2 * sc.borderHeight;
  // The height is six rows and four borders, whatever the number of items; this group has none.
  gpi::Rect fr{0, 0, w, 6 * r + 4 * sc.borderHeight};
  vantry::CalcFrameRect(frame, fr, true);
  vantry::Swp swp;
  ASSERT_TRUE(vantry::QueryWindowPos(frame, swp));
  // The rectangle starts out at 0, 0, and the window's size is compared with its right and top
  // edges as CalcFrameRect leaves them.
  EXPECT_EQ(swp.cx, fr.xRight);
  EXPECT_EQ(swp.cy, fr.yTop);
}

TEST_F(StarterTest, ASavedViewAndPositionAreTakenAtCreation) {
  WithService([&](programs::ProgramListService& s) {
    ASSERT_TRUE(s.CreateGroup("Work", 0));
    auto opened = profile::ProfileStore::Open(profilePath_);
    const uint8_t view[2] = {0x93, 0x01};  // 403, the Text view
    ASSERT_TRUE(opened.store->WriteBinary("Work", "CurrentView", view));
    profile::WindowPos pos;
    // The show flag is left out on purpose for the last check: a group opened by start-up becomes
    // visible even though its saved position does not ask for it.
    pos.flags = profile::WindowPos::kFlagSize | profile::WindowPos::kFlagMove;
    pos.x = 300, pos.y = 200, pos.cx = 400, pos.cy = 250;
    uint8_t bytes[profile::WindowPos::kSize];
    profile::WriteWindowPos(pos, bytes);
    ASSERT_TRUE(opened.store->WriteBinary("Work", "WindowPos", bytes));
  });
  ASSERT_TRUE(Start());
  // Work is the only group and unmarked, so it opens as the selected item and its window can be
  // read from entry 0.
  const vantry::Hwnd frame = GroupList()->Entry(0).window;
  pallaster::ItemTable* t = pallaster::TableOfFrame(frame);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->viewMode, pallaster::kViewText);
  // Shows that the saved view was in force when the row height was worked out: the Name view would
  // have given the icon's height with its borders.
  EXPECT_EQ(t->rowHeight, Starter().lineHeight);
  vantry::Swp swp;
  ASSERT_TRUE(vantry::QueryWindowPos(frame, swp));
  EXPECT_EQ(swp.x, 300);
  EXPECT_EQ(swp.y, 200);
  EXPECT_EQ(swp.cx, 400);
  EXPECT_EQ(swp.cy, 250);
  EXPECT_TRUE(vantry::IsWindowVisible(frame));
}

}  // namespace
