// Dialogs from templates: modal results, the initialisation message, the keyboard of the default
// dialog procedure, the owner's state while a dialog runs.
#include <algorithm>

#include "dialog_fixture.h"

namespace dialog_test {
namespace {

// Opens dialogs built mostly from the fixture's sample template and checks results, focus and
// messages after injected input. Tests of modeless dialogs use LoadSample, inject input and call
// Idle before they look. DlgBox returns only when its dialog has ended, so tests of modal ones
// hand their input to Drive first, and the steps then run inside the modal loop. RecordingDlgProc
// leaves what it receives in globals, which SetUp clears for each test.
TEST_F(DialogTest, TemplatesAreFoundByIdentifierAndPlacedInDialogUnits) {
  ASSERT_NE(FindDialog(kSampleId), nullptr);
  EXPECT_EQ(FindDialog(kSampleId + 1), nullptr);
  const DialogUnits du = QueryDialogUnits();
  ASSERT_GT(du.charWidth, 0);
  ASSERT_GT(du.charHeight, 0);
  // Four horizontal units make one character width and eight vertical units one height. So 8 and
  // 40 across are 2 and 10 widths, and 16 and 24 up are 2 and 3 heights.
  const Rect r = DialogToPels(8, 16, 40, 24);
  EXPECT_EQ(r, (Rect{8 * du.charWidth / 4, 2 * du.charHeight, 8 * du.charWidth / 4 + 10 * du.charWidth,
                     2 * du.charHeight + 3 * du.charHeight}));

  const Hwnd dlg = LoadSample();
  ASSERT_NE(dlg, 0u);
  Swp swp;
  ASSERT_TRUE(QueryWindowPos(Item(dlg, 1), swp));
  EXPECT_EQ(swp.x, 8 * du.charWidth / 4);
  EXPECT_EQ(swp.y, 6 * du.charHeight / 8);
  EXPECT_EQ(QueryWindowText(dlg), "Sample");
  EXPECT_EQ(QueryWindowId(dlg), kSampleId);
  EXPECT_TRUE(IsWindowVisible(dlg));
  // The controls keep the template's order, the one Tab follows.
  std::vector<uint16_t> ids;
  // The 0 appears twice because the label and the group box share that identifier.
  for (Hwnd c : QueryDialogItems(dlg)) ids.push_back(QueryWindowId(c));
  EXPECT_EQ(ids, (std::vector<uint16_t>{0, 101, 102, 0, 201, 202, 203, 301, 401, 1, 2, 3}));
  // The dialog is a frame with a title bar and a system menu; they are not among its items.
  EXPECT_NE(FrameControl(dlg, FID_TITLEBAR), 0u);
  EXPECT_NE(FrameControl(dlg, FID_SYSMENU), 0u);
}

TEST_F(DialogTest, AnUnknownTemplateOrControlClassMakesNoDialog) {
  EXPECT_EQ(DlgBox(kDesktop, owner_, RecordingDlgProc, 4242), DID_ERROR);
  DialogTemplate bad = SampleTemplate();
  // The bad item comes last, after the twelve good ones, and the call must still leave no dialog
  // open.
  bad.items.push_back({77, "#nosuchclass", "", 0, 0, 10, 10, WS_VISIBLE});
  EXPECT_EQ(LoadDlg(kDesktop, owner_, RecordingDlgProc, bad, 901), 0u);
  EXPECT_TRUE(QueryOpenDialogs().empty());
}

// The input runs as a single step inside the modal loop, and DlgBox must then return the result.
struct ModalCase {
  const char* name;
  std::function<void()> input;
  uint32_t result;
};

TEST_F(DialogTest, AModalDialogAnswersTheResultItWasDismissedWith) {
  const std::vector<ModalCase> cases = {
      {"Enter presses the default button", [] { Key(VK_ENTER, '\r'); }, DID_OK},
      {"Esc is Cancel", [] { Key(VK_ESC); }, DID_CANCEL},
      {"a click on Cancel", [] { Click(CenterOf(Item(Top(), 2))); }, DID_CANCEL},
      {"Enter on a focused push button presses that one",
       [] {
         // The focus moves to Cancel first, since Enter would otherwise press the default button,
         // OK.
         SetFocus(Item(Top(), 2));
         Key(VK_ENTER, '\r');
       },
       DID_CANCEL},
      {"Alt and a mnemonic from the entry field", [] { KeyWith(VK_ALT, 0, 'o'); }, DID_OK},
      {"a mnemonic where the focus takes no characters",
       [] {
         // In the entry field, where the focus starts, a plain letter would be text. The capital O
         // here and the small o of the Alt case both mean the mnemonic of ~OK.
         SetFocus(Item(Top(), 102));
         InjectChar('O');
       },
       DID_OK},
      {"the space bar on a focused push button",
       [] {
         SetFocus(Item(Top(), 2));
         Key(VK_SPACE, ' ');
       },
       DID_CANCEL},
      {"closing the window is Cancel", [] { PostMsg(Top(), VM_CLOSE); }, DID_CANCEL},
      {"Close from the system menu is Cancel", [] { PostMsg(Top(), VM_SYSCOMMAND, SC_CLOSE, CMDSRC_MENU); },
       DID_CANCEL},
  };
  for (const ModalCase& c : cases) {
    SCOPED_TRACE(c.name);
    gCommands.clear();
    // Set before DlgBox, which does not return until the dialog ends. If the input fails to close
    // the dialog, the driver dismisses it with kLeftOpen, so the case fails and does not hang.
    Drive({c.input});
    EXPECT_EQ(DlgBox(kDesktop, owner_, RecordingDlgProc, kSampleId), c.result);
    EXPECT_TRUE(QueryOpenDialogs().empty());
  }
}

TEST_F(DialogTest, TheOwnerIsDisabledWhileTheDialogRunsAndActiveAfter) {
  SetActiveWindow(owner_);
  // Starts as true, so that the check below fails if the step never ran.
  bool ownerEnabledDuring = true;
  Hwnd activeDuring = 0;
  Drive({[&] {
    ownerEnabledDuring = IsWindowEnabled(owner_);
    activeDuring = QueryActiveWindow();
    Key(VK_ESC);
  }});
  EXPECT_EQ(DlgBox(kDesktop, owner_, RecordingDlgProc, kSampleId), DID_CANCEL);
  EXPECT_FALSE(ownerEnabledDuring);
  EXPECT_NE(activeDuring, owner_);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(QueryActiveWindow(), owner_);
}

TEST_F(DialogTest, NestedDialogsEachAnswerTheirOwnResult) {
  uint32_t inner = 0;
  // Each Drive replaces the steps set before it. The inner dialog gets Enter, and once it has
  // returned the outer one gets Esc, so the two results differ and cannot be mistaken for each
  // other.
  Drive({[&] {
           // The inner dialog runs inside the outer one's loop, owned by it.
           Drive({[] { Key(VK_ENTER, '\r'); }});
           // Top() is evaluated before the inner dialog exists, so the owner is the outer dialog.
           inner = DlgBox(kDesktop, Top(), RecordingDlgProc, kSampleId);
           Drive({[] { Key(VK_ESC); }});
         }});
  EXPECT_EQ(DlgBox(kDesktop, owner_, RecordingDlgProc, kSampleId), DID_CANCEL);
  EXPECT_EQ(inner, DID_OK);
}

TEST_F(DialogTest, KeysTheDialogDoesNotUseNeverReachItsOwner) {
  ASSERT_TRUE(RegisterClass(hab_, "KeyOwner", [](Hwnd h, Msg m, MParam mp1, MParam mp2) -> MResult {
    // Leaves a marker for each character message that reaches the owner. The list also takes the
    // dialog's own command numbers, so the test counts the marker and does not expect an empty
    // list.
    if (m == VM_CHAR) gCommands.push_back(0xC4A2);
    return DefWindowProc(h, m, mp1, mp2);
  }, 0, 0));
  CreateStruct cs;
  cs.className = "KeyOwner";
  cs.style = WS_VISIBLE;
  cs.cx = 50;
  cs.cy = 50;
  const Hwnd keyOwner = CreateWindow(cs);
  Drive({[] {
           // The check box has the focus because the entry field would take the q as text.
           SetFocus(Item(Top(), 102));
           InjectChar('q');  // no mnemonic
           Key(VK_F5);
         },
         [] { Key(VK_ESC); }});
  EXPECT_EQ(DlgBox(kDesktop, keyOwner, RecordingDlgProc, kSampleId), DID_CANCEL);
  EXPECT_EQ(std::count(gCommands.begin(), gCommands.end(), 0xC4A2), 0);
}

TEST_F(DialogTest, TheInitialisationMessageCarriesTheCreationDataAndItsAnswerPlacesTheFocus) {
  int record = 7;
  Hwnd dlg = LoadSample(reinterpret_cast<MParam>(&record));
  EXPECT_EQ(gInitData, reinterpret_cast<MParam>(&record));
  EXPECT_EQ(QueryDlgCreateData(dlg), reinterpret_cast<MParam>(&record));
  // The procedure is offered the first tab stop, the entry field.
  EXPECT_EQ(gInitFocusOffer, Item(dlg, 101));
  EXPECT_EQ(FocusId(), 101);  // answered 0: the first tab stop
  DestroyWindow(dlg);

  gFocusOnInit = 2;  // the procedure puts the focus on Cancel itself and answers 1
  dlg = LoadSample();
  EXPECT_EQ(FocusId(), 2);
  DestroyWindow(dlg);
}

// Dismisses the dialog from inside its initialisation message, before DlgBox has a result to wait
// for. The test sets no driver, so nothing else would end the dialog.
MResult EndAtOnceProc(Hwnd dlg, Msg msg, MParam mp1, MParam mp2) {
  if (msg == VM_INITDLG) {
    DismissDlg(dlg, 0);
    return 0;
  }
  return DefDlgProc(dlg, msg, mp1, mp2);
}

TEST_F(DialogTest, ADialogDismissedDuringItsInitialisationEndsWithoutShowing) {
  EXPECT_EQ(DlgBox(kDesktop, owner_, EndAtOnceProc, kSampleId), 0u);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_TRUE(QueryOpenDialogs().empty());
}

TEST_F(DialogTest, TheQuitMessageEndsAModalDialogAndIsKeptForTheProgramsLoop) {
  Drive({[] { PostMsg(0, VM_QUIT); }});
  EXPECT_EQ(DlgBox(kDesktop, owner_, RecordingDlgProc, kSampleId), DID_ERROR);
  QMsg m;
  bool sawQuit = false;
  // Messages queued ahead of the quit message are dispatched on the way to it. The count bounds
  // the loop, and sawQuit is tested before PeekMsg, so nothing is taken after the quit message.
  for (int i = 0; i < 100 && !sawQuit && PeekMsg(hab_, m); ++i) {
    sawQuit = m.msg == VM_QUIT;
    if (!sawQuit) DispatchMsg(hab_, m);
  }
  EXPECT_TRUE(sawQuit);
}

TEST_F(DialogTest, TabAndBacktabGoRoundTheTabStops) {
  const Hwnd dlg = LoadSample();
  ASSERT_EQ(FocusId(), 101);
  // The radio group is one stop (its first button when none is checked), as are the list boxes.
  const std::vector<uint16_t> forward = {102, 201, 301, 401, 1, 2, 3, 101};
  for (uint16_t want : forward) {
    Key(VK_TAB);
    // The injected key moves the focus only once its message has been handled.
    Idle();
    EXPECT_EQ(FocusId(), want);
  }
  const std::vector<uint16_t> back = {3, 2, 1, 401, 301, 201, 102, 101};
  for (uint16_t want : back) {
    Key(VK_BACKTAB);
    Idle();
    EXPECT_EQ(FocusId(), want);
  }
  // Shift+Tab is Backtab too.
  KeyWith(VK_SHIFT, VK_TAB);
  Idle();
  EXPECT_EQ(FocusId(), 3);
  // A disabled control is passed over.
  EnableWindow(Item(dlg, 2), false);
  // The focus is on 3, so with 2 disabled the next stop backwards is 1.
  Key(VK_BACKTAB);
  Idle();
  EXPECT_EQ(FocusId(), 1);
}

TEST_F(DialogTest, TabIntoARadioGroupLandsOnItsCheckedButtonAndArrowsMoveAndCheck) {
  const Hwnd dlg = LoadSample();
  CheckButton(dlg, 203, 1);
  SetFocus(Item(dlg, 102));
  Key(VK_TAB);
  Idle();
  EXPECT_EQ(FocusId(), 203);
  // Blue is the last of its group, as the list box after it starts a new one, so Down goes to Red.
  Key(VK_DOWN);  // wraps round within the group
  Idle();
  EXPECT_EQ(FocusId(), 201);
  EXPECT_EQ(QueryButtonCheckstate(dlg, 201), 1);
  EXPECT_EQ(QueryButtonCheckstate(dlg, 203), 0);
  // From Red the first Up wraps to Blue and the second reaches Green.
  Key(VK_UP);
  Key(VK_UP);
  Idle();
  EXPECT_EQ(FocusId(), 202);
  // The index counts from 0 within the group, so Green is 1, whichever button of the group is
  // asked.
  EXPECT_EQ(SendDlgItemMsg(dlg, 201, BM_QUERYCHECKINDEX), 1u);
  // Tab leaves the group for the next stop.
  Key(VK_TAB);
  Idle();
  EXPECT_EQ(FocusId(), 301);
}

TEST_F(DialogTest, AMnemonicInALabelFocusesTheFieldAfterIt) {
  const Hwnd dlg = LoadSample();
  // The dialog opens with the focus in field 101, so without this move the check would pass even
  // if the mnemonic did nothing.
  SetFocus(Item(dlg, 102));
  KeyWith(VK_ALT, 0, 'n');
  Idle();
  EXPECT_EQ(FocusId(), 101);
  // The check box's mnemonic checks it and gives it the focus.
  KeyWith(VK_ALT, 0, 's');
  Idle();
  EXPECT_EQ(FocusId(), 102);
  EXPECT_EQ(QueryButtonCheckstate(dlg, 102), 1);
}

uint16_t gHelpId = 0;
Hwnd gHelpWindow = 0;
bool RecordHelp(Hwnd window, uint16_t id) {
  gHelpWindow = window;
  gHelpId = id;
  return true;
}

TEST_F(DialogTest, TheHelpButtonAsksTheHelpFacilityAndLeavesTheDialogOpen) {
  SetHelpHook(RecordHelp);
  gHelpId = 0;
  bool openAfterHelp = false;
  // The second step runs only after the click has been handled, so it sees whether Help left the
  // dialog open. Esc then ends it.
  Drive({[] { Click(CenterOf(Item(Top(), 3))); },
         [&] {
           openAfterHelp = IsWindowVisible(Top());
           Key(VK_ESC);
         }});
  EXPECT_EQ(DlgBox(kDesktop, owner_, RecordingDlgProc, kSampleId), DID_CANCEL);
  // Cleared so that the hook does not outlast this test.
  SetHelpHook(nullptr);
  EXPECT_TRUE(openAfterHelp);
  // The help request carries the dialog's identifier, 900, not the button's 3.
  EXPECT_EQ(gHelpId, kSampleId);
  // Esc may leave its own cancel command here, but the Help button must leave none.
  EXPECT_TRUE(gCommands.empty() || gCommands == std::vector<uint16_t>{DID_CANCEL});
}

TEST_F(DialogTest, ItemTextsAndNumbers) {
  const Hwnd dlg = LoadSample();
  EXPECT_TRUE(SetDlgItemShort(dlg, 101, -42));
  EXPECT_EQ(QueryDlgItemText(dlg, 101), "-42");
  EXPECT_EQ(QueryDlgItemShort(dlg, 101), -42);
  // Spaces around the number and a plus sign are accepted. Empty text, trailing letters and a lone
  // sign give no value, nor does 99999999999, which is beyond the 32-bit maximum of 2147483647.
  const std::vector<std::pair<std::string, std::optional<int32_t>>> numbers = {
      {" 17 ", 17}, {"+5", 5}, {"", std::nullopt}, {"12a", std::nullopt}, {"-", std::nullopt},
      {"99999999999", std::nullopt}};
  for (const auto& [text, want] : numbers) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(SetDlgItemText(dlg, 101, text));
    EXPECT_EQ(QueryDlgItemShort(dlg, 101), want);
  }
  // The dialog has no item 999: setting its text reports failure and reading it gives an empty
  // string.
  EXPECT_FALSE(SetDlgItemText(dlg, 999, "x"));
  EXPECT_EQ(QueryDlgItemText(dlg, 999), "");
}

}  // namespace
}  // namespace dialog_test
