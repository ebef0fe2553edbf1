#include "desktop/shutdown.h"

#include <cstdio>
#include <cstdlib>

#include "desktop/shutdown_dialogs.h"
#include "model/itemtable.h"
#include "common/command_ids.h"
#include "common/context.h"
#include "vantry/desktop.h"
#include "vantry/dialog.h"
#include "vantry/frame.h"
#include "vantry/menu.h"

namespace pallaster {

namespace {

// The window system's answer to the worker's shutdown request, posted to the worker's queue.
constexpr vantry::Msg kShutdownResult = vantry::kMsgUser + 0x21;

// The worker: touches nothing of Pallaster's but the handle it was given, and says how it went
// with one posted message.
void EndAllPrograms(vantry::Hwnd notify) {
  const vantry::Hab hab = vantry::Initialize();
  const vantry::Hmq hmq = hab ? vantry::CreateMsgQueue(hab) : 0;
  vantry::MParam result = 1;
  if (hmq) {
    // The worker waits for the others; it must not be asked to end itself.
    vantry::CancelShutdown(hmq, true);
    if (!vantry::ShutdownRunning() && vantry::ShutdownAllPrograms(0, kShutdownResult)) {
      vantry::QMsg m;
      for (;;) {
        if (!vantry::GetMsg(hab, m)) {
          if (!vantry::EngineRunning()) break;  // the window system itself has gone
          continue;                             // a stray quit: the answer is still to come
        }
        if (m.hwnd == 0 && m.msg == kShutdownResult) {
          result = m.mp1;
          break;
        }
        vantry::DispatchMsg(hab, m);
      }
    }
    vantry::DestroyMsgQueue(hmq);
  }
  // Held until the thread has ended, so that its work block outlives it.
  kernel::EnterCriticalSection();
  vantry::PostMsg(notify, PM_SHUTDOWNCOMPLETE, result);
  if (hab) vantry::Terminate(hab);
  kernel::EndThread();
}

// A shutdown closes the group windows first, each through its frame's own closing.
void CloseGroupWindows() {
  const StarterContext& sc = Starter();
  const ItemTable* groups = TableOfClient(sc.groupListClient);
  for (int i = 0; groups && i < groups->count; ++i) {
    const vantry::Hwnd window = groups->Entry(i).window;
    if (window && vantry::IsWindow(window)) vantry::SendMsg(window, vantry::VM_SYSCOMMAND, vantry::SC_CLOSE);
  }
}

bool EndingCommandsEnabled() {
  const vantry::Hwnd menu = vantry::FrameControl(Starter().groupListFrame, vantry::FID_MENU);
  return menu && vantry::IsMenuItemEnabled(menu, kCmdShutdown, true) && vantry::IsMenuItemEnabled(menu, kCmdCloseAll, true);
}

void EndEveryProgram(uint16_t isShutdown, bool endsPallaster) {
  StarterContext& sc = Starter();
  ShutdownOperation& op = sc.shutdown;
  // One at a time: while a worker runs, the two commands are disabled, whoever sends them.
  if (!EndingCommandsEnabled()) return;
  // A close of the host window while the question is open would stack a second question on it.
  if (op.asking) return;
  op.asking = true;
  op.isShutdown = isShutdown;
  op.endsPallaster = endsPallaster;
  const uint32_t answer = vantry::DlgBox(vantry::kDesktop, sc.groupListFrame, &SHUTDOWNDLGPROC,
                                         isShutdown ? kShutdownDialog : kCloseAllDialog);
  op.asking = false;
  if (answer != kShutdownGoOn) {
    op.endsPallaster = false;
    return;
  }
  if (isShutdown) CloseGroupWindows();
  op.workBlock = sc.scratchHeap ? sc.scratchHeap->Allocate(kWorkBlockBytes) : nullptr;
  if (!op.workBlock) return;
  EnableEndingCommands(false);
  const vantry::Hwnd notify = sc.groupListClient;
  if (const auto worker = kernel::CreateThread([notify] { EndAllPrograms(notify); }, kWorkBlockBytes)) {
    op.worker = *worker;
  } else {
    sc.scratchHeap->Free(op.workBlock);
    op.workBlock = nullptr;
    op.worker = 0;
    EnableEndingCommands(true);
  }
}

}  // namespace

ShutdownOperation& CurrentShutdown() { return Starter().shutdown; }

void CloseAllCommand() { EndEveryProgram(0, false); }
void ShutdownCommand() { EndEveryProgram(1, false); }
void CloseScreenCommand() {
  // After a Shutdown went through, every program has ended and everything is saved; the final
  // notice waits for the power switch, so closing the screen ends the process at once.
  if (Starter().shutdown.completed) {
    std::fflush(nullptr);
    std::_Exit(0);
  }
  EndEveryProgram(1, true);
}

void ReleaseWorkBlock() {
  ShutdownOperation& op = Starter().shutdown;
  if (!op.workBlock) return;
  // The worker posted its message just before it ends; its block goes only after it has.
  if (op.worker) (void)kernel::WaitThread(op.worker);
  op.worker = 0;
  if (Starter().scratchHeap) Starter().scratchHeap->Free(op.workBlock);
  op.workBlock = nullptr;
}

void EnableEndingCommands(bool enable) {
  const vantry::Hwnd menu = vantry::FrameControl(Starter().groupListFrame, vantry::FID_MENU);
  if (!menu) return;
  vantry::EnableMenuItem(menu, kCmdShutdown, true, enable);
  vantry::EnableMenuItem(menu, kCmdCloseAll, true, enable);
}

}  // namespace pallaster
