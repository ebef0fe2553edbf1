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
  r.programType = session::kTypeWindowed;
  r.title = "Real terminal";
  r.executable = RECORDER_PATH;
  r.workingDirectory = "C:\\GAMES";
  session::SessionId id = 0;
  ASSERT_EQ(session::StartSession(r, R"( one "two words")", 0, &id), 0);
  // Without "keep the window open" the terminal closes when its program ends.
  ASSERT_TRUE(session::WaitSession(id, std::chrono::seconds(30)));
  Record rec = ReadRecord();
  EXPECT_EQ(rec.args, (std::vector<std::string>{RECORDER_PATH, "one", "two words"}));
  EXPECT_EQ(rec.cwd, (tmp / "c/Games").string());
  EXPECT_EQ(rec.env["DISPLAY"], display.name());

  // With it, the terminal stays after the program until it is ended.
  std::filesystem::remove(Output());
  r.position.flags = session::kPosKeepOpen;
  ASSERT_EQ(session::StartSession(r, "", 0, &id), 0);
  EXPECT_TRUE(Eventually([&] { return std::filesystem::exists(Output()); }));
  EXPECT_FALSE(session::WaitSession(id, std::chrono::milliseconds(300)));
  EXPECT_EQ(session::EndSession(id, std::chrono::seconds(2)), 0);
  EXPECT_TRUE(session::ListSessions().empty());
}

}  // namespace
