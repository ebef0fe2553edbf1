// Message boxes: the buttons and default of each style, Esc, the window identifier, help, the
// word-wrapped text, modality.
#include "dialog_fixture.h"
#include "vantry/desktop.h"

namespace dialog_test {
namespace {

// One style and what it should lead to. The value in enter is checked as the answer to Enter, as
// the button marked default and as the one with the focus, and once more as the answer after an
// Esc that left the box open.
struct StyleCase {
  const char* name;
  MessageBoxStyle style;
  std::vector<uint16_t> buttons;
  uint16_t enter;  // what Enter answers: the default button
  uint16_t esc;    // what Esc answers; 0: the box stays open
};

// Fills in the four members that the cases vary; the others, such as moveable and modality, keep
// the defaults of MessageBoxStyle until a test changes them. def counts the buttons from 1.
MessageBoxStyle Style(MbButtons b, MbIcon i, int def, bool help) {
  MessageBoxStyle s;
  s.buttons = b;
  s.icon = i;
  s.defaultButton = def;
  s.help = help;
  return s;
}

TEST_F(DialogTest, EachMessageBoxStyleShowsItsButtonsAndDefault) {
  // The default is counted among the answering buttons only: 3 with Retry, Cancel and Help gives
  // Cancel, not Help. Esc answers Cancel where there is such a button and OK where OK stands
  // alone; Yes/No and Abort/Retry/Ignore have neither, so their esc is 0.
  const std::vector<StyleCase> cases = {
      {"stop", Style(MbButtons::Cancel, MbIcon::Critical, 1, false), {MBID_CANCEL}, MBID_CANCEL, MBID_CANCEL},
      {"stop with help", Style(MbButtons::Cancel, MbIcon::Critical, 1, true), {MBID_CANCEL, MBID_HELP}, MBID_CANCEL,
       MBID_CANCEL},
      {"confirm", Style(MbButtons::YesNo, MbIcon::Warning, 2, true), {MBID_YES, MBID_NO, MBID_HELP}, MBID_NO, 0},
      {"confirm or cancel", Style(MbButtons::YesNoCancel, MbIcon::Warning, 2, true),
       {MBID_YES, MBID_NO, MBID_CANCEL, MBID_HELP}, MBID_NO, MBID_CANCEL},
      {"retry drive", Style(MbButtons::OkCancel, MbIcon::Warning, 1, false), {MBID_OK, MBID_CANCEL}, MBID_OK,
       MBID_CANCEL},
      {"accept or cancel", Style(MbButtons::OkCancel, MbIcon::Critical, 1, false), {MBID_OK, MBID_CANCEL}, MBID_OK,
       MBID_CANCEL},
      {"OK alone", Style(MbButtons::Ok, MbIcon::Information, 1, false), {MBID_OK}, MBID_OK, MBID_OK},
      {"third default", Style(MbButtons::AbortRetryIgnore, MbIcon::None, 3, false),
       {MBID_ABORT, MBID_RETRY, MBID_IGNORE}, MBID_IGNORE, 0},
      {"a default past the last button is the last", Style(MbButtons::RetryCancel, MbIcon::Question, 3, true),
       {MBID_RETRY, MBID_CANCEL, MBID_HELP}, MBID_CANCEL, MBID_CANCEL},
      {"enter and cancel", Style(MbButtons::EnterCancel, MbIcon::Question, 1, false), {MBID_ENTER, MBID_CANCEL},
       MBID_ENTER, MBID_CANCEL},
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The list worked out from the style alone is compared here, and the buttons of the open box
    // are compared with the same list further down.
    EXPECT_EQ(MessageBoxButtons(c.style), c.buttons);
    DialogInfo info;
    // The box is described while it is open, since it is gone once MessageBox returns; Enter then
    // lets the call return.
    Drive({[&] {
      ASSERT_TRUE(QueryDialogInfo(Top(), info));
      Key(VK_ENTER, '\r');
    }});
    EXPECT_EQ(MessageBox(kDesktop, owner_, "Are you sure that you want to delete %0?", "Pallaster", 206, c.style),
              c.enter);
    EXPECT_TRUE(info.messageBox);
    EXPECT_EQ(info.id, 206);
    EXPECT_EQ(info.title, "Pallaster");
    // The %0 has to come through as it is: the box shows its text without filling anything in.
    EXPECT_EQ(info.text, "Are you sure that you want to delete %0?");
    std::vector<uint16_t> shown;
    uint16_t focused = 0, isDefault = 0;
    for (const DialogControlInfo& ci : info.controls) {
      // Leaves out the controls that are not buttons, such as the message text, so that shown
      // holds just the button ids in the order of the box.
      if (ci.kind != "pushbutton") continue;
      shown.push_back(ci.id);
      if (ci.focused) focused = ci.id;
      if (ci.isDefault) isDefault = ci.id;
    }
    EXPECT_EQ(shown, c.buttons);
    EXPECT_EQ(isDefault, c.enter);
    EXPECT_EQ(focused, c.enter);

    bool stillOpen = false;
    Drive({[] { Key(VK_ESC); },
           [&] {
             // This step notes whether the box outlived Esc and then presses Enter, without which
             // a box that ignores Esc would never let MessageBox return.
             stillOpen = !QueryOpenDialogs().empty();
             Key(VK_ENTER, '\r');
           }});
    const uint16_t afterEsc = MessageBox(kDesktop, owner_, "text", "Pallaster", 206, c.style);
    if (c.esc) {
      EXPECT_EQ(afterEsc, c.esc);
    } else {
      EXPECT_TRUE(stillOpen);
      // The answer here comes from the Enter of the second step: for the Yes/No case Esc does
      // nothing and Enter then gives MBID_NO.
      EXPECT_EQ(afterEsc, c.enter);
    }
  }
}

TEST_F(DialogTest, AMessageBoxButtonAnswersByClickAndMnemonic) {
  // The default is the second button, No, so an answer of Yes can only come from the click or the
  // typed letter and not from the default.
  const MessageBoxStyle confirm = Style(MbButtons::YesNo, MbIcon::Warning, 2, true);
  Drive({[] { Click(CenterOf(WindowFromID(Top(), MBID_YES))); }});
  EXPECT_EQ(MessageBox(kDesktop, owner_, "Sure?", "Pallaster", 206, confirm), MBID_YES);
  Drive({[] { InjectChar('y'); }});
  EXPECT_EQ(MessageBox(kDesktop, owner_, "Sure?", "Pallaster", 206, confirm), MBID_YES);
}

// What the hook is told is kept here, outside the test, because RecordHelp is a plain function and
// cannot capture the test's variables.
uint16_t gHelpId = 0;
int gHelpCalls = 0;
bool RecordHelp(Hwnd, uint16_t id) {
  gHelpId = id;
  ++gHelpCalls;
  return true;
}

TEST_F(DialogTest, TheHelpButtonAsksForTheMessagesHelpAndTheBoxStaysOpen) {
  SetHelpHook(RecordHelp);
  gHelpCalls = 0;
  bool open = false;
  Drive({[] { Click(CenterOf(WindowFromID(Top(), MBID_HELP))); },
         [] { Key(VK_F1); },
         [&] {
           // Looked at after both requests for help, so neither the button nor F1 may have closed
           // the box. Esc then ends it with Cancel.
           open = !QueryOpenDialogs().empty();
           Key(VK_ESC);
         }});
  EXPECT_EQ(MessageBox(kDesktop, owner_, "The PROGRAM TITLE field is empty.", "Pallaster", 216,
                       Style(MbButtons::Cancel, MbIcon::Critical, 1, true)),
            MBID_CANCEL);
  // The hook is taken off before the checks, so that message boxes in later tests do not reach
  // RecordHelp.
  SetHelpHook(nullptr);
  EXPECT_TRUE(open);
  // One call comes from the click on Help and one from F1; both carry the identifier given to
  // MessageBox, 216.
  EXPECT_EQ(gHelpCalls, 2);
  EXPECT_EQ(gHelpId, 216);
}

TEST_F(DialogTest, TheTextIsWrappedAndTheBoxSizedToIt) {
  // There is no line break in this text, so any line after the first comes from wrapping.
  const std::string longText =
      "Cannot delete %0.  Make sure that the disk that contains the file INI is not full and is not "
      "write-protected.  Also check that the file INI is not read-only.  (VYV4001)";
  struct Case {
    std::string text;
    int minLines;
    int maxLines;
  };
  const std::vector<Case> cases = {{"Short.", 1, 1}, {"one\ntwo\nthree", 3, 3}, {longText, 2, 8}};
  const int32_t lineHeight = QueryDialogUnits().charHeight;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DialogInfo info;
    Drive({[&] {
      QueryDialogInfo(Top(), info);
      Key(VK_ENTER, '\r');
    }});
    MessageBox(kDesktop, owner_, c.text, "Pallaster", 207, Style(MbButtons::Ok, MbIcon::Critical, 1, false));
    const auto text = std::find_if(info.controls.begin(), info.controls.end(),
                                   [](const DialogControlInfo& ci) { return ci.id == kMessageBoxTextId; });
    ASSERT_NE(text, info.controls.end());
    // The division drops a part of a line: a text control 50 pels high with lines of 16 counts as
    // 3 lines.
    const int lines = text->rect.Height() / lineHeight;
    EXPECT_GE(lines, c.minLines);
    EXPECT_LE(lines, c.maxLines);
    EXPECT_LT(info.rect.Width(), 640);
    // The clamp in the next check is what keeps this true for wide boxes: one 300 wide would start
    // at 100 - 150 = -50 and is moved to 0, while one 160 wide starts at 20.
    EXPECT_GE(info.rect.xLeft, 0);
    // Centred over the owner (200 x 100 at the screen's lower-left corner) as far as the screen lets it.
    EXPECT_EQ(info.rect.xLeft, std::clamp(100 - info.rect.Width() / 2, 0, 640 - info.rect.Width()));
    EXPECT_GE(info.rect.yBottom, 0);
  }
}

TEST_F(DialogTest, MessageBoxModality) {
  CreateStruct cs;
  cs.className = "Driver";
  cs.style = WS_VISIBLE;
  cs.x = 300;
  cs.cx = 100;
  cs.cy = 100;
  // A second window that does not own the box. It shows how far the modality reaches: an
  // owner-modal box disables its owner and leaves this one enabled.
  const Hwnd other = CreateWindow(cs);
  // Both start as true, so the check that the owner is disabled cannot pass unless the probe ran.
  bool ownerEnabled = true, otherEnabled = true;
  Hwnd sysModal = 0, box = 0;
  // Reads the state while the box is open and presses Enter last, because closing the box gives
  // the owner its input back.
  auto probe = [&] {
    ownerEnabled = IsWindowEnabled(owner_);
    otherEnabled = IsWindowEnabled(other);
    sysModal = QuerySysModalWindow();
    box = Top();
    Key(VK_ENTER, '\r');
  };
  MessageBoxStyle style = Style(MbButtons::Ok, MbIcon::None, 1, false);
  Drive({probe});
  MessageBox(kDesktop, owner_, "owner modal", "Pallaster", 1, style);
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(otherEnabled);
  EXPECT_EQ(sysModal, 0u);

  // System modal: the box is the system-modal window while it is shown; nothing else takes input.
  style.modality = MbModality::System;
  Drive({probe});
  MessageBox(kDesktop, owner_, "system modal", "Pallaster", 1, style);
  EXPECT_FALSE(ownerEnabled);
  EXPECT_NE(box, 0u);
  EXPECT_EQ(sysModal, box);
  // Closing the box has to undo everything: no system-modal window is left, and the owner is
  // enabled and active again.
  EXPECT_EQ(QuerySysModalWindow(), 0u);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(QueryActiveWindow(), owner_);
}

TEST_F(DialogTest, AnImmovableBoxStaysWhereItIs) {
  for (bool moveable : {true, false}) {
    SCOPED_TRACE(moveable);
    MessageBoxStyle style = Style(MbButtons::Ok, MbIcon::None, 1, false);
    style.moveable = moveable;
    // The steps share these variables: the first sets before and title, the later ones move from
    // title, and the last sets after.
    Rect before, after;
    Point title;
    // Each step waits for the one before: the capture the press sets decides where the move goes.
    Drive({[&] {
             WindowInfo wi;
             QueryWindowInfo(Top(), wi);
             before = wi.rect;
             title = {wi.rect.xLeft + wi.rect.Width() / 2, wi.rect.yTop - 8};
             InjectMouse(title, MouseAction::Move);
             InjectMouse(title, MouseAction::Down, 1);
           },
           [&] { InjectMouse({title.x - 30, title.y - 20}, MouseAction::Move); },
           [&] { InjectMouse({title.x - 30, title.y - 20}, MouseAction::Up, 1); },
           [&] {
             WindowInfo wi;
             QueryWindowInfo(Top(), wi);
             after = wi.rect;
             Key(VK_ENTER, '\r');
           }});
    MessageBox(kDesktop, owner_, "move me", "Pallaster", 1, style);
    // Both passes make the same drag, so the moveable box proves that the drag works and the other
    // that it is ignored. The box must follow the pointer exactly, 30 pels to the left and 20
    // down, as y grows upwards.
    if (moveable) {
      EXPECT_EQ(after, before.Offset(-30, -20));
    } else {
      EXPECT_EQ(after, before);
    }
  }
}

}  // namespace
}  // namespace dialog_test
