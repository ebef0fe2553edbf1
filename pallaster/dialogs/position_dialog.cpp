/*
 * Edits the position area of the caller's ProgramDetails record in place, with one dialog
 * procedure for both the program and the group template. Init shows the area in the fields and
 * buttons, TrackPosition can refill the fields with the mouse, and Ok checks them and writes them
 * back. The template decides the variant: a dialog that has the minimized-position fields is the
 * group's, and this selects both the flag values and the fields in use. Values lie in the record
 * as 16-bit words and are read as signed numbers.
 */
#include "dialogs/position_dialog.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "common/dialog_menu.h"
#include "dialogs/templates.h"
#include "gpi/gpi.h"
#include "gpi/icon.h"
#include "profile/profile.h"
#include "programs/programs.h"
#include "common/context.h"
#include "vantry/dialog.h"

namespace pallaster {

namespace {

// Offsets within the position area.
constexpr size_t kFlags = 0, kCy = 2, kCx = 4, kY = 6, kX = 8, kMinX = 18, kMinY = 20;
// The last field, kMinY at 20, occupies bytes 20 and 21, so the area must be at least 22 bytes
// long.
constexpr size_t kAreaBytes = profile::WindowPos::kSize;

// The number fields and where each value lives in the area.
struct NumberField {
  uint16_t id;
  size_t at;
};
// Ok fills its values array by walking these two tables and stores it by walking them again in the
// same order. Their four and two entries fill its six places exactly, so another entry needs a
// larger array there.
constexpr NumberField kMainFields[] = {{kPositionX, kX}, {kPositionY, kY}, {kPositionCx, kCx}, {kPositionCy, kCy}};
constexpr NumberField kMinFields[] = {{kPositionMinX, kMinX}, {kPositionMinY, kMinY}};

// A view into the caller's record, not a copy: each Put through it changes the record at once.
// Without creation data the span is empty, and Init and Ok test for that before they use it.
std::span<uint8_t> Area(vantry::Hwnd dlg) {
  auto* record = reinterpret_cast<uint8_t*>(vantry::QueryDlgCreateData(dlg));
  if (!record) return {};
  return {record + programs::kDetailsPositionOffset, kAreaBytes};
}

bool IsGroupVariant(vantry::Hwnd dlg) { return vantry::DialogItemWindow(dlg, kPositionMinX) != 0; }

const PositionFlagValues& Values(vantry::Hwnd dlg) {
  return IsGroupVariant(dlg) ? kGroupPositionFlags : kProgramPositionFlags;
}

int16_t Get(std::span<const uint8_t> area, size_t at) { return static_cast<int16_t>(le::GetU16(area, at)); }
// Narrowing keeps the low 16 bits, so negative numbers survive the round trip: -10 is stored as
// 0xFFF6 and Get returns -10.
void Put(std::span<uint8_t> area, size_t at, int32_t v) {
  le::PutU16(area, at, static_cast<uint16_t>(static_cast<int16_t>(v)));
}

// Clears the minimized position too, even for a program, whose dialog has no fields for it.
void ZeroNumbers(std::span<uint8_t> area) {
  for (size_t at : {kX, kY, kCx, kCy, kMinX, kMinY}) Put(area, at, 0);
}

void ShowNumbers(vantry::Hwnd dlg, std::span<const uint8_t> area) {
  for (const NumberField& f : kMainFields) vantry::SetDlgItemShort(dlg, f.id, Get(area, f.at));
  if (IsGroupVariant(dlg))
    for (const NumberField& f : kMinFields) vantry::SetDlgItemShort(dlg, f.id, Get(area, f.at));
}

void Init(vantry::Hwnd dlg) {
  PrepareDialogMenu(dlg);
  std::span<uint8_t> area = Area(dlg);
  if (area.empty()) {
    vantry::DismissDlg(dlg, 1);
    return;
  }
  const PositionFlagValues& v = Values(dlg);
  const uint16_t flags = le::GetU16(area, kFlags);
  // A group's record counts as placed by hand when it moves the window at all.
  const bool manual = IsGroupVariant(dlg) ? (flags & 0x0002) != 0 : (flags & v.manual) == v.manual;
  // With default placement the fields show zeros rather than old numbers. The zeros go into the
  // record here already, not first in Ok; the flags stay as they are.
  if (!manual) ZeroNumbers(area);
  const uint16_t radio = manual ? kPositionManual : kPositionDefault;
  vantry::CheckButton(dlg, kPositionDefault, manual ? 0 : 1);
  vantry::CheckButton(dlg, kPositionManual, manual ? 1 : 0);
  vantry::SetFocus(vantry::DialogItemWindow(dlg, radio));
  ShowNumbers(dlg, area);
  vantry::CheckButton(dlg, kPositionMaximize, (flags & v.maximized) == v.maximized ? 1 : 0);
  vantry::CheckButton(dlg, kPositionMinimize, (flags & v.minimized) == v.minimized ? 1 : 0);
}

// A field's value; none when it is not a signed 16-bit number. The field then gets the focus with
// its text selected, so the user sees what to correct; nothing has been stored.
std::optional<int16_t> ReadNumber(vantry::Hwnd dlg, uint16_t id) {
  const std::optional<int32_t> n = vantry::QueryDlgItemShort(dlg, id);
  // The range is tested before the cast because 40000, for example, would otherwise be stored as
  // -25536.
  if (n && *n >= INT16_MIN && *n <= INT16_MAX) return static_cast<int16_t>(*n);
  const vantry::Hwnd field = vantry::DialogItemWindow(dlg, id);
  vantry::SetFocus(field);
  // A selection from 0 to 0xFFFF covers the whole text without asking for its length.
  vantry::SendMsg(field, vantry::EM_SETSEL, vantry::MakeParam(0, 0xFFFF));
  return std::nullopt;
}

void Ok(vantry::Hwnd dlg) {
  std::span<uint8_t> area = Area(dlg);
  if (area.empty()) return;
  const bool group = IsGroupVariant(dlg);
  const PositionFlagValues& v = Values(dlg);
  uint16_t flags = le::GetU16(area, kFlags);
  // A group's flags are rebuilt from nothing, but a program's word also carries bits that belong
  // to the properties dialog, so only this dialog's three are cleared. Example: 0x800C with
  // Default and Minimize checked becomes 0x0008 here and 0x000C at the end. A group placed by hand
  // and maximized gets 0x0803.
  flags = group ? 0 : static_cast<uint16_t>(flags & ~(v.manual | v.minimized | v.maximized));
  if (vantry::QueryButtonCheckstate(dlg, kPositionDefault)) {
    ZeroNumbers(area);
  } else {
    // Every field is checked before anything is stored, so a bad one changes nothing.
    int16_t values[6] = {};
    size_t n = 0;
    for (const NumberField& f : kMainFields) {
      const auto value = ReadNumber(dlg, f.id);
      if (!value) return;
      values[n++] = *value;
    }
    if (group) {
      for (const NumberField& f : kMinFields) {
        const auto value = ReadNumber(dlg, f.id);
        if (!value) return;
        values[n++] = *value;
      }
    }
    n = 0;
    for (const NumberField& f : kMainFields) Put(area, f.at, values[n++]);
    if (group)
      for (const NumberField& f : kMinFields) Put(area, f.at, values[n++]);
    flags |= v.manual;
  }
  if (vantry::QueryButtonCheckstate(dlg, kPositionMaximize)) flags |= v.maximized;
  if (vantry::QueryButtonCheckstate(dlg, kPositionMinimize)) flags |= v.minimized;
  le::PutU16(area, kFlags, flags);
  vantry::DismissDlg(dlg, 1);
}

// The larger coordinates get 1 added so that the rectangle includes both end points: (10,50) and
// (30,20) give 10, 20, 31, 51. A drag that has not moved yet is still one pixel wide and high.
gpi::Rect Spanned(vantry::Point a, vantry::Point b) {
  return {std::min<int32_t>(a.x, b.x), std::min<int32_t>(a.y, b.y), std::max<int32_t>(a.x, b.x) + 1,
          std::max<int32_t>(a.y, b.y) + 1};
}

// The frame that holds the window under a point, or 0.
vantry::Hwnd FrameUnder(vantry::Point p) {
  // The point usually hits a control or client window inside a frame, so the search climbs through
  // the parents until a window class has the frame style. Reaching the desktop, or a window
  // without a parent, means there is no frame.
  for (vantry::Hwnd w = vantry::WindowFromPoint(vantry::kDesktop, p, true); w && w != vantry::kDesktop;
       w = vantry::QueryWindow(w, vantry::Relation::Parent)) {
    vantry::ClassInfo info;
    if (vantry::QueryClassInfo(vantry::QueryClassName(w), info) && (info.style & vantry::CS_FRAME)) return w;
  }
  return 0;
}

void TakeWindow(vantry::Hwnd dlg, vantry::Point start) {
  const vantry::Hwnd frame = FrameUnder(start);
  vantry::Swp swp;
  if (!frame || !vantry::QueryWindowPos(frame, swp)) return;
  const bool minimized = swp.fl & vantry::SWP_MINIMIZE;
  const bool maximized = swp.fl & vantry::SWP_MAXIMIZE;
  vantry::CheckButton(dlg, kPositionMaximize, maximized ? 1 : 0);
  vantry::CheckButton(dlg, kPositionMinimize, minimized ? 1 : 0);
  // For a minimized window x and y are where it stands now, which only a group record can hold
  // apart from the normal position.
  if (minimized && IsGroupVariant(dlg)) {
    vantry::SetDlgItemShort(dlg, kPositionMinX, swp.x);
    vantry::SetDlgItemShort(dlg, kPositionMinY, swp.y);
  }
  int32_t x = swp.x, y = swp.y, cx = swp.cx, cy = swp.cy;
  // A minimized or maximized window's current rectangle is not its normal one, so the restore
  // values are taken instead. They are read as unsigned words; the cast brings negative positions
  // back, 0xFFF6 as -10.
  if (minimized || maximized) {
    x = static_cast<int16_t>(vantry::QueryWindowUShort(frame, vantry::QWS_XRESTORE));
    y = static_cast<int16_t>(vantry::QueryWindowUShort(frame, vantry::QWS_YRESTORE));
    cx = static_cast<int16_t>(vantry::QueryWindowUShort(frame, vantry::QWS_CXRESTORE));
    cy = static_cast<int16_t>(vantry::QueryWindowUShort(frame, vantry::QWS_CYRESTORE));
  }
  vantry::SetDlgItemShort(dlg, kPositionX, x);
  vantry::SetDlgItemShort(dlg, kPositionY, y);
  vantry::SetDlgItemShort(dlg, kPositionCx, cx);
  vantry::SetDlgItemShort(dlg, kPositionCy, cy);
}

}  // namespace

// Runs its own message loop and returns only when the user has chosen or cancelled. Capture,
// pointer and screen lock are taken before the loop and given back after it on every way out, so
// the loop must be left by break or by clearing tracking, never by return.
void TrackPosition(vantry::Hwnd dlg, bool windowMode) {
  const StarterContext& sc = Starter();
  const vantry::Hab hab = vantry::CurrentAnchor();
  vantry::SetCapture(dlg);
  vantry::SetPointer(vantry::QuerySysPointer(gpi::SystemPointer::Move));
  // While the lock holds, other windows do not paint over the inverted outline, which would leave
  // pieces of it behind when it is inverted again.
  vantry::LockWindowUpdate(vantry::kDesktop);
  const int32_t bw = std::max(1, sc.borderWidth), bh = std::max(1, sc.borderHeight);
  std::optional<gpi::Rect> drawn;
  // Inverting the same border twice restores the screen, so one function both draws and erases.
  // The caller must pass exactly the rectangle last drawn; with none drawn yet it does nothing.
  auto draw = [&](const std::optional<gpi::Rect>& r) {
    if (!r) return;
    gpi::Ps screen = vantry::GetScreenPS();
    gpi::InvertBorder(screen, *r, bw, bh);
    vantry::ReleasePS(screen);
  };
  bool began = false, cancelled = false;
  vantry::Point start{}, end{};
  vantry::QMsg m;
  for (bool tracking = true; tracking;) {
    if (!vantry::GetMsg(hab, m)) {
      // The quit message belongs to the program's own loop.
      vantry::PostMsg(0, vantry::VM_QUIT);
      cancelled = !began || !windowMode;
      break;
    }
    switch (m.msg) {
      case vantry::VM_BUTTON1DOWN:
      case vantry::VM_BUTTON1DBLCLK:  // a quick second press is a press too
        start = end = m.ptl;
        began = true;
        if (windowMode) tracking = false;
        break;
      case vantry::VM_MOUSEMOVE:
      case vantry::VM_BUTTON1UP:
        // Moves and releases before the first press are ignored, such as the release of the click
        // that started the tracking.
        if (!began) break;
        end = m.ptl;
        // The old outline is erased before the new one is drawn, and drawn always names what is on
        // the screen now.
        draw(drawn);
        drawn = Spanned(start, end);
        draw(drawn);
        if (m.msg == vantry::VM_BUTTON1UP) tracking = false;
        break;
      case vantry::VM_CHAR: {
        const uint16_t flags = vantry::ParamLo(m.mp1);
        if (flags & vantry::KC_KEYUP) break;
        if ((flags & vantry::KC_VIRTUALKEY) && vantry::ParamHi(m.mp2) == vantry::VK_ESC) {
          cancelled = true;
          tracking = false;
        }
        break;
      }
      default:
        // Other messages are passed on so that the program's windows keep working during the
        // tracking.
        vantry::DispatchMsg(hab, m);
        // A dialog that went away meanwhile has nothing left to track for.
        if (!vantry::IsWindowVisible(dlg)) {
          cancelled = true;
          tracking = false;
        }
        break;
    }
  }
  // The last outline must go while the screen is still locked, before other windows can paint
  // again.
  draw(drawn);
  vantry::LockWindowUpdate(0);
  vantry::SetPointer(sc.arrowPointer ? sc.arrowPointer : vantry::QuerySysPointer(gpi::SystemPointer::Arrow));
  vantry::SetCapture(0);
  // The dialog may have been destroyed by a message dispatched in the loop, so it is tested before
  // its fields are set.
  if (cancelled || !began || !vantry::IsWindow(dlg)) return;
  if (windowMode) {
    TakeWindow(dlg, start);
  } else {
    // Whichever corner the drag began at, x and y are the left and bottom edges.
    vantry::SetDlgItemShort(dlg, kPositionX, std::min(start.x, end.x));
    vantry::SetDlgItemShort(dlg, kPositionY, std::min(start.y, end.y));
    // The size is the plain distance: a drag from (100,400) to (300,150) gives x 100, y 150, width
    // 200 and height 250.
    vantry::SetDlgItemShort(dlg, kPositionCx, std::abs(end.x - start.x));
    vantry::SetDlgItemShort(dlg, kPositionCy, std::abs(end.y - start.y));
  }
  // With Default still checked, Ok would zero the numbers instead of reading them.
  vantry::CheckButton(dlg, kPositionDefault, 0);
  vantry::CheckButton(dlg, kPositionManual, 1);
}

vantry::MResult POSITIONDLGPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2) {
  switch (msg) {
    case vantry::VM_INITDLG:
      Init(hwnd);
      return 1;
    case vantry::VM_COMMAND:
      switch (vantry::ParamLo(mp1)) {
        case vantry::DID_OK:
          Ok(hwnd);
          return 0;
        case vantry::DID_CANCEL:
          // Cancel ends with the same result as OK, so the caller cannot tell the two apart by it.
          vantry::DismissDlg(hwnd, 1);
          return 0;
        case kPositionMouseWindow:
          TrackPosition(hwnd, true);
          return 0;
        case kPositionMouseXY:
          TrackPosition(hwnd, false);
          return 0;
        default:
          return 0;
      }
    default:
      return vantry::DefDlgProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pallaster
