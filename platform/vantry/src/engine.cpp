// Engine lifetime, connections and queues, system values and colours.
#include "builtin.h"
#include "engine.h"
#include "vantry/parts.h"

namespace vantry {
namespace detail {

namespace {
// Keeps the one engine object and handles its lifetime, the threads joined to it, and the system
// values and colours. StartEngine builds it around a Host; Initialize then gives the calling
// thread an anchor, remembered in tCurrent, and CreateMsgQueue gives that anchor its one queue.
// Terminate undoes both for its thread, and StopEngine drops the whole engine. The records are
// guarded by gEngine->mu, which is not recursive: the lookups and the functions named Locked
// expect it held, while functions that send messages copy the handles they need and release it
// first.
std::unique_ptr<Engine> gEngine;
thread_local Hab tCurrent = 0;

// Must run with the engine lock released, because QuerySysColor below takes it.
MResult DesktopProc(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2) {
  if (msg == VM_PAINT) {
    // Where the host shows the user's own desktop below our windows, no pel of ours outside them is
    // ever seen: not even the erase, which would fill (and fault in) most of the screen's memory.
    if (gEngine->host && !gEngine->host->ShowsDesktop()) {
      ValidateRect(hwnd, nullptr);
      return 0;
    }
    gpi::Ps ps = BeginPaint(hwnd, nullptr);
    Rect r;
    QueryWindowRect(hwnd, r);
    gpi::FillRect(ps, r, QuerySysColor(SysColor::Background));
    EndPaint(ps);
    return 0;
  }
  if (msg == VM_CLOSE) return 0;  // the desktop never asks to quit
  return DefWindowProc(hwnd, msg, mp1, mp2);
}
}  // namespace

Engine& E() { return *gEngine; }
bool Running() { return gEngine != nullptr; }

Window* W(Hwnd hwnd) {
  auto it = gEngine->windows.find(hwnd);
  return it == gEngine->windows.end() ? nullptr : it->second.get();
}

Anchor* AnchorOf(Hab hab) {
  auto it = gEngine->anchors.find(hab);
  return it == gEngine->anchors.end() ? nullptr : it->second.get();
}

// A nonzero tCurrent is still looked up, so the result is null when the engine has no anchor of
// that number.
Anchor* CurrentAnchorLocked() { return tCurrent ? AnchorOf(tCurrent) : nullptr; }

Anchor* AnchorOfWindow(Hwnd hwnd) {
  Window* w = W(hwnd);
  return w ? AnchorOf(w->anchor) : nullptr;
}

uint32_t NowLocked() { return gEngine->host ? gEngine->host->Now() : 0; }

// Takes null, so a lookup that found nothing can be passed straight in. The anchor that takes
// input is woken through the host as well as through its condition variable.
void WakeAnchor(Anchor* a) {
  if (!a) return;
  a->cv.notify_all();
  if (a->hab == gEngine->inputAnchor && gEngine->host) gEngine->host->Wake();
}

void NoteDamageLocked(const gpi::Region& r) { gEngine->damage.Union(r); }

void FlushDamageLocked() {
  if (gEngine->damage.Empty()) return;
  // The region is copied and cleared before the host is told, so damage noted during the call
  // stays for the next flush instead of being wiped.
  gpi::Region d = gEngine->damage;
  gEngine->damage.Clear();
  if (gEngine->host) gEngine->host->ScreenChanged(d);
}

void BeforeScreenWriteLocked(const Rect& area) {
  if (gEngine->host) gEngine->host->BeforeScreenWrite(area);
}

// Takes no lock itself and needs gEngine set. Both arrays start zeroed, so an entry not set here
// reads as 0.
void InitSystemValues(Size screen) {
  auto& v = gEngine->sysValues;
  auto set = [&](SysValue k, int32_t value) { v[static_cast<size_t>(k)] = value; };
  set(SysValue::ScreenWidth, screen.cx);
  set(SysValue::ScreenHeight, screen.cy);
  set(SysValue::BorderWidth, 1);
  set(SysValue::BorderHeight, 1);
  set(SysValue::IconWidth, 32);
  set(SysValue::IconHeight, 32);
  set(SysValue::PointerWidth, 32);
  set(SysValue::PointerHeight, 32);
  set(SysValue::VScrollWidth, 16);
  set(SysValue::HScrollHeight, 16);
  set(SysValue::VScrollArrowHeight, 16);
  set(SysValue::HScrollArrowWidth, 16);
  set(SysValue::DoubleClickWidth, 8);
  set(SysValue::DoubleClickHeight, 8);
  set(SysValue::DoubleClickTime, 500);
  set(SysValue::ScrollRate, 50);
  set(SysValue::FirstScrollRate, 200);
  set(SysValue::TitleBarHeight, 20);
  set(SysValue::MenuHeight, 20);
  set(SysValue::SizeBorderWidth, 4);
  set(SysValue::SizeBorderHeight, 4);
  set(SysValue::MinMaxButtonWidth, 20);
  set(SysValue::MinMaxButtonHeight, 20);
  set(SysValue::CursorLevel, 0);
  set(SysValue::PointerLevel, 0);
  set(SysValue::CursorRate, 500);
  set(SysValue::DragWidth, 4);
  set(SysValue::DragHeight, 4);
  set(SysValue::MinimizedWidth, 72);
  set(SysValue::MinimizedHeight, 60);

  auto& c = gEngine->sysColors;
  auto col = [&](SysColor k, gpi::Color value) { c[static_cast<size_t>(k)] = value; };
  col(SysColor::Background, 0x3A6E8C);
  col(SysColor::Window, 0xFFFFFF);
  col(SysColor::WindowText, 0x000000);
  col(SysColor::WindowFrame, 0x000000);
  col(SysColor::HighlightBackground, 0x1F3F8F);
  col(SysColor::HighlightForeground, 0xFFFFFF);
  col(SysColor::ActiveTitle, 0x2B55A8);
  col(SysColor::InactiveTitle, 0xB8B8B8);
  col(SysColor::ActiveTitleText, 0xFFFFFF);
  col(SysColor::InactiveTitleText, 0x303030);
  col(SysColor::TitleBottom, 0x808080);
  col(SysColor::Menu, 0xF0F0F0);
  col(SysColor::MenuText, 0x000000);
  col(SysColor::MenuHighlight, 0x1F3F8F);
  col(SysColor::MenuHighlightText, 0xFFFFFF);
  col(SysColor::ButtonMiddle, 0xD4D0C8);
  col(SysColor::ButtonLight, 0xFFFFFF);
  col(SysColor::ButtonDark, 0x808080);
  col(SysColor::ButtonDefault, 0x000000);
  col(SysColor::ScrollBar, 0xE4E4E4);
  col(SysColor::DialogBackground, 0xD4D0C8);
  col(SysColor::ActiveBorder, 0xC8C8C8);
  col(SysColor::InactiveBorder, 0xC8C8C8);
  col(SysColor::IconText, 0xFFFFFF);
  col(SysColor::Shadow, 0x404040);
  col(SysColor::DisabledText, 0x808080);
  col(SysColor::HelpBackground, 0xFFFFE0);
  col(SysColor::HelpText, 0x000000);
}

// Returns copies, so the caller can walk the list and send messages without the lock. The map is
// ordered by anchor number, so queues of earlier anchors come first; anchors without a queue are
// left out.
std::vector<QueueInfo> QueuesSnapshot() {
  std::vector<QueueInfo> out;
  if (!gEngine) return out;
  std::lock_guard lk(gEngine->mu);
  for (auto& [hab, a] : gEngine->anchors)
    if (a->hmq) out.push_back(QueueInfo{a->hmq, hab, a->cancelShutdown});
  return out;
}

}  // namespace detail

using namespace detail;

// The host is borrowed, not owned: its address is kept, so it must outlive the engine. A second
// start while one runs returns false and changes nothing.
bool StartEngine(Host& host) {
  if (gEngine) return false;
  // Set before the rest is filled in, because InitSystemValues and W work through gEngine.
  gEngine = std::make_unique<Engine>();
  Engine& e = *gEngine;
  e.host = &host;
  Size sz = host.ScreenSize();
  e.screen.Resize(sz.cx, sz.cy, host.ScreenPels(sz));
  InitSystemValues(sz);
  e.workAreas = host.WorkAreas();
  e.classes["#desktop"] = ClassInfo{"#desktop", DesktopProc, 0, 0};
  e.classes["#object"] = ClassInfo{"#object", DefWindowProc, 0, 0};
  // The two root windows are entered by hand under their fixed handles. Their anchor stays 0 until
  // the first Initialize; only the desktop is visible, and both take the screen's size.
  for (Hwnd h : {kDesktop, kObject}) {
    auto w = std::make_unique<Window>();
    w->hwnd = h;
    w->className = h == kDesktop ? "#desktop" : "#object";
    w->proc = h == kDesktop ? DesktopProc : DefWindowProc;
    w->style = h == kDesktop ? static_cast<uint32_t>(WS_VISIBLE) : 0u;
    w->cx = sz.cx;
    w->cy = sz.cy;
    e.windows[h] = std::move(w);
  }
  // Marks the whole screen for a first paint with erase.
  InvalidateTreeLocked(W(kDesktop), gpi::Region(Rect{0, 0, sz.cx, sz.cy}), false, true);
  RegisterBuiltinClasses();
  return true;
}

void StopEngine() {
  if (!gEngine) return;
  // Runs before the lock is taken and while the engine still exists, since the background services
  // may be using both.
  StopDesktopServices();
  {
    std::lock_guard lk(gEngine->mu);
    for (auto& [hab, a] : gEngine->anchors) {
      for (Sent* s : a->sent) {
        s->done = true;
        if (s->wake) s->wake->notify_all();
      }
    }
  }
  gEngine.reset();
  tCurrent = 0;
}

bool EngineRunning() { return gEngine != nullptr; }

EngineCounts QueryEngineCounts() {
  EngineCounts c;
  if (!gEngine) return c;
  std::lock_guard lock(gEngine->mu);
  c.windows = gEngine->windows.size();
  c.anchors = gEngine->anchors.size();
  for (const auto& [hab, anchor] : gEngine->anchors) c.queues += anchor->hmq != 0 ? 1 : 0;
  c.timers = gEngine->timers.size();
  return c;
}
Host* CurrentHost() { return gEngine ? gEngine->host : nullptr; }
gpi::Surface& ScreenSurface() { return gEngine->screen; }

// The engine must be running. The surface, the two size values and both root windows change under
// one lock, so no other holder of the lock sees them disagree.
void ResizeScreen(Size size) {
  std::vector<Hwnd> tops;
  {
    std::lock_guard lk(gEngine->mu);
    Engine& e = *gEngine;
    e.screen.Resize(size.cx, size.cy, e.host->ScreenPels(size));
    e.sysValues[static_cast<size_t>(SysValue::ScreenWidth)] = size.cx;
    e.sysValues[static_cast<size_t>(SysValue::ScreenHeight)] = size.cy;
    for (Hwnd h : {kDesktop, kObject}) {
      W(h)->cx = size.cx;
      W(h)->cy = size.cy;
    }
    InvalidateScreenLocked(gpi::Region(Rect{0, 0, size.cx, size.cy}));
    // The list is copied because the sends below run window procedures, which may change the
    // desktop's children.
    tops = W(kDesktop)->children;
  }
  for (Hwnd h : tops) SendMsg(h, VM_SCREENSIZE, MakeParam(static_cast<uint16_t>(size.cx), static_cast<uint16_t>(size.cy)));
}

// Calling it again on the same thread returns the anchor it already has. The first thread to call
// becomes the input thread; if that one terminates, inputAnchor goes back to 0 and the next new
// anchor takes over the role and the two root windows.
Hab Initialize() {
  if (!gEngine) return 0;
  std::lock_guard lk(gEngine->mu);
  if (tCurrent && AnchorOf(tCurrent)) return tCurrent;
  auto a = std::make_unique<Anchor>();
  a->hab = gEngine->nextAnchor++;
  a->thread = std::this_thread::get_id();
  tCurrent = a->hab;
  if (!gEngine->inputAnchor) {
    // The input thread owns the desktop: it paints it and gets the clicks that hit no window.
    gEngine->inputAnchor = a->hab;
    W(kDesktop)->anchor = a->hab;
    W(kObject)->anchor = a->hab;
  }
  // The record is moved away here, so the number is returned from tCurrent and not from a.
  gEngine->anchors[a->hab] = std::move(a);
  return tCurrent;
}

// A thread can end only its own anchor. Windows go first, then the queue, then the anchor record,
// so the windows are destroyed while their thread still has its queue.
bool Terminate(Hab hab) {
  if (!gEngine || hab != tCurrent) return false;
  std::vector<Hwnd> mine;
  Hmq hmq = 0;
  {
    std::lock_guard lk(gEngine->mu);
    // Only windows directly under the desktop or the object root are collected; those below them
    // go with their parents. They are gathered first because DestroyWindow changes this map and
    // needs the lock free.
    for (auto& [h, w] : gEngine->windows)
      if (w->anchor == hab && (w->parent == kDesktop || w->parent == kObject)) mine.push_back(h);
    if (Anchor* a = AnchorOf(hab)) hmq = a->hmq;
  }
  for (Hwnd h : mine) DestroyWindow(h);
  if (hmq) DestroyMsgQueue(hmq);
  std::lock_guard lk(gEngine->mu);
  if (gEngine->inputAnchor == hab) gEngine->inputAnchor = 0;
  gEngine->anchors.erase(hab);
  tCurrent = 0;
  return true;
}

Hab CurrentAnchor() { return tCurrent; }

// Works only for the calling thread's own anchor and gives it one queue: a second call returns 0,
// not the existing handle. Numbers start at 1, so 0 can mean no queue.
Hmq CreateMsgQueue(Hab hab) {
  if (!gEngine) return 0;
  std::lock_guard lk(gEngine->mu);
  Anchor* a = AnchorOf(hab);
  if (!a || hab != tCurrent || a->hmq) return 0;
  a->hmq = gEngine->nextQueue++;
  return a->hmq;
}

bool DestroyMsgQueue(Hmq hmq) {
  if (!gEngine || !hmq) return false;
  std::lock_guard lk(gEngine->mu);
  for (auto& [hab, a] : gEngine->anchors) {
    if (a->hmq != hmq) continue;
    a->hmq = 0;
    a->posted.clear();
    for (Sent* s : a->sent) {  // senders waiting on this queue get 0
      s->done = true;
      if (s->wake) s->wake->notify_all();
    }
    a->sent.clear();
    // The anchor's timers go with its queue. The number is copied into owner by an init-capture,
    // as hab is a structured binding.
    std::erase_if(gEngine->timers, [owner = hab](const Timer& t) { return t.hab == owner; });
    return true;
  }
  return false;
}

bool CancelShutdown(Hmq hmq, bool cancelAlways) {
  if (!gEngine) return false;
  std::lock_guard lk(gEngine->mu);
  for (auto& [hab, a] : gEngine->anchors) {
    if (a->hmq == hmq) {
      a->cancelShutdown = cancelAlways;
      return true;
    }
  }
  return false;
}

// An unknown queue gives false, the same answer as a queue that has not cancelled.
bool ShutdownCancelled(Hmq hmq) {
  if (!gEngine) return false;
  std::lock_guard lk(gEngine->mu);
  for (auto& [hab, a] : gEngine->anchors)
    if (a->hmq == hmq) return a->cancelShutdown;
  return false;
}

int32_t QuerySysValue(SysValue v) {
  if (!gEngine || v >= SysValue::Count) return 0;
  std::lock_guard lk(gEngine->mu);
  return gEngine->sysValues[static_cast<size_t>(v)];
}

bool SetSysValue(SysValue v, int32_t value) {
  // The screen's size is refused here because it has to change together with the surface and the
  // root windows, which ResizeScreen does.
  if (!gEngine || v >= SysValue::Count || v == SysValue::ScreenWidth || v == SysValue::ScreenHeight) return false;
  std::lock_guard lk(gEngine->mu);
  gEngine->sysValues[static_cast<size_t>(v)] = value;
  return true;
}

// Takes the lock, so code that already holds it must read sysColors directly.
gpi::Color QuerySysColor(SysColor c) {
  if (!gEngine || c >= SysColor::Count) return 0;
  std::lock_guard lk(gEngine->mu);
  return gEngine->sysColors[static_cast<size_t>(c)];
}

// All the colours are stored before the one invalidation of the screen, so a whole scheme costs a
// single repaint. Pairs with an unknown index are skipped, and the windows are told after the lock
// is released.
void SetSysColors(std::span<const std::pair<SysColor, gpi::Color>> colors) {
  std::vector<Hwnd> tops;
  {
    std::lock_guard lk(gEngine->mu);
    for (auto [k, value] : colors)
      if (k < SysColor::Count) gEngine->sysColors[static_cast<size_t>(k)] = value;
    tops = W(kDesktop)->children;
    Size sz{gEngine->screen.Width(), gEngine->screen.Height()};
    InvalidateScreenLocked(gpi::Region(Rect{0, 0, sz.cx, sz.cy}));
  }
  for (Hwnd h : tops) SendMsg(h, VM_SYSCOLORCHANGE);
}

// Reaches the same table as Part(), keyed by type, for callers that pass their own maker. The
// maker runs under partsMu at first use, so it must not ask for another part itself. The engine
// keeps ownership: the pointer is good only until StopEngine.
void* EngineObject(std::type_index kind, std::shared_ptr<void> (*make)()) {
  if (!detail::Running()) return nullptr;
  detail::Engine& e = detail::E();
  std::lock_guard lk(e.partsMu);
  std::shared_ptr<void>& slot = e.parts[kind];
  if (!slot) slot = make();
  return slot.get();
}

}  // namespace vantry
