// Pallaster started in-process on a headless screen, with drives in a temporary folder, the
// session recorder standing in for the programs it starts, scripted answers for message boxes and
// typed answers for the parameter dialogs.
#pragma once

#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <thread>

#include "automation/automation.h"
#include "kernel/kernel.h"
#include "launch/open_item.h"
#include "session/dossession.h"
#include "session/session.h"
#include "starter_fixture.h"
#include "vantry/dialog.h"

namespace launch_test {

namespace fs = std::filesystem;

// Boxes shown, and the answers they get: the next scripted one, else the default button.
struct BoxScript {
  std::vector<pallaster::ShownMessage> shown;
  std::deque<uint16_t> answers;
  std::function<void(const pallaster::ShownMessage&)> onShow;
};
BoxScript& Boxes();
// The system-menu items of the last parameter dialog answered.
std::vector<uint16_t>& LastDialogMenu();
uint16_t ScriptedBox(const pallaster::ShownMessage& box);

// What the next parameter dialog gets typed into it (cancel: Esc instead of the text and Enter).
struct DialogAnswer {
  std::string text;
  bool cancel = false;
  std::string screenshot;  // when set, the screen is written there while the dialog shows
  std::function<void()> meanwhile;  // when set, run inside the dialog's loop before it is answered
};
inline DialogAnswer Typed(std::string text) {
  DialogAnswer a;
  a.text = std::move(text);
  return a;
}
inline DialogAnswer Cancelled(std::string screenshot) {
  DialogAnswer a;
  a.cancel = true;
  a.screenshot = std::move(screenshot);
  return a;
}

// Waits up to ten seconds for a condition.
template <typename F>
bool Eventually(F condition) {
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class LaunchTest : public pallaster_test::StarterTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts Pallaster; the kernel's settings are taken as they stand then.
  int StartWithDrives();

  // A program of the recorder in group "Tools"; the recorder writes to Record(title).
  programs::ProgramDefinition RecorderProgram(const std::string& title, const std::string& parameters,
                                              uint8_t type = programs::kTypeVantry);
  uint32_t AddProgram(programs::ProgramListService& s, uint32_t group, const programs::ProgramDefinition& def);
  fs::path Record(const std::string& title) const;
  // Waits for the recorder's file of a program; empty when it did not come.
  std::vector<std::string> WaitForArgs(const std::string& title);
  bool Recorded(const std::string& title, std::chrono::milliseconds wait);
  std::string RecordedCwd(const std::string& title);

  // The open group window of "Tools" (its client), opened first when needed.
  vantry::Hwnd ToolsClient();
  int IndexOf(vantry::Hwnd client, const std::string& title);
  void Open(vantry::Hwnd client, const std::string& title, std::string_view extra = {});

  // Types into the next parameter dialog that opens.
  void AnswerNextDialog(DialogAnswer answer);

  fs::path Link(const std::string& name);

  kernel::Settings settings;
  vantry::Hwnd answerer = 0;
};

}  // namespace launch_test
