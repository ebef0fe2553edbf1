// Opening program items end to end: the real engine on the headless host, a real profile, the
// session recorder as the started program, drives in a temporary folder.
#include "launch_fixture.h"

#include "launch/current_item.h"
#include "profile/profile.h"
#include "vantry/frame.h"

namespace {

using launch_test::DialogAnswer;
using launch_test::LaunchTest;
using pallaster::Starter;

std::vector<uint16_t> ShownIds() {
  std::vector<uint16_t> ids;
  for (const auto& b : launch_test::Boxes().shown) ids.push_back(b.id);
  return ids;
}

// Goes past the service, straight into the profile under the group's own name. The caller does
// this before starting Pallaster, so the setting is there when the group's window is made.
void WriteMinOnUse(programs::ProgramListService&, const std::string& profilePath, const std::string& group) {
  auto opened = profile::ProfileStore::Open(profilePath);
  ASSERT_TRUE(opened.store);
  const uint8_t on[2] = {8, 0};
  ASSERT_TRUE(opened.store->WriteBinary(group, "MinOnUse", on));
}

// The minimized bit belongs to the frame, the client's parent, so a client handle is enough here.
bool Minimized(vantry::Hwnd client) {
  return vantry::QueryWindowStyle(vantry::QueryWindow(client, vantry::Relation::Parent)) & vantry::WS_MINIMIZED;
}

// Each row becomes a program P0, P1 and so on, and its recorded arguments show what became of the
// template. % stands for the extra text: "%*.BAK" with C:\D\A B.TXT keeps the path and name, swaps
// the ending and, being quoted, arrives as one argument, C:\D\A B.BAK. Text typed without quotes
// is split at blanks, so "hello  world" arrives as two arguments and the double blank leaves no
// empty one between them.
TEST_F(LaunchTest, ParameterTemplatesReachTheProgramCompleted) {
  struct Row {
    const char* params;
    const char* extra;
    std::optional<std::string> typed;  // what the dialog that opens gets
    std::vector<std::string> args;
  } rows[] = {
      {"??x", "", std::nullopt, {"?x"}},                      // two question marks: one literal, nothing asked
      {"?", "", "hello  world", {"hello", "world"}},          // one: the typed text is the parameters
      {"", "", std::nullopt, {}},                             // empty stays empty
      {"-f %", "C:\\WORK\\A.TXT", std::nullopt, {"-f", "C:\\WORK\\A.TXT"}},
      {"-f %", "", std::nullopt, {"-f"}},
      {"-q", "C:\\A.TXT", std::nullopt, {"-q", "C:\\A.TXT"}},  // no marker: the extra text is appended
      {"-i \"%*.BAK\" -q", "", std::nullopt, {"-i", "-q"}},   // a quoted pattern without extra text leaves nothing
      {"-i \"%*.BAK\"", "C:\\D\\A B.TXT", std::nullopt, {"-i", "C:\\D\\A B.BAK"}},
      {"-a [Name] -b [Other]", "", "one", {"-a", "one", "-b", "[Other]"}},  // only the first prompt
  };
  WithService([&](programs::ProgramListService& s) {
    const uint32_t g = s.CreateGroup("Tools", 0).ValueOr(0);
    for (size_t i = 0; i < std::size(rows); ++i) ASSERT_TRUE(AddProgram(s, g, RecorderProgram("P" + std::to_string(i), rows[i].params)));
  });
  ASSERT_TRUE(StartWithDrives());
  const vantry::Hwnd client = ToolsClient();
  ASSERT_TRUE(client);
  for (size_t i = 0; i < std::size(rows); ++i) {
    const std::string title = "P" + std::to_string(i);
    // The answer must be posted first, as Open does not come back until the dialog is closed. Rows
    // without typed text post nothing, so a dialog opening there by mistake would be left without
    // an answer.
    if (rows[i].typed) AnswerNextDialog(launch_test::Typed(*rows[i].typed));
    Open(client, title, rows[i].extra);
    EXPECT_EQ(WaitForArgs(title), rows[i].args) << rows[i].params;
    EXPECT_EQ(pallaster::Current().program, Service().FindProgram(Service().FindGroup("Tools"), title));
    EXPECT_STREQ(pallaster::Current().title, title.c_str());
  }
  EXPECT_TRUE(launch_test::Boxes().shown.empty());
  EXPECT_EQ(Starter().pointerShown, 0);
}

// A program that never starts is also what a dialog that never opened would give. The screenshots
// settle that: AnswererProc writes one only when it finds a dialog, so the files show that both
// dialogs came up before Esc closed them.
TEST_F(LaunchTest, ACancelledDialogStartsNothingAndSaysNothing) {
  WithService([&](programs::ProgramListService& s) {
    const uint32_t g = s.CreateGroup("Tools", 0).ValueOr(0);
    ASSERT_TRUE(AddProgram(s, g, RecorderProgram("Ask", "?")));
    ASSERT_TRUE(AddProgram(s, g, RecorderProgram("Prompt", "-x [Which file?]")));
    ASSERT_TRUE(AddProgram(s, g, RecorderProgram("Broken", "-x [no end")));
  });
  ASSERT_TRUE(StartWithDrives());
  const vantry::Hwnd client = ToolsClient();
  AnswerNextDialog(launch_test::Cancelled((dir_.Path() / "params.png").string()));
  Open(client, "Ask");
  EXPECT_EQ(launch_test::LastDialogMenu(), (std::vector<uint16_t>{vantry::SC_MOVE, vantry::SC_CLOSE}));
  AnswerNextDialog(launch_test::Cancelled((dir_.Path() / "prompt.png").string()));
  Open(client, "Prompt");
  Open(client, "Broken");  // a marker without its right bracket gives up at once
  // Set LAUNCH_SCREENSHOTS to an existing folder to keep the pictures; those from an earlier run
  // are overwritten.
  if (const char* keep = std::getenv("LAUNCH_SCREENSHOTS")) {
    std::filesystem::copy_file(dir_.Path() / "params.png", std::string(keep) + "/params.png",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(dir_.Path() / "prompt.png", std::string(keep) + "/prompt.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "params.png"));
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "prompt.png"));
  // Showing that nothing started takes the full 200 ms for each title, since Recorded returns
  // early only when the file turns up.
  for (const char* t : {"Ask", "Prompt", "Broken"}) EXPECT_FALSE(Recorded(t, std::chrono::milliseconds(200))) << t;
  EXPECT_TRUE(launch_test::Boxes().shown.empty());
  EXPECT_TRUE(vantry::QueryOpenDialogs().empty());
}

// These are text programs, so Pallaster starts the terminal, and SetUp made the terminal a link to
// the recorder. The recorded arguments are therefore the terminal's, options included. With both
// keys held Ctrl wins: -maximized is there and -iconic is not.
TEST_F(LaunchTest, CtrlStartsMaximizedAndShiftMinimized) {
  WithService([&](programs::ProgramListService& s) {
    const uint32_t g = s.CreateGroup("Tools", 0).ValueOr(0);
    for (const char* t : {"Plain", "Ctrl", "Shift", "Both"})
      ASSERT_TRUE(AddProgram(s, g, RecorderProgram(t, "-v", programs::kTypeWindowedText)));
  });
  ASSERT_TRUE(StartWithDrives());
  const vantry::Hwnd client = ToolsClient();
  struct Row {
    const char* title;
    bool ctrl, shift;
    const char* option;  // what the terminal is asked for
  } rows[] = {{"Plain", false, false, nullptr}, {"Ctrl", true, false, "-maximized"},
              {"Shift", false, true, "-iconic"}, {"Both", true, true, "-maximized"}};
  for (const Row& r : rows) {
    // The last argument is false for a press and true for a release. The keys must be down while
    // Open runs; both are released straight after, pressed or not, so no row passes its keys on to
    // the next.
    if (r.ctrl) vantry::InjectKey(vantry::VK_CTRL, 0, 0, false);
    if (r.shift) vantry::InjectKey(vantry::VK_SHIFT, 0, 0, false);
    Open(client, r.title);
    vantry::InjectKey(vantry::VK_CTRL, 0, 0, true);
    vantry::InjectKey(vantry::VK_SHIFT, 0, 0, true);
    const std::vector<std::string> args = WaitForArgs(r.title);
    const bool maximized = std::find(args.begin(), args.end(), "-maximized") != args.end();
    const bool iconic = std::find(args.begin(), args.end(), "-iconic") != args.end();
    // The null check comes first because "Plain" has no option, and a std::string must not be made
    // from a null pointer. Both options are checked in each row, so "Plain" must have neither.
    EXPECT_EQ(maximized, r.option && std::string(r.option) == "-maximized") << r.title;
    EXPECT_EQ(iconic, r.option && std::string(r.option) == "-iconic") << r.title;
  }
  EXPECT_TRUE(launch_test::Boxes().shown.empty());
}

// The failing program has to go first: once "Background" has minimized the window, it could no
// longer be seen whether a failure minimizes it.
TEST_F(LaunchTest, AStartInTheBackgroundCountsAndMinimizesAFailureDoesNot) {
  WithService([&](programs::ProgramListService& s) {
    const uint32_t g = s.CreateGroup("Tools", 0).ValueOr(0);
    ASSERT_TRUE(AddProgram(s, g, RecorderProgram("Background", "")));
    programs::ProgramDefinition missing = RecorderProgram("Missing", "");
    missing.executable = (dir_.Path() / "bin/not-there").string();
    ASSERT_TRUE(AddProgram(s, g, missing));
  });
  WithService([&](programs::ProgramListService& s) { WriteMinOnUse(s, profilePath_, "Tools"); });
  ASSERT_TRUE(StartWithDrives());
  const vantry::Hwnd client = ToolsClient();

  Open(client, "Missing");
  ASSERT_EQ(ShownIds(), std::vector<uint16_t>{264});
  const pallaster::ShownMessage& box = launch_test::Boxes().shown[0];
  EXPECT_EQ(box.owner, vantry::QueryWindow(client, vantry::Relation::Parent));
  EXPECT_TRUE(box.style == pallaster::StyleOf(pallaster::MessageBoxStyle::StopWithHelp));
  EXPECT_EQ(box.text,
            "Cannot start Missing. \nOne or more of the following may be the cause: \n- The file is not an executable "
            "program. \n- The file is not associated with an executable program. \n- The path and filename for this "
            "program is incorrect. \n- If you have just installed this program, you may have to re-boot the system "
            "before running the program . \n- You do not have enough memory to run the program.  Memory can be freed "
            "up by ending other programs that you are running, or by setting up your system to allow memory "
            "paging.(VY4003)\nNo such file or directory: " +
                (dir_.Path() / "bin/not-there").string());
  EXPECT_FALSE(Minimized(client));

  vantry::InjectKey(vantry::VK_SHIFT, 0, 0, false);  // minimized: the starter answers 457
  Open(client, "Background");
  vantry::InjectKey(vantry::VK_SHIFT, 0, 0, true);
  EXPECT_EQ(WaitForArgs("Background"), std::vector<std::string>{});
  // Still only the box from "Missing": 457 counts as a start, not as a failure, and so the window
  // is minimized below.
  EXPECT_EQ(ShownIds().size(), 1u);
  EXPECT_TRUE(Minimized(client));
}

// Two kinds of drive that is not ready: D: is mapped to a folder that does not exist yet, E: is
// not mapped at all. Both bring up box 238, where OK tries again and Cancel gives up.
TEST_F(LaunchTest, AWorkingDirectoryOnADriveThatIsNotReady) {
  WithService([&](programs::ProgramListService& s) {
    const uint32_t g = s.CreateGroup("Tools", 0).ValueOr(0);
    for (const char* t : {"Retried", "Cancelled"}) {
      programs::ProgramDefinition def = RecorderProgram(t, "");
      def.directory = std::string(t) == "Retried" ? "D:\\" : "e:\\";  // not ready, and not mapped at all
      ASSERT_TRUE(AddProgram(s, g, def));
    }
  });
  ASSERT_TRUE(StartWithDrives());
  const vantry::Hwnd client = ToolsClient();
  const std::string startup = Starter().startupDirectory;

  launch_test::Boxes().answers = {pallaster::kBoxCancel};
  Open(client, "Cancelled");
  EXPECT_EQ(ShownIds(), std::vector<uint16_t>{238});
  EXPECT_EQ(launch_test::Boxes().shown[0].text.substr(0, 32), "E: is not a valid drive, or the ");
  EXPECT_EQ(launch_test::Boxes().shown[0].owner, Starter().groupListFrame);
  EXPECT_FALSE(Recorded("Cancelled", std::chrono::milliseconds(200)));

  // OK once the drive is ready tries again and starts.
  launch_test::Boxes() = {};
  // After the first OK the folder is still absent, so the box returns; the hook makes the folder
  // while the second box is up, and the next try succeeds. A hook acting on the first box would
  // leave only one 238.
  launch_test::Boxes().answers = {pallaster::kBoxOk, pallaster::kBoxOk};
  int shown = 0;
  launch_test::Boxes().onShow = [&](const pallaster::ShownMessage&) {
    if (++shown == 2) std::filesystem::create_directories(dir_.Path() / "absent");
  };
  Open(client, "Retried");
  EXPECT_EQ(ShownIds(), (std::vector<uint16_t>{238, 238}));
  EXPECT_EQ(RecordedCwd("Retried"), (dir_.Path() / "absent").string());
  // The process's own drive and directory are back.
  EXPECT_EQ(kernel::QueryCurrentDrive(), 3);
  const auto dir = kernel::QueryCurrentDirectory(3);
  ASSERT_EQ(dir.Failure(), kernel::Error::None);
  // The kernel gives the directory of drive 3, C:, without the drive and the leading backslash, so
  // both are put back before comparing.
  EXPECT_EQ("C:\\" + *dir, startup);
}

// "There" has a directory that exists, "No" one that is missing on D: and "Yes" one that is
// missing on C:. The first is written C:\WORK and found as c/Work, so case does not matter in it.
TEST_F(LaunchTest, AMissingWorkingDirectoryAsksWhetherToGoOn) {
  WithService([&](programs::ProgramListService& s) {
    const uint32_t g = s.CreateGroup("Tools", 0).ValueOr(0);
    for (const char* t : {"Yes", "No", "There"}) {
      programs::ProgramDefinition def = RecorderProgram(t, "");
      def.directory = std::string(t) == "There" ? "C:\\WORK" : std::string(t) == "No" ? "D:\\Missing" : "C:\\Missing";
      ASSERT_TRUE(AddProgram(s, g, def));
    }
  });
  // D: has to be ready here. Without the folder "No" would stop at box 238, for a drive that is
  // not ready, instead of the question, 221.
  std::filesystem::create_directories(dir_.Path() / "absent");
  ASSERT_TRUE(StartWithDrives());
  const vantry::Hwnd client = ToolsClient();

  Open(client, "There");
  EXPECT_EQ(RecordedCwd("There"), (dir_.Path() / "c/Work").string());
  EXPECT_TRUE(launch_test::Boxes().shown.empty());

  launch_test::Boxes().answers = {pallaster::kBoxNo};
  Open(client, "No");
  EXPECT_EQ(ShownIds(), std::vector<uint16_t>{221});
  EXPECT_EQ(launch_test::Boxes().shown[0].text,
            "Cannot find working directory D:\\Missing.  Do you want to continue?  WARNING: Data may be lost if you "
            "continue.");
  EXPECT_FALSE(Recorded("No", std::chrono::milliseconds(200)));
  EXPECT_EQ(kernel::QueryCurrentDrive(), 3);  // the process's own drive is back

  launch_test::Boxes().answers = {pallaster::kBoxYes};
  Open(client, "Yes");
  // The list was not emptied after "No", so its 221 comes first and this one second.
  EXPECT_EQ(ShownIds(), (std::vector<uint16_t>{221, 221}));
  EXPECT_NE(RecordedCwd("Yes"), "(not started)");
  const auto dir = kernel::QueryCurrentDirectory(3);
  ASSERT_EQ(dir.Failure(), kernel::Error::None);
  EXPECT_EQ("C:\\" + *dir, Starter().startupDirectory);
}

// The programs run when ToolsClient opens the group for the first time, because of kFlagRunOnOpen.
// "Middle" cannot start and lies between two that can, so the run must go on past a failure:
// "Last" still records its 3.
TEST_F(LaunchTest, AGroupRunsItsProgramsOnceWhenItsWindowIsMade) {
  WithService([&](programs::ProgramListService& s) {
    (void)s.CreateGroup("Main", 0);
    const uint32_t g = s.CreateGroup("Tools", 0).ValueOr(0);
    ASSERT_TRUE(s.SetFlags(g, programs::kFlagRunOnOpen));
    ASSERT_TRUE(AddProgram(s, g, RecorderProgram("First", "1")));
    programs::ProgramDefinition bad = RecorderProgram("Middle", "");
    bad.executable = (dir_.Path() / "bin/not-there").string();
    ASSERT_TRUE(AddProgram(s, g, bad));
    ASSERT_TRUE(AddProgram(s, g, RecorderProgram("Last", "3")));
  });
  ASSERT_TRUE(StartWithDrives());
  EXPECT_TRUE(launch_test::Boxes().shown.empty());  // "Main" opened at start-up, not "Tools"
  const vantry::Hwnd client = ToolsClient();
  ASSERT_TRUE(client);
  EXPECT_EQ(WaitForArgs("First"), std::vector<std::string>{"1"});
  EXPECT_EQ(WaitForArgs("Last"), std::vector<std::string>{"3"});
  ASSERT_EQ(ShownIds(), std::vector<uint16_t>{264});
  EXPECT_EQ(launch_test::Boxes().shown[0].text.substr(0, 21), "Cannot start Middle. ");

  // Opening it again, minimized or not, brings the window back and runs nothing.
  std::filesystem::remove(Record("First"));
  // With the old records gone, a file seen later can only come from a new run.
  std::filesystem::remove(Record("Last"));
  const vantry::Hwnd frame = vantry::QueryWindow(client, vantry::Relation::Parent);
  vantry::SetWindowPos(frame, 0, 0, 0, 0, 0, vantry::SWP_MINIMIZE);
  ASSERT_TRUE(Minimized(client));
  pallaster::ItemTable* groups = GroupList();
  int tools = -1;
  for (int i = 0; i < groups->count; ++i)
    if (std::string(groups->Entry(i).title) == "Tools") tools = i;
  pallaster::OpenItem(Starter().groupListClient, groups, tools, {});
  EXPECT_FALSE(Minimized(client));
  EXPECT_EQ(vantry::QueryActiveWindow(), frame);
  // Once more with the window already up; the call before this one found it minimized.
  pallaster::OpenItem(Starter().groupListClient, GroupList(), tools, {});
  EXPECT_FALSE(Recorded("First", std::chrono::milliseconds(300)));
  EXPECT_FALSE(Recorded("Last", std::chrono::milliseconds(10)));
  // "Middle" would have added another 264 had the group been run again.
  EXPECT_EQ(ShownIds().size(), 1u);
}

// SetUp leaves dosSupportByte at 1, so there is no DOS support and box 240 comes instead of a
// start.
TEST_F(LaunchTest, ADosProgramWithoutDosSupportIsRefused) {
  WithService([&](programs::ProgramListService& s) {
    const uint32_t g = s.CreateGroup("Tools", 0).ValueOr(0);
    programs::ProgramDefinition def = RecorderProgram("Game", "", programs::kTypeDosFullScreen);
    def.executable = "C:\\GAMES\\CHESS.EXE";
    ASSERT_TRUE(AddProgram(s, g, def));
  });
  ASSERT_TRUE(StartWithDrives());
  const vantry::Hwnd client = ToolsClient();
  pallaster::SetCurrentTitle("before");
  Open(client, "Game");
  ASSERT_EQ(ShownIds(), std::vector<uint16_t>{240});
  EXPECT_EQ(launch_test::Boxes().shown[0].text,
            "The system can't start DOS program C:\\GAMES\\CHESS.EXE because the DOS session (COMMAND.COM) is not "
            "currently running. (VYV4028)");
  EXPECT_EQ(launch_test::Boxes().shown[0].owner, client);
  EXPECT_STREQ(pallaster::Current().title, "before");  // this branch leaves the title alone
}

TEST_F(LaunchTest, AnEmptyTableOpensNothing) {
  WithService([&](programs::ProgramListService& s) { (void)s.CreateGroup("Tools", 0); });
  ASSERT_TRUE(StartWithDrives());
  const vantry::Hwnd client = ToolsClient();
  // The pointer is set to the arrow first, so that there is a known one to compare with after the
  // call. An empty table has no item to point at, which is why the index passed below is -1.
  vantry::SetPointer(Starter().arrowPointer);
  pallaster::OpenItem(client, pallaster::TableOfClient(client), -1, {});
  EXPECT_EQ(vantry::QueryPointer(), Starter().arrowPointer);
  EXPECT_TRUE(launch_test::Boxes().shown.empty());
}



TEST_F(LaunchTest, AProgramWhoseDefinitionIsGoneIsReportedByTitle) {
  WithService([&](programs::ProgramListService& s) {
    const uint32_t g = s.CreateGroup("Tools", 0).ValueOr(0);
    ASSERT_TRUE(AddProgram(s, g, RecorderProgram("Gone", "")));
    programs::ProgramDefinition dos = RecorderProgram("Gone DOS", "", programs::kTypeDosFullScreen);
    ASSERT_TRUE(AddProgram(s, g, dos));
  });
  ASSERT_TRUE(StartWithDrives());
  const vantry::Hwnd client = ToolsClient();
  const uint32_t g = Service().FindGroup("Tools");
  // Removed behind the window's back: the item stays until the notice is handled.
  ASSERT_TRUE(Service().RemoveProgram(Service().FindProgram(g, "Gone")));
  ASSERT_TRUE(Service().RemoveProgram(Service().FindProgram(g, "Gone DOS")));
  // Both items are still in the window's table, so Open finds their titles; what fails is looking
  // up the definition.
  Open(client, "Gone");
  Open(client, "Gone DOS");
  ASSERT_EQ(ShownIds(), (std::vector<uint16_t>{231, 231}));
  EXPECT_EQ(launch_test::Boxes().shown[0].text, "Cannot find program information for Gone.  The file INI is corrupted.  (VYV4021)");
  EXPECT_EQ(launch_test::Boxes().shown[0].owner, vantry::QueryWindow(client, vantry::Relation::Parent));
  // The same box 231 but another owner: the group list's frame for the DOS program, the group's
  // own frame for the other.
  EXPECT_EQ(launch_test::Boxes().shown[1].owner, Starter().groupListFrame);
  EXPECT_FALSE(Recorded("Gone", std::chrono::milliseconds(200)));
  EXPECT_EQ(Starter().pointerShown, 0);
}

}  // namespace

namespace {

TEST_F(LaunchTest, ADroppedNameReachesTheCommandProcessorAsOneWord) {
  // Has to be set before StartWithDrives, which hands the settings to the kernel. With an empty
  // executable the program is the command processor, here this link.
  settings.shell = Link("shell").string();
  WithService([&](programs::ProgramListService& s) {
    const uint32_t g = s.CreateGroup("Tools", 0).ValueOr(0);
    programs::ProgramDefinition def = RecorderProgram("Prompt", "/c cat %");
    def.executable = "";
    def.type = programs::kTypeWindowedText;
    ASSERT_TRUE(AddProgram(s, g, def));
  });
  ASSERT_TRUE(StartWithDrives());
  Open(ToolsClient(), "Prompt", "/tmp/a b;touch x");
  // The terminal's arguments, ending with the shell's: the command refers to the name, which
  // follows it as the shell's first argument.
  const std::vector<std::string> args = WaitForArgs("Prompt");
  ASSERT_GE(args.size(), 5u);
  // The /c of the definition has become -c, and % a reference to the shell's first argument. The
  // word after the command is the shell's $0, and the name follows as $1. Written into the command
  // itself, "/tmp/a b;touch x" would break at the blank, and the semicolon would begin a second
  // command.
  EXPECT_EQ(std::vector<std::string>(args.end() - 5, args.end()),
            (std::vector<std::string>{settings.shell, "-c", "cat \"${1}\"", settings.shell, "/tmp/a b;touch x"}));
}

}  // namespace

namespace {

// The test opens no window for "Auto" itself: kFlagOpenAtStartup opens the group and
// kFlagRunOnOpen then starts "Clock".
TEST_F(LaunchTest, StartUpGroupsRunTheirProgramsAndMinimizeOnUseApplies) {
  WithService([&](programs::ProgramListService& s) {
    (void)s.CreateGroup("Main", 0);
    const uint32_t g = s.CreateGroup("Auto", 0).ValueOr(0);
    ASSERT_TRUE(s.SetFlags(g, programs::kFlagOpenAtStartup | programs::kFlagRunOnOpen));
    ASSERT_TRUE(AddProgram(s, g, RecorderProgram("Clock", "-t")));
  });
  {
    // The block ends the store's life before Pallaster starts on the same profile.
    auto opened = profile::ProfileStore::Open(profilePath_);
    ASSERT_TRUE(opened.store);
    const uint8_t on[2] = {8, 0};
    ASSERT_TRUE(opened.store->WriteBinary("VY_ProgramStarter", "MinimizeOnRun", on));
  }
  ASSERT_TRUE(StartWithDrives());
  EXPECT_EQ(WaitForArgs("Clock"), std::vector<std::string>{"-t"});
  // Opening a group from the group list minimizes the group list window when it minimizes on use.
  EXPECT_TRUE(Minimized(Starter().groupListClient));
  // The group list is already minimized from start-up, so it is restored first; otherwise opening
  // "Main" by hand would show nothing.
  vantry::SetWindowPos(Starter().groupListFrame, 0, 0, 0, 0, 0, vantry::SWP_RESTORE);
  ASSERT_FALSE(Minimized(Starter().groupListClient));
  pallaster::ItemTable* groups = GroupList();
  pallaster::OpenItem(Starter().groupListClient, groups, 0, {});  // "Main"
  EXPECT_TRUE(Minimized(Starter().groupListClient));
  EXPECT_TRUE(launch_test::Boxes().shown.empty());
}

}  // namespace
