/*
 * Queues the answer to a dialog before sending the command that opens it, because that command
 * returns only after the dialog's modal loop has ended. An answer travels as a posted message to a
 * hidden driver window, whose procedure posts it again until a visible dialog has the wanted
 * identifier. Other programs run on threads of their own and share only atomics with the main
 * thread. StartWithGroups has to come before the commands and the dialog answers, since it creates
 * the driver window, and TearDown ends the other programs before the rest is taken down.
 */
#include "desktop_fixture.h"

#include <chrono>
#include <cstdlib>

#include "automation/automation.h"
#include "launch/open_item.h"
#include "vantry/dialog.h"
#include "vantry/menu.h"
#include "windows/item_window.h"

namespace desktop_test {

namespace {

constexpr vantry::Msg kDriveDialog = vantry::kMsgUser + 0x7A;
constexpr vantry::Msg kLeave = vantry::kMsgUser + 0x7B;

// Made on the heap by WhenDialogOpens and carried as a pointer in mp1; DriverProc owns it from the
// moment the dialog is found.
struct DialogAction {
  uint16_t id = 0;
  std::function<void(vantry::Hwnd)> action;
};

vantry::MResult DriverProc(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2) {
  if (msg != kDriveDialog) return vantry::DefWindowProc(hwnd, msg, mp1, mp2);
  auto* job = reinterpret_cast<DialogAction*>(mp1);
  for (vantry::Hwnd d : vantry::QueryOpenDialogs()) {
    // A dialog that exists but is still hidden does not count, so the action sees it as the user
    // would.
    if (vantry::QueryWindowId(d) != job->id || !vantry::IsWindowVisible(d)) continue;
    // Taken over before the action runs, so the job is freed however the action ends. The action
    // may queue another job meanwhile.
    std::unique_ptr<DialogAction> done(job);
    done->action(d);
    return 0;
  }
  // Not there yet: look again once the queue has gone round.
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The same pointer goes round again, so the job must not be freed on this path.
  vantry::PostMsg(hwnd, kDriveDialog, mp1);
  return 0;
}

}  // namespace

// Returns once the frame can be used, or the thread has already ended. thread_ is declared last in
// the class, so the atomics that Run writes are initialised before it starts.
OtherProgram::OtherProgram(bool stubborn) : stubborn_(stubborn), thread_([this] { Run(); }) {
  while (!frame_ && !ended_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

OtherProgram::~OtherProgram() {
  // Without this the join would wait forever for a stubborn program.
  Leave();
  if (thread_.joinable()) thread_.join();
}

void OtherProgram::Leave() {
  if (!ended_ && queue_) vantry::PostQueueMsg(queue_, kLeave);
}

void OtherProgram::Run() {
  const vantry::Hab hab = vantry::Initialize();
  queue_ = vantry::CreateMsgQueue(hab);
  vantry::FrameCreate fc;
  fc.flags = vantry::FCF_TITLEBAR | vantry::FCF_SYSMENU | vantry::FCF_SIZEBORDER | vantry::FCF_MINMAX;
  fc.title = stubborn_ ? "Stubborn" : "Obliging";
  fc.frameStyle = vantry::WS_VISIBLE;
  const vantry::Hwnd f = vantry::CreateStdWindow(fc, nullptr);
  vantry::SetWindowPos(f, vantry::kTop, 500, 300, 300, 200, vantry::SWP_MOVE | vantry::SWP_SIZE | vantry::SWP_SHOW);
  // Published after the frame is placed and shown, because the constructor waits for this value.
  frame_ = f;
  for (;;) {
    vantry::QMsg m;
    if (!vantry::GetMsg(hab, m)) {
      // GetMsg answers false for the quit message; a stubborn program drops it and goes on
      // waiting.
      if (stubborn_) continue;
      break;
    }
    // A message posted to the queue has no window, which tells kLeave from a window message of the
    // same number.
    if (m.hwnd == 0 && m.msg == kLeave) break;
    vantry::DispatchMsg(hab, m);
  }
  vantry::DestroyMsgQueue(queue_);
  vantry::Terminate(hab);
  ended_ = true;
}

void DesktopTest::SetUp() {
  LaunchTest::SetUp();
  // As the desktop has it: the programs started from here end with the shutdown.
  vantry::SetSessionShutdownHook([] {
    session::EndAllSessions(std::chrono::milliseconds(500));
    return session::ListSessions().empty();
  });
}

void DesktopTest::TearDown() {
  others_.clear();
  vantry::SetSessionShutdownHook(nullptr);
  LaunchTest::TearDown();
}

void DesktopTest::StartWithGroups(const std::vector<std::string>& groups) {
  WithService([&](programs::ProgramListService& s) {
    for (const std::string& g : groups) ASSERT_TRUE(s.CreateGroup(g, programs::kFlagOpenAtStartup));
  });
  ASSERT_TRUE(StartWithDrives());
  vantry::RegisterClass(pallaster::Starter().anchor, "DesktopTestDriver", &DriverProc, 0, 0);
  vantry::CreateStruct cs;
  cs.parent = vantry::kObject;
  cs.className = "DesktopTestDriver";
  driver_ = vantry::CreateWindow(cs);
  Idle();
}

void DesktopTest::Command(uint16_t command) {
  vantry::SendMsg(pallaster::Starter().groupListClient, vantry::VM_COMMAND, command,
                  vantry::MakeParam(vantry::CMDSRC_MENU, 0));
}

vantry::Hwnd DesktopTest::GroupFrame(const std::string& title) {
  pallaster::ItemTable* groups = GroupList();
  for (int i = 0; groups && i < groups->count; ++i)
    if (title == groups->Entry(i).title) return groups->Entry(i).window;
  return 0;
}

// Pumps before each check, then sleeps 5 ms so that other threads can get on: 2000 rounds make the
// ten seconds.
bool DesktopTest::PumpUntil(const std::function<bool()>& condition) {
  for (int i = 0; i < 2000; ++i) {
    vantry::RunUntilIdle(pallaster::Starter().anchor);
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

void DesktopTest::WhenDialogOpens(uint16_t id, std::function<void(vantry::Hwnd)> action) {
  vantry::PostMsg(driver_, kDriveDialog, reinterpret_cast<vantry::MParam>(new DialogAction{id, std::move(action)}));
}

bool DesktopTest::EndingCommandsEnabled() {
  const vantry::Hwnd menu = vantry::FrameControl(pallaster::Starter().groupListFrame, vantry::FID_MENU);
  return vantry::IsMenuItemEnabled(menu, 305, true) && vantry::IsMenuItemEnabled(menu, 307, true);
}

vantry::Hwnd DesktopTest::MakeFrame(uint32_t flags, gpi::Rect r, const char* title) {
  vantry::FrameCreate fc;
  fc.flags = flags;
  fc.title = title;
  const vantry::Hwnd f = vantry::CreateStdWindow(fc, nullptr);
  vantry::SetWindowPos(f, vantry::kTop, r.xLeft, r.yBottom, r.Width(), r.Height(),
                       vantry::SWP_MOVE | vantry::SWP_SIZE | vantry::SWP_SHOW | vantry::SWP_ZORDER);
  return f;
}

OtherProgram& DesktopTest::StartOtherProgram(bool stubborn) {
  // Held by pointer, so references handed out earlier stay valid when the vector grows.
  others_.push_back(std::make_unique<OtherProgram>(stubborn));
  return *others_.back();
}

gpi::Rect DesktopTest::RectOf(vantry::Hwnd hwnd) {
  vantry::Swp p;
  vantry::QueryWindowPos(hwnd, p);
  return {p.x, p.y, p.x + p.cx, p.y + p.cy};
}

// Does nothing unless PALLASTER_SHOTS names a directory; a picture that cannot be written does not
// fail the test.
void DesktopTest::Shot(const std::string& name) {
  const char* dir = std::getenv("PALLASTER_SHOTS");
  if (!dir) return;
  vantry::UpdateWindow(vantry::kDesktop);
  std::string error;
  automation::WritePng(vantry::ScreenSurface(), std::string(dir) + "/" + name + ".png", error);
}

}  // namespace desktop_test
