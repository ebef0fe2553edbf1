// Pallaster started in-process on a headless screen, with drive C: in a temporary folder. The
// dialogs run their real modal loops; a script of steps, each run from inside the loop of the
// dialog on top, types into them and presses their buttons, and message boxes are answered from a
// list (else by their default button).
#pragma once

#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "starter_fixture.h"
#include "vantry/dialog.h"

namespace dialogs_test {

namespace fs = std::filesystem;

// A step gets the dialog on top (0 when none is open).
using Step = std::function<void(vantry::Hwnd dlg)>;

struct Box {
  uint16_t id = 0;
  std::string text;
  vantry::Hwnd owner = 0;
  pallaster::BoxStyle style;
};

class DialogTest : public pallaster_test::StarterTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts Pallaster with the drives configured.
  void StartWithDrives();

  // Steps for the next command, run in order.
  void Then(Step step);
  // Sends a menu command to a client and runs the steps inside the dialogs it opens. Afterwards
  // leftOpen names the dialogs that the steps did not end (the fixture closed them).
  void Command(vantry::Hwnd client, uint16_t command);
  // The same around any call that runs a modal dialog.
  void RunModal(const std::function<void()>& open);

  // The open group window of a group (its client), opened first when needed.
  vantry::Hwnd GroupClient(const std::string& group);
  // Runs the queue until a condition holds (up to five seconds); false when it never did.
  bool Eventually(const std::function<bool()>& condition);
  // Waits for an item to show in a window's table; its index, -1 when it did not come.
  int WaitForItem(vantry::Hwnd client, const std::string& title);
  // Selects an item of a window's table by title, waiting for it to come.
  void Select(vantry::Hwnd client, const std::string& title);
  uint32_t AddProgram(uint32_t group, const programs::ProgramDefinition& def);
  // Writes a file on drive C: and answers its drive path.
  std::string WriteFile(const std::string& name, const std::string& content);
  // The box identifiers shown since the last command.
  std::vector<uint16_t> BoxIds() const;

 public:
  // What the fixture's answerers fill in.
  kernel::Settings settings;
  std::vector<Box> boxes;
  std::deque<uint16_t> answers;
  std::vector<uint16_t> leftOpen;
  vantry::Hwnd stepper = 0;
};

// Steps.
// Empties a field, gives it the focus and types the text into it.
Step Type(uint16_t id, std::string text);
// Presses and releases a key where the focus is.
Step Key(uint16_t vk, uint16_t ch = 0);
// Presses a push button (its command is posted, as a click posts it).
Step Press(uint16_t id);
// Gives a control the focus (the control that had it loses it).
Step Focus(uint16_t id);
// Looks at the dialog's controls.
Step Inspect(std::function<void(const vantry::DialogInfo&)> look);
// Clicks a check box or radio button, or chooses the item with that text in a list or combination box.
Step Click(uint16_t id);
Step Choose(uint16_t id, std::string item);
// Writes the screen as a PNG into the test's output folder.
Step Screenshot(std::string name);
// Pointer input at a screen point.
Step Mouse(vantry::Point at, vantry::MouseAction action);
// The items of the dialog's system menu.
std::vector<uint16_t> SystemMenuItems(vantry::Hwnd dlg);

// A control of a dialog's information by identifier (a default one when missing).
const vantry::DialogControlInfo& Control(const vantry::DialogInfo& info, uint16_t id);

}  // namespace dialogs_test
