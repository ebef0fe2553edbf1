// The Icon view's two scroll bars: shown only while the workspace does not fit the window.
#include "common/context.h"
#include "vantry/frame.h"
#include "vantry/scrollbar.h"
#include "views/bar_scale.h"
#include "views/icon/icon_internal.h"
#include "views/icon/icon_view.h"

namespace pallaster {

namespace {

// Decides which scroll bars the workspace needs, then sets their ranges and thumbs. A bar counts
// as shown while its parent is the frame; a hidden one is parked under kObject. The vertical bar
// is settled first, because its width changes the room that the horizontal decision works with.
// The frame is told once, after both decisions.
bool Attached(vantry::Hwnd bar, vantry::Hwnd frame) {
  return bar && vantry::QueryWindow(bar, vantry::Relation::Parent) == frame;
}

void Attach(vantry::Hwnd bar, vantry::Hwnd frame, bool attach) {
  if (attach) {
    vantry::SetParent(bar, frame, false);
  } else {
    vantry::SetParent(bar, vantry::kObject, false);
    vantry::ShowWindow(bar, false);
  }
}

// Answers the bar's last position in pels.
int32_t SetBar(vantry::Hwnd bar, int32_t pos, int32_t total, int32_t visible) {
  // A total of 500 with 300 visible can scroll to 200; a workspace that fits gives 0.
  const int32_t last = std::max<int32_t>(0, total - visible);
  SetScaledBar(bar, pos, last);
  SetScaledThumb(bar, visible, total);
  return last;
}

}  // namespace

void UpdateIconScrollBars(vantry::Hwnd window, ItemTable& table) {
  // The frame update sent below can lead back here, and the flag makes such a nested call return
  // at once.
  if (table.iconFlags & kIconScrollUpdateRunning) return;
  table.iconFlags |= kIconScrollUpdateRunning;
  const StarterContext& sc = Starter();
  const vantry::Hwnd frame = vantry::QueryWindow(window, vantry::Relation::Parent);
  const vantry::Hwnd vbar = table.verticalScrollBar, hbar = table.horizontalScrollBar;
  const gpi::Rect client = icon::ClientRect(window);
  int32_t w = client.Width(), h = client.Height();
  bool vShown = Attached(vbar, frame), hShown = Attached(hbar, frame);
  uint32_t changed = 0;
  const int32_t hh = sc.hScrollHeight, vw = sc.vScrollWidth;

  int32_t vTotal = table.iconTop - table.iconBottom;
  if (table.iconScrollY != 0) {
    // Scrolled to 120 with 300 visible, a 350-pel workspace counts as 420, so the current offset
    // stays within the bar's range.
    vTotal = std::max(vTotal, table.iconScrollY + h);
  } else if (vbar) {
    // The client bottom is 0. Items fit if they leave room for a horizontal bar, or if that bar is
    // already shown and they stay above it.
    const bool fitsA = table.iconBottom >= hh || (hShown && table.iconBottom >= 0);
    // Items may also fit once the horizontal bar goes. With hh 16, iconBottom -10, iconRight 280
    // and w 300, hiding that bar uncovers the missing 10 pels.
    const bool fitsB = table.iconBottom >= -hh && (hShown || table.iconBottom >= 0) && table.iconScrollX == 0 &&
                       table.iconRight <= w + (vShown ? vw : 0);
    const bool need = !(fitsA || fitsB);
    if (need != vShown) {
      Attach(vbar, frame, need);
      // The client area is not measured again, so w and h are adjusted by hand.
      w += need ? -vw : vw;
      vShown = need;
      changed |= vantry::FCF_VERTSCROLL;
    }
  }

  int32_t hTotal = table.iconRight;
  if (table.iconScrollX != 0) {
    hTotal = std::max(hTotal, table.iconScrollX + w);
  } else if (hbar) {
    const bool need = table.iconRight > w;
    if (need != hShown) {
      Attach(hbar, frame, need);
      h += need ? -hh : hh;
      hShown = need;
      changed |= vantry::FCF_HORZSCROLL;
    }
  }

  if (vShown) {
    // A list view may have left it disabled.
    if (!vantry::IsWindowEnabled(vbar)) vantry::EnableWindow(vbar, true);
    // Set only now, when h is final.
    table.iconBarLastY = SetBar(vbar, table.iconScrollY, vTotal, h);
  }
  if (hShown) table.iconBarLastX = SetBar(hbar, table.iconScrollX, hTotal, w);
  if (changed) {
    vantry::SendMsg(frame, vantry::FM_UPDATEFRAME, changed);
    if (!vantry::IsWindowVisible(window)) vantry::InvalidateRect(window, nullptr, false);
  }
  table.iconFlags &= static_cast<uint8_t>(~kIconScrollUpdateRunning);
}

}  // namespace pallaster
