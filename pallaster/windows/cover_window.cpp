// The "Fake Desktop" window that covers the screen once a shutdown has gone through.
#include "windows/item_window.h"

namespace pallaster {

vantry::MResult FAKEDESKTOPWNDPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2) {
  return vantry::DefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pallaster
