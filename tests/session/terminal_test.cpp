// Text programs in the real terminal emulator, on a virtual X server.
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "session_fixture.h"

namespace {

// An Xvfb server on a free display for the length of a test.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& name() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

class Terminal : public SessionTest {};

TEST_F(Terminal, TextProgramsRunInTheSystemsTerminal) {
  if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xterm", X_OK) != 0)
    GTEST_SKIP() << "no virtual X server or xterm";
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  setenv("DISPLAY", display.name().c_str(), 1);
  settings.terminal = "";  // the system's own terminal emulator
  kernel::Configure(settings);

  session::StartRequest r;
  r.programType = programs::kTypeWindowedText;
  r.title = "Real terminal";
  r.executable = RECORDER_PATH;
  r.workingDirectory = "C:\\GAMES";
  session::SessionId id = 0;
  ASSERT_EQ(StartCode(session::StartSession(r, R"( one "two words")"), &id), 0);
  // Without "keep the window open" the terminal closes when its program ends.
  ASSERT_TRUE(session::WaitSession(id, std::chrono::seconds(30)));
  Record rec = ReadRecord();
  EXPECT_EQ(rec.args, (std::vector<std::string>{RECORDER_PATH, "one", "two words"}));
  EXPECT_EQ(rec.cwd, (tmp / "c/Games").string());
  EXPECT_EQ(rec.env["DISPLAY"], display.name());

  // With it, the terminal stays after the program until it is ended.
  std::filesystem::remove(Output());
  r.position.flags = session::kPosKeepOpen;
  ASSERT_EQ(StartCode(session::StartSession(r, ""), &id), 0);
  EXPECT_TRUE(Eventually([&] { return std::filesystem::exists(Output()); }));
  EXPECT_FALSE(session::WaitSession(id, std::chrono::milliseconds(300)));
  EXPECT_TRUE(session::EndSession(id, std::chrono::seconds(2)).Ok());
  EXPECT_TRUE(session::ListSessions().empty());
}

// A file name handed to the real default terminal (x-terminal-emulator, which leads to xterm) is
// never read as a command: a program that cannot run is refused before any terminal starts, and one
// whose exec fails only inside the terminal is not handed to a shell there either.
TEST_F(Terminal, FileNamesNeverRunAsCommandsInTheSystemsTerminal) {
  if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xterm", X_OK) != 0)
    GTEST_SKIP() << "no virtual X server or xterm";
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  setenv("DISPLAY", display.name().c_str(), 1);
  settings.terminal = "";
  kernel::Configure(settings);
  const std::string bin = (tmp / "bin").string();
  tmp.Write("bin/x;touch${IFS}PWNED", "#!/bin/sh\necho ran > ran.txt\n");  // no execute bit
  Script("i;touch${IFS}PWNED", "#!/nonexistent/interp\n");
  // Passes every check, fails in the exec: its interpreter's own interpreter is missing.
  Script("inner", "#!/nonexistent/interp\n");
  Script("n;touch${IFS}PWNED", "#!" + bin + "/inner\n");
  std::filesystem::create_symlink(RECORDER_PATH, tmp / "bin/r;touch${IFS}PWNED");

  session::StartRequest r;
  r.programType = programs::kTypeWindowedText;
  r.title = "Hostile";
  r.workingDirectory = "C:\\";
  struct Refused {
    std::string executable;
    uint16_t code;
    std::string cause;
  } refused[] = {
      {bin + "/x;touch${IFS}PWNED", 5, "Permission denied: " + bin + "/x;touch${IFS}PWNED"},
      {bin + "/i;touch${IFS}PWNED", 2,
       "No such file or directory: /nonexistent/interp (the interpreter of " + bin + "/i;touch${IFS}PWNED)"},
  };
  for (const Refused& c : refused) {
    r.executable = c.executable;
    std::string cause;
    EXPECT_EQ(StartCode(session::StartSession(r, "", 0, &cause)), c.code) << c.executable;
    EXPECT_EQ(cause, c.cause);
    EXPECT_TRUE(session::ListSessions().empty()) << "no terminal for a program that cannot run";
  }

  for (const char* name : {"n;touch${IFS}PWNED", "r;touch${IFS}PWNED"}) {
    r.executable = bin + "/" + name;
    session::SessionId id = 0;
    ASSERT_EQ(StartCode(session::StartSession(r, ""), &id), 0) << name;
    // The terminal closes when what it ran has ended; by then a command would have run.
    ASSERT_TRUE(session::WaitSession(id, std::chrono::seconds(30))) << name;
  }
  EXPECT_EQ(ReadRecord().args, std::vector<std::string>{bin + "/r;touch${IFS}PWNED"}) << "the program ran";
  EXPECT_FALSE(std::filesystem::exists(tmp / "c/PWNED"));
  EXPECT_FALSE(std::filesystem::exists(tmp / "c/ran.txt"));
}

}  // namespace
