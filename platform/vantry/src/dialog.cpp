// Dialog windows: templates by identifier, making a dialog from a template, running it modally or
// modeless, dismissing it, and the default dialog procedure.
#include <algorithm>
#include <map>
#include <optional>

#include "builtin.h"
#include "dialog_state.h"
#include "gpi/font.h"
#include "vantry/frame.h"

namespace vantry {

namespace detail {

namespace {

// Makes dialogs from templates, runs them and supplies their default behaviour. LoadDlg works out
// the place, has CreateDialogWindow make a standard frame with a DialogState, adds the controls,
// and StartDialog then installs the caller's procedure and sends VM_INITDLG. For a modal dialog
// ProcessDlg pumps messages until DismissDlg marks that shared state, then destroys the window.
// DialogDestroyed drops the state and the entry in the open list. Templates, open list and help
// hook share one mutex.
struct Dialogs {
  std::mutex mu;
  std::map<uint16_t, DialogTemplate> templates;
  std::vector<Hwnd> open;  // oldest first
  HelpHook helpHook = nullptr;
};

Dialogs& D() { return Part<Dialogs>(); }

WindowStates<DialogState>& States() { return Part<WindowStates<DialogState>>(); }

}  // namespace

std::shared_ptr<DialogState> DialogStateOf(Hwnd dlg) { return States().Get(dlg); }

Hwnd CreateDialogWindow(bool messageBox, Hwnd parent, Hwnd owner, std::string_view title, const Rect& rect,
                        uint32_t flags, uint16_t id, MParam createData) {
  FrameCreate fc;
  fc.parent = parent ? parent : kDesktop;
  fc.owner = owner;
  fc.frameStyle = WS_CLIPSIBLINGS;
  fc.flags = flags;
  fc.title = title;
  fc.frameId = id;
  const Hwnd dlg = CreateStdWindow(fc, nullptr);
  if (!dlg) return 0;
  // The state must exist before DefDlgProc is installed below, since that procedure looks it up.
  auto s = States().Create(dlg);
  s->createData = createData;
  s->flags = flags;
  s->messageBox = messageBox;
  {
    Dialogs& d = D();
    std::lock_guard lk(d.mu);
    d.open.push_back(dlg);
  }
  SubclassWindow(dlg, DefDlgProc);
  SetWindowPos(dlg, 0, rect.xLeft, rect.yBottom, rect.Width(), rect.Height(), SWP_MOVE | SWP_SIZE);
  return dlg;
}

namespace {

std::optional<Rect> OnScreen(Hwnd w) {
  // The desktop counts as no window here, so ParentOnScreen falls back to the full screen size for
  // it.
  if (!w || w == kDesktop || !IsWindow(w)) return std::nullopt;
  Rect r;
  if (!QueryWindowRect(w, r)) return std::nullopt;
  return MapRect(w, kDesktop, r);
}

Rect ParentOnScreen(Hwnd parent) {
  if (const std::optional<Rect> r = OnScreen(parent)) return *r;
  return {0, 0, QuerySysValue(SysValue::ScreenWidth), QuerySysValue(SysValue::ScreenHeight)};
}

// The owner's top-level window on the screen; none when there is no owner or it does not show.
std::optional<Rect> OwnerOnScreen(Hwnd owner) {
  if (!owner || owner == kDesktop || !IsWindow(owner)) return std::nullopt;
  const Hwnd top = TopLevelOf(owner);
  if (!top || !IsWindowVisible(top) || (QueryWindowStyle(top) & WS_MINIMIZED)) return std::nullopt;
  return OnScreen(top);
}

}  // namespace

Rect PlacementBase(Hwnd parent, Hwnd owner) {
  if (const std::optional<Rect> r = OwnerOnScreen(owner)) return *r;
  return ParentOnScreen(parent);
}

// Shifts a rectangle onto the screen without resizing it. On a 640 by 480 screen, 200 by 100 at
// (600, -20) moves to (440, 0). One 500 high gets y = -20, which keeps its top edge, and so the
// title, in view. The size tests come first because std::clamp needs its lower bound not to exceed
// the upper.
Rect KeepOnScreen(const Rect& r) {
  const int32_t sx = QuerySysValue(SysValue::ScreenWidth), sy = QuerySysValue(SysValue::ScreenHeight);
  const int32_t w = r.Width(), h = r.Height();
  const int32_t x = w >= sx ? 0 : std::clamp(r.xLeft, 0, sx - w);
  const int32_t y = h >= sy ? sy - h : std::clamp(r.yBottom, 0, sy - h);
  return {x, y, x + w, y + h};
}

// Takes a rectangle counted from the owner's lower left corner and returns it in the parent's
// coordinates, or the desktop's when there is no other parent. Without any owner the offset counts
// from the parent instead.
Rect PlaceDialogRect(Hwnd parent, Hwnd owner, const Rect& fromOwner) {
  Rect at;
  if (const std::optional<Rect> base = OwnerOnScreen(owner)) {
    at = {base->xLeft + fromOwner.xLeft, base->yBottom + fromOwner.yBottom, base->xLeft + fromOwner.xRight,
          base->yBottom + fromOwner.yTop};
  } else {
    const Rect p = ParentOnScreen(parent);
    const bool ownerAway = owner && owner != kDesktop && IsWindow(owner);
    // A place meant for the owner means nothing while it is minimized or hidden: the middle does.
    const int32_t x = ownerAway ? p.xLeft + (p.Width() - fromOwner.Width()) / 2 : p.xLeft + fromOwner.xLeft;
    const int32_t y = ownerAway ? p.yBottom + (p.Height() - fromOwner.Height()) / 2 : p.yBottom + fromOwner.yBottom;
    at = {x, y, x + fromOwner.Width(), y + fromOwner.Height()};
  }
  const Rect onScreen = KeepOnScreen(at);
  if (!parent || parent == kDesktop) return onScreen;
  return MapRect(kDesktop, parent, onScreen);
}

// Grows a 1000 by 1000 client area to its frame and reads off the overhang. The result holds four
// border widths, not a place: a frame of {-4, -4, 1004, 1024} gives {4, 4, 4, 24}. All are zero
// when the frame can't be calculated.
Rect FrameInsets(Hwnd dlg) {
  Rect r{0, 0, 1000, 1000};
  if (!CalcFrameRect(dlg, r, true)) return {};
  return {-r.xLeft, -r.yBottom, r.xRight - 1000, r.yTop - 1000};
}

Hwnd CreateDialogControl(Hwnd dlg, uint16_t id, std::string_view className, std::string_view text, const Rect& rect,
                         uint32_t style) {
  CreateStruct cs;
  cs.parent = dlg;
  cs.owner = dlg;
  cs.className = className;
  cs.text = text;
  cs.style = style;
  cs.x = rect.xLeft;
  cs.y = rect.yBottom;
  cs.cx = rect.Width();
  cs.cy = rect.Height();
  cs.id = id;
  return CreateWindow(cs);
}

Hwnd FirstTabStop(Hwnd dlg) {
  for (Hwnd c : QueryDialogItems(dlg)) {
    const uint32_t style = QueryWindowStyle(c);
    if (!(style & WS_TABSTOP) || !IsWindowEnabled(c) || (style & WS_VISIBLE) == 0) continue;
    // A radio button stands for its whole group, so the focus goes to the checked member; with
    // none checked, the tab stop itself is taken.
    if (SendMsg(c, VM_QUERYDLGCODE) & DLGC_RADIOBUTTON) {
      for (Hwnd r : GroupOf(c)) {
        if ((SendMsg(r, VM_QUERYDLGCODE) & DLGC_RADIOBUTTON) && SendMsg(r, BM_QUERYCHECK)) return r;
      }
    }
    return c;
  }
  return 0;
}

void StartDialog(Hwnd dlg, WindowProc dlgProc, MParam createData, bool show) {
  // Installed before VM_INITDLG so that the caller's procedure receives it, and after LoadDlg made
  // the controls so that the procedure can fill them.
  SubclassWindow(dlg, dlgProc ? dlgProc : DefDlgProc);
  const Hwnd first = FirstTabStop(dlg);
  const bool placed = SendMsg(dlg, VM_INITDLG, first, createData) != 0;
  // The procedure may have destroyed or dismissed the dialog while handling VM_INITDLG; showing it
  // now would bring back a dialog that is already over.
  if (!IsWindow(dlg)) return;
  auto s = States().Get(dlg);
  if (s && s->dismissed) return;
  const Hwnd focus = QueryFocus();
  // A nonzero reply claims that the procedure set the focus itself. It is honoured only if the
  // focus really lies in the dialog.
  if (!placed || !(focus == dlg || IsChild(focus, dlg))) SetFocus(first ? first : dlg);
  if (show) {
    ShowWindow(dlg, true);
    SetActiveWindow(dlg);
  }
}

}  // namespace detail

using namespace detail;

void RegisterDialog(uint16_t id, DialogTemplate dialog) {
  Dialogs& d = D();
  std::lock_guard lk(d.mu);
  d.templates[id] = std::move(dialog);
}

const DialogTemplate* FindDialog(uint16_t id) {
  Dialogs& d = D();
  std::lock_guard lk(d.mu);
  auto it = d.templates.find(id);
  return it == d.templates.end() ? nullptr : &it->second;
}

DialogUnits QueryDialogUnits() {
  const gpi::FontMetrics& m = DialogFont()->Metrics();
  return {std::max(1, m.averageCharWidth), std::max(1, m.maxBaselineExt)};
}

// Horizontal units are quarters of a character's width, vertical ones eighths of its height. With
// 8 by 16 characters, (10, 10, 40, 20) becomes {20, 20, 100, 60}. The size is rounded apart from
// the position, so equal sizes stay equal wherever they are placed.
Rect DialogToPels(int32_t x, int32_t y, int32_t cx, int32_t cy) {
  const DialogUnits u = QueryDialogUnits();
  const int32_t px = x * u.charWidth / 4, py = y * u.charHeight / 8;
  return {px, py, px + cx * u.charWidth / 4, py + cy * u.charHeight / 8};
}

Hwnd LoadDlg(Hwnd parent, Hwnd owner, WindowProc dlgProc, const DialogTemplate& dialog, uint16_t dialogId,
             MParam createData) {
  // The template counts from the owner's frame; the dialog then lies wholly on the screen.
  const Rect rect = PlaceDialogRect(parent, owner, DialogToPels(dialog.x, dialog.y, dialog.cx, dialog.cy));
  const Hwnd dlg = CreateDialogWindow(false, parent, owner, dialog.title, rect, dialog.flags, dialogId, createData);
  if (!dlg) return 0;
  for (const DialogItem& item : dialog.items) {
    const Rect r = DialogToPels(item.x, item.y, item.cx, item.cy);
    // One control that can't be made undoes the whole dialog, and the caller's procedure never
    // sees it.
    if (!CreateDialogControl(dlg, item.id, item.className, item.text, r, item.style)) {
      DestroyWindow(dlg);
      return 0;
    }
  }
  StartDialog(dlg, dlgProc, createData, (dialog.style & WS_VISIBLE) != 0);
  return IsWindow(dlg) ? dlg : 0;
}

Hwnd LoadDlg(Hwnd parent, Hwnd owner, WindowProc dlgProc, uint16_t dialogId, MParam createData) {
  const DialogTemplate* t = FindDialog(dialogId);
  if (!t) return 0;
  const DialogTemplate copy = *t;  // a template registered meanwhile must not move under us
  return LoadDlg(parent, owner, dlgProc, copy, dialogId, createData);
}

uint32_t ProcessDlg(Hwnd dlg) {
  // Holding the shared pointer keeps the result readable after DialogDestroyed has erased the
  // table's entry.
  auto s = States().Get(dlg);
  if (!s) return DID_ERROR;
  // The owner's top-level window takes no input while the dialog runs.
  Hwnd owner = QueryWindow(dlg, Relation::Owner);
  if (owner && owner != kDesktop) owner = TopLevelOf(owner);
  // An owner that was already disabled is left alone, so a nested dialog does not enable a window
  // that an outer one had locked.
  const bool disable = owner && owner != kDesktop && owner != dlg && IsWindowEnabled(owner);
  if (disable) EnableWindow(owner, false);
  if (!s->dismissed) {
    if (!IsWindowVisible(dlg)) ShowWindow(dlg, true);
    if (TopLevelOf(QueryFocus()) != TopLevelOf(dlg)) SetActiveWindow(dlg);
  }
  const Hab hab = CurrentAnchor();
  QMsg m;
  while (!s->dismissed && IsWindow(dlg)) {
    if (!GetMsg(hab, m)) {
      // The quit message ends the dialog and goes on to the program's own loop.
      PostMsg(0, VM_QUIT);
      s->result = DID_ERROR;
      break;
    }
    DispatchMsg(hab, m);
  }
  // A dialog that was destroyed without being dismissed also ends with DID_ERROR.
  const uint32_t result = s->dismissed ? s->result : uint32_t{DID_ERROR};
  // The owner takes input again before the dialog goes, so it is enabled by the time it is made
  // active below.
  if (disable && IsWindow(owner)) EnableWindow(owner, true);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  if (disable && IsWindow(owner)) SetActiveWindow(owner);
  return result;
}

uint32_t DlgBox(Hwnd parent, Hwnd owner, WindowProc dlgProc, uint16_t dialogId, MParam createData) {
  const Hwnd dlg = LoadDlg(parent, owner, dlgProc, dialogId, createData);
  return dlg ? ProcessDlg(dlg) : uint32_t{DID_ERROR};
}

// Only marks and hides the dialog. The loop in ProcessDlg sees the mark once the current message
// has been handled and then destroys the window; a modeless dialog continues to exist until its
// program destroys it.
bool DismissDlg(Hwnd dlg, uint32_t result) {
  auto s = States().Get(dlg);
  if (!s) return false;
  s->dismissed = true;
  s->result = result;
  ShowWindow(dlg, false);
  return true;
}

MParam QueryDlgCreateData(Hwnd dlg) {
  auto s = States().Get(dlg);
  return s ? s->createData : 0;
}

bool IsDialog(Hwnd hwnd) { return States().Get(hwnd) != nullptr && IsWindow(hwnd); }

std::vector<Hwnd> QueryOpenDialogs() {
  std::vector<Hwnd> out;
  Dialogs& d = D();
  std::lock_guard lk(d.mu);
  for (Hwnd h : d.open) {
    if (IsWindow(h)) out.push_back(h);
  }
  return out;
}

void SetHelpHook(HelpHook hook) {
  Dialogs& d = D();
  std::lock_guard lk(d.mu);
  d.helpHook = hook;
}

bool RequestHelp(Hwnd window) {
  HelpHook hook;
  {
    Dialogs& d = D();
    std::lock_guard lk(d.mu);
    hook = d.helpHook;
  }
  // The hook runs with the mutex released, so it may open a dialog of its own, which takes the
  // same mutex.
  return hook && hook(window, QueryWindowId(window));
}

MResult DefDlgProc(Hwnd dlg, Msg msg, MParam mp1, MParam mp2) {
  switch (msg) {
    case VM_INITDLG:
    case VM_CONTROL:
    case VM_SUBSTITUTESTRING:
      return 0;
    case VM_COMMAND:
      // A command nobody took ends the dialog with its number (OK, Cancel and the like).
      DismissDlg(dlg, ParamLo(mp1));
      return 0;
    case VM_HELP:
      RequestHelp(dlg);
      return 0;
    case VM_CLOSE:
      // Closing is turned into a Cancel command, so the dialog's own procedure sees it first and
      // may keep the dialog open.
      PostMsg(dlg, VM_COMMAND, DID_CANCEL, MakeParam(CMDSRC_OTHER, 0));
      return 0;
    case VM_SETFOCUS:
      // The focus belongs on a control of the dialog, not on the dialog itself.
      if (mp2) {
        if (const Hwnd first = FirstTabStop(dlg)) SetFocus(first);
      }
      return 0;
    case VM_BUTTON1DOWN:
      if (QueryActiveWindow() != dlg) SetActiveWindow(dlg);
      return FrameWndProc(dlg, msg, mp1, mp2);
    case VM_SYSCOMMAND:
      if (ParamLo(mp1) == SC_MOVE) {
        auto s = States().Get(dlg);
        if (s && !s->moveable) return 0;
      }
      return FrameWndProc(dlg, msg, mp1, mp2);
    case VM_CHAR: {
      if (DialogKey(dlg, mp1, mp2)) return 1;
      // Alt and F10 open the system menu. Other keys stop here: the owner, disabled while the
      // dialog runs, must not act on them.
      const uint16_t vk = ParamHi(mp2);
      // Key presses go to the system menu's translation; of the releases only those of Alt and F10
      // do.
      if (!(ParamLo(mp1) & KC_KEYUP) || vk == VK_ALT || vk == VK_F10) {
        if (const Hwnd menu = FrameControl(dlg, FID_SYSMENU); menu && SendMsg(menu, MM_TRANSLATEKEY, mp1, mp2)) return 1;
      }
      return 0;
    }
    case VM_DESTROY:
      // Our records go first, then the frame does its own cleaning up.
      DialogDestroyed(dlg);
      return FrameWndProc(dlg, msg, mp1, mp2);
    default:
      return FrameWndProc(dlg, msg, mp1, mp2);
  }
}

namespace detail {

// Forgets a dialog that goes away.
void DialogDestroyed(Hwnd dlg) {
  States().Erase(dlg);
  Dialogs& d = D();
  std::lock_guard lk(d.mu);
  std::erase(d.open, dlg);
}

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEntryFieldClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterMsgBoxIconClass();

void RegisterDialogClasses() {
  RegisterButtonClass();
  RegisterStaticClass();
  RegisterEntryFieldClass();
  RegisterListBoxClass();
  RegisterComboBoxClass();
  RegisterMsgBoxIconClass();
}

}  // namespace detail

}  // namespace vantry
