/*
 * Tests how messages and input reach windows: sends and posts between threads, the quit message,
 * timers, pointer capture, double clicks and keys. Most tests make windows whose procedure records
 * its events, use Idle and TakeLog to drop what creation left behind, then inject input or step
 * the host clock, call Idle again and compare the log. The cross-thread send test uses a Worker
 * with a real thread, which must be started before it is sent anything and stopped before it goes
 * out of scope. Time in the timer and double-click tests is stepped with host_->Advance, not by
 * sleeping.
 */
#include <atomic>
#include <thread>

#include "engine_fixture.h"

using namespace vantry;
using namespace vantry_test;

namespace {

std::atomic<std::thread::id> gAnsweredOn;
// Plain, not atomic: the test sets it before it starts the worker, and starting a thread makes
// earlier writes visible to that thread.
Hwnd gOtherWindow = 0;

MResult WorkerProc(Hwnd h, Msg m, MParam a, MParam b) {
  if (m == kMsgUser) {
    gAnsweredOn = std::this_thread::get_id();
    return a * 2;
  }
  if (m == kMsgUser + 1) return SendMsg(gOtherWindow, kMsgUser + 2, a) + 1;  // back to the sender's thread
  return DefWindowProc(h, m, a, b);
}

MResult MainProc(Hwnd h, Msg m, MParam a, MParam b) {
  // Answers the worker's nested send: for a = 5 it returns 105, WorkerProc adds 1, and the outer
  // send gets 106.
  if (m == kMsgUser + 2) return a + 100;
  return RecordingProc(h, m, a, b);
}

// A worker thread with its own connection, queue and window, running its message loop.
struct Worker {
  std::thread thread;
  std::atomic<Hwnd> window{0};
  std::atomic<bool> ready{false};

  void Start() {
    // The lambda captures this, so the Worker must stay in place until Stop has joined the thread.
    // Destroying a std::thread that is still joinable ends the process.
    thread = std::thread([this] {
      Hab hab = Initialize();
      Hmq q = CreateMsgQueue(hab);
      RegisterClass(hab, "Worker", WorkerProc, 0, 0);
      CreateStruct cs;
      cs.className = "Worker";
      cs.parent = kObject;
      // Stored before ready is set, so once Start sees ready the handle can be read by the sender.
      window = CreateWindow(cs);
      ready = true;
      QMsg m;
      while (GetMsg(hab, m)) DispatchMsg(hab, m);
      DestroyMsgQueue(q);
      Terminate(hab);
    });
    while (!ready) std::this_thread::yield();
  }
  void Stop() {
    // The quit message makes the worker's GetMsg return false, which ends its loop and lets it
    // destroy its queue; without it the join below would wait for ever.
    PostMsg(window, VM_QUIT);
    thread.join();
  }
};

TEST_F(EngineTest, SendAcrossThreadsRunsOnTheWindowsThreadAndWaitsForTheAnswer) {
  RegisterClass(hab_, "Main", MainProc, 0, 0);
  gOtherWindow = Make(kDesktop, 0, 0, 10, 10, false, 0, "Main");
  Worker w;
  w.Start();
  EXPECT_EQ(SendMsg(w.window, kMsgUser, 21), 42u);
  // Compared before Stop, because a joined std::thread no longer reports its old id.
  EXPECT_EQ(gAnsweredOn.load(), w.thread.get_id());
  // The worker sends back to us while we wait for it: we answer in the meantime.
  EXPECT_EQ(SendMsg(w.window, kMsgUser + 1, 5), 106u);
  w.Stop();
}

TEST_F(EngineTest, MessagesPostedByAWorkerArriveInOrder) {
  Hwnd target = Make(kDesktop, 0, 0, 10, 10, false);
  TakeLog();
  std::thread t([&] {
    for (int i = 0; i < 200; ++i) PostMsg(target, kMsgUser, static_cast<MParam>(i));
  });
  t.join();
  // The join above comes first, so all 200 messages have been posted before this thread handles
  // them.
  Idle();
  auto log = TakeLog();
  // Must be an ASSERT: the loop below indexes the log and would run past the end of a shorter one.
  ASSERT_EQ(log.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(log[static_cast<size_t>(i)].mp1, static_cast<MParam>(i));
}

TEST_F(EngineTest, TheQuitMessageEndsGetMsg) {
  PostMsg(0, VM_QUIT);
  QMsg m;
  // GetMsg returns false for the quit message but still fills in m, as the next check shows.
  EXPECT_FALSE(GetMsg(hab_, m));
  EXPECT_EQ(m.msg, VM_QUIT);
  EXPECT_TRUE(CancelShutdown(hmq_, true));
  EXPECT_TRUE(ShutdownCancelled(hmq_));
}

TEST_F(EngineTest, TimersFollowTheHostClock) {
  Hwnd w = Make(kDesktop, 0, 0, 10, 10, false);
  ASSERT_EQ(StartTimer(hab_, w, 7, 100), 7u);
  Idle();
  TakeLog();
  // One unit short of the period of 100, so nothing may arrive yet; the single unit added next
  // makes the timer due.
  host_->Advance(99);
  Idle();
  EXPECT_TRUE(TakeLog().empty());
  host_->Advance(1);
  Idle();
  EXPECT_EQ(TakeLog(), (std::vector<Event>{{w, VM_TIMER, 7, 0}}));
  host_->Advance(350);  // a late timer comes once, not once per missed period
  Idle();
  EXPECT_EQ(TakeLog().size(), 1u);
  ASSERT_TRUE(StopTimer(hab_, w, 7));
  host_->Advance(1000);
  Idle();
  EXPECT_TRUE(TakeLog().empty());
}

// Changes the capture before it hands the message to RecordingProc, so presses and releases are
// still logged like other events.
MResult CaptureOnPress(Hwnd h, Msg m, MParam a, MParam b) {
  if (m == VM_BUTTON1DOWN) SetCapture(h);
  if (m == VM_BUTTON1UP) SetCapture(0);
  return RecordingProc(h, m, a, b);
}

TEST_F(EngineTest, CaptureSendsThePointerToOneWindow) {
  RegisterClass(hab_, "Cap", CaptureOnPress, 0, 0);
  Hwnd a = Make(kDesktop, 0, 0, 100, 100, true, 0, "Cap");
  Hwnd b = Make(kDesktop, 200, 0, 100, 100);
  Idle();
  TakeLog();
  InjectMouse({50, 50}, MouseAction::Down, 1);
  // Lets the press be handled, and the capture be taken, before the move is injected. The next
  // test queues them together instead.
  Idle();
  InjectMouse({250, 60}, MouseAction::Move);
  Idle();
  auto log = TakeLog();
  ASSERT_FALSE(log.empty());
  // The point (250, 60) lies over b, which spans x 200 to 300, yet a gets the move. Because a sits
  // at the desktop's origin, its coordinates equal the desktop's.
  EXPECT_EQ(log.back(), (Event{a, VM_MOUSEMOVE, PointParam({250, 60}), 0}));  // in a's coordinates
  InjectMouse({250, 60}, MouseAction::Up, 1);
  Idle();
  EXPECT_EQ(QueryCapture(), 0u);
  TakeLog();
  InjectMouse({260, 60}, MouseAction::Move);
  Idle();
  log = TakeLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].hwnd, b);
}

TEST_F(EngineTest, PointerInputQueuedBeforeAPressTakesTheCaptureFollowsIt) {
  // A fast press, drag and release arrive together, before the press is handled: the move and the
  // release over the other window still belong to the window the press gave the capture.
  RegisterClass(hab_, "Cap", CaptureOnPress, 0, 0);
  Hwnd a = Make(kDesktop, 0, 0, 100, 100, true, 0, "Cap");
  Hwnd b = Make(kDesktop, 200, 0, 100, 100);
  Idle();
  TakeLog();
  InjectMouse({50, 50}, MouseAction::Down, 1);
  InjectMouse({250, 60}, MouseAction::Move);
  InjectMouse({250, 60}, MouseAction::Up, 1);
  InjectMouse({260, 60}, MouseAction::Move);  // the release let the capture go: b's again
  Idle();
  std::vector<Event> pointer;
  // Keeps just the pointer messages and sets the last field to 0, so mp2 plays no part in the
  // comparison.
  for (const Event& e : TakeLog())
    if (e.msg >= VM_MOUSEMOVE && e.msg <= VM_BUTTON3DBLCLK) pointer.push_back({e.hwnd, e.msg, e.mp1, 0});
  // Window b starts at x = 200, so the last move at (260, 60) on the desktop is (60, 60) in b.
  EXPECT_EQ(pointer, (std::vector<Event>{{a, VM_BUTTON1DOWN, PointParam({50, 50}), 0},
                                         {a, VM_MOUSEMOVE, PointParam({250, 60}), 0},
                                         {a, VM_BUTTON1UP, PointParam({250, 60}), 0},
                                         {b, VM_MOUSEMOVE, PointParam({60, 60}), 0}}));
  EXPECT_EQ(QueryCapture(), 0u);
}

TEST_F(EngineTest, DoubleClicksComeFromTimeAndDistance) {
  Hwnd w = Make(kDesktop, 0, 0, 100, 100);
  Idle();
  // Each call empties the log through TakeLog, so every check sees only the buttons since the
  // previous one.
  auto buttons = [&] {
    std::vector<Msg> out;
    for (auto& e : TakeLog())
      if (e.hwnd == w && e.msg != VM_MOUSEMOVE && e.msg != VM_ACTIVATE && e.msg != VM_SETFOCUS) out.push_back(e.msg);
    return out;
  };
  TakeLog();
  // The clock does not move between the two clicks, so the second press arrives as a double click
  // in place of a plain press.
  for (int i = 0; i < 2; ++i) {
    InjectMouse({10, 10}, MouseAction::Down, 1);
    InjectMouse({10, 10}, MouseAction::Up, 1);
  }
  Idle();
  EXPECT_EQ(buttons(), (std::vector<Msg>{VM_BUTTON1DOWN, VM_BUTTON1UP, VM_BUTTON1DBLCLK, VM_BUTTON1UP}));
  // Separates this round from the clicks above; otherwise its first press could count as the
  // second half of a double click.
  host_->Advance(1000);
  InjectMouse({10, 10}, MouseAction::Down, 1);
  InjectMouse({10, 10}, MouseAction::Up, 1);
  host_->Advance(600);  // too slow
  InjectMouse({10, 10}, MouseAction::Down, 1);
  InjectMouse({10, 10}, MouseAction::Up, 1);
  // 100 is quick enough this time, so only the distance of 30 from (10, 10) to (40, 10) can make
  // the press a plain one.
  host_->Advance(100);
  InjectMouse({40, 10}, MouseAction::Down, 1);  // too far
  Idle();
  EXPECT_EQ(buttons(), (std::vector<Msg>{VM_BUTTON1DOWN, VM_BUTTON1UP, VM_BUTTON1DOWN, VM_BUTTON1UP, VM_BUTTON1DOWN}));
}

TEST_F(EngineTest, KeysGoToTheFocusWithFlagsAndKeyStates) {
  Hwnd w = Make(kDesktop, 0, 0, 100, 100);
  SetFocus(w);
  Idle();
  TakeLog();
  InjectKey(VK_SHIFT, 0, 0, false);
  InjectKey(VK_F4, 0, 0x3E, false);
  InjectKey(VK_F4, 0, 0x3E, true);
  InjectKey(VK_SHIFT, 0, 0, true);
  InjectChar('x');
  // The physical state follows the injected input at once: shift is already up here, although none
  // of the messages has been read.
  EXPECT_EQ(QueryPhysKeyState(VK_SHIFT) & 0x8000, 0);
  QMsg m;
  std::vector<QMsg> got;
  while (PeekMsg(hab_, m)) {
    got.push_back(m);
    // The second message is the F4 press, read while the shift release is still queued, so the key
    // state must show shift down.
    if (got.size() == 2) {
      EXPECT_NE(QueryKeyState(VK_SHIFT) & 0x8000, 0);  // as the message saw it
    }
    DispatchMsg(hab_, m);
  }
  // In order: shift down, F4 down, F4 up, shift up and the character. The indexes 1, 2 and 4 below
  // rely on this.
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(ParamHi(got[1].mp2), VK_F4);
  EXPECT_EQ(ParamLo(got[1].mp1), KC_VIRTUALKEY | KC_SCANCODE | KC_SHIFT);
  // The scan code is in the upper byte of mp1's high half, hence the shift by 8.
  EXPECT_EQ(ParamHi(got[1].mp1) >> 8, 0x3E);
  EXPECT_EQ(ParamLo(got[2].mp1) & (KC_KEYUP | KC_PREVDOWN), KC_KEYUP | KC_PREVDOWN);
  EXPECT_EQ(ParamLo(got[4].mp1), KC_CHAR);
  EXPECT_EQ(ParamLo(got[4].mp2), 'x');
}

}  // namespace
