/*
 * Runs scripted steps inside the modal loops of real dialogs. Tests queue steps with Then, and
 * RunModal posts a message to the stepper window before it makes the blocking call, so the
 * dialog's own loop dispatches that message to StepperProc. One step runs per message, and the
 * next message is posted when the step returns. After the last step, dialogs still visible are
 * recorded and dismissed, which lets the blocked call return. The window procedure and AnswerBox
 * reach the running test through gTest and gSteps, and StartWithDrives must have created the
 * stepper before a command runs.
 */
#include "dialog_fixture.h"

#include <chrono>
#include <thread>

#include "automation/automation.h"
#include "launch/open_item.h"
#include "vantry/frame.h"
#include "vantry/menu.h"

namespace dialogs_test {

namespace {

constexpr vantry::Msg kRunStep = vantry::kMsgUser + 0x71;
constexpr vantry::Msg kCleanUp = vantry::kMsgUser + 0x72;
// Rounds the clean-up waits, so that what the last step posted (a command, a dismissal) runs first.
constexpr vantry::MParam kCleanUpRounds = 4;

DialogTest* gTest = nullptr;
std::deque<Step> gSteps;

// The last visible entry wins, so this relies on QueryOpenDialogs listing an inner dialog after
// the one that opened it.
vantry::Hwnd TopDialog() {
  vantry::Hwnd top = 0;
  for (vantry::Hwnd d : vantry::QueryOpenDialogs())
    if (vantry::IsWindowVisible(d)) top = d;
  return top;
}

// Scripted answers are used up one per box, and unused ones stay for later commands. Otherwise the
// default button decides: it counts from 1, so 2 picks buttons[1], and a number past the end falls
// back to the first button.
uint16_t AnswerBox(const pallaster::ShownMessage& box) {
  gTest->boxes.push_back(Box{box.id, box.text, box.owner, box.style});
  if (!gTest->answers.empty()) {
    const uint16_t a = gTest->answers.front();
    gTest->answers.pop_front();
    return a;
  }
  const auto buttons = vantry::MessageBoxButtons({box.style.buttons, box.style.icon, box.style.defaultButton});
  const size_t i = static_cast<size_t>(box.style.defaultButton - 1);
  return i < buttons.size() ? buttons[i] : buttons.front();
}

vantry::MResult StepperProc(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2) {
  if (msg == kRunStep) {
    if (gSteps.empty()) return 0;
    // Taken off the queue before it runs, so the empty check below counts just the steps still to
    // come.
    Step step = std::move(gSteps.front());
    gSteps.pop_front();
    step(TopDialog());
    // Posted after what the step injected, so the next step sees its effect.
    vantry::PostMsg(hwnd, gSteps.empty() ? kCleanUp : kRunStep);
    return 0;
  }
  if (msg == kCleanUp) {
    // mp1 carries the round: 0 to 3 post the message again behind whatever is waiting, and 4 goes
    // on to close the dialogs.
    if (mp1 < kCleanUpRounds) {
      vantry::PostMsg(hwnd, kCleanUp, mp1 + 1);
      return 0;
    }
    for (vantry::Hwnd d : vantry::QueryOpenDialogs()) {
      if (!vantry::IsWindowVisible(d)) continue;
      gTest->leftOpen.push_back(vantry::QueryWindowId(d));
      vantry::DismissDlg(d, 0);
    }
    return 0;
  }
  return vantry::DefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

void DialogTest::SetUp() {
  StarterTest::SetUp();
  gTest = this;
  gSteps.clear();
  messageBoxShower_ = &AnswerBox;
  fs::create_directories(dir_.Path() / "c");
  settings.drives['C'] = dir_.Path() / "c";
  settings.startDrive = 'C';
  settings.dosSupportByte = 1;
}

void DialogTest::TearDown() {
  // gTest must stay set until the base class is done, because AnswerBox uses it without a check.
  StarterTest::TearDown();
  gSteps.clear();
  gTest = nullptr;
  for (uint16_t vk : {vantry::VK_BUTTON1, vantry::VK_CTRL, vantry::VK_SHIFT}) vantry::InjectKey(vk, 0, 0, true);
}

void DialogTest::StartWithDrives() {
  kernel::Configure(settings);
  ASSERT_TRUE(Start());
  vantry::RegisterClass(pallaster::Starter().anchor, "DialogTestStepper", &StepperProc, 0, 0);
  vantry::CreateStruct cs;
  cs.parent = vantry::kObject;
  cs.className = "DialogTestStepper";
  stepper = vantry::CreateWindow(cs);
  ASSERT_TRUE(stepper);
  Idle();
}

void DialogTest::Then(Step step) { gSteps.push_back(std::move(step)); }

void DialogTest::Command(vantry::Hwnd client, uint16_t command) {
  RunModal([&] { vantry::SendMsg(client, vantry::VM_COMMAND, command, vantry::MakeParam(vantry::CMDSRC_MENU, 0)); });
}

void DialogTest::RunModal(const std::function<void()>& open) {
  leftOpen.clear();
  boxes.clear();
  // Posted before open(), which does not return while a dialog is up. With no steps queued the
  // clean-up starts at once, so a dialog that opens is still closed.
  vantry::PostMsg(stepper, gSteps.empty() ? kCleanUp : kRunStep);
  open();
  Idle();
  gSteps.clear();
}

vantry::Hwnd DialogTest::GroupClient(const std::string& group) {
  pallaster::ItemTable* groups = GroupList();
  for (int i = 0; groups && i < groups->count; ++i) {
    if (group != groups->Entry(i).title) continue;
    if (!groups->Entry(i).window) pallaster::OpenItem(pallaster::Starter().groupListClient, groups, i, {});
    Idle();
    // Idle may have handled a refresh, so the table is fetched again instead of using the old
    // pointer.
    groups = GroupList();
    return vantry::FrameControl(groups->Entry(i).window, vantry::FID_CLIENT);
  }
  return 0;
}

bool DialogTest::Eventually(const std::function<bool()>& condition) {
  // The program list's notices come from its watcher thread.
  for (int round = 0; round < 500; ++round) {
    Idle();
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

int DialogTest::WaitForItem(vantry::Hwnd client, const std::string& title) {
  int found = -1;
  // Each poll asks for the table anew, and a null table counts as not there yet. Among equal
  // titles the last one is returned.
  Eventually([&] {
    pallaster::ItemTable* t = pallaster::TableOfClient(client);
    for (int i = 0; t && i < t->count; ++i)
      if (title == t->Entry(i).title) found = i;
    return found >= 0;
  });
  return found;
}

void DialogTest::Select(vantry::Hwnd client, const std::string& title) {
  const int i = WaitForItem(client, title);
  ASSERT_GE(i, 0) << "no item " << title;
  pallaster::TableOfClient(client)->selected = static_cast<int16_t>(i);
}

uint32_t DialogTest::AddProgram(uint32_t group, const programs::ProgramDefinition& def) {
  std::vector<uint8_t> b(programs::DetailsSize(def));
  programs::WriteDetails(def, b);
  return Service().AddProgram(b, group).ValueOr(0);
}

// Slashes in the name make subfolders: "a/b.txt" is written below the folder of drive C: and comes
// back as "C:\a\b.txt".
std::string DialogTest::WriteFile(const std::string& name, const std::string& content) {
  const fs::path p = dir_.Path() / "c" / name;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
  std::string drivePath = "C:\\" + name;
  for (char& c : drivePath)
    if (c == '/') c = '\\';
  return drivePath;
}

std::vector<uint16_t> DialogTest::BoxIds() const {
  std::vector<uint16_t> ids;
  for (const Box& b : boxes) ids.push_back(b.id);
  return ids;
}

Step Type(uint16_t id, std::string text) {
  return [id, text](vantry::Hwnd dlg) {
    ASSERT_TRUE(dlg);
    vantry::SetDlgItemText(dlg, id, "");
    vantry::SetFocus(vantry::DialogItemWindow(dlg, id));
    // The cast keeps bytes above 127 from being sign-extended into a wrong character code.
    for (char c : text) vantry::InjectChar(static_cast<uint8_t>(c));
  };
}

Step Key(uint16_t vk, uint16_t ch) {
  return [vk, ch](vantry::Hwnd) {
    vantry::InjectKey(vk, ch, 0, false);
    vantry::InjectKey(vk, ch, 0, true);
  };
}

Step Press(uint16_t id) {
  return [id](vantry::Hwnd dlg) {
    ASSERT_TRUE(dlg);
    // Posted, not sent: a command that opens another dialog would otherwise hold this step inside
    // that dialog's loop, and the step meant for the inner dialog would never be posted.
    vantry::PostMsg(dlg, vantry::VM_COMMAND, id, vantry::MakeParam(vantry::CMDSRC_PUSHBUTTON, 0));
  };
}

Step Focus(uint16_t id) {
  return [id](vantry::Hwnd dlg) {
    ASSERT_TRUE(dlg);
    vantry::SetFocus(vantry::DialogItemWindow(dlg, id));
  };
}

// The callback may capture the test's locals by reference as long as they outlive the RunModal
// call that runs it.
Step Inspect(std::function<void(const vantry::DialogInfo&)> look) {
  return [look](vantry::Hwnd dlg) {
    vantry::DialogInfo info;
    ASSERT_TRUE(dlg && vantry::QueryDialogInfo(dlg, info));
    look(info);
  };
}

Step Click(uint16_t id) {
  return [id](vantry::Hwnd dlg) {
    ASSERT_TRUE(dlg);
    vantry::SendDlgItemMsg(dlg, id, vantry::BM_CLICK);
  };
}

Step Choose(uint16_t id, std::string item) {
  return [id, item](vantry::Hwnd dlg) {
    ASSERT_TRUE(dlg);
    const vantry::Hwnd box = vantry::DialogItemWindow(dlg, id);
    for (uint16_t i = 0; i < vantry::QueryListItemCount(box); ++i)
      if (vantry::QueryListItemText(box, i) == item) {
        vantry::SelectListItem(box, i);
        return;
      }
    ADD_FAILURE() << "no item " << item;
  };
}

Step Screenshot(std::string name) {
  return [name](vantry::Hwnd) {
    // Paints what is still pending, so the picture shows the effect of the earlier steps.
    vantry::UpdateWindow(vantry::kDesktop);
    std::string error;
    automation::WritePng(vantry::ScreenSurface(), std::string(DIALOGS_TEST_OUTPUT_DIR) + "/" + name + ".png", error);
  };
}

Step Mouse(vantry::Point at, vantry::MouseAction action) {
  return [at, action](vantry::Hwnd) { vantry::InjectMouse(at, action, action == vantry::MouseAction::Move ? 0 : 1); };
}

std::vector<uint16_t> SystemMenuItems(vantry::Hwnd dlg) {
  std::vector<uint16_t> items;
  if (const vantry::Hwnd sys = vantry::FrameControl(dlg, vantry::FID_SYSMENU))
    if (const vantry::Hwnd pull = vantry::SubmenuOf(sys, vantry::MenuItemIdAt(sys, 0), false))
      for (int i = 0; i < vantry::QueryMenuItemCount(pull); ++i) items.push_back(vantry::MenuItemIdAt(pull, i));
  return items;
}

// The result points into info and must not outlive it. A missing control fails the test but lets
// it continue on the static default.
const vantry::DialogControlInfo& Control(const vantry::DialogInfo& info, uint16_t id) {
  static const vantry::DialogControlInfo none;
  for (const auto& c : info.controls)
    if (c.id == id) return c;
  ADD_FAILURE() << "no control " << id;
  return none;
}

}  // namespace dialogs_test
