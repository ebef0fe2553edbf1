/*
 * Checks the services that act on the desktop as a whole: window enumeration, save requests,
 * alarms, the system-modal window and the shutdown of running programs. The simpler tests make
 * windows, inject input or call the service, let the engine go idle and then look at the event
 * log, the screen or a query. The shutdown tests also start programs on threads of their own, each
 * with its own message queue, while the test thread pumps its queue for the result. Time-outs
 * follow the host's clock, which moves only when a test advances it. The session hook is shared
 * state, so the teardown clears it after each test.
 */
#include "vantry/desktop.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "engine_fixture.h"
#include "vantry/frame.h"

using namespace vantry;
using namespace vantry_test;

namespace {

class DesktopTest : public EngineTest {
 protected:
  void TearDown() override {
    // One test installs hooks that hold a reference to a counter in its body, so no hook may stay
    // installed once that body has returned.
    SetSessionShutdownHook(nullptr);
    EngineTest::TearDown();
  }
};

TEST_F(DesktopTest, AnEnumerationHandsOutTheZOrderAsItWasWhenItBegan) {
  Hwnd a = Make(kDesktop, 0, 0, 50, 50);
  Hwnd b = Make(kDesktop, 0, 0, 50, 50);
  Hwnd c = Make(kDesktop, 0, 0, 50, 50, false);
  std::vector<Hwnd> before = QueryChildren(kDesktop);
  // The newest window is on top, and the hidden c is listed like the others.
  ASSERT_EQ(before, (std::vector<Hwnd>{c, b, a}));

  WindowEnumeration en(kDesktop);
  Henum h = BeginEnumWindows(kDesktop);
  ASSERT_TRUE(en.Valid());
  ASSERT_NE(h, 0u);
  EXPECT_EQ(en.Count(), 3u);
  EXPECT_EQ(EnumWindowCount(h), 3u);
  // Meanwhile: a new window, a window brought to the top, one destroyed.
  Make(kDesktop, 0, 0, 50, 50);
  SetWindowPos(a, kTop, 0, 0, 0, 0, SWP_ZORDER);
  DestroyWindow(b);
  // Both loops stop at the first 0, so a destroyed window has to be skipped. If b came back as 0,
  // they would end after c and never reach a.
  std::vector<Hwnd> seen, seenByHandle;
  while (Hwnd w = en.Next()) seen.push_back(w);
  while (Hwnd w = GetNextWindow(h)) seenByHandle.push_back(w);
  // The snapshot was c, b, a. The new window is missing, b is dropped, and a keeps its last place
  // although it is now on top.
  EXPECT_EQ(seen, (std::vector<Hwnd>{c, a}));
  EXPECT_EQ(seenByHandle, seen);
  EXPECT_EQ(GetNextWindow(h), 0u);
  EXPECT_TRUE(EndEnumWindows(h));
  EXPECT_FALSE(EndEnumWindows(h));
  EXPECT_EQ(GetNextWindow(h), 0u);

  EXPECT_EQ(BeginEnumWindows(0x7777777), 0u);
  EXPECT_FALSE(WindowEnumeration(0x7777777).Valid());
}

// A window procedure is a plain function and cannot capture anything, so the record lives at file
// level and the test clears it before use.
std::vector<Hwnd> gSaved;
MResult SavingProc(Hwnd h, Msg m, MParam a, MParam b) {
  if (m == VM_SAVEAPPLICATION) gSaved.push_back(h);
  return DefWindowProc(h, m, a, b);
}

TEST_F(DesktopTest, SaveRequestsReachEveryTopLevelWindowAndAFramesClient) {
  RegisterClass(hab_, "Saving", SavingProc, 0, 0);
  RegisterClass(hab_, "SavingFrame", SavingProc, CS_FRAME, 0);
  gSaved.clear();
  Hwnd plain = Make(kDesktop, 0, 0, 50, 50, true, 0, "Saving");
  Hwnd frame = Make(kDesktop, 0, 0, 50, 50, true, 0, "SavingFrame");
  Hwnd client = Make(frame, 0, 0, 10, 10, true, FID_CLIENT, "Saving");
  Hwnd bare = Make(kDesktop, 0, 0, 50, 50, false, 0, "SavingFrame");  // a frame without a client
  EXPECT_EQ(SaveAllApplications(), 3u);
  // The requests go from the top of the z-order down. The frame itself is not in the list because
  // its client is asked in its place, while a frame without a client is asked directly, even when
  // hidden.
  EXPECT_EQ(gSaved, (std::vector<Hwnd>{bare, client, plain}));
}

TEST_F(DesktopTest, TheFailureNoticeFlashesTheWindowAndIsRecorded) {
  Hwnd w = Make(kDesktop, 100, 100, 50, 40);
  Idle();
  gpi::Surface& screen = ScreenSurface();
  // One point lies inside the window, which covers 100 to 150 across and 100 to 140 up, and the
  // other well outside it.
  gpi::Color inside = screen.At({120, 120}), outside = screen.At({300, 300});
  host_->Advance(7);
  ASSERT_TRUE(Alarm(w));
  // The flash inverts the 24 colour bits, so inverting them once more gives back the old picture.
  EXPECT_EQ(screen.At({120, 120}), inside ^ 0xFFFFFFu);
  EXPECT_EQ(screen.At({300, 300}), outside);
  auto alarms = QueryAlarms();
  ASSERT_EQ(alarms.size(), 1u);
  EXPECT_EQ(alarms[0].hwnd, w);
  EXPECT_EQ(alarms[0].time, 7u);

  Idle();
  EXPECT_EQ(screen.At({120, 120}), inside ^ 0xFFFFFFu) << "the flash lasts a moment";
  host_->Advance(kAlarmFlashMs);
  Idle();
  EXPECT_EQ(screen.At({120, 120}), inside);

  // A refused alarm leaves no record: the count stays at one.
  EXPECT_FALSE(Alarm(0x7777777));
  EXPECT_EQ(QueryAlarms().size(), 1u);
}

TEST_F(DesktopTest, ASystemModalWindowTakesAllInputWhileShown) {
  Hwnd other = Make(kDesktop, 0, 0, 100, 100);
  Hwnd modal = Make(kDesktop, 200, 200, 100, 100);
  Hwnd box = Make(kDesktop, 400, 0, 100, 100);
  SetOwner(box, modal);  // a message box of the modal window
  SetActiveWindow(other);
  Idle();
  ASSERT_TRUE(SetSysModalWindow(modal));
  EXPECT_EQ(QuerySysModalWindow(), modal);
  EXPECT_EQ(QueryActiveWindow(), modal);
  Idle();
  // Empties the log so that the first check below sees only its own click.
  TakeLog();

  // Clicks at a screen point and tells whether w got the button-down message. It takes the whole
  // log, so each call starts with an empty one.
  auto clicked = [&](Hwnd w, Point screen) {
    InjectMouse(screen, MouseAction::Down, 1);
    InjectMouse(screen, MouseAction::Up, 1);
    Idle();
    bool got = false;
    for (const Event& e : TakeLog()) got = got || (e.hwnd == w && e.msg == VM_BUTTON1DOWN);
    host_->Advance(1000);  // no double clicks between the checks
    return got;
  };
  EXPECT_FALSE(clicked(other, {50, 50}));
  EXPECT_NE(QueryActiveWindow(), other);
  EXPECT_TRUE(clicked(modal, {250, 250}));
  EXPECT_TRUE(clicked(box, {450, 50}));

  SetFocus(modal);
  InjectKey(VK_F1, 0, 0, false);
  Idle();
  bool keyToModal = false;
  for (const Event& e : TakeLog()) keyToModal = keyToModal || (e.hwnd == modal && e.msg == VM_CHAR);
  EXPECT_TRUE(keyToModal);
  InjectKey(VK_F1, 0, 0, true);
  SetFocus(other);  // a program moving the focus does not open a way around the modal window
  Idle();
  TakeLog();
  InjectChar('x');
  Idle();
  // The character reaches no window at all: it is not redirected to the modal one either.
  for (const Event& e : TakeLog()) EXPECT_NE(e.msg, VM_CHAR);

  ShowWindow(modal, false);  // hidden, it holds nobody
  EXPECT_TRUE(clicked(other, {50, 50}));
  // Hiding only suspended the modal state; showing the window brings it back without another
  // SetSysModalWindow.
  ShowWindow(modal, true);
  EXPECT_FALSE(clicked(other, {50, 50}));
  SetSysModalWindow(0);
  EXPECT_EQ(QuerySysModalWindow(), 0u);
  EXPECT_TRUE(clicked(other, {50, 50}));
  EXPECT_FALSE(SetSysModalWindow(0x7777777));
}

// A program on a thread of its own: connects, makes its queue and runs its loop. It ends at the quit
// message unless it refuses, and can ask never to get it.
struct Program {
  enum class Kind { Ends, Refuses, Cancelled };
  static constexpr Msg kStop = kMsgUser + 9;

  // Returns only when the queue exists and any cancel request is in force, so a shutdown started
  // right afterwards finds the program ready.
  explicit Program(Kind k) : kind(k) {
    auto started = ready.get_future();
    thread = std::thread([this] {
      Hab hab = Initialize();
      hmq = CreateMsgQueue(hab);
      if (kind == Kind::Cancelled) CancelShutdown(hmq, true);
      ready.set_value();
      QMsg m;
      for (;;) {
        if (GetMsg(hab, m)) {
          if (m.msg == kStop) break;
          DispatchMsg(hab, m);
          continue;
        }
        // GetMsg answers false for the quit message. A refusing program notes it and goes on
        // looping until kStop arrives.
        gotQuit = true;
        if (kind != Kind::Refuses) break;
      }
      Terminate(hab);
    });
    started.wait();
  }
  ~Program() { Stop(); }
  // Can be called twice: after the join the thread is no longer joinable, so the destructor's call
  // does nothing. Without a join, destroying a running std::thread would end the test process.
  void Stop() {
    if (!thread.joinable()) return;
    PostQueueMsg(hmq, kStop);
    thread.join();
  }

  Kind kind;
  std::promise<void> ready;
  // Written by the program's thread and read by the test's, hence atomic, as is gotQuit.
  std::atomic<Hmq> hmq{0};
  std::atomic<bool> gotQuit{false};
  std::thread thread;
};

class ShutdownTest : public DesktopTest {
 protected:
  static constexpr Msg kDone = kMsgUser + 1;

  // Runs the caller's queue until the result arrives, moving the host's clock by `step` while it
  // waits; answers the result.
  MParam AwaitResult(uint32_t step) {
    // The limit uses real time, because the host's clock may be standing still.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    QMsg m;
    while (std::chrono::steady_clock::now() < deadline) {
      while (PeekMsg(hab_, m)) {
        if (m.msg == kDone) return m.mp1;
        DispatchMsg(hab_, m);
      }
      if (step) host_->Advance(step);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ADD_FAILURE() << "no shutdown result";
    return 0xDEAD;
  }
};

TEST_F(ShutdownTest, AnswersZeroWhenEveryProgramEndedAndLeavesCancelledQueuesAlone) {
  Program ends1(Program::Kind::Ends), ends2(Program::Kind::Ends), cancelled(Program::Kind::Cancelled);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // The hook holds a copy of the shared future. ShutdownAllPrograms must return while the hook is
  // still waiting, since the release comes only further down.
  SetSessionShutdownHook([released] {
    released.wait();  // sessions take their time: the shutdown is still running meanwhile
    return true;
  });
  ASSERT_TRUE(ShutdownAllPrograms(0, kDone));
  EXPECT_TRUE(ShutdownRunning());
  EXPECT_FALSE(ShutdownAllPrograms(0, kDone)) << "one shutdown at a time";
  release.set_value();
  EXPECT_EQ(AwaitResult(0), kShutdownAllEnded);
  EXPECT_TRUE(ends1.gotQuit);
  EXPECT_TRUE(ends2.gotQuit);
  EXPECT_FALSE(cancelled.gotQuit);
  EXPECT_FALSE(ShutdownRunning());
  cancelled.Stop();
}

TEST_F(ShutdownTest, AnswersNonZeroWhenAProgramStaysPastTheTimeOut) {
  Program ends(Program::Kind::Ends), refuses(Program::Kind::Refuses);
  Hwnd notify = Make(kDesktop, 0, 0, 10, 10, false);
  ASSERT_TRUE(ShutdownAllPrograms(notify, kDone));
  // Nothing arrives while the host's clock stands still before the time-out.
  host_->Advance(kShutdownTimeoutMs - 1);
  // Real time passes here, so the program threads can handle their quit messages while the host's
  // clock stays one millisecond short of the time-out.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Idle();
  for (const Event& e : TakeLog()) EXPECT_NE(e.msg, kDone);
  // One millisecond is left, so the first step of 1000 takes the clock past the time-out.
  MParam result = AwaitResult(1000);
  EXPECT_EQ(result, kShutdownProgramStayed);
  EXPECT_TRUE(ends.gotQuit);
  EXPECT_TRUE(refuses.gotQuit);
  refuses.Stop();
}

TEST_F(ShutdownTest, TheSessionHookEndsSessionsAndItsRefusalCounts) {
  std::atomic<int> calls{0};
  SetSessionShutdownHook([&] {
    ++calls;
    return true;
  });
  ASSERT_TRUE(ShutdownAllPrograms(0, kDone));
  EXPECT_EQ(AwaitResult(0), kShutdownAllEnded);
  EXPECT_EQ(calls, 1);

  SetSessionShutdownHook([&] {
    ++calls;
    return false;
  });
  // A new shutdown is accepted once the previous result has arrived, and the hook runs once for
  // each.
  ASSERT_TRUE(ShutdownAllPrograms(0, kDone));
  EXPECT_EQ(AwaitResult(0), kShutdownSessionRefused);
  EXPECT_EQ(calls, 2);

  EXPECT_FALSE(ShutdownAllPrograms(0x7777777, kDone)) << "no such window to tell";
}

}  // namespace
