// The host's waiting: another thread's Wake ends it, and a display that goes away ends the session
// once, without the input thread spinning.
#include <thread>

#include "x11_fixture.h"

namespace host_test {
namespace {

TEST_F(X11Test, WakeFromAnotherThreadEndsTheWait) {
  Open(DefaultOptions());
  PumpIdle(50);
  std::thread other([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    vantry::CurrentHost()->Wake();
  });
  host_->WaitForInput(-1);  // returns only when woken: a wait that never ends fails by the test's timeout
  other.join();
}

TEST_F(X11Test, PostFromAnotherThreadReachesTheInputThread) {
  Open(DefaultOptions());
  vantry::Hwnd w = MakeWindow({0, 0, 50, 50}, 0x123456);
  PumpIdle(50);
  std::thread other([w] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    vantry::PostMsg(w, vantry::VM_VSCROLL, 7, 0);
  });
  vantry::QMsg m;
  bool got = false;
  // GetMsg waits in the host; the post must end that wait.
  while (!got && vantry::GetMsg(hab_, m)) {
    vantry::DispatchMsg(hab_, m);
    got = m.msg == vantry::VM_VSCROLL;
  }
  other.join();
  EXPECT_TRUE(got);
}

TEST_F(X11Test, LosingTheDisplayEndsTheSessionOnce) {
  Xvfb own;
  std::string error;
  if (!own.Start(640, 480, error)) GTEST_SKIP() << error;
  int lost = 0;
  auto o = DefaultOptions();
  o.display = own.Display();
  o.onDisplayLost = [&] { ++lost; };
  Open(o);
  vantry::Hwnd w = MakeWindow({0, 0, 100, 100}, 0x654321);
  PumpIdle(50);
  own.Stop();
  EXPECT_TRUE(PumpUntil([&] { return lost > 0; }));
  // Painting goes on without a display, and a wake still ends a wait.
  vantry::InvalidateRect(w, nullptr, false);
  PumpIdle(50);
  std::thread other([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    vantry::CurrentHost()->Wake();
  });
  host_->WaitForInput(-1);
  other.join();
  EXPECT_EQ(lost, 1);
  vantry::Terminate(hab_);
  hab_ = 0;
  vantry::StopEngine();
  host_.reset();
}

}  // namespace
}  // namespace host_test
