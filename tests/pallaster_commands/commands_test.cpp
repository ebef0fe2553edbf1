// The menu commands of the item windows, driven by messages on the headless engine.
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "launch/current_item.h"
#include "launch/open_item.h"
#include "starter_fixture.h"
#include "windows/item_window.h"
#include "vantry/menu.h"
#include "windows/commands.h"

namespace {

using pallaster::Starter;
using pallaster_test::StarterTest;

// Read by the profile's write-fault hook, so a test can turn failing writes on and off while the
// program is running.
bool gFullDisk = false;
// Message box ids in the order shown. AnsweringShower is a free function that cannot reach the
// fixture, so it reports here and takes its reply from gAnswer.
std::vector<uint16_t> gBoxes;
uint16_t gAnswer = pallaster::kBoxYes;

uint16_t AnsweringShower(const pallaster::ShownMessage& box) {
  gBoxes.push_back(box.id);
  return gAnswer;
}

// Starts the program on a profile with two groups: "Work", open at start-up with two programs, and
// "Games", empty and closed. The groups must be stored before StartUp, which is what opens the
// window behind frame_ and client_.
class Commands : public StarterTest {
 protected:
  void SetUp() override {
    StarterTest::SetUp();
    // These globals outlive a test, so a test that stopped early must not hand its full disk or
    // its answer to the next one.
    gFullDisk = false;
    gBoxes.clear();
    gAnswer = pallaster::kBoxYes;
    WithService([](programs::ProgramListService& s) {
      // A failed creation becomes handle 0, which the assertion below catches.
      const auto g = s.CreateGroup("Work", programs::kFlagOpenAtStartup).ValueOr(0);
      ASSERT_TRUE(g);
      for (const char* t : {"Editor", "Clock"}) ASSERT_TRUE(s.AddProgram(Program(t), g));
      ASSERT_TRUE(s.CreateGroup("Games", 0));
    });
    pallaster::StartupSettings settings;
    settings.profilePath = profilePath_;
    settings.messageBoxShower = messageBoxShower_;
    settings.profileOptions.writeFault = [] { return gFullDisk; };
    ASSERT_TRUE(pallaster::StartUp(settings));
    // Installed after StartUp, so gBoxes holds the boxes of the commands and none from start-up
    // itself.
    pallaster::SetMessageBoxShower(&AnsweringShower);
    // From name to window: the service gives the group's handle, the group list table gives the
    // index of that handle, and the entry there holds the frame.
    frame_ = GroupList()->Entry(pallaster::FindItemByHandle(*GroupList(), Service().FindGroup("Work"))).window;
    ASSERT_TRUE(frame_);
    client_ = vantry::FrameControl(frame_, vantry::FID_CLIENT);
  }

  void Command(vantry::Hwnd client, uint16_t command) {
    vantry::SendMsg(client, vantry::VM_COMMAND, command, vantry::MakeParam(vantry::CMDSRC_MENU, 0));
  }
  vantry::Hwnd Menu(vantry::Hwnd frame) { return vantry::FrameControl(frame, vantry::FID_MENU); }
  // Opens a submenu's initialisation as the menu does before it is pulled down.
  vantry::Hwnd InitMenu(vantry::Hwnd frame, uint16_t id) {
    const vantry::Hwnd sub = vantry::SubmenuOf(Menu(frame), id, false);
    vantry::SendMsg(vantry::FrameControl(frame, vantry::FID_CLIENT), vantry::VM_INITMENU, id, sub);
    return sub;
  }
  // Reads a stored setting as a 16-bit number, low byte first: the bytes 08 00 give 8. A missing
  // record or one of another length gives nullopt, so a test can tell "nothing stored" from a
  // stored 0.
  std::optional<uint16_t> Record(const std::string& app, const std::string& key) {
    uint8_t b[2] = {};
    auto n = Starter().profile->ReadBinary(app, key, b);
    if (!n || *n != 2) return std::nullopt;
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
  }
  pallaster::ItemTable* Work() { return pallaster::TableOfFrame(frame_); }

  vantry::Hwnd frame_ = 0, client_ = 0;
};

TEST_F(Commands, ViewCommandsStoreTheViewAndMoveTheCheckMark) {
  struct Case {
    uint16_t view;
    bool groupList;
  };
  // The order matters: "Work" starts in the Name view, so Text, Icon, Name makes every step a real
  // change. A repeated view would write no record, and the old and new check marks would be the
  // same item.
  for (const Case c : {Case{pallaster::kViewText, false}, Case{pallaster::kViewIcon, false},
                       Case{pallaster::kViewName, false}, Case{pallaster::kViewText, true}}) {
    const vantry::Hwnd frame = c.groupList ? Starter().groupListFrame : frame_;
    const std::string app = c.groupList ? Starter().caption : "Work";
    const uint16_t old = pallaster::TableOfFrame(frame)->viewMode;
    Command(vantry::FrameControl(frame, vantry::FID_CLIENT), c.view);
    EXPECT_EQ(pallaster::TableOfFrame(frame)->viewMode, c.view);
    EXPECT_EQ(Record(app, "CurrentView"), c.view);
    EXPECT_TRUE(vantry::IsMenuItemChecked(Menu(frame), c.view, true));
    EXPECT_FALSE(vantry::IsMenuItemChecked(Menu(frame), old, true));
    const uint16_t rows = pallaster::TableOfFrame(frame)->rowHeight;
    // The icon view is not laid out in rows, so its row height is 0; the other views take theirs
    // from ViewRowHeight.
    if (c.view == pallaster::kViewIcon) EXPECT_EQ(rows, 0);
    else EXPECT_EQ(rows, pallaster::ViewRowHeight(*pallaster::TableOfFrame(frame)));
  }
  EXPECT_TRUE(gBoxes.empty());
}

TEST_F(Commands, TheViewAlreadyShownWritesNothing) {
  ASSERT_EQ(Work()->viewMode, pallaster::kViewName);
  Command(client_, pallaster::kViewName);
  // SetUp stores no view for "Work", so a record found here could come from this command alone.
  EXPECT_FALSE(Record("Work", "CurrentView"));
}

TEST_F(Commands, MinimizeOnUseTogglesTheRecordAndTheMenuCheckFollows) {
  struct Case {
    bool groupList;
    uint16_t command, menu;
    const char *app, *key;
  };
  // Both windows have the setting, but under different command ids, menus, applications and keys.
  for (const Case c : {Case{false, 206, 100, "Work", "MinOnUse"},
                       Case{true, 205, 200, "VY_ProgramStarter", "MinimizeOnRun"}}) {
    const vantry::Hwnd frame = c.groupList ? Starter().groupListFrame : frame_;
    const vantry::Hwnd client = vantry::FrameControl(frame, vantry::FID_CLIENT);
    // The check mark is brought up to date when the submenu is initialised, so InitMenu has to run
    // again before each look at it.
    EXPECT_FALSE(vantry::IsMenuItemChecked(InitMenu(frame, c.menu), c.command, false)) << c.key;
    Command(client, c.command);
    EXPECT_EQ(Record(c.app, c.key), 8) << c.key;
    EXPECT_TRUE(vantry::IsMenuItemChecked(InitMenu(frame, c.menu), c.command, false)) << c.key;
    Command(client, c.command);
    // Switching off stores a 0 and does not remove the record; a missing one would give nullopt
    // and fail here.
    EXPECT_EQ(Record(c.app, c.key), 0) << c.key;
    EXPECT_FALSE(vantry::IsMenuItemChecked(InitMenu(frame, c.menu), c.command, false)) << c.key;
  }
}

TEST_F(Commands, AFullDiskShows222AndKeepsTheNewSettingsInMemory) {
  gFullDisk = true;
  Command(client_, 206);
  Command(client_, pallaster::kViewText);
  gFullDisk = false;
  // One box for each failed write: the first command's and the second's.
  EXPECT_EQ(gBoxes, (std::vector<uint16_t>{222, 222}));
  EXPECT_TRUE(Work()->flags & pallaster::kTableMinimizeOnUse);
  EXPECT_EQ(Work()->viewMode, pallaster::kViewText);
  EXPECT_FALSE(Record("Work", "MinOnUse"));
  EXPECT_FALSE(Record("Work", "CurrentView"));
}

TEST_F(Commands, DeleteAsksAndRemovesTheSelectedProgramThroughTheProgramList) {
  gAnswer = pallaster::kBoxNo;
  Command(client_, 104);
  // This 206 is the id of the question box; it has nothing to do with the menu command 206.
  EXPECT_EQ(gBoxes, std::vector<uint16_t>{206});
  for (const char* t : {"Editor", "Clock"}) EXPECT_TRUE(Service().FindProgram(Service().FindGroup("Work"), t)) << t;

  gAnswer = pallaster::kBoxYes;
  // Copied before the command, because the entry goes away with the program.
  const std::string title = Work()->Entry(Work()->selected).title;
  Command(client_, 104);
  EXPECT_EQ(gBoxes, (std::vector<uint16_t>{206, 206}));
  // The table shrinks only when the program list's change has come back to the window, so messages
  // are pumped for up to 300 rounds of 10 ms, about three seconds.
  for (int i = 0; i < 300 && Work()->count != 1; ++i) {
    Idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(Work()->count, 1);
  EXPECT_NE(std::string_view(Work()->Entry(0).title), title);
  EXPECT_FALSE(Service().FindProgram(Service().FindGroup("Work"), title));
  EXPECT_EQ(pallaster::Current().program, 0u);
}

TEST_F(Commands, AMinimizedWindowIgnoresItsCommands) {
  vantry::SetWindowPos(frame_, 0, 0, 0, 0, 0, vantry::SWP_MINIMIZE);
  ASSERT_TRUE(vantry::QueryWindowStyle(frame_) & vantry::WS_MINIMIZED);
  // If they were obeyed, 104 would show a box and, as the answer is Yes, remove a program, and 206
  // would store a record; the checks below look for these effects.
  for (uint16_t command : {104, 206, 403}) Command(client_, command);
  EXPECT_TRUE(gBoxes.empty());
  EXPECT_EQ(Work()->viewMode, pallaster::kViewName);
  EXPECT_FALSE(Record("Work", "MinOnUse"));
  EXPECT_EQ(Work()->count, 2);
}

TEST_F(Commands, TheProgramAndGroupMenusFollowTheWindowsState) {
  const vantry::Hwnd program = InitMenu(frame_, 100);
  for (uint16_t id : {101, 102, 103, 104, 105}) EXPECT_TRUE(vantry::IsMenuItemEnabled(program, id, false)) << id;
  // A protected group keeps Open and Copy only.
  Work()->flags |= pallaster::kTableProtected;
  // Initialising again updates the same submenu, so the handle in program stays good for the
  // checks.
  InitMenu(frame_, 100);
  for (uint16_t id : {101, 105}) EXPECT_TRUE(vantry::IsMenuItemEnabled(program, id, false)) << id;
  for (uint16_t id : {102, 103, 104}) EXPECT_FALSE(vantry::IsMenuItemEnabled(program, id, false)) << id;
  // So does its Delete key, which would otherwise bypass the disabled menu item.
  gAnswer = pallaster::kBoxYes;
  // Sent straight to the client, past the menu, so the command itself has to refuse.
  Command(client_, 104);
  EXPECT_TRUE(gBoxes.empty());
  EXPECT_EQ(Work()->count, 2);
  Work()->flags &= static_cast<uint16_t>(~pallaster::kTableProtected);

  // An empty group keeps New only.
  const int games = pallaster::FindItemByHandle(*GroupList(), Service().FindGroup("Games"));
  // "Games" lacks the start-up flag and has no window until it is opened here.
  pallaster::OpenItem(Starter().groupListClient, GroupList(), games, {});
  const vantry::Hwnd empty = GroupList()->Entry(games).window;
  ASSERT_TRUE(empty);
  const vantry::Hwnd emptyMenu = InitMenu(empty, 100);
  EXPECT_TRUE(vantry::IsMenuItemEnabled(emptyMenu, 102, false));
  for (uint16_t id : {101, 103, 104, 105}) EXPECT_FALSE(vantry::IsMenuItemEnabled(emptyMenu, id, false)) << id;

  // Delete group needs a second group to be left.
  const vantry::Hwnd group = InitMenu(Starter().groupListFrame, 200);
  EXPECT_TRUE(vantry::IsMenuItemEnabled(group, 202, false));
  // Destroyed through the service and not by a command, so the group list learns of it by notice
  // and the loop below waits for that.
  ASSERT_TRUE(Service().DestroyGroup(Service().FindGroup("Games")));
  for (int i = 0; i < 300 && GroupList()->count != 1; ++i) {
    Idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(GroupList()->count, 1);
  InitMenu(Starter().groupListFrame, 200);
  EXPECT_FALSE(vantry::IsMenuItemEnabled(group, 202, false));
}

TEST_F(Commands, TheSaveRequestStoresTheWindowPosition) {
  vantry::SetWindowPos(frame_, 0, 40, 50, 300, 200, vantry::SWP_MOVE | vantry::SWP_SIZE);
  vantry::SendMsg(frame_, vantry::VM_SAVEAPPLICATION, 0, 0);
  auto bytes = Starter().profile->Read("Work", "WindowPos");
  ASSERT_TRUE(bytes);
  auto pos = profile::ReadWindowPos(*bytes);
  ASSERT_TRUE(pos);
  EXPECT_EQ(pos->x, 40);
  EXPECT_EQ(pos->y, 50);
  EXPECT_EQ(pos->cx, 300);
  EXPECT_EQ(pos->cy, 200);
  EXPECT_FALSE(pos->flags & profile::WindowPos::kFlagMinimized);
  // The window has not been minimized yet, so there is no icon place to store.
  EXPECT_EQ(pos->xIcon, 0);
  EXPECT_EQ(pos->yIcon, 0);

  // Minimized: the rectangle it restores to, and where its icon is.
  vantry::SetWindowPos(frame_, 0, 0, 0, 0, 0, vantry::SWP_MINIMIZE);
  // While the window is minimized, its current position is that of the icon, which the record must
  // keep apart from the 40, 50, 300, 200 it restores to.
  vantry::Swp now;
  ASSERT_TRUE(vantry::QueryWindowPos(frame_, now));
  vantry::SendMsg(frame_, vantry::VM_SAVEAPPLICATION, 0, 0);
  pos = profile::ReadWindowPos(*Starter().profile->Read("Work", "WindowPos"));
  ASSERT_TRUE(pos);
  EXPECT_TRUE(pos->flags & profile::WindowPos::kFlagMinimized);
  EXPECT_EQ(pos->x, 40);
  EXPECT_EQ(pos->y, 50);
  EXPECT_EQ(pos->cx, 300);
  EXPECT_EQ(pos->cy, 200);
  EXPECT_EQ(pos->xIcon, now.x);
  EXPECT_EQ(pos->yIcon, now.y);
}

}  // namespace
