// Where dialogs and message boxes appear: a dialog's template place counts from its owner's frame
// (from the screen's corner without an owner; a dialog whose owner is minimized or hidden is
// centred on the screen), and the dialog is then kept wholly on the 640 x 480 screen; a message
// box is centred over its owner's frame (the screen when there is none that shows), also kept on
// the screen.
#include "dialog_fixture.h"

namespace dialog_test {

namespace {

constexpr uint16_t kPlacedId = 901;

// The owner each case gives the dialog.
enum class Owner { None, Desktop, Frame, Client, MinimizedFrame, HiddenFrame };

// Both handles stay 0 when the case makes no window, which is why the tests look at frame before
// they destroy it.
struct OwnerWindows {
  Hwnd frame = 0, client = 0;
};

// Makes the owner window for a case, with its frame at the given screen rectangle. Without an
// owner, or with the desktop as owner, nothing is created and the rectangle is not used.
OwnerWindows MakeOwner(Owner kind, Rect at) {
  OwnerWindows w;
  if (kind == Owner::None || kind == Owner::Desktop) return w;
  FrameCreate fc;
  fc.flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
  fc.clientClass = "Driver";
  fc.title = "Owner";
  w.frame = CreateStdWindow(fc, &w.client);
  EXPECT_NE(w.frame, 0u);
  uint32_t fl = SWP_MOVE | SWP_SIZE;
  if (kind != Owner::HiddenFrame) fl |= SWP_SHOW;
  SetWindowPos(w.frame, 0, at.xLeft, at.yBottom, at.Width(), at.Height(), fl);
  // Minimized only after it was shown at its place. This call passes neither SWP_MOVE nor
  // SWP_SIZE, so its zeros are not a position.
  if (kind == Owner::MinimizedFrame) SetWindowPos(w.frame, 0, 0, 0, 0, 0, SWP_MINIMIZE);
  return w;
}

Hwnd OwnerHandle(Owner kind, const OwnerWindows& w) {
  switch (kind) {
    case Owner::None: return 0;
    case Owner::Desktop: return kDesktop;
    case Owner::Client: return w.client;
    // Covers the plain, the minimized and the hidden frame, which differ only in what MakeOwner
    // did to them.
    default: return w.frame;
  }
}

Rect ScreenRect(Hwnd hwnd) {
  WindowInfo wi;
  // An EXPECT, since the ASSERT macros return without a value and cannot be used in a function
  // that returns one.
  EXPECT_TRUE(QueryWindowInfo(hwnd, wi));
  return wi.rect;
}

std::string Show(const Rect& r) {
  return "[" + std::to_string(r.xLeft) + "," + std::to_string(r.yBottom) + "," + std::to_string(r.xRight) + "," +
         std::to_string(r.yTop) + "]";
}

}  // namespace

TEST_F(DialogTest, ADialogCountsItsTemplatePlaceFromItsOwnersFrameAndStaysOnTheScreen) {
  struct Case {
    std::string what;
    Owner owner;
    Rect ownerAt;            // the owner frame on the screen
    int16_t x, y, cx, cy;    // the template, dialog units
  } cases[] = {
      {"beside the owner", Owner::Frame, {100, 100, 300, 220}, 20, 16, 100, 60},
      {"a client's frame counts", Owner::Client, {100, 100, 300, 220}, 20, 16, 100, 60},
      {"no owner: from the screen's corner", Owner::None, {}, 20, 16, 100, 60},
      {"the desktop as owner: the same", Owner::Desktop, {}, 20, 16, 100, 60},
      {"a minimized owner: centred on the screen", Owner::MinimizedFrame, {100, 100, 300, 220}, 20, 16, 100, 60},
      {"a hidden owner: centred on the screen", Owner::HiddenFrame, {100, 100, 300, 220}, 20, 16, 100, 60},
      {"pushed in from the top right", Owner::Frame, {500, 380, 640, 480}, 40, 40, 100, 60},
      {"pushed in from the bottom left", Owner::Frame, {0, 0, 200, 100}, -60, -60, 100, 60},
      {"larger than the screen: left and top edges on it", Owner::Frame, {100, 100, 300, 220}, 10, 10, 800, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OwnerWindows w = MakeOwner(c.owner, c.ownerAt);
    DialogTemplate t;
    t.title = "Placed";
    t.x = c.x;
    t.y = c.y;
    t.cx = c.cx;
    t.cy = c.cy;
    t.flags = FCF_DLGBORDER | FCF_TITLEBAR | FCF_SYSMENU;
    t.items = {{1, std::string(kButtonClass), "OK", 4, 4, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFAULT}};
    // Every case registers its template under the same identifier, so each pass counts on the new
    // one taking the place of the last.
    RegisterDialog(kPlacedId, t);
    const Hwnd dlg = LoadDlg(kDesktop, OwnerHandle(c.owner, w), RecordingDlgProc, kPlacedId);
    ASSERT_NE(dlg, 0u);
    Idle();
    const Rect got = ScreenRect(dlg);
    // The template in pels. Its width and height are compared with the dialog's whole window,
    // frame included, and its corner is an offset from the base below.
    const Rect units = DialogToPels(c.x, c.y, c.cx, c.cy);
    const bool ownerCounts = c.owner == Owner::Frame || c.owner == Owner::Client;
    const bool ownerAway = c.owner == Owner::MinimizedFrame || c.owner == Owner::HiddenFrame;
    const Point base = ownerCounts ? Point{c.ownerAt.xLeft, c.ownerAt.yBottom} : Point{0, 0};
    const int32_t w0 = units.Width(), h0 = units.Height();
    EXPECT_EQ(got.Width(), w0);
    EXPECT_EQ(got.Height(), h0);
    int32_t x = base.x + units.xLeft, y = base.y + units.yBottom;
    // With the owner out of sight the template's place is not used at all: a dialog of 200 x 120
    // pels goes to x = 220, y = 180.
    if (ownerAway) {
      x = (640 - w0) / 2;
      y = (480 - h0) / 2;
    }
    // The large case is kept apart because std::clamp is undefined when its upper bound is below
    // its lower one, as 640 - w0 is for a dialog wider than the screen.
    x = w0 >= 640 ? 0 : std::clamp(x, 0, 640 - w0);
    // A dialog that is too tall keeps its top edge on the screen: with a height of 600 pels its
    // bottom goes to -120 and its top to 480.
    y = h0 >= 480 ? 480 - h0 : std::clamp(y, 0, 480 - h0);
    EXPECT_EQ(got.xLeft, x) << Show(got);
    EXPECT_EQ(got.yBottom, y) << Show(got);
    DestroyWindow(dlg);
    // The windows of a case are removed before the next one starts, so that an old owner cannot
    // influence where the next dialog goes.
    if (w.frame) DestroyWindow(w.frame);
    Idle();
  }
}

TEST_F(DialogTest, AMessageBoxIsCentredOverItsOwnersFrameAndStaysOnTheScreen) {
  struct Case {
    std::string what;
    Owner owner;
    Rect ownerAt;
    bool ownerCounts;
  } cases[] = {
      {"over a frame", Owner::Frame, {60, 200, 460, 420}, true},
      {"over a client's frame", Owner::Client, {60, 200, 460, 420}, true},
      {"at the right edge", Owner::Frame, {560, 100, 640, 180}, true},
      {"at the top left corner", Owner::Frame, {0, 420, 80, 480}, true},
      {"no owner: the screen", Owner::None, {}, false},
      {"a minimized owner: the screen", Owner::MinimizedFrame, {60, 200, 460, 420}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OwnerWindows w = MakeOwner(c.owner, c.ownerAt);
    Rect got;
    Drive({[&] {
      // The rectangle has to be read before Enter, which closes the box.
      got = ScreenRect(Top());
      Key(VK_ENTER, '\r');
    }});
    MessageBox(kDesktop, OwnerHandle(c.owner, w), "Are you sure that you want to delete Calculator?", "Pallaster", 206,
               MessageBoxStyle{MbButtons::YesNo, MbIcon::Warning, 2, true});
    const Rect over = c.ownerCounts ? c.ownerAt : Rect{0, 0, 640, 480};
    // For the owner from 560 to 640 and a box 300 wide, centring gives 560 + (80 - 300) / 2 = 450,
    // and the clamp brings it back to 340, where the box ends at the screen's right edge.
    const int32_t x = std::clamp(over.xLeft + (over.Width() - got.Width()) / 2, 0, 640 - got.Width());
    // The same for the height: over the owner from 420 to 480 a box 150 high would start at 375
    // and is pushed down to 330.
    const int32_t y = std::clamp(over.yBottom + (over.Height() - got.Height()) / 2, 0, 480 - got.Height());
    EXPECT_EQ(got.xLeft, x) << Show(got);
    EXPECT_EQ(got.yBottom, y) << Show(got);
    if (w.frame) DestroyWindow(w.frame);
    Idle();
  }
}

}  // namespace dialog_test
