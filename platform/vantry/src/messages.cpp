// Posting, sending and getting messages; timers; idleness.
#include <algorithm>
#include <climits>

#include "engine.h"
#include "menu_internal.h"

namespace vantry {
namespace detail {

// Runs the window's procedure with the engine lock released, so that the procedure can make calls
// that take the lock themselves. The lock is held again on return, but the window may be gone by
// then, so callers must not go on using a Window pointer from before the call; they look the
// handle up again. A missing window, or one without a procedure, answers 0.
MResult CallProc(std::unique_lock<std::mutex>& lk, Hwnd hwnd, Msg msg, MParam mp1, MParam mp2) {
  Window* w = W(hwnd);
  if (!w || !w->proc) return 0;
  WindowProc proc = w->proc;
  lk.unlock();
  MResult r = proc(hwnd, msg, mp1, mp2);
  lk.lock();
  return r;
}

// A handle of 0 posts to the calling thread's own queue. Time, pointer position and keys are taken
// now, at posting, so a message that waits long still tells the state it was made in. Answers
// false when the thread has no message queue.
bool PostLocked(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2, bool input) {
  Anchor* a = hwnd ? AnchorOfWindow(hwnd) : CurrentAnchorLocked();
  if (!a || !a->hmq) return false;
  Queued q;
  q.m = QMsg{hwnd, msg, mp1, mp2, NowLocked(), E().pointer};
  q.input = input;
  q.keys = E().keys;
  a->posted.push_back(q);
  WakeAnchor(a);
  return true;
}

namespace {

bool IsButtonDown(Msg m) {
  return m == VM_BUTTON1DOWN || m == VM_BUTTON2DOWN || m == VM_BUTTON3DOWN || m == VM_BUTTON1DBLCLK ||
         m == VM_BUTTON2DBLCLK || m == VM_BUTTON3DBLCLK;
}

bool UnderLock(const Window* w) {
  Hwnd locked = E().locked;
  if (!locked) return false;
  for (const Window* p = w; p; p = W(p->parent))
    if (p->hwnd == locked) return true;
  return false;
}

// The first invalid, showing window of the thread, parents before children.
Window* FindPaintLocked(Window* w, Hab hab) {
  // A window that is not showing ends the search for its whole subtree. A window of another thread
  // does not: its children are still searched, as they may belong to this one.
  if (!ShowingLocked(w)) return nullptr;
  if (w->anchor == hab && !w->update.Empty() && !UnderLock(w)) return w;
  for (Hwnd c : w->children)
    if (Window* found = FindPaintLocked(W(c), hab)) return found;
  return nullptr;
}

// The signed difference keeps this right when the 32-bit clock wraps: due 0xFFFFFFF0 and now 0x10
// give 32, so the timer is due. The first due timer in list order wins, not the one longest
// overdue.
Timer* DueTimerLocked(Hab hab, uint32_t now) {
  for (Timer& t : E().timers)
    if (t.hab == hab && static_cast<int32_t>(now - t.due) >= 0) return &t;
  return nullptr;
}

// Milliseconds to the thread's earliest timer, or -1 when it has none. At 1000, timers due at 1250
// and 990 give 250 and 0, so the answer is 0.
int32_t NextTimerDelayLocked(Hab hab, uint32_t now) {
  int32_t best = -1;
  for (const Timer& t : E().timers) {
    if (t.hab != hab) continue;
    int32_t d = std::max<int32_t>(0, static_cast<int32_t>(t.due - now));
    if (best < 0 || d < best) best = d;
  }
  return best;
}

// Runs one message sent from another thread; answers false when none waits.
bool ServeSentLocked(std::unique_lock<std::mutex>& lk, Anchor* a) {
  if (a->sent.empty()) return false;
  Sent* s = a->sent.front();
  // Taken off the queue before the call, because the procedure runs unlocked and may fetch
  // messages itself; the nested fetch must not run this one again.
  a->sent.pop_front();
  MResult r = CallProc(lk, s->hwnd, s->msg, s->mp1, s->mp2);
  s->result = r;
  // The Sent lives on the sender's stack and is good only until the sender sees done. The result
  // is therefore stored first, and the wake is sent while the lock still keeps the sender from
  // returning.
  s->done = true;
  if (s->wake) s->wake->notify_all();
  return true;
}

bool IsPointerMsg(Msg m) { return m == VM_MOUSEMOVE || (m >= VM_BUTTON1DOWN && m <= VM_BUTTON3DBLCLK); }

// Pointer input that waited in the queue goes where the capture is now: a press handled before it
// may have taken the capture, and a fast press, move and release come in together.
void FollowCaptureLocked(Anchor* a, Queued& q) {
  if (!q.input || !IsPointerMsg(q.m.msg)) return;
  const Hwnd capture = E().capture;
  const Window* w = capture && capture != q.m.hwnd ? W(capture) : nullptr;
  if (!w || w->anchor != a->hab) return;
  const Rect r = ScreenRectOf(w);
  q.m.hwnd = capture;
  // The position is made relative to the capture window's lower left corner: a pointer at (300,
  // 200) over a window at (100, 50) gives (200, 150).
  q.m.mp1 = PointParam({q.m.ptl.x - r.xLeft, q.m.ptl.y - r.yBottom});
}

// Something for the thread: a posted message, a paint or a due timer. Sent messages are served here.
bool FetchLocked(std::unique_lock<std::mutex>& lk, Anchor* a, Queued& out, bool remove) {
  // Order matters here: sent messages first, then posted ones, then paint, then timers. Paint and
  // timer messages are made on demand and not queued, so a steady flow of posted messages holds
  // both back. A paint comes again until the window's update region is empty, even when remove is
  // true.
  while (ServeSentLocked(lk, a)) {
  }
  if (!a->posted.empty()) {
    FollowCaptureLocked(a, a->posted.front());
    out = a->posted.front();
    if (remove) a->posted.pop_front();
    return true;
  }
  if (Window* w = FindPaintLocked(W(kDesktop), a->hab)) {
    out = Queued{QMsg{w->hwnd, VM_PAINT, 0, 0, NowLocked(), E().pointer}, false, {}};
    return true;
  }
  uint32_t now = NowLocked();
  if (Timer* t = DueTimerLocked(a->hab, now)) {
    out = Queued{QMsg{t->hwnd, VM_TIMER, t->id, 0, now, E().pointer}, false, {}};
    // The next tick counts from now, so missed ticks are not made up. A timer of period 100 due at
    // 1000 but fetched at 1350 gives one message and is next due at 1450.
    if (remove) t->due = now + std::max<uint32_t>(t->period, 1);
    return true;
  }
  return false;
}

// Looks at the same sources as FetchLocked without running or removing anything. The two must stay
// in step: a source left out here would let WaitMsg sleep on it and SystemIdle report idleness too
// early.
bool HasWorkLocked(Anchor* a) {
  if (!a->sent.empty() || !a->posted.empty()) return true;
  if (FindPaintLocked(W(kDesktop), a->hab)) return true;
  return DueTimerLocked(a->hab, NowLocked()) != nullptr;
}

// Waits for something to arrive for the thread; the input thread waits in the host.
void BlockLocked(std::unique_lock<std::mutex>& lk, Anchor* a) {
  FlushDamageLocked();
  int32_t timeout = NextTimerDelayLocked(a->hab, NowLocked());
  // Set before the other threads are notified, since SystemIdle counts another thread as idle only
  // while this flag is up.
  a->waiting = true;
  for (auto& [hab, other] : E().anchors) other->cv.notify_all();  // idle watchers look again
  if (a->hab == E().inputAnchor && E().host) {
    Host* host = E().host;
    // The host's wait knows nothing of the engine lock, so it is released by hand; the condition
    // variable waits below release it themselves. A wake with nothing to fetch does no harm, as
    // the callers loop and test again.
    lk.unlock();
    host->WaitForInput(timeout);
    lk.lock();
  } else if (timeout < 0) {
    a->cv.wait(lk);
  } else {
    a->cv.wait_for(lk, std::chrono::milliseconds(std::max(timeout, 1)));
  }
  a->waiting = false;
}

// Completes the removal of a message from the queue. It becomes the thread's last message, for
// QueryMsgTime and QueryMsgPos, and input also brings the keys stored at posting, so the thread's
// key state moves in step with the messages it has taken.
void Deliver(std::unique_lock<std::mutex>& lk, Anchor* a, Queued& q) {
  a->last = q.m;
  if (q.input) a->keys = q.keys;
  if (q.input && q.m.msg == VM_CHAR) {
    lk.unlock();
    TranslateInput(q.m);
    lk.lock();
  }
  if (!q.input || !IsButtonDown(q.m.msg)) return;
  ForgetAltAlone();
  // A click activates the window's top-level window before the click is seen.
  Window* w = W(q.m.hwnd);
  Hwnd top = TopLevelLocked(q.m.hwnd);
  if (w && top && top != E().active && top != kDesktop) {
    // Activation runs unlocked and can change or destroy windows, even the clicked one.
    // DispatchMsg copes with that by looking up the handle again.
    lk.unlock();
    SetActiveWindow(top);
    lk.lock();
  }
}

}  // namespace

bool HasPaintLocked(Hab hab) { return FindPaintLocked(W(kDesktop), hab) != nullptr; }

}  // namespace detail

using namespace detail;

bool PostMsg(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2) {
  if (!Running()) return false;
  std::lock_guard lk(E().mu);
  if (hwnd && !W(hwnd)) return false;
  return PostLocked(hwnd, msg, mp1, mp2);
}

bool PostQueueMsg(Hmq hmq, Msg msg, MParam mp1, MParam mp2) {
  if (!Running() || !hmq) return false;
  std::lock_guard lk(E().mu);
  for (auto& [hab, a] : E().anchors) {
    if (a->hmq != hmq) continue;
    // The message has no window, so DispatchMsg answers 0 for it; the loop that gets it must act
    // on it itself.
    a->posted.push_back(Queued{QMsg{0, msg, mp1, mp2, NowLocked(), E().pointer}, false, {}});
    WakeAnchor(a.get());
    return true;
  }
  return false;
}

MResult SendMsg(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2) {
  if (!Running()) return 0;
  std::unique_lock lk(E().mu);
  Window* w = W(hwnd);
  if (!w) return 0;
  Anchor* target = AnchorOf(w->anchor);
  Anchor* me = CurrentAnchorLocked();
  // Within one thread a send is a plain call. A window whose anchor is 0 or no longer exists has
  // no thread to serve it, so its procedure runs on the caller.
  if (!target || target == me || w->anchor == 0) return CallProc(lk, hwnd, msg, mp1, mp2);
  if (!target->hmq) return 0;
  std::condition_variable local;
  // The target's queue holds a pointer to this local, so the function must not return before done
  // is set.
  Sent s;
  s.hwnd = hwnd;
  s.msg = msg;
  s.mp1 = mp1;
  s.mp2 = mp2;
  // A sender with an anchor waits on its own condition variable, so that both the answer and a
  // message sent to it wake the loop below. A thread without an anchor can be sent nothing and
  // uses the local one.
  s.wake = me ? &me->cv : &local;
  target->sent.push_back(&s);
  WakeAnchor(target);
  if (me) ++me->sending;
  while (!s.done) {
    // While waiting, answer what other threads send to us, so that two threads sending to each
    // other do not wait for ever.
    if (me && ServeSentLocked(lk, me)) continue;
    s.wake->wait(lk);
  }
  if (me) --me->sending;
  return s.result;
}

bool GetMsg(Hab hab, QMsg& out) {
  if (!Running()) return false;
  std::unique_lock lk(E().mu);
  Anchor* a = AnchorOf(hab);
  if (!a || a->hab != CurrentAnchor() || !a->hmq) return false;
  Queued q;
  while (!FetchLocked(lk, a, q, true)) {
    BlockLocked(lk, a);
    // The wait released the lock, so the anchor is looked up again; it may be gone or have lost
    // its queue.
    a = AnchorOf(hab);
    if (!a || !a->hmq) return false;
  }
  Deliver(lk, a, q);
  out = q.m;
  // The quit message is still handed out in full, but the false answer ends the usual get and
  // dispatch loop. Failures answer false too.
  return out.msg != VM_QUIT;
}

bool PeekMsg(Hab hab, QMsg& out, bool remove) {
  if (!Running()) return false;
  std::unique_lock lk(E().mu);
  Anchor* a = AnchorOf(hab);
  if (!a || a->hab != CurrentAnchor() || !a->hmq) return false;
  Queued q;
  if (!FetchLocked(lk, a, q, remove)) {
    if (a->hab == E().inputAnchor && E().host) {  // let the host hand over input that is waiting
      Host* host = E().host;
      FlushDamageLocked();
      lk.unlock();
      host->WaitForInput(0);
      lk.lock();
    }
    if (!FetchLocked(lk, a, q, remove)) return false;
  }
  // A message only looked at stays queued and leaves the last message, the key state and the
  // active window alone. Sent messages are served in either case.
  if (remove) Deliver(lk, a, q);
  out = q.m;
  return true;
}

MResult DispatchMsg(Hab, const QMsg& m) {
  if (!Running() || !m.hwnd) return 0;
  std::unique_lock lk(E().mu);
  Window* w = W(m.hwnd);
  if (!w) return 0;
  if (m.msg == VM_TIMER) {
    // A timer stopped after its message was made is not delivered.
    bool live = std::any_of(E().timers.begin(), E().timers.end(),
                            [&](const Timer& t) { return t.hwnd == m.hwnd && t.id == m.mp1; });
    if (!live) return 0;
  }
  gpi::Region before;
  // Kept for comparison after the call. Only an unchanged region is cleared there; a region that
  // was partly validated or has grown remains and brings another paint message.
  if (m.msg == VM_PAINT) before = w->update;
  MResult r = CallProc(lk, m.hwnd, m.msg, m.mp1, m.mp2);
  if (m.msg == VM_PAINT) {
    // A procedure that ignores its paint message would get it again for ever.
    if (Window* after = W(m.hwnd); after && after->update == before) {
      after->update.Clear();
      after->erase = false;
    }
  }
  return r;
}

bool WaitMsg(Hab hab) {
  if (!Running()) return false;
  std::unique_lock lk(E().mu);
  Anchor* a = AnchorOf(hab);
  if (!a || !a->hmq) return false;
  while (!HasWorkLocked(a)) {
    BlockLocked(lk, a);
    a = AnchorOf(hab);
    if (!a || !a->hmq) return false;
  }
  return true;
}

// Handles what is ready and does not block for more. A quit message is remembered while the loop
// goes on, so what was queued behind it is still dispatched; the answer is then false.
bool RunUntilIdle(Hab hab) {
  QMsg m;
  bool quit = false;
  for (;;) {
    {
      // This scope ends before DispatchMsg, which locks the same non-recursive mutex.
      std::unique_lock lk(E().mu);
      Anchor* a = AnchorOf(hab);
      if (!a || !a->hmq) return false;
      Queued q;
      if (!FetchLocked(lk, a, q, true)) {
        FlushDamageLocked();
        return !quit;
      }
      Deliver(lk, a, q);
      m = q.m;
    }
    if (m.msg == VM_QUIT) {
      quit = true;
      continue;
    }
    DispatchMsg(hab, m);
  }
}

// Timers count as work only once due. The calling thread is running this function and so cannot be
// waiting; it need only have no work and no send in progress.
bool SystemIdle() {
  if (!Running()) return true;
  std::lock_guard lk(E().mu);
  Hab me = CurrentAnchor();
  for (auto& [hab, a] : E().anchors) {
    if (!a->hmq) continue;
    if (a->sending > 0) return false;
    if (HasWorkLocked(a.get())) return false;
    if (hab != me && !a->waiting) return false;
  }
  return true;
}

uint32_t QueryMsgTime(Hab hab) {
  std::lock_guard lk(E().mu);
  Anchor* a = AnchorOf(hab);
  return a ? a->last.time : 0;
}

Point QueryMsgPos(Hab hab) {
  std::lock_guard lk(E().mu);
  Anchor* a = AnchorOf(hab);
  return a ? a->last.ptl : Point{};
}

// Threads asleep on their condition variables wake and work out their timer delays afresh. The
// input thread is left out, as it waits in the host.
void ClockAdvanced() {
  if (!Running()) return;
  std::lock_guard lk(E().mu);
  for (auto& [hab, a] : E().anchors)
    if (hab != E().inputAnchor) a->cv.notify_all();
}

bool NextTimerDue(uint32_t& due) {
  if (!Running()) return false;
  std::lock_guard lk(E().mu);
  uint32_t now = NowLocked();
  bool any = false;
  int32_t best = 0;
  for (const Timer& t : E().timers) {
    // Distances from now are compared, not the due times, so the clock may wrap. At 500, timers
    // due at 450 and 700 give -50 and 200; the overdue one wins and the answer is raised to 500.
    int32_t d = static_cast<int32_t>(t.due - now);
    if (!any || d < best) best = d;
    any = true;
  }
  if (any) due = now + static_cast<uint32_t>(std::max(best, 0));
  return any;
}

uint32_t StartTimer(Hab hab, Hwnd hwnd, uint32_t id, uint32_t periodMs) {
  // An id of 0 is refused because 0 is the answer for failure.
  if (!Running() || id == 0) return 0;
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  if (!w || !AnchorOf(hab)) return 0;
  uint32_t due = NowLocked() + std::max<uint32_t>(periodMs, 1);
  // Window and id together name a timer, so starting it again changes its period and due time and
  // adds no second entry.
  for (Timer& t : E().timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.period = periodMs;
      t.due = due;
      return id;
    }
  }
  // The timer belongs to the window's thread, whatever hab was passed. That thread is woken
  // because it may be asleep with a longer timeout, or with none.
  E().timers.push_back(Timer{hwnd, id, periodMs, due, w->anchor});
  WakeAnchor(AnchorOf(w->anchor));
  return id;
}

bool StopTimer(Hab, Hwnd hwnd, uint32_t id) {
  if (!Running()) return false;
  std::lock_guard lk(E().mu);
  auto n = std::erase_if(E().timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  return n > 0;
}

}  // namespace vantry
