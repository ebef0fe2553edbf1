/*
 * Starts DOS programs by typing their commands into the one DOS session and keeps that session's
 * task-list title in step. DetectDosSupport settles the mode, opens the device, finds the
 * session's entry and starts the watcher; StartDosProgram relies on that device and entry when it
 * writes a command block, retitles the entry and switches to it. Both threads work on the one
 * DosState, and Retitle is where they meet.
 */
#include "launch/dos.h"

#include <cstring>
#include <mutex>
#include <string>

#include "kernel/kernel.h"
#include "session/dossession.h"
#include "common/context.h"
#include "common/messages.h"
#include "text/dbcs.h"
#include "vantry/desktop.h"
#include "vantry/resources.h"
#include "vantry/tasklist.h"

namespace pallaster {

namespace {

constexpr std::string_view kDosDevice = "DOS$";
constexpr std::string_view kDosSemaphore = "\\SEM\\DOS$";
constexpr std::string_view kDosSessionClass = "DosSession";
constexpr size_t kWatcherStack = 998;

// The DOS session state. The watcher thread outlives every window, so the state is never
// destroyed; the lock keeps one thread's title change and entry change together.
struct DosState {
  std::mutex mutex;
  int mode = kNoDosSession;
  kernel::Device device;
  vantry::Hswitch entryHandle = 0;
  vantry::TaskEntry entry;
  kernel::SemHandle semaphore = 0;
  bool sessionStarted = false;
  vantry::Hwnd sessionWindow = 0;
};

DosState& State() {
  static DosState& s = *new DosState;
  return s;
}

// A title cut to the task list's 60 bytes, never inside a character.
std::string CutToTitle(const std::string& title) {
  return title.substr(0, cutAtChar(Starter().dbcs, title, vantry::kTaskTitleMax));
}

// Changes the title in the stored entry and then hands over the whole entry, so its other fields
// stay as DetectDosSupport read them.
void Retitle(DosState& s, const std::string& title) {
  std::lock_guard lock(s.mutex);
  vantry::SetTaskTitle(s.entry, CutToTitle(title));
  vantry::ChangeTaskEntry(s.entryHandle, s.entry);
}

void WatchDosSession() {
  DosState& s = State();
  if (!s.semaphore) kernel::EndThread();
  // The semaphore is set anew before each wait, so that the wait lasts until the next signal; left
  // clear after the first one, it would let the loop spin.
  for (;;) {
    (void)kernel::SetSemaphore(s.semaphore);
    (void)kernel::WaitSemaphore(s.semaphore);
    Retitle(s, vantry::LoadString(249, vantry::kTaskTitleMax).value_or("DOS"));
  }
}

// Adds three bytes to the command: 0x80, a blank and the carriage return. The limits in
// BuildDosCommandBlock count them as + 3, so a change here must be made there too.
void AppendLine(std::vector<uint8_t>& block, const std::string& command) {
  block.push_back(0x80);
  block.push_back(' ');
  block.insert(block.end(), command.begin(), command.end());
  block.push_back('\r');
}

vantry::MResult DosSessionWndProc(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2) {
  return vantry::DefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

int DosSupportMode() { return State().mode; }

int DetectDosSupport() {
  DosState& s = State();
  s.mode = kNoDosSession;
  s.entryHandle = 0;
  if (kernel::QueryGlobalInfo()[kernel::kGlobalInfoDosSupport] != 0) return s.mode;
  if (const auto module = kernel::LoadModule("RUDIVO")) {
    s.mode = kDosPropertiesModule;
    // The properties dialog's entry is looked up; nothing here calls it.
    (void)kernel::QueryEntryAddress(*module, "VDMPROPERTYDIALOG");
    return s.mode;
  }
  // A repeated start-up may still hold the device; it is closed before it is opened again.
  s.device.Close();
  auto device = kernel::Device::Open(kDosDevice);
  if (!device) return s.mode;
  s.device = std::move(*device);
  vantry::WindowEnumeration windows(vantry::kDesktop);
  while (const vantry::Hwnd w = windows.Next()) {
    const vantry::Hswitch h = vantry::QueryTaskHandle(w, 0);
    vantry::TaskEntry e;
    if (!h || !vantry::QueryTaskEntry(h, e) || e.session != session::kDosSessionNumber) continue;
    {
      // The entry is stored before the watcher starts, because the watcher retitles from it.
      std::lock_guard lock(s.mutex);
      s.entryHandle = h;
      s.entry = e;
    }
    s.mode = kDosSessionInUse;
    StartDosWatcher();
    break;
  }
  return s.mode;
}

void StartDosWatcher() {
  DosState& s = State();
  // One watcher serves the process; a later start-up in the same process finds it waiting.
  if (s.semaphore) {
    // The device may have been reopened since the semaphore was made, so it is told the handle
    // again, low byte first: 0x00012345 goes out as 45 23 01 00.
    uint8_t data[4];
    for (int i = 0; i < 4; ++i) data[i] = static_cast<uint8_t>(s.semaphore >> (8 * i));
    (void)s.device.Control(session::kDosControlCategory, session::kDosControlSetSemaphore, data, {});
    return;
  }
  const auto created = kernel::CreateSemaphore(kDosSemaphore);
  if (!created) return;
  const kernel::SemHandle sem = *created;
  uint8_t data[4];
  for (int i = 0; i < 4; ++i) data[i] = static_cast<uint8_t>(sem >> (8 * i));
  (void)s.device.Control(session::kDosControlCategory, session::kDosControlSetSemaphore, data, {});
  // Must be set before the thread is created: WatchDosSession ends at once when it finds no
  // semaphore.
  s.semaphore = sem;
  // As before, a watcher that cannot be started is not reported.
  (void)kernel::CreateThread(&WatchDosSession, kWatcherStack);
}

void StartDosSessionEntry() {
  DosState& s = State();
  session::DosSessionHooks hooks;
  // The hooks may keep the reference to s after this function returns, since the state is never
  // destroyed. The window exists to give the task-list entry something to stand for; as a child of
  // the desktop it is also found by the enumeration in DetectDosSupport.
  hooks.addTaskListEntry = [&s](uint16_t number, std::string_view title) {
    if (!vantry::RegisterClass(Starter().anchor, kDosSessionClass, &DosSessionWndProc, 0, 0)) return;
    vantry::CreateStruct cs;
    cs.parent = vantry::kDesktop;
    cs.className = kDosSessionClass;
    cs.text = title;
    s.sessionWindow = vantry::CreateWindow(cs);
    if (!s.sessionWindow) return;
    vantry::TaskEntry e;
    e.hwnd = s.sessionWindow;
    e.pid = vantry::QueryWindowProcess(s.sessionWindow);
    e.session = number;
    vantry::SetTaskTitle(e, title);
    vantry::AddTaskEntry(e);
  };
  hooks.removeTaskListEntry = [&s](uint16_t) {
    if (s.sessionWindow && vantry::IsWindow(s.sessionWindow)) vantry::DestroyWindow(s.sessionWindow);
    s.sessionWindow = 0;
  };
  s.sessionStarted = session::StartDosSession(hooks);
}

void EndDosSupport() {
  DosState& s = State();
  s.device.Close();
  {
    // The watcher is still running and may be inside Retitle, so the handle is cleared under the
    // lock.
    std::lock_guard lock(s.mutex);
    s.entryHandle = 0;
  }
  if (s.sessionStarted) session::StopDosSession();
  s.sessionStarted = false;
  s.mode = kNoDosSession;
}

// For directory "D:\WORK", executable "EDIT.COM" and parameters "A.TXT" the lines are "D:", "CD
// D:\WORK" and "EDIT.COM A.TXT". The drive needs its own line because CD does not change the
// current drive. A refusal leaves the block empty.
uint16_t BuildDosCommandBlock(const char* directory, const char* executable, const char* parameters,
                              std::vector<uint8_t>& block) {
  block.clear();
  if (directory && *directory) {
    const char* d = directory;
    while (*d == ' ') ++d;
    if (d[0] && d[1] == ':') AppendLine(block, std::string(d, 2));
    const std::string cd = std::string("CD ") + directory;
    // A directory of 118 characters just fits: 3 for "CD ", 118, and 3 added bytes make 124.
    if (cd.size() + 3 > kDosDirectoryLineMax) {
      block.clear();
      return 261;
    }
    AppendLine(block, cd);
  }
  const std::string program = std::string(executable ? executable : "") + " " + (parameters ? parameters : "");
  // The longest program line has 123 characters, 126 with the added bytes. The blank after the
  // executable counts even without parameters.
  if (program.size() + 3 >= kDosProgramLineLimit) {
    block.clear();
    return 262;
  }
  AppendLine(block, program);
  block.push_back(0);
  return 0;
}

void StartDosProgram(vantry::Hwnd owner, DetailsBuffer& buffer) {
  DosState& s = State();
  std::vector<uint8_t> block;
  if (const uint16_t refused = BuildDosCommandBlock(buffer.Text(kFieldDirectory), buffer.Text(kFieldExecutable),
                                                    buffer.Text(kFieldParameters), block)) {
    ShowMessage(owner, refused, MessageBoxStyle::Stop, nullptr);
    return;
  }
  if (!s.device.Write(block)) {
    ShowMessage(owner, 247, MessageBoxStyle::StopWithHelp, nullptr);
    vantry::SetFocus(owner);
    return;
  }
  const char* title = buffer.Text(kFieldTitle);
  // The title changes only after the write has succeeded, so a refused start leaves the entry as
  // it was.
  Retitle(s, std::string("DOS ") + (title ? title : ""));
  vantry::SwitchToTask(s.entryHandle);
}

}  // namespace pallaster
