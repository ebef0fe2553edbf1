/*
 * Checks how a start request becomes a running process, from splitting the parameters to reaping
 * the child. Most tests fill in a request, run it with the recorder playing the program, terminal
 * or DOSBox, and compare the recorded arguments, directory and environment with what the program
 * type calls for. The failure tests compare result codes and cause texts instead, and check that
 * no session stays listed. The last tests use programs that sleep, ignore signals or end at once,
 * to check the session table, the wait status and the reaping of children. Settings changed by a
 * test take effect only through kernel::Configure, so each change is followed by that call before
 * the next start.
 */
#include <csignal>
#include <sys/wait.h>

#include <thread>

#include "session/session.h"
#include "session_fixture.h"

namespace {

using session::StartRequest;
using Args = std::vector<std::string>;
using namespace std::string_literals;

TEST(Parameters, SplittingTable) {
  struct Case {
    const char* text;
    Args args;
  };
  // The texts are raw strings, so quotes and backslashes stand as the splitter sees them. In "say
  // ""hi""" the first quote opens the group, each doubled quote adds one quote to the text, and
  // the last one closes it, which leaves say "hi" as a single argument.
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {" a  b\tc ", {"a", "b", "c"}},
      {R"( "two words" x)", {"two words", "x"}},
      {R"(say" "so)", {"say so"}},               // quotes group within an argument
      {R"("" x)", {"", "x"}},                     // an empty argument
      {R"("say ""hi""")", {R"(say "hi")"}},       // two quotes inside quotes stand for one
      {R"("open ended)", {"open ended"}},         // an unclosed quote ends with the text
      {R"($HOME *.txt `x` a;b \n)", {"$HOME", "*.txt", "`x`", "a;b", R"(\n)"}},  // nothing else is special
  };
  for (const Case& c : cases) EXPECT_EQ(session::SplitParameters(c.text), c.args) << c.text;
}

TEST(Parameters, PositionRecordFields) {
  // The fields are 16-bit words with the low byte first: 0A 80 is 0x800A, 04 01 is 260, and FF FF
  // is -1 because the coordinates are signed. The eight bytes counting 1 to 8 lie between x and
  // minX, and no field checked here takes its value from them.
  const uint8_t record[22] = {0x0A, 0x80, 0x04, 0x01, 0xE0, 0x01, 0xFF, 0xFF, 0x0A, 0x00,
                              1,    2,    3,    4,    5,    6,    7,    8,    0x20, 0x00, 0x30, 0x00};
  session::Position p = session::PositionFromBytes(record);
  EXPECT_EQ(p.flags, 0x800A);
  EXPECT_EQ(p.cy, 260);
  EXPECT_EQ(p.cx, 480);
  EXPECT_EQ(p.y, -1);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.minX, 32);
  EXPECT_EQ(p.minY, 48);
  // Five bytes hold the flags, cy and the low byte of cx. A field that is cut off stays 0 as a
  // whole; it does not become 0xE0 from the half that is there.
  session::Position shortRecord = session::PositionFromBytes(std::span(record, 5));
  EXPECT_EQ(shortRecord.cy, 260);
  EXPECT_EQ(shortRecord.cx, 0);  // only one byte of it was there
}

class Start : public SessionTest {};

TEST_F(Start, WindowSystemProgramsRunDirectly) {
  std::filesystem::create_directories(tmp / "c/Work");
  StartRequest r;
  r.programType = programs::kTypeVantry;
  r.executable = RECORDER_PATH;
  // The directory on disk is called Work, so this also needs a lookup that ignores case.
  r.workingDirectory = "C:\\WORK";
  // The entries are split at LF, CR and NUL, and the empty piece inside CR LF is passed over. The
  // s suffix is needed: it makes a std::string that keeps the NUL, where a plain literal would be
  // cut off after "EMPTY=".
  r.environment = "FOO=bar\nBAZ=1 2\r\nEMPTY=\0LAST=x"s;
  Record rec = Run(r, R"( one "two words" "say ""hi""" "" $HOME)");
  EXPECT_EQ(rec.args, (Args{RECORDER_PATH, "one", "two words", R"(say "hi")", "", "$HOME"}));
  EXPECT_EQ(rec.cwd, (tmp / "c/Work").string());
  EXPECT_EQ(rec.env["FOO"], "bar");
  EXPECT_EQ(rec.env["BAZ"], "1 2");
  EXPECT_EQ(rec.env["EMPTY"], "");
  EXPECT_EQ(rec.env["LAST"], "x");
  EXPECT_EQ(rec.env["RECORDER_OUT"], Output().string());  // the rest of the environment is kept
}

// The desktop's start-up id reaches the program as DESKTOP_STARTUP_ID, over the program's own
// entries and this process's; one that is not visible ASCII (it would change the environment's
// meaning) refuses the start.
TEST_F(Start, TheStartupIdReachesTheProgramAndOnlyAsVisibleText) {
  // Three values compete for the variable: this inherited one, the request's own entry and the
  // start-up id, which has to win.
  setenv("DESKTOP_STARTUP_ID", "inherited", 1);
  StartRequest r;
  r.programType = programs::kTypeVantry;
  r.executable = RECORDER_PATH;
  r.environment = "DESKTOP_STARTUP_ID=own\nFOO=bar";
  r.startupId = "pallaster-1-2-3";
  Record rec = Run(r, "");
  EXPECT_EQ(rec.env["DESKTOP_STARTUP_ID"], "pallaster-1-2-3");
  EXPECT_EQ(rec.env["FOO"], "bar");
  // The last text is built with its length, because without it the string would end at the NUL and
  // be just "a", which is visible text.
  for (const std::string& bad : std::vector<std::string>{"a b", "a\nB=1", "a\x01", std::string("a\0b", 3)}) {
    r.startupId = bad;
    EXPECT_EQ(StartCode(session::StartSession(r, "")), 87) << bad;
  }
  unsetenv("DESKTOP_STARTUP_ID");
}

TEST_F(Start, ProgramsAreFoundInTheCurrentDirectoryAndAlongPath) {
  setenv("PATH", ((tmp / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
  Link("viewer");
  StartRequest r;
  r.programType = programs::kTypeVantry;
  r.executable = "viewer";
  // The program is asked for by its bare name, but its first argument is the full path at which it
  // was found.
  EXPECT_EQ(Run(r, "").args, Args{(tmp / "bin/viewer").string()});
  std::filesystem::copy_file(RECORDER_PATH, tmp / "c/Games/game");
  std::filesystem::permissions(tmp / "c/Games/game", std::filesystem::perms::owner_all);
  // The program "game" is not in the bin directory on PATH, so the next start finds it only
  // through the current directory.
  ASSERT_EQ(kernel::ChangeDirectory("C:\\GAMES"), kernel::Error::None);
  r.executable = "game";
  EXPECT_EQ(Run(r, "").args, Args{(tmp / "c/Games/game").string()});
  r.executable = "C:\\Games\\GAME";
  Record rec = Run(r, "");
  EXPECT_EQ(rec.args, Args{(tmp / "c/Games/game").string()});
  // No working directory: the user's home, not the current drive's directory.
  EXPECT_EQ(rec.cwd, kernel::HomeDirectory().string());
}

TEST_F(Start, FailuresAreReportedWithTheirCodes) {
  // Script sets the execute bit, so this file passes the permission check and fails on its
  // contents. The execvp family would hand such a file to the shell; the start has to answer 193
  // instead.
  Script("notes.txt", "plain words, no interpreter line\n");
  tmp.Write("bin/readonly", "#!/bin/sh\n");
  struct Case {
    const char* what;
    uint8_t type;
    std::string executable;
    std::string directory;
    std::string environment;
    uint16_t result;
  };
  // Each row has one thing wrong, so its code can have only one cause. Drive D is mapped to a
  // directory that does not exist, which gives 21, while Q is not mapped at all, which gives 15.
  const Case cases[] = {
      {"missing program", 3, (tmp / "bin/none").string(), "", "", 2},
      {"missing on PATH", 3, "no-such-program-here", "", "", 2},
      {"not executable", 3, (tmp / "bin/readonly").string(), "", "", 5},
      {"no exec format, and no shell to fall back on", 3, (tmp / "bin/notes.txt").string(), "", "", 193},
      {"a directory", 3, (tmp / "bin").string(), "", "", 5},
      {"missing working directory", 3, RECORDER_PATH, "C:\\nowhere", "", 3},
      {"drive not ready", 3, RECORDER_PATH, "D:\\", "", 21},
      {"unmapped drive", 3, RECORDER_PATH, "Q:\\", "", 15},
      {"environment entry without a name", 3, RECORDER_PATH, "", "A=1\nNOEQUALS", 87},
      {"a group is no program", 5, RECORDER_PATH, "", "", 87},
      {"a library is no program", 0, "/lib/x86_64-linux-gnu/libc.so.6", "", "", 193},
  };
  for (const Case& c : cases) {
    // The library's path is that of some Linux systems on x86-64; elsewhere the row is left out,
    // as it would answer 2 for a missing file.
    if (c.executable.starts_with("/lib") && !std::filesystem::exists(c.executable)) continue;
    StartRequest r;
    r.programType = c.type;
    r.executable = c.executable;
    r.workingDirectory = c.directory;
    r.environment = c.environment;
    EXPECT_EQ(StartCode(session::StartSession(r, "")), c.result) << c.what;
  }
  // The executable is valid here, so the refusal comes from the third argument, the options.
  StartRequest r;
  r.executable = RECORDER_PATH;
  EXPECT_EQ(StartCode(session::StartSession(r, "", 1)), 87) << "options must be 0";
  // A refused start must not leave an entry in the session table.
  EXPECT_TRUE(session::ListSessions().empty());
}

// Nothing is started for a program that cannot run, the terminal included, and the cause names
// the file in the system's words.
TEST_F(Start, AProgramThatCannotRunIsRefusedBeforeAnythingStartsWithItsCause) {
  const std::string bin = (tmp / "bin").string();
  // The cause expected below names only /nonexistent/interp, so the option after the interpreter
  // has to be split off. In the next script the blank after "#!" has to be skipped to arrive at
  // /tmp.
  Script("no-interpreter", "#!/nonexistent/interp -x\n");
  Script("dir-interpreter", "#! /tmp\n");
  // To a shell this name would be a path, a semicolon and a touch command. It has to be treated as
  // one plain file name, which the causes below repeat unchanged.
  tmp.Write("bin/x;touch${IFS}PWNED", "#!/bin/sh\ntouch PWNED\n");  // no execute bit
  struct Case {
    const char* what;
    uint8_t type;
    std::string executable;
    std::string directory;
    uint16_t result;
    std::string cause;
  };
  // The same faults are tried with different program types, because a text program must be checked
  // itself before its terminal starts. Otherwise the terminal would start well and the failure
  // would show only inside it.
  const Case cases[] = {
      {"missing program", 3, bin + "/none", "", 2, "No such file or directory: " + bin + "/none"},
      {"missing text program", 2, bin + "/none", "", 2, "No such file or directory: " + bin + "/none"},
      {"not executable, in a terminal", 2, bin + "/x;touch${IFS}PWNED", "", 5,
       "Permission denied: " + bin + "/x;touch${IFS}PWNED"},
      {"not executable, by default", 0, bin + "/x;touch${IFS}PWNED", "", 5,
       "Permission denied: " + bin + "/x;touch${IFS}PWNED"},
      {"missing interpreter", 2, bin + "/no-interpreter", "", 2,
       "No such file or directory: /nonexistent/interp (the interpreter of " + bin + "/no-interpreter)"},
      {"a directory as interpreter", 3, bin + "/dir-interpreter", "", 5,
       "Is a directory: /tmp (the interpreter of " + bin + "/dir-interpreter)"},
      {"a directory", 2, bin, "", 5, "Is a directory: " + bin},
      {"missing working directory", 3, RECORDER_PATH, "C:\\nowhere", 3,
       "No such file or directory: " + (tmp / "c/nowhere").string() + " (the working directory)"},
  };
  for (const Case& c : cases) {
    StartRequest r;
    r.programType = c.type;
    r.executable = c.executable;
    r.workingDirectory = c.directory;
    std::string cause;
    EXPECT_EQ(StartCode(session::StartSession(r, "", 0, &cause)), c.result) << c.what;
    EXPECT_EQ(cause, c.cause) << c.what;
  }
  // Now the program is fine and the terminal is missing, so the terminal has to be checked in the
  // same way and named in the cause.
  settings.terminal = (tmp / "bin/no-such-terminal").string();
  kernel::Configure(settings);
  StartRequest r;
  r.programType = programs::kTypeWindowedText;
  r.executable = RECORDER_PATH;
  std::string cause;
  EXPECT_EQ(StartCode(session::StartSession(r, "", 0, &cause)), 2);
  EXPECT_EQ(cause, "No such file or directory: " + bin + "/no-such-terminal (the terminal)");
  EXPECT_TRUE(session::ListSessions().empty());
  // Any run of the recorder, as a program or as a terminal, would have written this file.
  EXPECT_FALSE(std::filesystem::exists(Output())) << "the stand-in terminal never ran";
  EXPECT_FALSE(std::filesystem::exists(tmp / "bin/PWNED"));
}

TEST_F(Start, TextProgramsRunInTheTerminal) {
  StartRequest r;
  r.programType = programs::kTypeWindowedText;
  r.title = "Editor";
  r.executable = RECORDER_PATH;
  const std::string term = (tmp / "bin/xterm").string();
  // With at least one parameter the program follows -e directly, without the helper that the next
  // cases need.
  EXPECT_EQ(Run(r, " a").args, (Args{term, "-T", "Editor", "-e", RECORDER_PATH, "a"}));

  settings.screenHeight = 768;
  kernel::Configure(settings);
  r.programType = programs::kTypeFullScreenText;
  // The position counts y from the bottom of the screen and xterm from the top, so y becomes 768 -
  // 100 - 260 = 408, while x stays 10. The size turns into characters: 480 across gives 80 columns
  // and 260 up gives 20 rows, which is 6 by 13 for each character.
  r.position = {session::kPosSetByHand | session::kPosMaximized | session::kPosKeepOpen, 260, 480, 100, 10, 0, 0};
  // A program alone after "-e" goes through a helper that only execs it: xterm would hand a word
  // it cannot exec to a shell as a command.
  const Args alone{EXEC_HELPER_PATH, RECORDER_PATH};
  Args expected{term, "-T", "Editor", "-geometry", "80x20+10+408", "-fullscreen", "-maximized", "-hold", "-e"};
  expected.insert(expected.end(), alone.begin(), alone.end());
  EXPECT_EQ(Run(r, "").args, expected);

  r.programType = programs::kTypeWindowedText;
  // Without kPosSetByHand the size and place are not used, so no -geometry appears. The true
  // passed to Run below expects the answer to say that the program started in the background.
  r.position = {session::kPosMinimized, 0, 0, 0, 0, 0, 0};
  expected = {term, "-T", "Editor", "-iconic", "-e"};
  expected.insert(expected.end(), alone.begin(), alone.end());
  EXPECT_EQ(Run(r, "", true).args, expected);

  // A terminal that is not xterm gets only the title and the program.
  settings.terminal = Link("someterm").string();
  kernel::Configure(settings);
  r.position.flags = session::kPosKeepOpen | session::kPosMaximized;
  EXPECT_EQ(Run(r, " a").args, (Args{(tmp / "bin/someterm").string(), "-T", "Editor", "-e", RECORDER_PATH, "a"}));
  expected = {(tmp / "bin/someterm").string(), "-T", "Editor", "-e"};
  expected.insert(expected.end(), alone.begin(), alone.end());
  EXPECT_EQ(Run(r, "").args, expected);
}

// Terminals that take the program's arguments after an option of their own get them there; the
// kind is that of the file the terminal's links end at.
TEST_F(Start, EachTerminalGetsTheProgramInItsOwnWay) {
  StartRequest r;
  r.programType = programs::kTypeWindowedText;
  r.title = "Editor";
  r.executable = RECORDER_PATH;
  struct Row {
    const char* name;
    Args before;  // between the terminal and the program
  } rows[] = {
      {"gnome-terminal", {"--title", "Editor", "--"}},
      {"xfce4-terminal", {"-T", "Editor", "-x"}},
      {"mate-terminal", {"-t", "Editor", "-x"}},
      {"konsole", {"-e"}},
      {"kitty", {"-T", "Editor"}},
      {"gnome-terminal.wrapper", {"-T", "Editor", "-e"}},  // Debian's wrappers follow the policy
  };
  for (const Row& row : rows) {
    settings.terminal = Link(row.name).string();
    kernel::Configure(settings);
    Args expected{(tmp / "bin" / row.name).string()};
    expected.insert(expected.end(), row.before.begin(), row.before.end());
    // The parameter "a" keeps the exec helper out of these command lines, so the rows differ only
    // in the terminal's own options.
    expected.insert(expected.end(), {RECORDER_PATH, "a"});
    EXPECT_EQ(Run(r, " a").args, expected) << row.name;
  }
}

TEST_F(Start, TheDefaultTypeDecidesFromTheExecutable) {
  StartRequest r;
  r.executable = RECORDER_PATH;  // a text program: it links no window-system library
  EXPECT_EQ(Run(r, "x").args, (Args{(tmp / "bin/xterm").string(), "-e", RECORDER_PATH, "x"}));
  // "MZ" and 62 zero bytes make up the 64 bytes of a bare DOS header, with nothing that points to
  // a newer format. This is enough for the file to count as a DOS program.
  tmp.Write("c/Games/OLD.EXE", std::string("MZ") + std::string(62, '\0'));
  r.executable = "C:\\GAMES\\OLD.EXE";
  Record rec = Run(r, "");
  ASSERT_FALSE(rec.args.empty());
  EXPECT_EQ(rec.args[0], (tmp / "bin/dosbox").string());  // a DOS program
}

TEST_F(Start, TheCommandProcessor) {
  settings.shell = RECORDER_PATH;
  kernel::Configure(settings);
  // The request names no executable, so the shell from the settings is run, and the parameters
  // decide how.
  StartRequest r;
  const std::string term = (tmp / "bin/xterm").string();
  const std::string shell = RECORDER_PATH;
  EXPECT_EQ(Run(r, "").args, (Args{term, "-e", EXEC_HELPER_PATH, shell}));
  // After /c the rest of the line becomes one argument with its quotes kept, since the shell
  // itself is to read it.
  EXPECT_EQ(Run(r, " /c ls -l \"my dir\"").args, (Args{term, "-e", shell, "-c", "ls -l \"my dir\""}));
  // The option works in either case. To stay open, the shell runs the command and then replaces
  // itself with a fresh shell. The two commands are parted by a real line feed, which the recorder
  // writes as a backslash and "n".
  EXPECT_EQ(Run(r, " /K make all").args, (Args{term, "-e", shell, "-c", "make all\\nexec '" + shell + "'"}));
  // Without /c or /k the parameters are split like those of any program, so the quotes are gone
  // and "an arg" is one argument.
  EXPECT_EQ(Run(r, " script.sh \"an arg\"").args, (Args{term, "-e", shell, "script.sh", "an arg"}));
  // The values a command refers to as "$1", "$2" follow it as the shell's arguments.
  r.commandValues = {"/d/a b;c", "$(x)"};
  // The shell takes the first argument after the command text as $0. Its own path fills that
  // place, so that the values land in $1 and $2. As arguments they are not parsed again, so "$(x)"
  // stays plain text.
  EXPECT_EQ(Run(r, " /c cat \"${1}\" \"${2}\"").args,
            (Args{term, "-e", shell, "-c", "cat \"${1}\" \"${2}\"", shell, "/d/a b;c", "$(x)"}));
}

TEST_F(Start, SlashCRunsTheCommandAndSlashKStays) {
  // A terminal that runs its program in place: the real thing needs a display.
  settings.terminal = Script("passterm", "#!/bin/sh\nwhile [ $# -gt 0 ] && [ \"$1\" != -e ]; do shift; done\nshift\nexec \"$@\"\n").string();
  settings.shell = "/bin/sh";
  kernel::Configure(settings);
  StartRequest r;
  // The commands write to relative names, so this directory decides that out.txt and kept.txt
  // appear in the directory behind drive C.
  r.workingDirectory = "C:\\";
  session::SessionId id = 0;
  ASSERT_EQ(StartCode(session::StartSession(r, " /c echo ran > out.txt"), &id), 0);
  ASSERT_TRUE(session::WaitSession(id, std::chrono::seconds(20)));
  std::ifstream out(tmp / "c/out.txt");
  std::string text;
  std::getline(out, text);
  EXPECT_EQ(text, "ran");

  ASSERT_EQ(StartCode(session::StartSession(r, " /k echo stayed > kept.txt; sleep 60 < /dev/null"), &id), 0);
  EXPECT_TRUE(Eventually([&] { return std::filesystem::exists(tmp / "c/kept.txt"); }));
  // This wait is meant to run out: the sleep still holds the session after 100 ms. It would last a
  // minute, so the test ends it by hand.
  EXPECT_FALSE(session::WaitSession(id, std::chrono::milliseconds(100)));
  EXPECT_TRUE(session::EndSession(id, std::chrono::seconds(2)).Ok());
}

TEST_F(Start, DosProgramsRunInDosboxWithTheDrivesMounted) {
  tmp.Write("c/Games/X.EXE", "MZ");
  StartRequest r;
  r.programType = programs::kTypeDosWindowed;
  r.executable = "C:\\GAMES\\X.EXE";
  r.workingDirectory = "C:\\games";
  const std::string dosbox = (tmp / "bin/dosbox").string();
  const std::string mountC = "MOUNT C \"" + (tmp / "c").string() + "\"";
  // The directory was asked for as "games" but is passed on as it is spelled on disk. The
  // parameters join the program's own command, and EXIT closes DOSBox afterwards because
  // kPosKeepOpen is not set.
  EXPECT_EQ(Run(r, " /p").args,
            (Args{dosbox, "-c", mountC, "-c", "C:", "-c", "CD \\Games", "-c", "C:\\Games\\X.EXE /p", "-c", "EXIT"}));

  r.programType = programs::kTypeDosFullScreen;
  r.workingDirectory = "";  // the current directory, C:\, applies
  r.position.flags = session::kPosKeepOpen;
  // This file lies outside the mapped drives, so DOS has no name for it. Its directory is mounted
  // as an extra drive Y and the program is run from there, while C: stays the current drive. With
  // kPosKeepOpen set there is no EXIT.
  r.executable = tmp.Write("elsewhere/TOOL.COM", "").string();
  EXPECT_EQ(Run(r, "").args, (Args{dosbox, "-fullscreen", "-c", mountC, "-c",
                                   "MOUNT Y \"" + (tmp / "elsewhere").string() + "\"", "-c", "C:", "-c", "CD \\",
                                   "-c", "Y:\\TOOL.COM"}));

  r.executable = "";  // the DOS prompt
  EXPECT_EQ(Run(r, "").args, (Args{dosbox, "-fullscreen", "-c", mountC, "-c", "C:", "-c", "CD \\"}));
  r.executable = "C:\\MISSING.EXE";
  EXPECT_EQ(StartCode(session::StartSession(r, "")), 2);
}

TEST_F(Start, SessionsAreTrackedEndedAndReaped) {
  // The programs would sleep for a minute, so they end during the test only if the session code
  // ends them.
  setenv("RECORDER_SLEEP_MS", "60000", 1);
  StartRequest r;
  r.programType = programs::kTypeVantry;
  r.executable = RECORDER_PATH;
  r.title = "Sleeper";
  session::SessionId a = 0, b = 0;
  const auto before = std::chrono::steady_clock::now();
  ASSERT_EQ(StartCode(session::StartSession(r, ""), &a), 0);
  const auto between = std::chrono::steady_clock::now();
  ASSERT_EQ(StartCode(session::StartSession(r, ""), &b), 0);
  std::vector<session::SessionInfo> running = session::ListSessions();
  ASSERT_EQ(running.size(), 2u);
  EXPECT_EQ(running[0].id, a);
  EXPECT_EQ(running[0].title, "Sleeper");
  // The start time is taken once the program runs, inside the start that made it.
  EXPECT_LE(before, running[0].started);
  EXPECT_LE(running[0].started, between);
  EXPECT_LE(between, running[1].started);
  // The process number is kept now, because the entry leaves the list when the session ends.
  pid_t pid = running[0].pid;

  EXPECT_TRUE(session::EndSession(a).Ok());
  EXPECT_EQ(session::ListSessions().size(), 1u);
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);  // already reaped: no zombie left
  EXPECT_EQ(errno, ECHILD);
  // Signal 0 sends nothing and only asks whether the process exists.
  EXPECT_EQ(kill(pid, 0), -1);

  // A program that ignores the request to end is forced after the grace period.
  session::SessionId stubborn = 0;
  // A signal ignored by the shell stays ignored in the sleep it starts, so SIGTERM ends neither of
  // them.
  r.executable = Script("stubborn", "#!/bin/sh\ntrap '' TERM\nsleep 60\n").string();
  ASSERT_EQ(StartCode(session::StartSession(r, ""), &stubborn), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the shell set its trap
  // The two are b, still asleep, and the stubborn script.
  EXPECT_EQ(session::EndAllSessions(std::chrono::milliseconds(300)), 2u);
  EXPECT_TRUE(session::ListSessions().empty());
  int status = 0;
  // An ended session is no longer listed, but its status can still be asked for. WIFSIGNALED shows
  // that a signal ended the script and not an exit of its own.
  ASSERT_TRUE(session::WaitSession(stubborn, std::chrono::seconds(1), &status));
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(session::EndSession(9999).Failure(), kernel::Error::InvalidHandle);
}

TEST_F(Start, ExitStatusComesBack) {
  setenv("RECORDER_EXIT", "3", 1);
  StartRequest r;
  r.programType = programs::kTypeVantry;
  r.executable = RECORDER_PATH;
  session::SessionId id = 0;
  ASSERT_EQ(StartCode(session::StartSession(r, ""), &id), 0);
  int status = 0;
  ASSERT_TRUE(session::WaitSession(id, std::chrono::seconds(20), &status));
  // WaitSession gives the raw wait status, so the exit code has to be taken out with the macro.
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_TRUE(session::ListSessions().empty());
}

// Starts from two threads at once, of programs that end at once: each start is answered with its
// own session, every child is reaped and waited for, and none is left behind as a zombie.
TEST_F(Start, ManyShortProgramsFromTwoThreadsAreAllReaped) {
  StartRequest r;
  r.programType = programs::kTypeVantry;
  r.executable = "/bin/true";
  // Two threads with 30 starts each make 60 sessions, which fits in those 64. With more than 32
  // each, early ones could drop out of the table before the loop below waits for them.
  constexpr int kEach = 30;  // the table keeps the last 64 ended sessions
  // Each thread fills its own list and the lists are read only after both joins, so they need no
  // lock.
  std::vector<session::SessionId> ids[2];
  auto starter = [&](std::vector<session::SessionId>& out) {
    for (int i = 0; i < kEach; ++i) {
      session::SessionId id = 0;
      if (StartCode(session::StartSession(r, ""), &id) == 0) out.push_back(id);
    }
  };
  std::thread a(starter, std::ref(ids[0])), b(starter, std::ref(ids[1]));
  a.join();
  b.join();
  ASSERT_EQ(ids[0].size() + ids[1].size(), 2u * kEach);
  std::vector<session::SessionId> all(ids[0]);
  all.insert(all.end(), ids[1].begin(), ids[1].end());
  // Sorting brings equal numbers side by side, which is what adjacent_find needs to see a
  // duplicate.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a session number was given twice";
  for (session::SessionId id : all) {
    int status = -1;
    ASSERT_TRUE(session::WaitSession(id, std::chrono::seconds(20), &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Gives the list up to two seconds (200 times 10 ms) to become empty.
  for (int i = 0; i < 200 && !session::ListSessions().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(session::ListSessions().empty());
  // With WNOHANG a child that is still running would give 0 and a zombie its process number. Only
  // -1 with ECHILD means that this process has no children left at all.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "no child is left unreaped";
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
