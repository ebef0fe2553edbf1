// The Position dialogs on a record of their own: the values both variants read and write, and
// the mouse tracking of "Mouse XY" and "Mouse Window" with injected pointer input.
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "dialogs/position_dialog.h"
#include "dialogs/templates.h"
#include "launch/details_buffer.h"
#include "profile/profile.h"
#include "common/context.h"
#include "vantry/frame.h"

namespace {

using namespace dialogs_test;
using pallaster::Starter;
using vantry::MouseAction;

// Opens the Position dialog directly, without a Properties dialog around it. Tests put a record
// into the details buffer with SetArea, queue their steps, call Run and read the outcome back with
// Area.
class PositionDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    StartWithDrives();
    buffer_ = pallaster::CreateDetailsBuffer();
    ASSERT_TRUE(buffer_);
  }
  // The buffer lives in the ScratchHeap, which the exit sequence takes down.
  void TearDown() override {
    buffer_.reset();
    DialogTest::TearDown();
  }

  profile::WindowPos Area() {
    return *profile::ReadWindowPos(buffer_->All().subspan(programs::kDetailsPositionOffset, profile::WindowPos::kSize));
  }
  void SetArea(const profile::WindowPos& pos) {
    profile::WriteWindowPos(pos, buffer_->All().subspan(programs::kDetailsPositionOffset, profile::WindowPos::kSize));
  }
  // The dialog receives the start of the whole buffer, not of the position record, which lies at
  // kDetailsPositionOffset. Both variants are given the same buffer, so a record stays in place
  // between runs until SetArea replaces it.
  void Run(uint16_t dialog) {
    RunModal([&] {
      vantry::DlgBox(vantry::kDesktop, Starter().groupListFrame, pallaster::POSITIONDLGPROC, dialog,
                     reinterpret_cast<vantry::MParam>(buffer_->bytes));
    });
  }
  // The numbers the dialog shows, in the order x, y, cx, cy.
  static std::vector<std::string> Numbers(const vantry::DialogInfo& d) {
    std::vector<std::string> n;
    for (uint16_t id : {pallaster::kPositionX, pallaster::kPositionY, pallaster::kPositionCx, pallaster::kPositionCy})
      n.push_back(Control(d, id).text);
    return n;
  }

  std::unique_ptr<pallaster::DetailsBuffer> buffer_;
};

TEST_F(PositionDialog, AProgramWithoutAHandSetPositionShowsZerosAndKeepsItsOtherBits) {
  profile::WindowPos pos;
  pos.flags = 0x0008 | 0x0004;  // keep open, minimized; not set by hand
  // Without 0x8000 in the flags these numbers do not count: the dialog shows zeros, and OK stores
  // zeros over the 11 and the 99.
  pos.x = 11;
  pos.cx = 99;
  SetArea(pos);
  Then(Inspect([](const vantry::DialogInfo& d) {
    EXPECT_EQ(Numbers(d), (std::vector<std::string>{"0", "0", "0", "0"}));
    EXPECT_EQ(Control(d, pallaster::kPositionDefault).checked, 1);
    EXPECT_TRUE(Control(d, pallaster::kPositionDefault).focused);
    EXPECT_EQ(Control(d, pallaster::kPositionMinimize).checked, 1);
    EXPECT_EQ(Control(d, pallaster::kPositionMaximize).checked, 0);
  }));
  Then(Screenshot("program_position"));
  Then(Click(pallaster::kPositionMinimize));
  Then(Key(vantry::VK_NEWLINE, '\r'));
  Run(pallaster::kProgramPositionDialog);
  EXPECT_TRUE(leftOpen.empty());
  // Clearing the minimize box removes 0x0004, while 0x0008, which the steps never touch, is kept.
  EXPECT_EQ(Area().flags, 0x0008);
  EXPECT_EQ(Area().x, 0);
  EXPECT_EQ(Area().cx, 0);
}

// The program variant uses 0x8000 for manual, 0x0004 for minimized and 0x0002 for maximized, and
// keeps other bits: 0x8003 with everything turned off leaves 0x0001. The group variant uses
// 0x0003, 0x0400 and 0x0800 and builds the flags anew, so the 0x0080 of the last case is dropped
// and 0x0800 is left.
TEST_F(PositionDialog, OkStoresTheVariantsOwnFlagValues) {
  struct Case {
    uint16_t dialog;
    uint16_t before;
    bool manual, minimize, maximize;
    uint16_t after;
  } cases[] = {
      {pallaster::kProgramPositionDialog, 0x0008, true, true, true, 0x0008 | 0x8000 | 0x0004 | 0x0002},
      {pallaster::kProgramPositionDialog, 0x8000 | 0x0002 | 0x0001, false, false, false, 0x0001},
      {pallaster::kGroupPositionDialog, 0x0008 | 0x0002, true, true, true, 0x0003 | 0x0400 | 0x0800},
      {pallaster::kGroupPositionDialog, 0x0080, false, false, true, 0x0800},
  };
  for (const Case& c : cases) {
    profile::WindowPos pos;
    pos.flags = c.before;
    SetArea(pos);
    Then(Click(c.manual ? pallaster::kPositionManual : pallaster::kPositionDefault));
    Then(Type(pallaster::kPositionX, "-12"));
    Then(Type(pallaster::kPositionY, "34"));
    Then(Type(pallaster::kPositionCx, "560"));
    Then(Type(pallaster::kPositionCy, "78"));
    if (c.dialog == pallaster::kGroupPositionDialog) {
      Then(Type(pallaster::kPositionMinX, "9"));
      Then(Type(pallaster::kPositionMinY, "8"));
    }
    // Sets the boxes to the wanted state. A click would toggle them, and the result would then
    // depend on the flags the case started with.
    Then([c](vantry::Hwnd dlg) {
      vantry::CheckButton(dlg, pallaster::kPositionMinimize, c.minimize);
      vantry::CheckButton(dlg, pallaster::kPositionMaximize, c.maximize);
    });
    Then(Press(vantry::DID_OK));
    Run(c.dialog);
    EXPECT_TRUE(leftOpen.empty());
    const profile::WindowPos a = Area();
    EXPECT_EQ(a.flags, c.after) << c.dialog << " " << c.before;
    const bool group = c.dialog == pallaster::kGroupPositionDialog;
    // Numbers are typed in every case, but without the manual choice they are stored as zeros. The
    // minimized position needs the group variant as well.
    EXPECT_EQ(a.x, c.manual ? -12 : 0);
    EXPECT_EQ(a.y, c.manual ? 34 : 0);
    EXPECT_EQ(a.cx, c.manual ? 560 : 0);
    EXPECT_EQ(a.cy, c.manual ? 78 : 0);
    EXPECT_EQ(a.xIcon, group && c.manual ? 9 : 0);
    EXPECT_EQ(a.yIcon, group && c.manual ? 8 : 0);
  }
}

TEST_F(PositionDialog, ANumberOutOfRangeKeepsTheDialogOpenAndTheRecordUnchanged) {
  profile::WindowPos pos;
  pos.flags = 0x8000;
  pos.x = 5;
  SetArea(pos);
  // Neither 40000 nor "abc" is accepted, and the dialog stays up with the focus on the field at
  // fault. That leaves it open for the second attempt and for Cancel.
  Then(Type(pallaster::kPositionCx, "40000"));
  Then(Press(vantry::DID_OK));
  Then(Inspect([](const vantry::DialogInfo& d) {
    EXPECT_TRUE(d.visible);
    EXPECT_TRUE(Control(d, pallaster::kPositionCx).focused);
  }));
  Then(Type(pallaster::kPositionCx, "abc"));
  Then(Press(vantry::DID_OK));
  Then(Press(vantry::DID_CANCEL));
  Run(pallaster::kProgramPositionDialog);
  EXPECT_TRUE(leftOpen.empty());
  // Compares the whole record, so a refused OK must not have stored some of the fields either.
  EXPECT_EQ(Area(), pos);
}

TEST_F(PositionDialog, MouseXYGivesTheSameRectangleFromEitherCorner) {
  struct Drag {
    vantry::Point from, to;
  } drags[] = {{{700, 100}, {600, 250}}, {{600, 100}, {700, 250}}, {{700, 250}, {600, 100}}};
  for (const Drag& g : drags) {
    Then(Press(pallaster::kPositionMouseXY));
    Then(Mouse(g.from, MouseAction::Move));
    Then(Mouse(g.from, MouseAction::Down));
    // A point on the way, which must leave no trace in the result.
    Then(Mouse({650, 180}, MouseAction::Move));
    Then(Mouse(g.to, MouseAction::Move));
    Then([](vantry::Hwnd) {
      // While the drag runs the screen is locked and the rectangle's border is inverted on it.
      EXPECT_EQ(vantry::QueryLockedWindow(), vantry::kDesktop);
      EXPECT_EQ(vantry::QueryCapture() != 0, true);
    });
    Then(Screenshot("mouse_xy"));
    Then(Mouse(g.to, MouseAction::Up));
    // The lower values become the origin whichever corner came first: x 600 and y 100, with a
    // width of 700 - 600 = 100 and a height of 250 - 100 = 150. Releasing the button must also
    // give back the screen lock and the capture.
    Then(Inspect([](const vantry::DialogInfo& d) {
      EXPECT_EQ(Numbers(d), (std::vector<std::string>{"600", "100", "100", "150"}));
      EXPECT_EQ(Control(d, pallaster::kPositionManual).checked, 1);
      EXPECT_EQ(vantry::QueryLockedWindow(), 0u);
      EXPECT_EQ(vantry::QueryCapture(), 0u);
    }));
    Then(Press(vantry::DID_OK));
    Run(pallaster::kProgramPositionDialog);
    EXPECT_TRUE(leftOpen.empty());
    EXPECT_EQ(Area().flags, 0x8000);
    EXPECT_EQ(Area().x, 600);
    EXPECT_EQ(Area().cy, 150);
  }
}

TEST_F(PositionDialog, EscDuringTrackingChangesNothing) {
  profile::WindowPos pos;
  pos.flags = 0x8000;
  pos.x = 1;
  pos.y = 2;
  pos.cx = 3;
  pos.cy = 4;
  SetArea(pos);
  // The drag starts at this point, so it lies on the rectangle's border. Its color must differ
  // while tracking runs and be the old one again after Esc.
  const gpi::Color before = vantry::ScreenSurface().At({650, 100});
  Then(Press(pallaster::kPositionMouseXY));
  Then(Mouse({650, 100}, MouseAction::Down));
  Then(Mouse({750, 300}, MouseAction::Move));
  Then([before](vantry::Hwnd) { EXPECT_NE(vantry::ScreenSurface().At({650, 100}), before); });
  Then(Key(vantry::VK_ESC));
  // Esc came while the button was still down. This late release must not count as the end of a
  // drag.
  Then(Mouse({750, 300}, MouseAction::Up));
  Then(Inspect([before](const vantry::DialogInfo& d) {
    EXPECT_TRUE(d.visible);  // Esc ended the tracking, not the dialog
    EXPECT_EQ(Numbers(d), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(vantry::ScreenSurface().At({650, 100}), before);  // the rectangle was erased
  }));
  Then(Press(vantry::DID_OK));
  Run(pallaster::kProgramPositionDialog);
  EXPECT_EQ(Area(), pos);
}

TEST_F(PositionDialog, MouseWindowTakesAMaximizedWindowsRestorePosition) {
  const vantry::Hwnd frame = Starter().groupListFrame;
  ASSERT_TRUE(vantry::SetWindowPos(frame, vantry::kTop, 30, 40, 320, 240,
                                   vantry::SWP_MOVE | vantry::SWP_SIZE | vantry::SWP_SHOW | vantry::SWP_RESTORE));
  ASSERT_TRUE(vantry::SetWindowPos(frame, 0, 0, 0, 0, 0, vantry::SWP_MAXIMIZE));
  Idle();
  Then(Press(pallaster::kPositionMouseWindow));
  // The point lies outside the restored rectangle, which begins at 30, 40, so it hits the frame
  // because that is maximized. The numbers must nevertheless be those of the restored window.
  Then(Mouse({5, 5}, MouseAction::Down));
  Then(Mouse({5, 5}, MouseAction::Up));
  Then(Inspect([](const vantry::DialogInfo& d) {
    EXPECT_EQ(Numbers(d), (std::vector<std::string>{"30", "40", "320", "240"}));
    EXPECT_EQ(Control(d, pallaster::kPositionMaximize).checked, 1);
    EXPECT_EQ(Control(d, pallaster::kPositionMinimize).checked, 0);
    EXPECT_EQ(Control(d, pallaster::kPositionManual).checked, 1);
  }));
  Then(Press(vantry::DID_OK));
  Run(pallaster::kGroupPositionDialog);
  EXPECT_EQ(Area().flags, 0x0003 | 0x0800);
  EXPECT_EQ(Area().cx, 320);
}

TEST_F(PositionDialog, MouseWindowOnAMinimizedWindowFillsTheMinimizedPositionInTheGroupVariant) {
  const vantry::Hwnd frame = Starter().groupListFrame;
  ASSERT_TRUE(vantry::SetWindowPos(frame, vantry::kTop, 30, 40, 320, 240,
                                   vantry::SWP_MOVE | vantry::SWP_SIZE | vantry::SWP_SHOW | vantry::SWP_RESTORE));
  ASSERT_TRUE(vantry::SetWindowPos(frame, 0, 0, 0, 0, 0, vantry::SWP_MINIMIZE));
  Idle();
  vantry::Swp icon;
  // Asks where the minimized window really stands, so the click can aim at its middle and the
  // expected text does not depend on a fixed place.
  ASSERT_TRUE(vantry::QueryWindowPos(frame, icon));
  const vantry::Point on{static_cast<int16_t>(icon.x + icon.cx / 2), static_cast<int16_t>(icon.y + icon.cy / 2)};
  for (uint16_t dialog : {pallaster::kGroupPositionDialog, pallaster::kProgramPositionDialog}) {
    // Starts from an empty record, so the flags stored by the group round do not carry over into
    // the program round.
    SetArea({});
    Then(Press(pallaster::kPositionMouseWindow));
    Then(Mouse(on, MouseAction::Down));
    Then(Mouse(on, MouseAction::Up));
    Then(Inspect([&](const vantry::DialogInfo& d) {
      EXPECT_EQ(Numbers(d), (std::vector<std::string>{"30", "40", "320", "240"}));
      EXPECT_EQ(Control(d, pallaster::kPositionMinimize).checked, 1);
      EXPECT_EQ(Control(d, pallaster::kPositionMaximize).checked, 0);
      // This variant also takes over where the minimized window stands; the four main numbers
      // still describe the restored window.
      if (dialog == pallaster::kGroupPositionDialog) {
        EXPECT_EQ(Control(d, pallaster::kPositionMinX).text, std::to_string(icon.x));
        EXPECT_EQ(Control(d, pallaster::kPositionMinY).text, std::to_string(icon.y));
      }
    }));
    Then(Press(vantry::DID_OK));
    Run(dialog);
    EXPECT_TRUE(leftOpen.empty());
  }
  // Checks the program variant, which ran last: manual and minimized in its own flag values.
  EXPECT_EQ(Area().flags, 0x8000 | 0x0004);
}

}  // namespace
