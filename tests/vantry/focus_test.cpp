/*
 * Checks how activation and focus move between windows when a program asks for it, when the active
 * window is destroyed and when the user clicks. Each test makes overlapping-free top-level
 * windows, clears the event log, triggers the change and compares the logged messages or the
 * resulting state. The order of the messages matters as much as their content.
 */
#include "engine_fixture.h"

using namespace vantry;
using namespace vantry_test;

namespace {

// Keeps the log's order and drops the other messages, so the tests can compare exact sequences.
std::vector<Event> OnlyFocusAndActivation(const std::vector<Event>& log) {
  std::vector<Event> out;
  for (auto& e : log)
    if (e.msg == VM_ACTIVATE || e.msg == VM_SETFOCUS) out.push_back(e);
  return out;
}

TEST_F(EngineTest, ActivationAndFocusMessagesComeInOrder) {
  Hwnd a = Make(kDesktop, 0, 0, 100, 100);
  Hwnd aChild = Make(a, 10, 10, 20, 20);
  Hwnd b = Make(kDesktop, 200, 0, 100, 100);
  TakeLog();

  ASSERT_TRUE(SetFocus(aChild));
  // Activation carries the on/off flag first and the other window second; focus messages have them
  // the other way round. The zeros here mean that no window was active or focused before.
  EXPECT_EQ(OnlyFocusAndActivation(TakeLog()),
            (std::vector<Event>{{a, VM_ACTIVATE, 1, 0}, {aChild, VM_SETFOCUS, 0, 1}}));
  EXPECT_EQ(QueryActiveWindow(), a);
  EXPECT_EQ(QueryFocus(), aChild);

  ASSERT_TRUE(SetActiveWindow(b));
  EXPECT_EQ(OnlyFocusAndActivation(TakeLog()),
            (std::vector<Event>{{a, VM_ACTIVATE, 0, b}, {aChild, VM_SETFOCUS, b, 0}, {b, VM_ACTIVATE, 1, a},
                                {b, VM_SETFOCUS, aChild, 1}}));
  // The activated window comes to the top.
  EXPECT_EQ(QueryWindow(a, Relation::Top), b);

  // Coming back, the focus returns to where it was in that window.
  ASSERT_TRUE(SetActiveWindow(a));
  EXPECT_EQ(QueryFocus(), aChild);
}

TEST_F(EngineTest, DestroyingTheActiveWindowActivatesTheNextOneFirst) {
  Hwnd a = Make(kDesktop, 0, 0, 100, 100);
  Hwnd b = Make(kDesktop, 200, 0, 100, 100);
  SetActiveWindow(a);
  // Makes a the previously active window, the one expected to take over when b goes.
  SetActiveWindow(b);
  TakeLog();
  ASSERT_TRUE(DestroyWindow(b));
  auto log = TakeLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], (Event{b, VM_ACTIVATE, 0, a}));
  auto destroy = std::find_if(log.begin(), log.end(), [](const Event& e) { return e.msg == VM_DESTROY; });
  auto activate = std::find(log.begin(), log.end(), Event{a, VM_ACTIVATE, 1, b});
  ASSERT_NE(destroy, log.end());
  ASSERT_NE(activate, log.end());
  // Both iterators point into the same log, so the smaller one is the earlier message.
  EXPECT_LT(activate, destroy);
  EXPECT_EQ(QueryActiveWindow(), a);
  EXPECT_EQ(QueryFocus(), a);
}

TEST_F(EngineTest, ClickActivatesTheWindowUnderThePointer) {
  Hwnd a = Make(kDesktop, 0, 0, 100, 100);
  Hwnd b = Make(kDesktop, 200, 0, 100, 100);
  SetActiveWindow(a);
  // Deals with what is still queued before the click is injected.
  Idle();
  InjectMouse({250, 50}, MouseAction::Move);
  InjectMouse({250, 50}, MouseAction::Down, 1);
  Idle();
  EXPECT_EQ(QueryActiveWindow(), b);
  EnableWindow(a, false);
  InjectMouse({50, 50}, MouseAction::Down, 1);  // disabled windows take no clicks
  Idle();
  EXPECT_EQ(QueryActiveWindow(), b);
}

}  // namespace
