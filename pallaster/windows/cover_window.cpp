// The "Fake Desktop" window that covers the screen once a shutdown has gone through.
#include "windows/cover_window.h"

#include "desktop/shutdown.h"
#include "desktop/shutdown_dialogs.h"
#include "launch/dos.h"
#include "common/context.h"
#include "common/messages.h"
#include "vantry/dialog.h"
#include "windows/item_window.h"

namespace pallaster {

vantry::MResult ShutdownFinished(vantry::MParam result) {
  ReleaseWorkBlock();
  if (!CurrentShutdown().isShutdown || result != 0) {
    CurrentShutdown().endsPallaster = false;
    EnableEndingCommands(true);
    return 1;
  }
  if (CurrentShutdown().endsPallaster) {
    // The host window was closed: with every program ended, Pallaster ends too, whatever "/d" says.
    if (DosSupportMode() == kDosSessionInUse) EndDosSupport();
    Starter().quitAllowed = 1;
    vantry::PostQueueMsg(Starter().queue, vantry::VM_QUIT);
    return 1;
  }
  // From here on the desktop is gone: the busy pointer stays and only the notice is left.
  CurrentShutdown().completed = true;
  WaitPointerOn();
  if (DosSupportMode() == kDosSessionInUse) EndDosSupport();
  vantry::CreateStruct cs;
  cs.parent = vantry::kDesktop;
  cs.className = kFakeDesktopClass;
  cs.style = vantry::WS_VISIBLE | vantry::WS_SYNCPAINT;
  cs.cx = vantry::QuerySysValue(vantry::SysValue::ScreenWidth);
  cs.cy = vantry::QuerySysValue(vantry::SysValue::ScreenHeight);
  cs.insertBehind = vantry::kTop;
  vantry::CreateWindow(cs);
  vantry::DlgBox(vantry::kDesktop, 0, &SYSLOCKEDDLGPROC, kSysLockedDialog);
  return 1;
}

vantry::MResult FAKEDESKTOPWNDPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2) {
  switch (msg) {
    case vantry::VM_PAINT: {
      gpi::Rect update;
      gpi::Ps ps = vantry::BeginPaint(hwnd, &update);
      gpi::FillRect(ps, update, vantry::SysColorValue(vantry::SysColor::Background));
      vantry::EndPaint(ps);
      return 0;
    }
    case vantry::VM_BUTTON1DOWN:
    case vantry::VM_BUTTON2DOWN:
    case vantry::VM_BUTTON3DOWN:
      return 0;
    default:
      return vantry::DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pallaster
