// Classes, creation and destruction, the window tree, window words and texts, the default procedure.
#include <algorithm>
#include <cstring>

#include "base/little_endian.h"
#include "engine.h"

namespace vantry {
namespace detail {

// The climb starts at the parent, so a window does not count as its own child, and an unknown
// handle gives false. The caller must already hold the engine's lock.
bool IsChildLocked(Hwnd hwnd, Hwnd ancestor) {
  Window* w = W(hwnd);
  for (w = w ? W(w->parent) : nullptr; w; w = W(w->parent))
    if (w->hwnd == ancestor) return true;
  return false;
}

// Climbs until the next parent would be the desktop, the object root or none. For a button in a
// dialog in a frame on the desktop the answer is the frame. The two roots themselves and unknown
// handles give 0.
Hwnd TopLevelLocked(Hwnd hwnd) {
  Window* w = W(hwnd);
  while (w && w->parent && w->parent != kDesktop && w->parent != kObject) w = W(w->parent);
  if (!w || w->hwnd == kDesktop || w->hwnd == kObject) return 0;
  return w->hwnd;
}

namespace {

// Leaves w->parent as it was: SetParent calls LinkAt right afterwards, which overwrites it, and
// DestroyWindow erases the whole record.
void Unlink(Window* w) {
  if (Window* p = W(w->parent)) std::erase(p->children, w->hwnd);
}

// The children run from topmost to bottommost. With children 5, 7, 9 and behind 7, the window
// lands between 7 and 9; a `behind` that is not among these children puts it last. An old parent's
// list is not touched, so a linked window must go through Unlink first.
void LinkAt(Window* w, Window* parent, Hwnd behind) {
  auto& c = parent->children;
  if (behind == kBottom) {
    c.push_back(w->hwnd);
  } else if (behind == kTop || behind == 0) {
    c.insert(c.begin(), w->hwnd);
  } else {
    auto it = std::find(c.begin(), c.end(), behind);
    c.insert(it == c.end() ? c.end() : it + 1, w->hwnd);
  }
  w->parent = parent->hwnd;
}

// Words by index: negative indices are the engine's words, others the class's window data.
bool WordRef(Window* w, int32_t index, size_t width, uint8_t*& bytes) {
  // The sign is tested first because a negative index would turn into a huge size_t. With 4 data
  // bytes and width 2, index 2 passes (2 + 2 = 4) and index 3 fails.
  if (index < 0 || static_cast<size_t>(index) + width > w->data.size()) return false;
  bytes = w->data.data() + index;
  return true;
}

}  // namespace
}  // namespace detail

using namespace detail;

bool RegisterClass(Hab, std::string_view name, WindowProc proc, uint32_t classStyle, uint32_t windowDataBytes) {
  if (!Running() || name.empty() || !proc || windowDataBytes > 0x10000) return false;
  std::lock_guard lk(E().mu);
  // Registering a name again replaces the class for later windows only; existing windows keep the
  // procedure and style that CreateWindow copied into them.
  E().classes[std::string(name)] = ClassInfo{std::string(name), proc, classStyle, windowDataBytes};
  return true;
}

bool QueryClassInfo(std::string_view name, ClassInfo& out) {
  if (!Running()) return false;
  std::lock_guard lk(E().mu);
  auto it = E().classes.find(name);
  if (it == E().classes.end()) return false;
  out = it->second;
  return true;
}

Hwnd CreateWindow(const CreateStruct& cs) {
  if (!Running()) return 0;
  Hwnd hwnd;
  MParam csParam = reinterpret_cast<MParam>(&cs);
  {
    std::lock_guard lk(E().mu);
    Anchor* a = CurrentAnchorLocked();
    auto cls = E().classes.find(cs.className);
    Window* parent = W(cs.parent ? cs.parent : kDesktop);
    // A parent on its way out takes no new children: DestroyWindow collects its children once, and
    // one linked after that would outlive it.
    if (!a || cls == E().classes.end() || !parent || parent->destroying) return 0;
    if (cs.owner && !W(cs.owner)) return 0;
    auto w = std::make_unique<Window>();
    hwnd = E().nextHandle++;
    w->hwnd = hwnd;
    w->owner = cs.owner;
    w->className = cls->second.name;
    w->proc = cls->second.proc;
    w->classStyle = cls->second.style;
    w->style = cs.style & ~WS_VISIBLE;  // shown below, after the window knows its size
    w->id = cs.id;
    w->text = std::string(cs.text);
    w->x = cs.x;
    w->y = cs.y;
    w->cx = std::max(cs.cx, 0);
    w->cy = std::max(cs.cy, 0);
    w->data.assign(cls->second.windowDataBytes, 0);
    w->anchor = a->hab;
    // The handle enters the parent's list just before its record enters the map. Both happen under
    // one lock, so no other thread meets a child without a record.
    LinkAt(w.get(), parent, cs.insertBehind);
    E().windows[hwnd] = std::move(w);
  }
  // Sent with the lock released, since the procedure may call functions that take it. A nonzero
  // answer refuses the window, which then goes through the full DestroyWindow and so also gets
  // VM_DESTROY.
  if (SendMsg(hwnd, VM_CREATE, cs.createData, csParam) != 0) {
    DestroyWindow(hwnd);
    return 0;
  }
  // The procedure may have destroyed its own window during VM_CREATE, so the handle is tested
  // again here and once more before it is returned.
  if (!IsWindow(hwnd)) return 0;
  if (cs.cx > 0 || cs.cy > 0)
    SendMsg(hwnd, VM_SIZE, 0, MakeParam(static_cast<uint16_t>(cs.cx), static_cast<uint16_t>(cs.cy)));
  if (cs.style & WS_VISIBLE) ShowWindow(hwnd, true);
  return IsWindow(hwnd) ? hwnd : 0;
}

bool DestroyWindow(Hwnd hwnd) {
  if (!Running() || hwnd == kDesktop || hwnd == kObject) return false;
  {
    std::lock_guard lk(E().mu);
    Window* w = W(hwnd);
    if (!w || w->destroying) return false;
    // Set under the lock, so a nested or concurrent call for the same window returns false above
    // instead of tearing it down twice.
    w->destroying = true;
  }
  // Activation and focus leave the window before it hears of its end.
  bool holdsFocus, isActive;
  {
    std::lock_guard lk(E().mu);
    // Focus on a descendant counts too, as it dies with this window.
    holdsFocus = E().focus && (E().focus == hwnd || IsChildLocked(E().focus, hwnd));
    isActive = E().active == hwnd;
  }
  if (isActive) {
    ActivateNextAfter(hwnd);
  } else if (holdsFocus) {
    Hwnd top;
    {
      std::lock_guard lk(E().mu);
      // Focus goes to the parent when that is an ordinary window. For a window directly under the
      // desktop, TopLevelLocked returns the window itself, which becomes SetFocus(0) below.
      top = TopLevelLocked(hwnd);
      Window* pw = W(hwnd);
      Hwnd p = pw ? pw->parent : 0;
      if (p && p != kDesktop && p != kObject) top = p;
    }
    SetFocus(top == hwnd ? 0 : top);
  }
  ShowWindow(hwnd, false);
  // The window hears of its end while its children still exist; they are destroyed afterwards.
  SendMsg(hwnd, VM_DESTROY);
  std::vector<Hwnd> doomed;
  {
    std::lock_guard lk(E().mu);
    Window* w = W(hwnd);
    // A copy is needed, because each child's destruction erases it from this very list.
    if (w) doomed = w->children;
    // Owned windows go down with their owner wherever they sit in the tree; direct children are
    // skipped here because the copy above already has them.
    for (auto& [h, other] : E().windows)
      if (other->owner == hwnd && h != hwnd && other->parent != hwnd) doomed.push_back(h);
  }
  for (Hwnd c : doomed) DestroyWindow(c);
  std::lock_guard lk(E().mu);
  // Looked up afresh: the lock was released while procedures ran, so an earlier pointer may no
  // longer hold.
  Window* w = W(hwnd);
  if (!w) return true;
  Unlink(w);
  std::erase_if(E().timers, [&](const Timer& t) { return t.hwnd == hwnd; });
  if (E().capture == hwnd) E().capture = 0;
  if (E().focus == hwnd) E().focus = 0;
  if (E().active == hwnd) E().active = 0;
  if (E().locked == hwnd) E().locked = 0;
  ForgetCursorOfLocked(hwnd);
  // Clears what still names the handle, so that no surviving window refers to a dead owner or
  // focus.
  for (auto& [h, other] : E().windows) {
    if (other->owner == hwnd) other->owner = 0;
    if (other->lastFocus == hwnd) other->lastFocus = 0;
  }
  for (auto& [hab, a] : E().anchors)
    std::erase_if(a->posted, [&](const Queued& q) { return q.m.hwnd == hwnd; });
  // Comes last, because it frees the record behind w.
  E().windows.erase(hwnd);
  return true;
}

bool IsWindow(Hwnd hwnd) {
  if (!Running()) return false;
  std::lock_guard lk(E().mu);
  return W(hwnd) != nullptr;
}

Hab WindowAnchor(Hwnd hwnd) {
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  return w ? w->anchor : 0;
}

MResult DefWindowProc(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2) {
  switch (msg) {
    case VM_PAINT: {
      gpi::Ps ps = BeginPaint(hwnd, nullptr);
      EndPaint(ps);
      return 0;
    }
    case VM_CLOSE:
      // The default answer to closing only posts VM_QUIT; the window is not destroyed here.
      PostMsg(hwnd, VM_QUIT);
      return 0;
    case VM_SETTEXT: {
      std::lock_guard lk(E().mu);
      Window* w = W(hwnd);
      if (!w) return 0;
      // mp1 is the address and mp2 the length in bytes, so the text needs no terminator.
      w->text.assign(reinterpret_cast<const char*>(mp1), static_cast<size_t>(mp2));
      return 1;
    }
    case VM_QUERYTEXT: {
      std::lock_guard lk(E().mu);
      Window* w = W(hwnd);
      if (!w || !mp1) return 0;
      *reinterpret_cast<std::string*>(mp1) = w->text;
      return 1;
    }
    case VM_QUERYTEXTLENGTH: {
      std::lock_guard lk(E().mu);
      Window* w = W(hwnd);
      return w ? w->text.size() : 0;
    }
    case VM_CHAR: {
      // Keys nobody wanted go up the owner chain (the parent when there is no owner).
      Hwnd next = QueryWindow(hwnd, Relation::Owner);
      if (!next) next = QueryWindow(hwnd, Relation::Parent);
      // If the next window's procedure also falls back to this one, the climb goes on from there;
      // it ends with 0 at the desktop or the object root.
      if (next && next != kDesktop && next != kObject) return SendMsg(next, msg, mp1, mp2);
      return 0;
    }
    default:
      return 0;
  }
}

WindowProc SubclassWindow(Hwnd hwnd, WindowProc proc) {
  if (!Running() || !proc) return nullptr;
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  if (!w) return nullptr;
  // The old procedure is returned so that the new one can pass messages on to it. Only this window
  // changes, not its class.
  WindowProc old = w->proc;
  w->proc = proc;
  return old;
}

WindowProc QueryWindowProc(Hwnd hwnd) {
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  return w ? w->proc : nullptr;
}

std::string QueryClassName(Hwnd hwnd) {
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  return w ? w->className : std::string();
}

Hwnd QueryWindow(Hwnd hwnd, Relation rel) {
  if (!Running()) return 0;
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  if (!w) return 0;
  // Next means further behind. Among children 5, 7, 9, window 7 has 9 as Next and 5 as Previous,
  // and Next of 9 is 0.
  auto sibling = [&](int step) -> Hwnd {
    Window* p = W(w->parent);
    if (!p) return 0;
    auto it = std::find(p->children.begin(), p->children.end(), hwnd);
    if (it == p->children.end()) return 0;
    auto i = (it - p->children.begin()) + step;
    return i >= 0 && i < static_cast<long>(p->children.size()) ? p->children[static_cast<size_t>(i)] : 0;
  };
  switch (rel) {
    case Relation::Parent: return w->parent;
    case Relation::Owner: return w->owner;
    case Relation::FirstChild: return w->children.empty() ? 0 : w->children.front();
    case Relation::LastChild: return w->children.empty() ? 0 : w->children.back();
    case Relation::Next: return sibling(1);
    case Relation::Previous: return sibling(-1);
    case Relation::Top: {
      Window* p = W(w->parent);
      return p && !p->children.empty() ? p->children.front() : 0;
    }
    case Relation::Bottom: {
      Window* p = W(w->parent);
      return p && !p->children.empty() ? p->children.back() : 0;
    }
  }
  return 0;
}

bool SetParent(Hwnd hwnd, Hwnd parent, bool redraw) {
  if (!Running()) return false;
  bool wasShowing;
  {
    std::lock_guard lk(E().mu);
    Window* w = W(hwnd);
    Window* p = W(parent);
    if (!w || !p || hwnd == kDesktop || hwnd == kObject) return false;
    for (Window* a = p; a; a = W(a->parent))
      if (a == w) return false;  // a window cannot become its own descendant
    // Returns before any relinking, so the window keeps its place among its siblings.
    if (w->parent == parent) return true;
    wasShowing = ShowingLocked(w);
    // The uncovered region must be taken before Unlink, while the window still stands in its old
    // place.
    if (wasShowing) InvalidateScreenLocked(VisibleRegionLocked(w), w);
    Unlink(w);
    LinkAt(w, p, kTop);
    if (redraw && ShowingLocked(w)) InvalidateTreeLocked(w, gpi::Region(ScreenRectOf(w)), true, true);
  }
  return true;
}

bool SetOwner(Hwnd hwnd, Hwnd owner) {
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  if (!w || (owner && !W(owner))) return false;
  w->owner = owner;
  return true;
}

bool IsChild(Hwnd hwnd, Hwnd ancestor) {
  if (!Running()) return false;
  std::lock_guard lk(E().mu);
  return IsChildLocked(hwnd, ancestor);
}

Hwnd WindowFromID(Hwnd parent, uint16_t id) {
  std::lock_guard lk(E().mu);
  Window* p = W(parent);
  if (!p) return 0;
  // Searches direct children only, front to back, so the topmost wins when an id occurs twice.
  for (Hwnd c : p->children)
    if (W(c)->id == id) return c;
  return 0;
}

uint16_t QueryWindowId(Hwnd hwnd) {
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  return w ? w->id : 0;
}

std::vector<Hwnd> QueryChildren(Hwnd parent) {
  std::lock_guard lk(E().mu);
  Window* p = W(parent);
  return p ? p->children : std::vector<Hwnd>{};
}

uint32_t QueryWindowULong(Hwnd hwnd, int32_t index) {
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  if (!w) return 0;
  switch (index) {
    case QWL_USER: return w->user;
    case QWL_STYLE: return w->style;
    case QWS_ID: return w->id;
    default: break;
  }
  uint8_t* b;
  if (!WordRef(w, index, 4, b)) return 0;
  return le::GetU32({b, 4}, 0);
}

bool SetWindowULong(Hwnd hwnd, int32_t index, uint32_t value) {
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  if (!w) return false;
  // The style has no case here, though the query reads it; SetWindowBits is the way to change it.
  if (index == QWL_USER) {
    w->user = value;
    return true;
  }
  if (index == QWS_ID) {
    w->id = static_cast<uint16_t>(value);
    return true;
  }
  uint8_t* b;
  if (!WordRef(w, index, 4, b)) return false;
  le::PutU32({b, 4}, 0, value);
  return true;
}

uint16_t QueryWindowUShort(Hwnd hwnd, int32_t index) {
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  if (!w) return 0;
  switch (index) {
    case QWS_ID: return w->id;
    case QWS_XRESTORE: return static_cast<uint16_t>(w->xRestore);
    case QWS_YRESTORE: return static_cast<uint16_t>(w->yRestore);
    case QWS_CXRESTORE: return static_cast<uint16_t>(w->cxRestore);
    case QWS_CYRESTORE: return static_cast<uint16_t>(w->cyRestore);
    case QWS_XMINIMIZE: return static_cast<uint16_t>(w->xMinimize);
    case QWS_YMINIMIZE: return static_cast<uint16_t>(w->yMinimize);
    default: break;
  }
  uint8_t* b;
  if (!WordRef(w, index, 2, b)) return 0;
  return le::GetU16({b, 2}, 0);
}

bool SetWindowUShort(Hwnd hwnd, int32_t index, uint16_t value) {
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  if (!w) return false;
  // Undoes the unsigned cast of the query: a restore position of -8 travels as 0xFFF8 and is
  // stored as -8 again.
  auto s = static_cast<int16_t>(value);
  switch (index) {
    case QWS_ID: w->id = value; return true;
    case QWS_XRESTORE: w->xRestore = s; return true;
    case QWS_YRESTORE: w->yRestore = s; return true;
    case QWS_CXRESTORE: w->cxRestore = s; return true;
    case QWS_CYRESTORE: w->cyRestore = s; return true;
    case QWS_XMINIMIZE: w->xMinimize = s; return true;
    case QWS_YMINIMIZE: w->yMinimize = s; return true;
    default: break;
  }
  uint8_t* b;
  if (!WordRef(w, index, 2, b)) return false;
  le::PutU16({b, 2}, 0, value);
  return true;
}

uint32_t QueryWindowStyle(Hwnd hwnd) {
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  return w ? w->style : 0;
}

bool SetWindowBits(Hwnd hwnd, uint32_t style, uint32_t mask) {
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  if (!w) return false;
  // Visibility and disabling cannot be changed here; their bits keep their present state whatever
  // the caller passes.
  mask &= ~(WS_VISIBLE | WS_DISABLED);
  // Only masked bits change: style 1100 with new bits 0010 and mask 0110 gives 1010 in binary.
  w->style = (w->style & ~mask) | (style & mask);
  return true;
}

bool SetWindowText(Hwnd hwnd, std::string_view text) {
  if (!IsWindow(hwnd)) return false;
  // Goes through the window's procedure, so a class can handle its text itself; an answer of 0 is
  // reported as failure.
  return SendMsg(hwnd, VM_SETTEXT, reinterpret_cast<MParam>(text.data()), text.size()) != 0;
}

std::string QueryWindowText(Hwnd hwnd) {
  std::string s;
  SendMsg(hwnd, VM_QUERYTEXT, reinterpret_cast<MParam>(&s));
  return s;
}

bool QueryWindowInfo(Hwnd hwnd, WindowInfo& out) {
  if (!Running()) return false;
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  if (!w) return false;
  out.hwnd = hwnd;
  out.className = w->className;
  out.id = w->id;
  // Read straight from the record, without VM_QUERYTEXT, so a procedure that answers that message
  // itself is not asked. One lock spans all the fields, so they describe the same moment.
  out.text = w->text;
  out.rect = ScreenRectOf(w);
  out.style = w->style;
  out.parent = w->parent;
  out.owner = w->owner;
  out.visible = ShowingLocked(w);
  return true;
}

}  // namespace vantry
