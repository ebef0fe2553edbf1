// Pallaster started in-process with group windows open, for the desktop commands: commands sent
// to the group list window, a driver that acts in dialogs as soon as they open (while their modal
// loop runs), and other Vantry programs on threads of their own.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "launch_fixture.h"
#include "vantry/desktop.h"
#include "vantry/frame.h"

namespace desktop_test {

// Another Vantry program: a thread with its own queue and one sizable frame. It ends when it is
// sent the quit message, unless it is stubborn, and always when it is told to leave.
class OtherProgram {
 public:
  explicit OtherProgram(bool stubborn);
  ~OtherProgram();
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  vantry::Hwnd Frame() const { return frame_; }
  bool Ended() const { return ended_; }
  // Ends a stubborn program that would not end by itself.
  void Leave();

 private:
  void Run();
  bool stubborn_;
  std::atomic<vantry::Hmq> queue_{0};
  std::atomic<vantry::Hwnd> frame_{0};
  std::atomic<bool> ended_{false};
  std::thread thread_;
};

class DesktopTest : public launch_test::LaunchTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts Pallaster with the groups given open at start-up, and the end of started programs at
  // shutdown as the desktop has it.
  void StartWithGroups(const std::vector<std::string>& groups);

  void Command(uint16_t command);
  // The open group window of a group.
  vantry::Hwnd GroupFrame(const std::string& title);
  // Runs the main thread's queue until the condition holds (ten seconds at most).
  bool PumpUntil(const std::function<bool()>& condition);
  // Runs action on the main thread as soon as the dialog with that identifier shows.
  void WhenDialogOpens(uint16_t id, std::function<void(vantry::Hwnd)> action);
  bool EndingCommandsEnabled();
  // A frame of this thread on the desktop (flags FCF_*), shown at r.
  vantry::Hwnd MakeFrame(uint32_t flags, gpi::Rect r, const char* title = "Other");
  OtherProgram& StartOtherProgram(bool stubborn);

  static gpi::Rect RectOf(vantry::Hwnd hwnd);
  void Shot(const std::string& name);

  vantry::Hwnd driver_ = 0;
  std::vector<std::unique_ptr<OtherProgram>> others_;
};

}  // namespace desktop_test
